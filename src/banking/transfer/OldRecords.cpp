/*
 * Resets and lays out the four old record types. Each constructor calls Init, which puts every
 * field back to the same value as its member initialiser. Serialize hands the fields to the buffer
 * one by one, and that order is the record's layout in the old file. Moving, adding or dropping a
 * call changes which stored value each field meets.
 */
#include "banking/transfer/OldRecords.h"

namespace {

// Passes all eight flag slots, in index order, to a single flags call of the buffer.
void flagSet(CVarBuffer& buffer, int (&flags)[8])
{
    buffer.flags({&flags[0], &flags[1], &flags[2], &flags[3], &flags[4], &flags[5], &flags[6], &flags[7]});
}

} // namespace

void CBuchung2::Init()
{
    m_date = Date();
    m_secondDate = Date();
    m_note.clear();
    m_kind = 0;
    m_account = m_targetAccount = m_category = m_person = 0;
    m_amount = 0;
    for (int& f : m_flags)
        f = 0;
    m_nextDue = Date();
    m_endDate = Date();
    // The reset interval is 1 month, not 0, matching the member default.
    m_interval = 1;
}

void CBuchung2::Serialize(CVarBuffer& buffer)
{
    buffer.date(m_date);
    buffer.date(m_secondDate);
    buffer.string(m_note);
    buffer.integer(m_kind);
    buffer.integer(m_account);
    buffer.integer(m_targetAccount);
    buffer.integer(m_category);
    buffer.integer(m_person);
    buffer.integer(m_amount);
    flagSet(buffer, m_flags);
    buffer.date(m_nextDue);
    buffer.date(m_endDate);
    buffer.integer(m_interval);
}

void CKonto2::Init()
{
    // The unused texts are cleared too, because Serialize still writes them to hold their place in
    // the layout.
    for (std::string* text : {&m_bankCode, &m_accountNumber, &m_unused3, &m_unused4, &m_userId, &m_url, &m_customerId,
                              &m_pin, &m_systemId, &m_name})
        text->clear();
    // Reset version is 220, as in the member default, not 0.
    m_hbciVersion = 220;
    m_requestFrom = m_unusedDate = m_fetchFrom = Date();
    m_balance = 0;
    for (int& f : m_flags)
        f = 0;
    for (int32_t& v : m_versions)
        v = 0;
}

void CKonto2::Serialize(CVarBuffer& buffer)
{
    buffer.string(m_bankCode);
    buffer.string(m_accountNumber);
    buffer.string(m_unused3);
    buffer.string(m_unused4);
    buffer.string(m_userId);
    buffer.string(m_url);
    buffer.integer(m_hbciVersion);
    buffer.date(m_requestFrom);
    buffer.integer(m_balance);
    buffer.date(m_unusedDate);
    buffer.date(m_fetchFrom);
    flagSet(buffer, m_flags);
    buffer.string(m_customerId);
    buffer.string(m_pin);
    buffer.string(m_systemId);
    // Always exactly five version numbers, between the system id and the name.
    for (int32_t& version : m_versions)
        buffer.integer(version);
    buffer.string(m_name);
}

void CUmsatz2::Init()
{
    for (std::string* text : {&m_postingText, &m_unused6, &m_unused7, &m_counterName, &m_purpose, &m_currency})
        text->clear();
    m_bankAccount = m_transactionCode = m_amount = m_category = 0;
    m_date = Date();
    for (int& f : m_flags)
        f = 0;
}

void CUmsatz2::Serialize(CVarBuffer& buffer)
{
    buffer.integer(m_bankAccount);
    buffer.date(m_date);
    buffer.integer(m_transactionCode);
    buffer.string(m_postingText);
    buffer.integer(m_amount);
    buffer.string(m_unused6);
    buffer.string(m_unused7);
    buffer.string(m_counterName);
    buffer.string(m_purpose);
    buffer.string(m_currency);
    flagSet(buffer, m_flags);
    buffer.integer(m_category);
}

void CRegel2::Init()
{
    for (std::string* text : {&m_name, &m_purpose, &m_exclusion, &m_counter, &m_note})
        text->clear();
    // Chained assignment zeroes every integer field. That includes m_unused2, which is still
    // serialized second.
    m_unused2 = m_bankAccount = m_scope = m_amount = m_parameter1 = m_parameter2 = 0;
    m_account = m_category = m_person = m_transferAccount = 0;
    for (int& f : m_flags)
        f = 0;
}

void CRegel2::Serialize(CVarBuffer& buffer)
{
    buffer.string(m_name);
    buffer.integer(m_unused2);
    buffer.integer(m_bankAccount);
    buffer.integer(m_scope);
    flagSet(buffer, m_flags);
    buffer.integer(m_amount);
    buffer.integer(m_parameter1);
    buffer.integer(m_parameter2);
    buffer.string(m_purpose);
    buffer.string(m_exclusion);
    buffer.string(m_counter);
    buffer.integer(m_account);
    buffer.integer(m_category);
    buffer.integer(m_person);
    buffer.integer(m_transferAccount);
    buffer.string(m_note);
}
