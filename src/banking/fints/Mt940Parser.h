#pragma once

#include "base/Date.h"

#include <string>
#include <vector>

// One entry of MT940 statement data: an opening/closing balance or a turnover.
struct CMt940Eintrag
{
    enum Kind
    {
        Empty = 0,
        Balance = 1,
        Turnover = 2,
    };

    int kind = Empty;
    int credit = 1; // turnovers: 1 for C and RD, 0 for D and RC
    Date date;      // balance date, or the entry date (value date when none is given)
    int amount = 0; // turnovers: signed cents
    // The turnover's amount does not fit the book's 32-bit cents: amount is 0 and the
    // entry must be refused, never taken with a wrapped or cut value.
    bool amountTooLarge = false;
    // The turnover line could not be read with certainty (an amount with stray characters or
    // a third decimal, a date such as 31.02., a line too short): the entry must be refused and
    // the user told, never taken with a guessed amount or date.
    bool unreadable = false;
    int line = 0;                // the line of the data on which its field starts (1 = first)
    int balance = 0;             // balance lines: the balance; turnovers: the running balance after it
    int statementNumber = 0;     // the last :28: before the entry
    int transactionCode = 0;     // first three characters of :86:
    std::string ownBankCode;     // from :25:
    std::string ownAccount;      // from :25:, leading zeros removed
    std::string counterAccount;  // ?31
    std::string counterBankCode; // ?30
    std::string currency;        // balance lines only
    std::string purpose;         // ?20..?29 and ?60..?63 joined by "\n", or an unstructured :86:
    std::string counterName;     // ?32 and ?33 joined by a blank
    std::string postingText;     // ?00
};

// Parses S.W.I.F.T. MT940 statement data as FinTS banks deliver it (HIKAZ) and as banks
// write it into statement files: fields ":tag:value" on lines separated by CR LF (a bare LF
// is taken as well, for files written on Unix) or by "@@" (when "@@" comes before any line
// feed); continuation lines are joined to their field. A leading byte order mark, SOH/ETX
// framing and SWIFT block headers ("{1:...}{2:...}{4:" ... "-}") are skipped. Amounts take
// "," or "." as decimal mark. A :61: keeps its turnover even without a :86: (its purpose
// stays empty); further :86: fields of the same turnover add lines to its purpose.
// Malformed lines lose only themselves: a broken turnover line yields a turnover marked
// unreadable (so that the user hears of it), a broken balance line no balance entry, and
// parsing never reads past the data. Dates are taken only as they stand: 31.02. is no date.
class CMt940Parser
{
public:
    // Parses the data (replacing earlier results); answers the number of entries. 0 for
    // data that holds no statement at all: the caller tells the user.
    size_t Parse(const std::string& data);
    const std::vector<CMt940Eintrag>& entries() const { return m_entries; }

    // The building blocks, public for the tests.
    static bool ParseBalanceLine(const std::string& value, CMt940Eintrag& entry);
    static bool ParseTurnoverLine(const std::string& value, CMt940Eintrag& entry);
    static void ParsePurpose(const std::string& value, CMt940Eintrag& entry);
    // "123,4" or "123.4" -> 12340. False when the value does not fit 32 bits or is not
    // exactly an amount: a character other than digits and marks, a mark used twice, a group
    // of other than three digits, a non-zero third decimal. tooLarge tells the first case.
    static bool ParseAmount(const std::string& text, int& cents, bool* tooLarge = nullptr);

private:
    std::vector<CMt940Eintrag> m_entries;
};
