#pragma once

#include "base/Date.h"

#include <string>
#include <vector>

// The access parameters of one FinTS bank account, as the bank-account record keeps them
// (a list of texts, integers as decimal text), plus what one fetch needs besides: the PIN
// typed in for it, the result messages of the dialog, the further account numbers the
// bank reported and the changed flag.
class CHbciKonto
{
public:
    enum Entry
    {
        BankCode = 0,
        AccountNumber = 1,
        CustomerId = 2,
        UserId = 3,
        SystemId = 4,
        ScrambledPin = 5,
        Url = 6,
        Name = 7,
        Iban = 8,
        Bic = 9,
        HbciVersion = 10,
        SecurityFunction = 11,
        StatementVersion = 12,
        BalanceVersion = 13,
        BpdVersion = 14,
        UpdVersion = 15,
        FetchFrom = 16,
        Balance = 17,
        Currency = 18,
        BalanceOff = 19,
        HktanVersion = 20, // the HKTAN version the bank offers (6 or 7); 0 = not known yet
        // What the bank's parameter data say about statements in camt form: the HKCAZ
        // version offered (0 = none) and the offered formats this program reads, in the
        // order they are asked for, separated by blanks.
        CamtVersion = 21,
        CamtFormats = 22,
        // The bank's limits for awaiting an approval in its app with the account's TAN method
        // (0 = the bank named none): status requests, seconds before the first, seconds
        // between the others.
        ApprovalPolls = 23,
        ApprovalFirstWait = 24,
        ApprovalNextWait = 25,
        EntryCount = 26,
    };
    static constexpr size_t MinimumEntries = 18;

    CHbciKonto(); // the defaults of a new account

    // Loads the stored entries; false (and nothing changed) with fewer than 18 entries.
    bool Load(const std::vector<std::string>& entries);
    // The 26 stored entries.
    std::vector<std::string> Save() const;

    // Stored entries.
    std::string bankCode;
    std::string accountNumber;
    std::string customerId;
    std::string userId;
    std::string systemId;
    std::string scrambledPin;
    std::string url;
    std::string name;
    std::string iban;
    std::string bic;
    int hbciVersion = 220;
    int securityFunction = 999;
    int statementVersion = 5;
    int balanceVersion = 5;
    int bpdVersion = 0;
    int updVersion = 0;
    Date fetchFrom;
    int balance = 0;
    std::string currency;
    int balanceOff = 0;
    int hktanVersion = 0;
    int camtVersion = 0;
    std::vector<std::string> camtFormats;
    int approvalPolls = 0;
    int approvalFirstWait = 0;
    int approvalNextWait = 0;

    // For one fetch only.
    std::string typedPin;
    std::vector<std::string> messages; // result messages "code,text"
    std::vector<std::string> furtherAccounts;
    bool changed = false;

    bool hasSystemId() const { return !systemId.empty() && systemId != "0"; }
    // The PIN to send: the stored one when there is one, else the one typed in.
    std::string pin() const;
    void setStoredPin(const std::string& pin) { scrambledPin = ScramblePin(pin); }

    static std::string ScramblePin(const std::string& pin);
    static std::string UnscramblePin(const std::string& scrambled);
};

// The checks an account must pass before a dialog: bank code of 8 digits, account
// number of at most 10 digits, ids of at most 32 characters, a PIN of at least 5
// characters, HBCI version 220 or 300.
bool ValidateAccount(const CHbciKonto& konto);

// Date text of the stored entries ("DD.MM.YYYY"); reading also takes "YYYYMMDD".
std::string HbciDateText(const Date& date);
bool ParseHbciDate(const std::string& text, Date& date);
