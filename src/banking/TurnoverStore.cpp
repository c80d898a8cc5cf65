/*
 * Turns a FinTS fetch into stored turnovers and manages the book's bank accounts and turnovers,
 * all through the global record store. Accounts and turnovers are loaded by walking each record
 * type with Next(). A fetch either passes its MT940 entries or, after ReadFetchedCamt has read the
 * fetch's camt documents, the camt candidates to StoreStatement, whose counts become the
 * TurnoverImport. The remove and delete functions ask the user first and write changed flags
 * record by record. The text functions turn an import's counts into the messages the caller shows.
 */
#include "banking/TurnoverStore.h"

#include "banking/BankingText.h"
#include "banking/camt/CamtReader.h"
#include "banking/StatementStore.h"
#include "banking/fints/HbciApi.h"
#include "banking/fints/HbciKonto.h"
#include "base/MessageSink.h"
#include "base/StringTable.h"
#include "store/VarBase.h"
#include "store/UndoHistory.h"

#include <algorithm>
#include <set>

namespace TurnoverStore {

namespace {

constexpr unsigned DeleteQuestion = MessageStyle::OkCancel | MessageStyle::IconQuestion | MessageStyle::DefaultButton2;

bool isTurnover(const CHbciUmsatz& e)
{
    // Only entries of kind 2 that carry a date are imported as turnovers.
    return e.kind == 2 && e.date.isSet();
}

} // namespace

std::vector<CBankingKonto> LoadBankAccounts()
{
    // With bankAccount 0 every turnover is kept; otherwise only the turnovers of that account are
    // kept.
    std::vector<CBankingKonto> accounts;
    CBankingKonto k;
    while (k.Next())
        accounts.push_back(k);
    return accounts;
}

std::vector<CBankingItem> LoadTurnovers(uint32_t bankAccount)
{
    std::vector<CBankingItem> items;
    CBankingItem item;
    while (item.Next()) {
        if (bankAccount == 0 || item.m_bankAccount == bankAccount)
            items.push_back(item);
    }
    return items;
}

bool LoadHbciParams(const CBankingKonto& account, CHbciKonto& konto)
{
    // The stored fetch-from date replaces the loaded one only when the account has one set.
    if (!konto.Load(account.m_hbciParams))
        return false;
    konto.name = account.m_name;
    if (account.m_fetchFrom.isSet())
        konto.fetchFrom = account.m_fetchFrom;
    konto.typedPin = account.m_typedPin;
    return true;
}

void SaveHbciParams(CBankingKonto& account, const CHbciKonto& konto)
{
    std::vector<std::string> entries = konto.Save();
    // The scrambled PIN entry is cleared before the entries are kept in the account.
    entries[CHbciKonto::ScrambledPin].clear();
    account.m_hbciParams = std::move(entries);
}

bool ReadFetchedCamt(const CHbciFetchResult& result, const std::string& defaultCurrency, FetchedCamt& out,
                     std::string& error)
{
    out = FetchedCamt();
    error.clear();
    // Documents are numbered from 1 across booked and then pending ones, so with two booked
    // documents "document 3" is the first pending one.
    size_t number = 0;
    for (const auto* list : {&result.camtBooked, &result.camtPending}) {
        for (const std::string& bytes : *list) {
            ++number;
            CamtDocument doc;
            if (!ReadCamt(bytes, doc, error)) {
                error = "document " + std::to_string(number) + ": " + error;
                // A failed document empties the whole result, so no candidates from earlier
                // documents can be stored.
                out = FetchedCamt();
                return false;
            }
            for (const CamtAccountReport& report : doc.reports)
                for (const CamtEntry& entry : report.entries)
                    out.refused += entry.refused ? 1 : 0;
            for (CBankingItem& item : CamtTurnovers(doc)) {
                if (item.m_currency.empty())
                    item.m_currency = defaultCurrency;
                StatementCandidate c;
                c.receivedPurpose = item.m_purpose;
                c.receivedName = item.m_counterName;
                // Received purpose, name and pending state are read before the item is moved into
                // the candidate.
                const bool isPending = item.m_pending != 0;
                c.item = std::move(item);
                (isPending ? out.pending : out.booked).push_back(std::move(c));
            }
        }
    }
    return true;
}

TurnoverImport ImportHbciResult(CBankingKonto& account, const CHbciKonto& konto, const CHbciFetchResult& result,
                                const FetchedCamt* camt)
{
    TurnoverImport outcome;
    SaveHbciParams(account, konto);
    // Balance and currency lists are replaced by the single currency and balance of this fetch.
    account.m_balanceCurrencies = {konto.currency};
    account.m_balances = {result.balance};
    account.addCurrency(konto.currency);

    // The undo step and store batch are locals, so they last until the function returns and cover
    // every write below.
    UndoStep step(99639);
    std::vector<StatementCandidate> booked;
    for (const CHbciUmsatz& e : result.entries) {
        // An unreadable turnover may have no date at all: it is counted before the date test.
        if (e.kind == 2 && e.unreadable) {
            ++outcome.refused;
            outcome.unreadableLines.push_back(e.line);
            continue;
        }
        if (!isTurnover(e))
            continue;
        // Amounts that do not fit are counted as refused but get no line entry, which is why
        // RefusedTurnoversText subtracts the line count.
        if (e.amountTooLarge) {
            ++outcome.refused;
            continue;
        }
        CBankingItem raw;
        raw.m_date = e.date;
        raw.m_amount = e.amount;
        raw.m_currency = e.currency.empty() ? konto.currency : e.currency;
        raw.m_transactionCode = e.transactionCode;
        raw.m_purpose = e.purpose;
        raw.m_counterName = e.counterName;
        raw.m_counterAccount = e.counterAccount;
        raw.m_counterBankCode = e.counterBankCode;
        raw.m_postingText = e.postingText;
        booked.push_back(MakeStatementCandidate(std::move(raw)));
    }
    std::vector<StatementCandidate> pending;
    if (camt) {
        // A camt fetch reports the complete set of pending turnovers, even an empty one.
        booked = camt->booked;
        pending = camt->pending;
        outcome.refused += camt->refused;
    }
    // The last argument tells StoreStatement that a camt set was fetched, so the stored pending
    // turnovers are replaced by it.
    const StatementStoreResult stored = StoreStatement(account, std::move(booked), std::move(pending), camt != nullptr);
    outcome.added = stored.added;
    outcome.pending = stored.pendingAdded;
    outcome.failed = stored.failed;
    // Only now that every turnover is in the book may the next fetch start later.
    if (outcome.failed == 0)
        account.m_fetchFrom = Date::today();
    return outcome;
}

bool RemoveTurnovers(const std::vector<uint32_t>& ids)
{
    // Nothing is written on an empty list or when the user does not confirm.
    if (ids.empty() || ShowMessageId(242, DeleteQuestion) != MessageResult::Ok)
        return false;
    UndoStep step(99670, std::to_string(ids.size()));
    StoreBatch batch;
    for (const uint32_t id : ids) {
        CBankingItem item;
        // Ids that can no longer be read are skipped; the function still returns true.
        if (!item.Read(id))
            continue;
        item.m_booked = 1;
        item.Write();
    }
    return true;
}

bool DeleteTurnovers(const std::vector<uint32_t>& ids)
{
    if (ids.empty() || ShowMessageId(243, DeleteQuestion) != MessageResult::Ok)
        return false;
    UndoStep step(99642, std::to_string(ids.size()));
    StoreBatch batch;
    for (const uint32_t id : ids) {
        CBankingItem item;
        if (!item.Read(id))
            continue;
        // Clearing m_used deletes the record; bookings made from it are not touched.
        item.m_used = 0;
        item.Write();
    }
    return true;
}

bool DeleteBankAccounts(const std::vector<uint32_t>& ids)
{
    if (ids.empty() || ShowMessageId(251, DeleteQuestion) != MessageResult::Ok)
        return false;
    UndoStep step(99648, std::to_string(ids.size()));
    StoreBatch batch;
    std::set<uint32_t> gone;
    for (const uint32_t id : ids) {
        CBankingKonto account;
        if (!account.Read(id))
            continue;
        account.m_used = 0;
        // Only accounts whose write succeeded lose their turnovers.
        if (account.Write())
            gone.insert(id);
    }
    // Turnovers are collected first and written after the scan ends, so no record is changed while
    // Next is still walking the store.
    std::vector<CBankingItem> doomed;
    {
        CBankingItem item;
        while (item.Next()) {
            if (gone.count(item.m_bankAccount))
                doomed.push_back(item);
        }
    }
    for (CBankingItem& item : doomed) {
        item.m_used = 0;
        item.Write();
    }
    return true;
}

std::string FailedStoreText(const TurnoverImport& outcome, const std::string& accountName)
{
    if (outcome.failed <= 0)
        return {};
    // The second figure is the total of the fetch: 2 failed and 5 added give "2" and "7".
    return FillText(99106, {std::to_string(outcome.failed), std::to_string(outcome.failed + outcome.added),
                            PlainInMarkup(accountName)});
}

std::string RefusedTurnoversText(int refused, const std::string& accountName)
{
    if (refused <= 0)
        return {};
    return FillText(97001, {std::to_string(refused), accountName});
}

std::string RefusedTurnoversText(const TurnoverImport& import, const std::string& accountName)
{
    const int tooLarge = import.refused - static_cast<int>(import.unreadableLines.size());
    std::string text = RefusedTurnoversText(tooLarge, accountName);
    if (!import.unreadableLines.empty()) {
        std::string lines;
        for (const int line : import.unreadableLines)
            lines += (lines.empty() ? "" : ", ") + std::to_string(line);
        // Both messages are separated by an empty line when both are present.
        text += (text.empty() ? "" : "<br><br>") +
                FillText(99500, {std::to_string(import.unreadableLines.size()), accountName, lines});
    }
    return text;
}

} // namespace TurnoverStore
