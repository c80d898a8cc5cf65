/*
 * Builds a standard booking that starts with empty values and passes its fields to CVarBuffer in a
 * fixed order.
 */
#include "store/StandardBuchung.h"

CStandardBuchung::CStandardBuchung() : CVarData(TypeCode)
{
    Init();
}

void CStandardBuchung::Init()
{
    m_note.clear();
    m_kind = 0;
    m_account = 0;
    m_targetAccount = 0;
    m_category = 0;
    m_person = 0;
    m_amount = 0;
}

// The order of these calls is the record's stored layout, so changing it would misread existing
// records.
void CStandardBuchung::Serialize(CVarBuffer& buffer)
{
    buffer.string(m_note);
    buffer.integer(m_kind);
    buffer.integer(m_account);
    buffer.integer(m_targetAccount);
    buffer.integer(m_category);
    buffer.integer(m_person);
    buffer.integer(m_amount);
}
