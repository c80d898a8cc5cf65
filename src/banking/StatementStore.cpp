/*
 * Brings a statement's turnovers into an account's records. MakeStatementCandidate keeps each
 * turnover's texts as received beside the split and cleaned ones. StoreStatement then walks every
 * stored banking record once: it clears new flags, collects the account's pending turnovers, and
 * matches stored booked turnovers inside the candidates' date window against candidates of the
 * same date and amount. After that walk it retires pending records and adds the remaining
 * candidates. sameTexts and replaces are the two matching rules it uses.
 */
#include "banking/StatementStore.h"

#include "banking/FetchedDuplicates.h"
#include "banking/SepaPurpose.h"
#include "store/VarBase.h"

#include <unordered_set>

namespace {

// Records flagged m_uncleanedTexts are compared with the texts as the bank sent them. For other
// records the name must equal the cleaned one, and the purpose may equal either the cleaned SVWZ
// text or the whole received purpose cleaned without splitting, which matches records stored
// before keywords were split off.
bool sameTexts(const CBankingItem& stored, const StatementCandidate& c)
{
    if (stored.m_uncleanedTexts)
        return stored.m_purpose == c.receivedPurpose && stored.m_counterName == c.receivedName;
    if (stored.m_counterName != c.item.m_counterName)
        return false;
    return stored.m_purpose == c.item.m_purpose || stored.m_purpose == CleanBankText(c.receivedPurpose);
}

bool replaces(const CBankingItem& booked, const CBankingItem& pending)
{
    if (booked.m_amount != pending.m_amount || booked.m_currency != pending.m_currency)
        return false;
    if (!booked.m_endToEndId.empty() && !pending.m_endToEndId.empty()) {
        if (booked.m_endToEndId != pending.m_endToEndId)
            return false;
    } else if (booked.m_counterAccount != pending.m_counterAccount) {
        return false;
    }
    // Booked day minus pending day: pending on day 100 and booked on day 97 gives -3 and still
    // replaces; booked on day 115 gives 15 and does not.
    const int64_t days = booked.m_date.dayNumber() - pending.m_date.dayNumber();
    return days >= -3 && days <= 14;
}

} // namespace

StatementCandidate MakeStatementCandidate(CBankingItem raw)
{
    StatementCandidate c;
    c.receivedPurpose = raw.m_purpose;
    c.receivedName = raw.m_counterName;
    const SepaPurpose sepa = SplitSepaPurpose(raw.m_purpose);
    CBankingItem& item = raw;
    item.m_purpose = CleanBankText(sepa.purpose);
    item.m_counterName = CleanBankText(raw.m_counterName);
    // Only empty fields are filled, so an account, bank code or reference the statement gave in
    // its own field wins over the one parsed from the purpose.
    if (sepa.structured) {
        auto keep = [](std::string& field, const std::string& value) {
            if (field.empty())
                field = value;
        };
        keep(item.m_counterAccount, sepa.iban);
        keep(item.m_counterBankCode, sepa.bic);
        keep(item.m_endToEndId, sepa.endToEndId);
        keep(item.m_customerReference, sepa.customerReference);
        keep(item.m_mandateId, sepa.mandateId);
        keep(item.m_creditorId, sepa.creditorId);
        keep(item.m_debtorId, sepa.debtorId);
        keep(item.m_ultimateDebtor, sepa.ultimateDebtor);
        keep(item.m_ultimateCreditor, sepa.ultimateCreditor);
    }
    c.item = std::move(item);
    return c;
}

StatementStoreResult StoreStatement(CBankingKonto& account, std::vector<StatementCandidate> booked,
                                    std::vector<StatementCandidate> pending, bool replacePending)
{
    StatementStoreResult result;
    Date first;
    Date last;
    FetchedDuplicates duplicates(booked.size());
    // Finds the date window of the booked candidates and registers each by date and amount with
    // its index. With no booked candidate, first stays unset and no stored booked record is
    // tested.
    for (size_t i = 0; i < booked.size(); ++i) {
        const Date& d = booked[i].item.m_date;
        if (!first.isSet() || d < first)
            first = d;
        if (!last.isSet() || d > last)
            last = d;
        duplicates.add(d, booked[i].item.m_amount, i);
    }

    StoreBatch batch;
    std::vector<CBankingItem> storedPending;
    // A rewrite that has to move a record can bring it up again further on: each id counts once.
    std::unordered_set<uint32_t> seen;
    CBankingItem item;
    while (item.Next()) {
        if (item.m_kind != account.m_kind || item.m_bankAccount != account.m_id || !seen.insert(item.m_id).second)
            continue;
        // Every record of the account, in or out of the window, booked or pending, loses its new
        // flag, so afterwards only the records added below carry it.
        if (item.m_new) {
            item.m_new = 0;
            item.Write();
        }
        if (item.m_pending) {
            storedPending.push_back(item);
            continue;
        }
        if (!first.isSet() || item.m_date < first || item.m_date > last)
            continue;
        duplicates.dropFirst(item.m_date, item.m_amount, [&](size_t i) {
            const CBankingItem& c = booked[i].item;
            return c.m_date == item.m_date && c.m_counterBankCode == item.m_counterBankCode &&
                   c.m_counterAccount == item.m_counterAccount && sameTexts(item, booked[i]);
        });
    }

    // When the source reports the whole pending set, all stored pending records start as gone.
    // Otherwise a stored pending record goes only when a booked, non-duplicate candidate replaces
    // it, and the break lets each candidate retire at most one.
    std::vector<bool> gone(storedPending.size(), replacePending || !pending.empty());
    for (size_t i = 0; i < booked.size(); ++i) {
        if (duplicates.dropped(i)) {
            ++result.duplicates;
            continue;
        }
        for (size_t p = 0; p < storedPending.size(); ++p) {
            if (!gone[p] && replaces(booked[i].item, storedPending[p])) {
                gone[p] = true;
                break;
            }
        }
    }
    for (size_t p = 0; p < storedPending.size(); ++p) {
        if (!gone[p])
            continue;
        // A pending record is retired by clearing m_used and writing it; only successful writes
        // count.
        storedPending[p].m_used = 0;
        if (storedPending[p].Write())
            ++result.pendingRemoved;
    }

    auto add = [&](StatementCandidate& c, bool isPending) {
        CBankingItem& it = c.item;
        it.m_kind = account.m_kind;
        it.m_bankAccount = account.m_id;
        it.m_new = 1;
        it.m_pending = isPending ? 1 : 0;
        if (!it.Add()) {
            ++result.failed; // the store has told the user; the next statement brings it again
            return false;
        }
        account.addCurrency(it.m_currency);
        result.addedItems.push_back(it);
        return true;
    };
    for (size_t i = 0; i < booked.size(); ++i)
        if (!duplicates.dropped(i) && add(booked[i], false))
            ++result.added;
    for (StatementCandidate& c : pending)
        if (add(c, true))
            ++result.pendingAdded;
    return result;
}
