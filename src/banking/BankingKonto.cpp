/*
 * Resets, serializes and reads one bank account record together with its CSV import settings.
 * Serialize writes the fixed CsvImportSettings group in the middle of the account fields. The
 * later CSV fields (decimal mark, inversion, payer column) come after the scrambled PayPal
 * credentials. The query methods choose their answer by m_kind, and for PayPal by
 * m_paypalFromFiles.
 */
#include "banking/BankingKonto.h"

#include "banking/fints/HbciKonto.h"
#include "base/Cp1252.h"
#include "base/StringTable.h"

#include <algorithm>

void CsvImportSettings::Serialize(CVarBuffer& buffer)
{
    buffer.string(importPath);
    buffer.string(sampleName);
    buffer.string(separator);
    buffer.integer(firstDataLine);
    buffer.integer(columns);
    buffer.integer(encoding);
    // All RoleCount entries are written in index order, so changing RoleCount would shift every
    // field stored after them.
    for (int32_t& column : columnOfRole)
        buffer.integer(column);
    buffer.integer(dateFormat);
    buffer.integer(fixedCurrencyFlag);
    buffer.integer(balancePosition);
    buffer.string(debitMark);
    buffer.string(creditMark);
    buffer.string(fixedCurrency);
}

CBankingKonto::CBankingKonto() : CVarData(TypeCode)
{
    Init();
}

void CBankingKonto::Init()
{
    m_kind = BankKind::Hbci;
    m_symbol = -1;
    m_name.clear();
    m_fetchFrom = Date();
    m_fetchFromTime = Time();
    m_currencies.clear();
    m_balanceCurrencies.clear();
    m_balances.clear();
    m_bookingAccount = 0;
    m_paypalEmail.clear();
    m_paypalSandbox = 0;
    m_paypalFromFiles = 0;
    m_csvOption = 0;
    for (int& flag : m_reservedFlags)
        flag = 0;
    m_hbciParams.clear();
    // A fresh settings object puts every role column and the payer column back to -1 and the
    // separator back to tab, not to zero.
    m_csv = CsvImportSettings();
    m_paypalUser.clear();
    m_paypalPassword.clear();
    m_paypalSignature.clear();
    m_typedPin.clear();
}

void CBankingKonto::Serialize(CVarBuffer& buffer)
{
    buffer.integer(m_kind);
    buffer.integer(m_symbol);
    buffer.string(m_name);
    buffer.date(m_fetchFrom);
    buffer.time(m_fetchFromTime);
    buffer.stringList(m_currencies);
    buffer.stringList(m_balanceCurrencies);
    buffer.integerList(m_balances);
    buffer.integer(m_bookingAccount);
    buffer.string(m_paypalEmail);
    // The pointer order is the bit order on disk; the reserved flags are read and written back so
    // that unknown bits survive a rewrite.
    buffer.flags({&m_paypalSandbox, &m_paypalFromFiles, &m_csvOption, &m_reservedFlags[0], &m_reservedFlags[1],
                  &m_reservedFlags[2], &m_reservedFlags[3], &m_reservedFlags[4]});
    buffer.stringList(m_hbciParams);
    m_csv.Serialize(buffer);
    buffer.string(m_paypalUser);
    buffer.scrambledString(m_paypalPassword);
    buffer.scrambledString(m_paypalSignature);
    buffer.integer(m_csv.decimalMark);
    buffer.integer(m_csv.invertAmounts);
    // Stored one higher, so that a record written before the field existed reads as none.
    int32_t payer = m_csv.payerColumn + 1;
    buffer.integer(payer);
    // After the call, payer holds the stored value, and the field is set back from it: stored 0
    // reads as -1, stored 3 as column 2, and any lower value is held at -1.
    m_csv.payerColumn = std::max(-1, payer - 1);
}

std::string CBankingKonto::descriptionText() const
{
    switch (m_kind) {
    case BankKind::Hbci:
        // The account number is indexed only once the list has MinimumEntries entries, so a short
        // list gives an empty text instead of an out-of-range read.
        return m_hbciParams.size() >= CHbciKonto::MinimumEntries ? m_hbciParams[CHbciKonto::AccountNumber]
                                                                 : std::string();
    case BankKind::Paypal:
        return m_paypalEmail;
    default:
        return {};
    }
}

std::string CBankingKonto::kindText() const
{
    if (m_kind < BankKind::Hbci || m_kind > BankKind::Csv)
        return {};
    // Kinds 0 to 2 map to strings 4240 to 4242; any other stored kind gives an empty text.
    return LoadText(4240 + m_kind);
}

bool CBankingKonto::isOnline() const
{
    return m_kind == BankKind::Hbci || (m_kind == BankKind::Paypal && !m_paypalFromFiles);
}

bool CBankingKonto::importsFiles() const
{
    return m_kind == BankKind::Csv || (m_kind == BankKind::Paypal && m_paypalFromFiles);
}

void CBankingKonto::addCurrency(const std::string& code)
{
    if (code.empty())
        return;
    for (const std::string& c : m_currencies)
        if (equalsIgnoreCaseCp1252(c, code))
            return;
    m_currencies.push_back(code);
}
