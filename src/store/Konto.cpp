/*
 * Account record: the constructor clears the fields through Init, Serialize writes them in file
 * order, and the display name falls back to string-table text while the name is empty.
 */
#include "store/Konto.h"

#include "base/StringTable.h"

CKonto::CKonto() : CVarData(TypeCode)
{
    Init();
}

void CKonto::Init()
{
    m_symbol = -1;
    m_name.clear();
    m_openingBalance = 0;
    m_nameTextId = 0;
}

void CKonto::Serialize(CVarBuffer& buffer)
{
    buffer.integer(m_symbol);
    buffer.string(m_name);
    buffer.integer(m_openingBalance);
    buffer.integer(m_nameTextId);
}

std::string CKonto::GetDisplayName() const
{
    if (!m_name.empty() || m_nameTextId == 0)
        return m_name;
    return LoadText(m_nameTextId);
}
