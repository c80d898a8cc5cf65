#include "banking/TurnoverStore.h"

#include "banking/BankingText.h"
#include "banking/FetchedDuplicates.h"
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

bool sameTexts(const CBankingItem& stored, const CHbciUmsatz& fetched)
{
    if (stored.m_uncleanedTexts)
        return stored.m_purpose == fetched.purpose && stored.m_counterName == fetched.counterName;
    return stored.m_purpose == CleanBankText(fetched.purpose) &&
           stored.m_counterName == CleanBankText(fetched.counterName);
}

bool isTurnover(const CHbciUmsatz& e)
{
    return e.kind == 2 && e.date.isSet();
}

} // namespace

std::vector<CBankingKonto> LoadBankAccounts()
{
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
    entries[CHbciKonto::ScrambledPin].clear();
    account.m_hbciParams = std::move(entries);
}

TurnoverImport ImportHbciResult(CBankingKonto& account, const CHbciKonto& konto, const CHbciFetchResult& result)
{
    TurnoverImport outcome;
    SaveHbciParams(account, konto);
    account.m_balanceCurrencies = {konto.currency};
    account.m_balances = {result.balance};
    account.addCurrency(konto.currency);
    account.m_fetchFrom = Date::today();

    Date first;
    Date last;
    for (const CHbciUmsatz& e : result.entries) {
        if (!isTurnover(e))
            continue;
        if (!first.isSet() || e.date < first)
            first = e.date;
        if (!last.isSet() || e.date > last)
            last = e.date;
    }

    UndoStep step(99639);
    StoreBatch batch;
    // Collected first: records are rewritten while we go, which an iteration must not see.
    std::vector<CBankingItem> stored;
    {
        CBankingItem item;
        while (item.Next()) {
            if (item.m_kind == BankKind::Hbci && item.m_bankAccount == account.m_id)
                stored.push_back(item);
        }
    }
    FetchedDuplicates duplicates(result.entries.size());
    for (size_t i = 0; i < result.entries.size(); ++i) {
        const CHbciUmsatz& e = result.entries[i];
        if (isTurnover(e) && !e.amountTooLarge)
            duplicates.add(e.date, e.amount, i);
    }
    for (CBankingItem& item : stored) {
        if (item.m_new) {
            item.m_new = 0;
            item.Write();
        }
        if (!first.isSet() || item.m_date < first || item.m_date > last)
            continue;
        duplicates.dropFirst(item.m_date, item.m_amount, [&](size_t i) {
            const CHbciUmsatz& e = result.entries[i];
            return e.date == item.m_date && e.counterBankCode == item.m_counterBankCode &&
                   e.counterAccount == item.m_counterAccount && sameTexts(item, e);
        });
    }

    for (size_t i = 0; i < result.entries.size(); ++i) {
        const CHbciUmsatz& e = result.entries[i];
        if (duplicates.dropped(i) || !isTurnover(e))
            continue;
        if (e.amountTooLarge) {
            ++outcome.refused;
            continue;
        }
        CBankingItem item;
        item.m_kind = BankKind::Hbci;
        item.m_bankAccount = account.m_id;
        item.m_date = e.date;
        item.m_amount = e.amount;
        item.m_currency = e.currency.empty() ? konto.currency : e.currency;
        item.m_transactionCode = e.transactionCode;
        item.m_purpose = CleanBankText(e.purpose);
        item.m_counterName = CleanBankText(e.counterName);
        item.m_counterAccount = e.counterAccount;
        item.m_counterBankCode = e.counterBankCode;
        item.m_postingText = e.postingText;
        item.m_new = 1;
        if (!item.Add())
            continue; // the store has told the user; the next fetch brings it again
        account.addCurrency(item.m_currency);
        ++outcome.added;
    }
    return outcome;
}

bool RemoveTurnovers(const std::vector<uint32_t>& ids)
{
    if (ids.empty() || ShowMessageId(242, DeleteQuestion) != MessageResult::Ok)
        return false;
    UndoStep step(99670, std::to_string(ids.size()));
    StoreBatch batch;
    for (const uint32_t id : ids) {
        CBankingItem item;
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
        if (account.Write())
            gone.insert(id);
    }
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

std::string RefusedTurnoversText(int refused, const std::string& accountName)
{
    if (refused <= 0)
        return {};
    return FillText(97001, {std::to_string(refused), accountName});
}

} // namespace TurnoverStore
