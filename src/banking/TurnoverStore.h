#pragma once

#include "banking/BankingItem.h"
#include "banking/BankingKonto.h"
#include "banking/StatementStore.h"

#include <cstdint>
#include <string>
#include <vector>

class CHbciKonto;
struct CHbciFetchResult;

// What an import brought: turnovers added, and turnovers refused because their amount does
// not fit the book's 32-bit cents (the caller tells the user; see RefusedTurnoversText).
struct TurnoverImport
{
    int added = 0;
    int refused = 0;
    // Lines of the statement data of the turnovers refused because amount or date could not
    // be read; they count in refused as well.
    std::vector<int> unreadableLines;
    // Turnovers the record store could not take. Then the account's fetch-from date stays
    // where it was, so that the next fetch brings them again (see FailedStoreText).
    int failed = 0;
    int pending = 0; // pending turnovers now stored (camt)
};

// The turnovers of a fetch in camt form, read from its documents.
struct FetchedCamt
{
    std::vector<StatementCandidate> booked;
    std::vector<StatementCandidate> pending;
    int refused = 0; // entries the reader refused (no date, an amount it cannot take)
};

// The bank accounts and turnovers of the book: loading them, importing a FinTS fetch
// result without duplicates, removing and deleting turnovers, deleting bank accounts.
// Records go to the global record store; questions go through the message sink.
namespace TurnoverStore {

// Every bank account / turnover in stored order (id 0 for the account: all).
std::vector<CBankingKonto> LoadBankAccounts();
std::vector<CBankingItem> LoadTurnovers(uint32_t bankAccount = 0);

// The access parameters of an HBCI account for a fetch: the stored entries with the
// account's name, fetch-from date and typed-in PIN. False with fewer than 18 entries.
bool LoadHbciParams(const CBankingKonto& account, CHbciKonto& konto);
// Writes the entries back into the account (not into the store). The PIN entry is always
// written empty: a kept PIN lives in the secret store.
void SaveHbciParams(CBankingKonto& account, const CHbciKonto& konto);

// Takes a successful fetch into the book: the access parameters and balance into the
// account, the fetch-from date set to today once every fetched turnover is stored (a
// turnover the store refuses keeps the date where it was), every stored turnover of the account loses
// its new flag, and every fetched turnover that is not stored yet becomes a new record.
// A stored turnover whose date lies in the window of the fetched ones cancels at most one
// fetched entry with the same amount, date, counterparty account and bank code, purpose
// and name. Entries whose amount does not fit are refused. The account record itself is
// not written (the caller does).
// With camt (read by ReadFetchedCamt from the same result) its booked and pending turnovers
// are stored instead of the MT940 lines, and the stored pending turnovers of the account are
// replaced by the fetched set.
TurnoverImport ImportHbciResult(CBankingKonto& account, const CHbciKonto& konto, const CHbciFetchResult& result,
                                const FetchedCamt* camt = nullptr);

// Reads the camt documents of a fetch (booked and pending ones) into candidates; turnovers
// without a currency get the default one. False with a message (English, naming the
// document) when a document is not a camt document that is read here; then nothing may be
// stored from the fetch.
bool ReadFetchedCamt(const CHbciFetchResult& result, const std::string& defaultCurrency, FetchedCamt& out,
                     std::string& error);

// The new list's "remove": asks 242, then marks every turnover booked without a booking.
// False when the user declined.
bool RemoveTurnovers(const std::vector<uint32_t>& ids);
// The booked list's "delete": asks 243, then deletes the records. Bookings made from them
// stay. False when declined.
bool DeleteTurnovers(const std::vector<uint32_t>& ids);
// Asks 251, deletes the accounts and every turnover of them. False when declined.
bool DeleteBankAccounts(const std::vector<uint32_t>& ids);

// The message for turnovers refused by an import (empty for 0).
std::string RefusedTurnoversText(int refused, const std::string& accountName);
// The same for a FinTS import, naming the lines that could not be read.
std::string RefusedTurnoversText(const TurnoverImport& import, const std::string& accountName);
// The message for turnovers the store could not take (empty for 0): the fetch-from date
// stayed, the next fetch asks for them again.
std::string FailedStoreText(const TurnoverImport& outcome, const std::string& accountName);

} // namespace TurnoverStore
