#pragma once

#include "banking/BankingKonto.h"
#include "base/Date.h"

#include <string>

// What the PayPal account dialog edits, as the user typed it.
struct PaypalAccountInput
{
    std::string name;
    int symbol = -1;
    bool fromFiles = false; // turnovers come from PayPal's export files, not online
    std::string email;
    std::string user;
    std::string password;
    std::string signature;
    Date fetchFrom;
    bool sandbox = false;
};

// The dialog's fields for an account, the credentials from the secret store (or the record of
// an older book, whose secrets move to the store on the way; changed tells the caller to write
// the account).
PaypalAccountInput ReadPaypalAccountInput(CBankingKonto& account, bool& changed);

// The OK checks in their order: the string id of the first that fails (29082 empty name; online
// only: 29083 e-mail, 29131 API user, 29132 API password, 29133 signature), 0 when all pass.
// Without a secret store (secretsKept false) password and signature are asked at each fetch, so
// they may stay empty here.
int CheckPaypalAccountInput(const PaypalAccountInput& input, bool secretsKept);

// Takes the input into the account (not into the store). A changed fetch-from date starts at
// 00:00, a missing one is today. Password and signature never go into the record: with
// secretsKept they go with the user into the secret store; without, only the user stays in the
// record. False with a reason in error when the secret store refused them (the user then stays
// in the record and the rest is asked at the next fetch).
bool ApplyPaypalAccountInput(CBankingKonto& account, const PaypalAccountInput& input, bool secretsKept,
                             std::string& error);
