/*
 * Gives a recognition rule its starting values and passes its fields through one buffer in a fixed
 * order. Init empties the texts and ids, clears every flag, takes the currency symbol of the
 * amount format, and sets scope Both and method Book. Serialize sends each field in declared
 * order, so stored rules depend on that order.
 */
#include "banking/Regel.h"

#include "base/Amount.h"

CRegel::CRegel() : CVarData(TypeCode)
{
    Init();
}

void CRegel::Init()
{
    m_name.clear();
    m_bankAccount = 0;
    m_purposeExpression.clear();
    m_counterText.clear();
    m_exclusionExpression.clear();
    m_amount = 0;
    // A new rule's currency is the symbol of the current amount format.
    m_currency = GetAmountFormat().symbol;
    m_onlyBankAccount = m_usePurpose = m_useCounter = m_useAmount = m_useExclusion = m_confirmed = 0;
    m_reservedFlags[0] = m_reservedFlags[1] = 0;
    m_scope = RuleScope::Both;
    m_method = RuleMethod::Book;
    m_reserved = 0;
    m_account = m_transferAccount = m_category = m_feeCategory = m_person = 0;
    m_note.clear();
    m_feeNote.clear();
    m_useNote = m_useFeeNote = 0;
    for (int& f : m_reservedNoteFlags)
        f = 0;
    m_position = 0;
}

void CRegel::Serialize(CVarBuffer& buffer)
{
    buffer.string(m_name);
    buffer.integer(m_bankAccount);
    buffer.string(m_purposeExpression);
    buffer.string(m_counterText);
    buffer.string(m_exclusionExpression);
    buffer.integer(m_amount);
    buffer.string(m_currency);
    // The two reserved flags go along, so the group always holds eight flags.
    buffer.flags({&m_onlyBankAccount, &m_usePurpose, &m_useCounter, &m_useAmount, &m_useExclusion, &m_confirmed,
                  &m_reservedFlags[0], &m_reservedFlags[1]});
    buffer.integer(m_scope);
    buffer.integer(m_method);
    // Zeroed before it passes, so a written rule always stores 0 here.
    m_reserved = 0;
    buffer.integer(m_reserved);
    buffer.integer(m_account);
    buffer.integer(m_transferAccount);
    buffer.integer(m_category);
    buffer.integer(m_feeCategory);
    buffer.integer(m_person);
    buffer.string(m_note);
    buffer.string(m_feeNote);
    buffer.flags({&m_useNote, &m_useFeeNote, &m_reservedNoteFlags[0], &m_reservedNoteFlags[1], &m_reservedNoteFlags[2],
                  &m_reservedNoteFlags[3], &m_reservedNoteFlags[4], &m_reservedNoteFlags[5]});
    // Kept last, after every field that older books already hold.
    buffer.integer(m_position);
}
