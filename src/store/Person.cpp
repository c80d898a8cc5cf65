/*
 * Person record: the constructor clears the fields through Init, Serialize writes them in file
 * order, and the display name falls back to string-table text.
 */
#include "store/Person.h"

#include "base/StringTable.h"

CPerson::CPerson() : CVarData(TypeCode)
{
    Init();
}

void CPerson::Init()
{
    m_name.clear();
    m_symbol = -1;
    m_nameTextId = 0;
}

void CPerson::Serialize(CVarBuffer& buffer)
{
    buffer.string(m_name);
    buffer.integer(m_symbol);
    buffer.integer(m_nameTextId);
}

std::string CPerson::GetDisplayName() const
{
    if (!m_name.empty() || m_nameTextId == 0)
        return m_name;
    return LoadText(m_nameTextId);
}
