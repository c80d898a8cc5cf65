/*
 * Resets a currency to an empty code and rate 1,0000, and writes code before rate.
 */
#include "store/Waehrung.h"

CWaehrung::CWaehrung() : CVarData(TypeCode)
{
    Init();
}

void CWaehrung::Init()
{
    m_code.clear();
    m_rate = UnitRate;
}

void CWaehrung::Serialize(CVarBuffer& buffer)
{
    buffer.string(m_code);
    buffer.integer(m_rate);
}
