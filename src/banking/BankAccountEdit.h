#pragma once

#include "banking/BankingKonto.h"

#include <string>

// What the HBCI account dialog edits, as the user typed it.
struct HbciAccountInput
{
    std::string name;
    int symbol = -1;
    std::string bankCode;
    std::string accountNumber;
    std::string userId;
    std::string customerId;
    std::string url;
    int hbciVersion = 220;
    Date fetchFrom;
    std::string pin; // empty: not kept, asked at each fetch
    bool keepPin = false;
};

// The dialog's fields for an account (a new one: empty fields, version 220, no symbol).
HbciAccountInput ReadHbciAccountInput(const CBankingKonto& account);

// The OK checks in their order: the string id of the first that fails (29090 empty name,
// 29091 bank code not of 8 characters or empty account number, 29092 empty user id, 29093
// empty address), 0 when all pass.
int CheckHbciAccountInput(const HbciAccountInput& input);

// Takes the input into the account (not into the store). When bank code, account number,
// customer id, address or version changed, the customer system id is emptied and the
// security function set back to 999, so that the account is synchronised again. A PIN to
// keep goes to the secret store (never into the record); answers false with a reason in
// pinError when it could not be kept.
bool ApplyHbciAccountInput(CBankingKonto& account, const HbciAccountInput& input, std::string& pinError);
