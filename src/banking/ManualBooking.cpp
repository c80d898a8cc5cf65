/*
 * Builds and commits hand-made bookings for bank turnovers. Prepare fills a booking from what
 * remains of the turnover and, when a rule recognised it, from that rule. Effect tells how a
 * booking moves the turnover's booked sum and which account sits on the bank side. Apply commits
 * the booking, updates the booked sum, the booked flag and the settings defaults, and writes the
 * bank side back into proposedAccount, which Prepare takes as the next proposal's account. The
 * cheque pair reuses the open cheque booking named by the turnover's recognisedBy, and
 * BookTogether books a list of turnovers in one undo step, one booking each.
 */
#include "banking/ManualBooking.h"

#include "banking/BankingKonto.h"
#include "banking/Regel.h"
#include "base/Cp1252.h"
#include "base/MessageSink.h"
#include "store/MasterData.h"
#include "store/Stammdaten.h"
#include "store/UndoHistory.h"

#include <algorithm>
#include <climits>

namespace ManualBooking {

namespace {

int64_t absolute(int64_t v)
{
    return v < 0 ? -v : v;
}

// True when v fits the 32-bit fields that booking amounts and the turnover's booked sum are stored
// in. Sums are formed in 64 bits and checked here before they are narrowed.
bool fits(int64_t v)
{
    return v >= INT32_MIN && v <= INT32_MAX;
}

// Drops carriage returns, so a note made from multi-line bank text keeps only its line feeds.
std::string withoutCr(const std::string& text)
{
    std::string out;
    for (const char c : text)
        if (c != '\r')
            out += c;
    return out;
}

// The category's effective kind, or 0 when the id is not in the category list; callers read 1 as
// income and 2 as expense.
int effectiveKind(uint32_t category)
{
    const CategoryList& list = GetMasterData().categories;
    const CategoryEntry& entry = list.find(category);
    return entry.id ? list.GetEffectiveKind(entry) : 0;
}

} // namespace

uint32_t ProposedAccount(const CBankingItem& item)
{
    CBankingKonto account;
    return account.Read(item.m_bankAccount) ? account.m_bookingAccount : 0;
}

void Prepare(const CBankingItem& item, uint32_t proposedAccount, CBuchung& booking)
{
    // Init comes first, so every field this proposal does not set starts from its default.
    booking.Init();
    int64_t remaining = int64_t(item.m_amount) - item.m_bookedSum;
    const bool firstBooking = item.m_bookedSum == 0;
    // Example: an amount of -4550 with -4550 already booked and a fee of -250 gives a remainder of
    // 0, so the fee -250 is proposed as an expense of 250.
    if (remaining == 0 && item.m_fee != 0)
        remaining = item.m_fee;
    CStammdaten settings;
    booking.m_kind = remaining < 0 ? BookingKind::Expense : BookingKind::Income;
    // The booking field is 32-bit, so a larger remainder is clamped to INT32_MAX instead of
    // wrapping.
    booking.m_amount = static_cast<int32_t>(std::min<int64_t>(absolute(remaining), INT32_MAX));
    if (proposedAccount)
        booking.m_account = proposedAccount;
    booking.m_person = settings.GetPersonId();
    booking.m_category = settings.GetGruppeId(booking.m_kind);
    booking.m_note = withoutCr(item.proposedNote());
    booking.m_date = item.m_date;
    booking.m_bankingItemId = item.m_id;

    // On a cheque-marked turnover, recognisedBy holds a cheque booking id rather than a rule id,
    // so no rule is read for it.
    if (!item.m_recognisedBy || item.m_chequeMark)
        return;
    CRegel rule;
    if (!rule.Read(item.m_recognisedBy))
        return;
    booking.m_person = rule.m_person;
    booking.m_category = rule.m_category;
    // Only a turnover's first booking becomes a transfer. Its direction follows the sign of the
    // total: money coming in flows from the transfer account into the rule's account, and money
    // going out flows the other way.
    if (firstBooking && rule.m_method == RuleMethod::Transfer) {
        booking.m_kind = BookingKind::Transfer;
        if (item.total() > 0) {
            booking.m_account = rule.m_transferAccount;
            booking.m_targetAccount = rule.m_account;
        } else {
            booking.m_account = rule.m_account;
            booking.m_targetAccount = rule.m_transferAccount;
        }
    } else if (!firstBooking && rule.m_method == RuleMethod::BookWithFee) {
        booking.m_account = rule.m_account;
        booking.m_category = rule.m_feeCategory;
    } else {
        booking.m_account = rule.m_account;
    }
}

int64_t Effect(const CBankingItem& item, const CBuchung& booking, uint32_t& bankSide)
{
    // On an outgoing turnover the bank side is the transfer's source, or its target when no source
    // is set. On an incoming one it is the target, or 0 when there is no source.
    if (booking.m_kind == BookingKind::Transfer) {
        if (item.m_amount < 0)
            bankSide = booking.m_account ? booking.m_account : booking.m_targetAccount;
        else
            bankSide = booking.m_account ? booking.m_targetAccount : 0;
    } else {
        bankSide = booking.m_account;
    }
    const bool foreign =
        !item.m_currency.empty() && !equalsIgnoreCaseCp1252(item.m_currency, CStammdaten().GetWaehrung());
    // For a turnover in another currency, a nonzero typed amount replaces the booking amount. A
    // transfer then counts only when it has a source account.
    if (foreign && booking.m_typedAmount != 0) {
        const int64_t typed = absolute(booking.m_typedAmount);
        switch (booking.m_kind) {
        case BookingKind::Income:
            return typed;
        case BookingKind::Expense:
            return -typed;
        default:
            return booking.m_account ? -typed : 0;
        }
    }
    const int64_t amount = booking.m_amount;
    switch (booking.m_kind) {
    case BookingKind::Income:
        return amount;
    case BookingKind::Expense:
        return -amount;
    default:
        // A transfer lowers the booked sum when the bank side is its source and raises it when the
        // bank side is its target. For example, 1000 leaving the bank side gives -1000.
        if (bankSide && bankSide == booking.m_account)
            return -amount;
        if (bankSide && bankSide == booking.m_targetAccount)
            return amount;
        return 0;
    }
}

Outcome Apply(CBankingItem& item, CBuchung& booking, uint32_t& proposedAccount)
{
    uint32_t bankSide = 0;
    const int64_t effect = Effect(item, booking, bankSide);
    // The bank side is passed back, so the next Prepare proposes it again.
    proposedAccount = bankSide;
    const int64_t newSum = int64_t(item.m_bookedSum) + effect;
    // A zero amount books nothing, and a sum outside 32 bits cannot be stored in m_bookedSum.
    if (booking.m_amount == 0 || !fits(newSum))
        return Outcome::NotBooked;
    // Example: an amount of -4550 with -4000 booked and an effect of -800 gives -4800. Since 4800
    // exceeds 4550, message 239 is asked, and only Yes goes on.
    if (absolute(item.m_amount) < absolute(newSum) &&
        ShowMessageId(239, MessageStyle::YesNo | MessageStyle::IconQuestion | MessageStyle::DefaultButton2) !=
            MessageResult::Yes)
        return Outcome::NotBooked;
    booking.m_bankingItemId = item.m_id;
    // The undo step is opened before Add and held to the end of the function, so the writes below
    // fall inside it.
    UndoStep step(99671);
    if (!booking.Add())
        return Outcome::NotBooked;
    // Person and category are remembered as defaults only after Add succeeded.
    CStammdaten settings;
    settings.SetPersonId(booking.m_person);
    settings.SetGruppeId(booking.m_kind, booking.m_category);
    item.m_bookedSum = static_cast<int32_t>(newSum);
    // The first booking's category stays the turnover's booked category.
    if (!item.m_bookedCategory)
        item.m_bookedCategory = booking.m_category;
    // The turnover counts as booked only when the booked sum equals its total exactly. A partial
    // or overshooting sum leaves it open.
    if (item.total() == item.m_bookedSum)
        item.m_booked = 1;
    item.Write();
    if (!item.m_booked)
        return Outcome::PartlyBooked;
    // Only a fully booked turnover teaches its bank account the bank side as the booking account
    // for later proposals.
    CBankingKonto account;
    if (account.Read(item.m_bankAccount) && account.m_bookingAccount != proposedAccount) {
        account.m_bookingAccount = proposedAccount;
        account.Write();
    }
    return Outcome::FullyBooked;
}

bool PrepareCheque(const CBankingItem& item, CBuchung& booking)
{
    // Here item.m_recognisedBy is the open cheque booking's id; the function gives false when that
    // booking can no longer be read.
    if (!booking.Read(item.m_recognisedBy))
        return false;
    booking.m_chequeCleared = 1;
    booking.m_bankingItemId = item.m_id;
    return true;
}

bool ApplyCheque(CBankingItem& item, CBuchung& booking)
{
    if (!booking.Write())
        return false;
    item.m_bookedCategory = booking.m_category;
    // The booked sum takes its sign from the kind: an income of 5000 gives 5000, and any other
    // kind gives -5000.
    item.m_bookedSum = booking.m_kind == BookingKind::Income ? booking.m_amount : -booking.m_amount;
    item.m_booked = 1;
    return item.Write();
}

std::vector<uint32_t> BookTogether(const std::vector<uint32_t>& turnoverIds, uint32_t account, uint32_t category,
                                   uint32_t person, bool noteWithName, bool noteWithPurpose)
{
    std::vector<uint32_t> made;
    // One undo step covers the whole batch and is labelled with the number of turnovers.
    UndoStep step(99638, std::to_string(turnoverIds.size()));
    CStammdaten settings;
    const std::string mainCode = settings.GetWaehrung();
    // The kind is looked up once, since every booking in the batch uses the same category.
    const int categoryKind = effectiveKind(category);
    for (const uint32_t id : turnoverIds) {
        CBankingItem item;
        // A pending turnover waits for its booked one.
        if (!item.Read(id) || item.m_booked || item.m_pending)
            continue;
        const int64_t total = item.total();
        CBuchung booking;
        booking.m_account = account;
        booking.m_category = category;
        booking.m_person = person;
        booking.m_date = item.m_date;
        booking.m_autoNote = 0;
        std::string note;
        if (noteWithName)
            note = withoutCr(item.m_counterName);
        if (noteWithPurpose) {
            if (!note.empty())
                note += ' ';
            note += item.firstPurposeLine();
        }
        booking.m_note = note;
        int64_t amount = 0;
        // Example: with an expense category (2), a total of -4550 books an expense of 4550, and a
        // refund of +1000 books an expense of -1000. With a mixed or unknown kind, +1000 books an
        // income of 1000.
        if (categoryKind == 1) {
            booking.m_kind = BookingKind::Income;
            amount = total;
        } else if (categoryKind == 2) {
            booking.m_kind = BookingKind::Expense;
            amount = -total;
        } else {
            booking.m_kind = total < 0 ? BookingKind::Expense : BookingKind::Income;
            amount = absolute(total);
        }
        // Both values are checked because the booking stores amount and the turnover's booked sum
        // stores total, each in 32 bits.
        if (!fits(amount) || !fits(total))
            continue; // beyond the book's range: the turnover stays new
        booking.m_amount = static_cast<int32_t>(amount);
        // Conversion happens after the range check, so the booking keeps the converted amount.
        if (!item.m_currency.empty() && !equalsIgnoreCaseCp1252(item.m_currency, mainCode))
            booking.m_amount = GetMasterData().currencies.ConvertAmount(booking.m_amount, item.m_currency, mainCode);
        if (!booking.Add())
            continue;
        made.push_back(booking.m_id);
        // The booked sum holds the total in the turnover's own currency, not the converted amount.
        item.m_bookedSum = static_cast<int32_t>(total);
        item.m_bookedCategory = category;
        item.m_booked = 1;
        item.Write();
    }
    // The category default is kept only for income or expense categories. The person default is
    // kept always, even when nothing was booked.
    if (categoryKind == 1 || categoryKind == 2)
        settings.SetGruppeId(categoryKind, category);
    settings.SetPersonId(person);
    return made;
}

} // namespace ManualBooking
