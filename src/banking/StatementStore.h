#pragma once

#include "banking/BankingItem.h"
#include "banking/BankingKonto.h"

#include <string>
#include <vector>

// Taking a bank statement into the book, whoever brought it (a FinTS fetch, a statement
// file): booked turnovers without duplicates, pending ones replaced as a set.

// A turnover of a statement as the book will store it, with its texts as the bank sent them
// (for the duplicate test against turnovers stored before texts were cleaned or SEPA
// keywords split off).
struct StatementCandidate
{
    CBankingItem item;
    std::string receivedPurpose; // "\n"-separated lines, uncleaned, keywords not split off
    std::string receivedName;
};

// A candidate from a turnover's raw texts (item.m_purpose "\n"-separated lines, name as
// received): the SEPA keywords of the purpose go to their own fields, the purpose becomes
// the SVWZ text, counterparty account and bank code come from IBAN+/BIC+ when the statement
// gave none, and purpose and name are cleaned.
StatementCandidate MakeStatementCandidate(CBankingItem raw);

struct StatementStoreResult
{
    int added = 0;          // booked turnovers added
    int duplicates = 0;     // booked turnovers already stored
    int pendingAdded = 0;   // pending turnovers now stored
    int pendingRemoved = 0; // stored pending turnovers gone (replaced, or booked meanwhile)
    int failed = 0;         // turnovers the record store could not take
    std::vector<CBankingItem> addedItems; // booked and pending, as stored
};

// Stores a statement for a bank account (kind and bank account of the candidates are set
// here):
// - every stored turnover of the account loses its new flag;
// - a booked candidate whose date lies within the window of the booked candidates is a
//   duplicate when a stored booked turnover of the account has the same date and amount,
//   the same counterparty account and bank code, and the same purpose and name (cleaned; as
//   received for records stored uncleaned; the unsplit purpose for records stored before
//   SEPA keywords were split off); every stored turnover cancels at most one candidate;
// - a stored pending turnover goes when a booked candidate takes its place (same amount and
//   currency, the same end-to-end reference when both have one, else the same counterparty
//   account, booked no earlier than 3 days before and no later than 14 days after it), and
//   all of them go when pending candidates are given or replacePending is set (the source
//   reports the complete pending set, even an empty one: a FinTS camt fetch, a camt.052
//   report); bookings made from them stay;
// - the remaining booked candidates and all pending ones are added as new.
// The account record is not written; its currencies are completed. Refused entries never
// come here (the caller counts them).
StatementStoreResult StoreStatement(CBankingKonto& account, std::vector<StatementCandidate> booked,
                                    std::vector<StatementCandidate> pending, bool replacePending);
