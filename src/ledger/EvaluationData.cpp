/*
 * Gathers the evaluation sums in one pass over the book. build resets every accumulator, sizes the
 * slot vectors from the master-data lists and reads each booking through CBuchung::Next. A regular
 * booking is counted once; a standing order is counted once per due date up to the horizon. Both
 * go through count, which adds E to the year, previous-year, period, comparison and average sums.
 * The report year and the person filter that the views share live in file-level globals until
 * reset. EvaluationRules holds the number and text rules built on these sums.
 */
#include "ledger/EvaluationData.h"

#include "base/Amount.h"
#include "ledger/DueDates.h"
#include "store/Buchung.h"
#include "store/MasterData.h"
#include "store/Stammdaten.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <unordered_map>

namespace {

// 0 means unset: reportYear then falls back to the current year.
int g_reportYear = 0;
uint32_t g_personFilter = 0;

// An expense arrives as negative E, so subtracting keeps expense sums positive, e.g. E = -1250
// adds 1250.
void addSide(SideSums& sums, int kind, int64_t e)
{
    if (kind == 1) {
        sums.income += e;
        sums.hasIncome = true;
    } else {
        sums.expense -= e;
        sums.hasExpense = true;
    }
}

} // namespace

namespace EvaluationSession {
int reportYear()
{
    return g_reportYear > 0 ? g_reportYear : Date::today().year;
}
void setReportYear(int year)
{
    g_reportYear = year;
}
uint32_t personFilter()
{
    return g_personFilter;
}
void setPersonFilter(uint32_t personId)
{
    g_personFilter = personId;
}
void reset()
{
    g_reportYear = 0;
    g_personFilter = 0;
}
} // namespace EvaluationSession

namespace EvaluationRules {

int64_t percentChange(int64_t current, int64_t previous)
{
    const int64_t diff = current - previous;
    if (previous == 0)
        return current == 0 ? 0 : (diff > 0 ? 10000 : -10000);
    const int64_t a = std::llabs(diff);
    const int64_t b = std::llabs(previous);
    // |diff| × 10000 / |previous|, rounded half away from zero; the sign is that of diff.
    const int64_t magnitude = (a * 20000 / b + 1) / 2;
    return diff < 0 ? -magnitude : magnitude;
}

std::string percentChangeText(int64_t current, int64_t previous)
{
    const int64_t change = percentChange(current, previous);
    if (change == 0)
        return {};
    // The value is in hundredths like a cent amount, so the amount formatter gives it two
    // decimals.
    const std::string number = FormatAmount(change) + " %";
    return change > 0 ? "<gray>+" + number : "<gray>" + number;
}

int share(int64_t a, int64_t t)
{
    if (t == 0)
        return 0;
    // Integer division truncates toward zero, e.g. a = 1, t = 300 gives 0.
    const int64_t value = std::clamp<int64_t>(a * 100 / t, -100, 100);
    if (value == 0)
        return a < 0 ? -1 : 1;
    return static_cast<int>(value);
}

std::string amountText(int64_t cents)
{
    const std::string text = FormatAmount(cents);
    return cents < 0 ? "<red>" + text : text;
}

} // namespace EvaluationRules

int64_t EvaluationData::effect(const CBuchung& b, uint32_t a, int& kind)
{
    // Kind stays 0 on every early return, so the caller sees no effect.
    kind = 0;
    switch (b.m_kind) {
    case BookingKind::Income:
        // Income and expense count only on their own account, except in the all-accounts view.
        if (a != 0 && b.m_account != a)
            return 0;
        kind = 1;
        return b.m_amount;
    case BookingKind::Expense:
        if (a != 0 && b.m_account != a)
            return 0;
        kind = 2;
        return -static_cast<int64_t>(b.m_amount);
    case BookingKind::Transfer: {
        // In the all-accounts view, a transfer moves money between accounts of the book and nets
        // to nothing.
        if (a == 0)
            return 0;
        int64_t e = 0;
        if (b.m_account == a)
            e = -static_cast<int64_t>(b.m_amount);
        else if (b.m_targetAccount == a)
            e = b.m_amount;
        else
            return 0;
        // Seen from one account, outgoing money is an expense and incoming money an income.
        kind = e > 0 ? 1 : 2;
        return e;
    }
    default:
        return 0;
    }
}

int EvaluationData::wholeMonths(const Date& a, const Date& b)
{
    // From 15 Jan to 14 Mar: 2 steps, and 14 < 15 gives 1. From 31 Jan to 28 Feb in a non-leap
    // year: 1 step, kept because both are last days.
    int steps = (b.year * 12 + b.month) - (a.year * 12 + a.month);
    const bool bothLast = a.effectiveDay() == Date::daysInMonth(a.month, a.year) &&
                          b.effectiveDay() == Date::daysInMonth(b.month, b.year);
    if (b.effectiveDay() < a.effectiveDay() && !bothLast)
        --steps;
    return steps;
}

void EvaluationData::averagePeriod(Date& from, Date& to)
{
    CStammdaten settings;
    // A fixed period applies only when automatic is off and both settings have a day.
    if (!settings.GetAutoSchnitt()) {
        from = settings.GetSchnittVon();
        to = settings.GetSchnittBis();
        if (from.isSet() && to.isSet())
            return;
    }
    const Date today = Date::today();
    // A start without day tells build to use the earliest booking.
    from = Date();
    to = Date(Date::daysInMonth(today.month, today.year), today.month, today.year);
}

void EvaluationData::build(const EvaluationFilter& filter)
{
    // Stored because count reads the account, year and periods from m_filter.
    m_filter = filter;
    const MasterData& master = GetMasterData();
    const auto& categories = master.categories.entries();
    const auto& persons = master.persons.entries();

    // catSlot maps a category id to its list position; mainOf maps it to its main id for the
    // onlyCategory test.
    std::unordered_map<uint32_t, size_t> catSlot;
    std::unordered_map<uint32_t, uint32_t> mainOf;
    for (size_t i = 0; i < categories.size(); ++i) {
        catSlot.emplace(categories[i].id, i);
        mainOf.emplace(categories[i].id, master.categories.GetMainId(categories[i]));
    }
    std::unordered_map<uint32_t, size_t> personSlot;
    for (size_t i = 0; i < persons.size(); ++i)
        personSlot.emplace(persons[i].id, i);

    // One extra slot each for "none".
    const size_t cats = categories.size() + 1;
    const size_t people = persons.size() + 1;
    m_catPeriod.assign(cats, {});
    m_catComparison.assign(cats, {});
    m_catAverage.assign(cats, {});
    m_catYearIncome.assign(cats, {});
    m_catYearExpense.assign(cats, {});
    m_personPeriod.assign(people, {});
    m_personComparison.assign(people, {});
    m_income = {};
    m_expense = {};
    m_prevIncome = {};
    m_prevExpense = {};
    m_opening = 0;
    m_any = false;
    m_earliest = Date();
    // The opening balance starts with the chosen accounts' own balances; count adds E of each
    // earlier-year booking.
    for (const AccountEntry& account : master.accounts.entries()) {
        if (filter.account == 0 || account.id == filter.account)
            m_opening += account.openingBalance;
    }

    m_avgFrom = filter.averageFrom;
    m_avgTo = filter.averageTo;
    // The horizon is the end of the report year, pushed later by averageTo or plannedUntil.
    Date horizon(31, 12, filter.year);
    for (const Date& end : {m_avgTo, filter.plannedUntil}) {
        if (end.isSet() && end > horizon)
            horizon = end;
    }

    // A repeated id skips the hash lookup; an unknown id maps to the last slot.
    uint32_t lastCat = UINT32_MAX;
    size_t lastCatSlot = cats - 1;
    auto slotOfCategory = [&](uint32_t id) {
        if (id != lastCat) {
            lastCat = id;
            const auto it = catSlot.find(id);
            lastCatSlot = it == catSlot.end() ? cats - 1 : it->second;
        }
        return lastCatSlot;
    };
    auto slotOfPerson = [&](uint32_t id) {
        const auto it = personSlot.find(id);
        return it == personSlot.end() ? people - 1 : it->second;
    };
    auto counts = [&](const CBuchung& b) {
        // In a single-account view, a transfer into the account counts as well.
        if (filter.account != 0 && b.m_account != filter.account &&
            !(b.m_kind == BookingKind::Transfer && b.m_targetAccount == filter.account))
            return false;
        if (filter.person != 0 && b.m_person != filter.person)
            return false;
        if (filter.onlyCategory != 0) {
            const auto it = mainOf.find(b.m_category);
            // Passes the main category itself and every category whose main is it.
            if (b.m_category != filter.onlyCategory && (it == mainOf.end() || it->second != filter.onlyCategory))
                return false;
        }
        return true;
    };

    CBuchung booking;
    while (booking.Next()) {
        if (!booking.m_standingOrder) {
            // The automatic average period is the book's: an account opened later still
            // averages over every month since the first booking.
            if (booking.m_date.isSet() && (!m_earliest.isSet() || booking.m_date < m_earliest))
                m_earliest = booking.m_date;
            if (counts(booking))
                count(booking, slotOfCategory(booking.m_category), slotOfPerson(booking.m_person));
            continue;
        }
        // The standing order itself is never counted, only its due dates, and only with planned
        // set and the filter matched.
        if (!filter.planned || !counts(booking))
            continue;
        const size_t cs = slotOfCategory(booking.m_category);
        const size_t ps = slotOfPerson(booking.m_person);
        DueDates dates(booking, horizon);
        // One copy serves every due date; only its date changes, and the slots are looked up once.
        CBuchung generated = DueDates::makeBooking(booking, Date());
        Date due;
        while (dates.next(due)) {
            generated.m_date = due;
            count(generated, cs, ps);
        }
    }

    if (!m_avgFrom.isSet())
        m_avgFrom = m_earliest.isSet() ? m_earliest : m_avgTo;
    // Months are inclusive: 15 Jan to 31 Mar is 2 steps, plus 1 gives 3. The max keeps the divisor
    // at least 1.
    m_avgMonths = std::max(1, wholeMonths(m_avgFrom, m_avgTo) + 1);
    for (SideSums& sums : m_catAverage) {
        // Integer division truncates toward zero.
        sums.income /= m_avgMonths;
        sums.expense /= m_avgMonths;
    }
}

void EvaluationData::count(const CBuchung& b, size_t catSlot, size_t personSlot)
{
    const Date& date = b.m_date;
    // Undated bookings are ignored, even for the opening balance.
    if (!date.isSet())
        return;
    int kind = 0;
    const int64_t e = effect(b, m_filter.account, kind);
    if (date.year < m_filter.year)
        m_opening += e;
    if (kind == 0)
        return;
    m_any = true;
    // The clamp keeps an out-of-range month inside the twelve slots.
    const int month = std::clamp(date.month, 1, 12) - 1;
    if (date.year == m_filter.year) {
        if (kind == 1) {
            m_income[month] += e;
            m_catYearIncome[catSlot][month] += e;
        } else {
            m_expense[month] -= e;
            m_catYearExpense[catSlot][month] -= e;
        }
    } else if (date.year == m_filter.year - 1) {
        if (kind == 1)
            m_prevIncome[month] += e;
        else
            m_prevExpense[month] -= e;
    }
    if (m_filter.period.contains(date)) {
        addSide(m_catPeriod[catSlot], kind, e);
        addSide(m_personPeriod[personSlot], kind, e);
    }
    if (m_filter.comparison.contains(date)) {
        addSide(m_catComparison[catSlot], kind, e);
        addSide(m_personComparison[personSlot], kind, e);
    }
    // This reads the filter's start, not m_avgFrom, because the earliest booking is only known
    // after the pass. An unset start means no lower bound.
    if (m_avgTo.isSet() && (!m_filter.averageFrom.isSet() || date >= m_filter.averageFrom) && date <= m_avgTo)
        addSide(m_catAverage[catSlot], kind, e);
}
