#pragma once

#include "store/VarData.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// Kinds of bank account: where its turnovers come from.
namespace BankKind {
constexpr int Hbci = 0;   // FinTS/HBCI online banking
constexpr int Paypal = 1; // the PayPal interface or PayPal export files
constexpr int Csv = 2;    // bank CSV or text files
} // namespace BankKind

// How a CSV account reads its files: where the last file came from, the sample copy, the
// separator and first data line, and which column holds which turnover field.
struct CsvImportSettings
{
    static constexpr int RoleCount = 14;

    std::string importPath;
    std::string sampleName;
    std::string separator = "\t";
    int32_t firstDataLine = 0;
    int32_t columns = 0;
    int32_t encoding = 0; // 0 ANSI, 1 UTF-8
    std::array<int32_t, RoleCount> columnOfRole{};
    int32_t dateFormat = 0;
    int32_t fixedCurrencyFlag = 0;
    int32_t balancePosition = 0;
    std::string debitMark;
    std::string creditMark;
    std::string fixedCurrency;
    // How the amount columns write decimals (CsvText::DecimalMark; 0 = the later of "," and
    // "."). Stored after the account's other fields, since the group above is fixed.
    int32_t decimalMark = 0;
    // Card issuers write charges as positive amounts: every amount read is negated.
    int32_t invertAmounts = 0;
    // A second name column, the payer's, beside the payee's in the name role: the
    // counterparty is whichever of the two is not the account holder (-1 = none).
    int32_t payerColumn = -1;

    CsvImportSettings() { columnOfRole.fill(-1); }
    void Serialize(CVarBuffer& buffer);
};

// A bank account from which turnovers are taken (type code 101). Fields in serialization
// order; new fields may only be appended. The FinTS access parameters live in
// m_hbciParams as the list of texts CHbciKonto loads and saves. The PIN is never kept
// here: a PIN the user asks to keep goes to the desktop's secret store (PinStore.h), and
// the PIN typed in for one run lives in m_typedPin, which is not stored.
class CBankingKonto : public CVarData
{
public:
    static constexpr int TypeCode = 101;

    CBankingKonto();

    void Init() override;
    void Serialize(CVarBuffer& buffer) override;

    // The text lists show under the name: the account number for an HBCI account (empty
    // while the access parameters are incomplete), the e-mail address for PayPal.
    std::string descriptionText() const;
    // The kind's name (strings 4240 to 4242).
    std::string kindText() const;
    // Whether this account is fetched online (HBCI, or PayPal without file import).
    bool isOnline() const;
    // Whether its turnovers come from files (CSV, or PayPal set to file import).
    bool importsFiles() const;
    // Appends a currency code to m_currencies unless it is empty or already there.
    void addCurrency(const std::string& code);

    int32_t m_kind = BankKind::Hbci;
    int32_t m_symbol = -1;
    std::string m_name;
    Date m_fetchFrom;
    Time m_fetchFromTime;
    std::vector<std::string> m_currencies;
    std::vector<std::string> m_balanceCurrencies;
    std::vector<int32_t> m_balances;
    uint32_t m_bookingAccount = 0; // CKonto id; 0 = none chosen yet
    std::string m_paypalEmail;
    int m_paypalSandbox = 0;     // flag bit 0
    int m_paypalFromFiles = 0;   // flag bit 1
    int m_csvOption = 0;         // flag bit 2
    int m_reservedFlags[5] = {}; // flag bits 3 to 7, kept when rewriting
    std::vector<std::string> m_hbciParams;
    CsvImportSettings m_csv;
    std::string m_paypalUser;
    std::string m_paypalPassword;  // stored scrambled
    std::string m_paypalSignature; // stored scrambled

    // Never stored: the PIN typed in for the current run.
    std::string m_typedPin;
};
