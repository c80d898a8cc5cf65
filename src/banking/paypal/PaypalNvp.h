#pragma once

#include "banking/BankingKonto.h"
#include "base/Date.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// PayPal's name-value-pair interface (methods GetBalance and TransactionSearch) and the online
// fetch of a PayPal account built on it.
//
// The credentials travel in the body of an HTTPS POST, never in the address, where servers
// and proxies would log them; certificate and host are always verified. API password and
// signature are kept in the desktop's secret store (PinStore), never in the book.
namespace PaypalNvp {

constexpr const char* Version = "51.0";
constexpr int ErrorNoReply = 20001; // text 29119

// One entry of a reply: a transaction of TransactionSearch, or a balance of GetBalance
// (amount and currency only).
struct Transaction
{
    Date date;
    Time time;
    std::string type;
    std::string name; // converted from UTF-8
    std::string email;
    std::string id;
    std::string status;
    int64_t amount = 0;
    int64_t fee = 0;
    std::string currency;
};

struct Reply
{
    bool ok = false;
    int errorCode = 0;
    std::string errorText; // markup
    std::vector<Transaction> entries;
};

// "%XX" for the bytes the interface wants escaped (control bytes, blanks, bytes from 124 up and
// the characters that carry meaning in a query), the rest as it stands.
std::string encode(const std::string& value);
std::string decode(const std::string& value);
// The pairs of a reply, each name and value decoded.
std::vector<std::pair<std::string, std::string>> parsePairs(const std::string& reply);
// Evaluates a reply of TransactionSearch (balance = false) or GetBalance (balance = true).
Reply evaluate(const std::string& reply, bool balance);

// Where and how the requests go.
struct Config
{
    std::string liveUrl = "https://api-3t.paypal.com/nvp";
    std::string sandboxUrl = "https://api-3t.sandbox.paypal.com/nvp";
    std::string caFile;  // an extra certificate to trust (a test's server)
    std::string logPath; // the protocol log; empty: none
    long timeoutSeconds = 120;
    size_t maxReplyBytes = 16u << 20;
    const std::atomic<bool>* cancel = nullptr;
    // Called on the fetching thread after each turnover stored, with the count so far.
    std::function<void(int stored)> progress;
};

struct Credentials
{
    std::string user;
    std::string password;
    std::string signature;
};

// An account's credentials from the secret store: the API user under the account's e-mail
// address, password and signature under the API user. A password or signature still found
// scrambled in the record moves there first and leaves the record; a user found in the record
// moves only when the store takes it, since without a secret service the record is where it
// stays (the caller writes the account when this answers changed = true). False when one is
// missing: the caller asks for it.
bool FindCredentials(CBankingKonto& account, Credentials& credentials, bool& changed);
// Keeps user (under the e-mail address), password and signature in the secret store; false
// with a reason when that fails.
bool KeepCredentials(const Credentials& credentials, const std::string& email, std::string& error);

// What an online fetch did.
struct FetchResult
{
    bool ok = false;
    bool cancelled = false;
    int errorCode = 0;
    std::string errorText;
    int added = 0;
    int refused = 0; // amounts beyond the book's cents
    // A turnover or the account could not be written (a full disk): the store has said why;
    // what is missing comes again with the next fetch.
    bool incomplete = false;
};

// The online fetch of a PayPal account: GetBalance, TransactionSearch pages from the account's
// fetch-from point, the new fetch-from point, the balance table, the duplicate test against the
// stored turnovers and the new turnovers. The account record is written. A fetch cancelled
// while storing keeps what it stored but not the new fetch-from point, so that the next
// fetch asks again for what was left out (the duplicate test drops what is already there).
FetchResult Fetch(CBankingKonto& account, const Credentials& credentials, const Config& config);

} // namespace PaypalNvp
