/*
 * Holds a booking record: the constructor hands its type code to CVarData and resets every field
 * through Init. Serialize writes the fields to the buffer in one fixed sequence: entry and booking
 * dates, note, kind, accounts, category, person and amount, then eight flags in one call, the due
 * and end dates, interval and cheque number.
 */
#include "store/Buchung.h"

CBuchung::CBuchung() : CVarData(TypeCode)
{
    Init();
}

void CBuchung::Init()
{
    // A new booking's entry date is today; its booking date starts empty.
    m_entryDate = Date::today();
    m_date.clear();
    m_note.clear();
    m_kind = BookingKind::Income;
    m_account = 0;
    m_targetAccount = 0;
    m_category = 0;
    m_person = 0;
    m_amount = 0;
    m_standingOrder = 0;
    m_unusedFlag = 0;
    m_autoNote = 0;
    m_cheque = 0;
    m_chequeCleared = 0;
    for (int& flag : m_reservedFlags)
        flag = 0;
    m_nextDue.clear();
    m_endDate.clear();
    m_interval = 0;
    m_chequeNumber.clear();
    m_bankingItemId = 0;
    m_typedAmount = 0;
}

void CBuchung::Serialize(CVarBuffer& buffer)
{
    buffer.date(m_entryDate);
    buffer.date(m_date);
    buffer.string(m_note);
    buffer.integer(m_kind);
    buffer.integer(m_account);
    buffer.integer(m_targetAccount);
    buffer.integer(m_category);
    buffer.integer(m_person);
    buffer.integer(m_amount);
    // All eight flags go in one call and in this order, the three reserved slots included.
    buffer.flags({&m_standingOrder, &m_unusedFlag, &m_autoNote, &m_cheque, &m_chequeCleared, &m_reservedFlags[0],
                  &m_reservedFlags[1], &m_reservedFlags[2]});
    buffer.date(m_nextDue);
    buffer.date(m_endDate);
    buffer.integer(m_interval);
    buffer.string(m_chequeNumber);
}
