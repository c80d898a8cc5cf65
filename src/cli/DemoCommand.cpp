// zaldero-cli demo: fills a book with the bookings of an invented household (two
// earners, two children, a car) over several years, for trying the program out and for
// measuring it with large books. The same seed and end date give the same book.

#include "base/Cp1252.h"
#include "base/DateFormat.h"
#include "base/Language.h"
#include "cli/CliCommand.h"
#include "store/Buchung.h"
#include "store/FirstRun.h"
#include "store/Gruppen.h"
#include "store/Konto.h"
#include "store/Person.h"
#include "store/RecordFileCheck.h"
#include "store/VarBase.h"
#include "store/Waehrung.h"
#include "store/UndoHistory.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

// SplitMix64: small, fast and the same on every platform (the standard library's
// distributions are not), so a seed always gives the same household.
class Random
{
public:
    explicit Random(uint64_t seed) : m_state(seed) {}
    uint64_t next()
    {
        uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // lo..hi inclusive.
    int range(int lo, int hi) { return lo + static_cast<int>(next() % static_cast<uint64_t>(hi - lo + 1)); }
    bool chance(int percent) { return range(1, 100) <= percent; }
    template <typename T> const T& pick(const std::vector<T>& items)
    {
        return items[static_cast<size_t>(range(0, static_cast<int>(items.size()) - 1))];
    }

private:
    uint64_t m_state;
};

// The running balances that decide how cash and card bookings are paid.
struct Balances
{
    int32_t cash = 0;
    int32_t card = 0;
};

constexpr int32_t CashOpening = 12000;
constexpr int32_t CashFloat = 30000; // what the cash machine tops the purse up to
constexpr int32_t MinimumCents = 10;

struct Book
{
    uint32_t cash = 0, bank = 0, card = 0, savings = 0;
    uint32_t me = 0, partner = 0, child1 = 0, child2 = 0;
    std::map<int, uint32_t> byTextId;       // default categories by name text id
    std::map<std::string, uint32_t> byName; // categories the demo adds, by name
    uint32_t category(int textId) const
    {
        const auto it = byTextId.find(textId);
        return it == byTextId.end() ? 0 : it->second;
    }
    uint32_t named(const std::string& name) const
    {
        const auto it = byName.find(name);
        return it == byName.end() ? 0 : it->second;
    }
};

std::string cp(const char* utf8)
{
    return utf8ToCp1252(utf8);
}

template <typename Record> std::vector<Record> readAll()
{
    std::vector<Record> records;
    Record record;
    while (record.Next())
        records.push_back(record);
    return records;
}

uint32_t ensureAccount(const std::string& name, int textId, int symbol, int32_t opening)
{
    for (const CKonto& account : readAll<CKonto>()) {
        if ((textId && account.m_nameTextId == textId && account.m_name.empty()) ||
            (!name.empty() && account.m_name == name))
            return account.m_id;
    }
    CKonto account;
    account.m_name = name;
    account.m_nameTextId = textId;
    account.m_symbol = symbol;
    account.m_openingBalance = opening;
    return account.Add() ? account.m_id : 0;
}

uint32_t ensurePerson(const std::string& name, int textId, int symbol)
{
    for (const CPerson& person : readAll<CPerson>()) {
        if ((textId && person.m_nameTextId == textId && person.m_name.empty()) ||
            (!name.empty() && person.m_name == name))
            return person.m_id;
    }
    CPerson person;
    person.m_name = name;
    person.m_nameTextId = textId;
    person.m_symbol = symbol;
    return person.Add() ? person.m_id : 0;
}

uint32_t ensureCategory(Book& book, const std::string& name, int kind, int symbol, uint32_t parent)
{
    const auto it = book.byName.find(name);
    if (it != book.byName.end())
        return it->second;
    CGruppen category;
    category.m_name = name;
    category.m_kind = kind;
    category.m_symbol = symbol;
    category.m_parent = parent;
    if (!category.Add())
        return 0;
    book.byName[name] = category.m_id;
    return category.m_id;
}

// Master data the household needs; what the book already has is reused.
bool prepareBook(Book& book, bool fresh)
{
    book.cash = ensureAccount({}, 387, 7, 0);
    book.bank = ensureAccount({}, 388, 9, 0);
    book.card = ensureAccount({}, 389, 6, 0);
    book.savings = ensureAccount("Tagesgeld", 0, 12, 250000);
    book.me = ensurePerson({}, 417, 0);
    book.partner = ensurePerson("Anna", 0, 1);
    book.child1 = ensurePerson("Lukas", 0, 2);
    book.child2 = ensurePerson("Mia", 0, 3);
    if (!book.cash || !book.bank || !book.card || !book.savings || !book.me || !book.partner || !book.child1 ||
        !book.child2)
        return false;

    for (const CGruppen& category : readAll<CGruppen>()) {
        if (category.m_name.empty() && category.m_nameTextId)
            book.byTextId[category.m_nameTextId] = category.m_id;
        else if (!category.m_name.empty())
            book.byName[category.m_name] = category.m_id;
    }
    const uint32_t kinder = ensureCategory(book, "Kinder", CategoryKind::Expense, 36, 0);
    const uint32_t gesundheit = ensureCategory(book, "Gesundheit", CategoryKind::Expense, 20, 0);
    if (!kinder || !gesundheit || !ensureCategory(book, "Kita", CategoryKind::Sub, 36, kinder) ||
        !ensureCategory(book, "Taschengeld", CategoryKind::Sub, 12, kinder) ||
        !ensureCategory(book, "Apotheke", CategoryKind::Sub, 20, gesundheit) ||
        !ensureCategory(book, "Arzt", CategoryKind::Sub, 20, gesundheit) ||
        !ensureCategory(book, "Geschenke", CategoryKind::Expense, 57, 0))
        return false;

    if (fresh) {
        // A fresh book gets an opening balance and a few budgets, so that balances and
        // the budget view have something to show.
        // Every write counts: a book that could not take them is no demo book (a full disk).
        bool written = true;
        CKonto bank;
        if (bank.Read(book.bank)) {
            bank.m_openingBalance = 184550;
            written = bank.Write() && written;
        }
        CKonto cash;
        if (cash.Read(book.cash)) {
            cash.m_openingBalance = CashOpening;
            written = cash.Write() && written;
        }
        const std::pair<int, int32_t> budgets[] = {{404, 60000}, {411, 25000}, {416, 12000}};
        for (const auto& [textId, cents] : budgets) {
            CGruppen category;
            if (!book.category(textId) || !category.Read(book.category(textId)))
                continue;
            category.m_hasBudget = 1;
            category.m_budgets.fill(cents);
            if (textId == 404)
                category.m_budgets[11] = cents + 15000; // the Christmas shopping
            written = category.Write() && written;
        }
        CWaehrung usd;
        usd.m_code = "USD";
        usd.m_rate = 10850;
        written = usd.Add() && written;
        CWaehrung chf;
        chf.m_code = "CHF";
        chf.m_rate = 9420;
        written = chf.Add() && written;
        return written;
    }
    return true;
}

struct Planned
{
    int day;
    int kind;
    uint32_t account;
    uint32_t target;
    uint32_t category;
    uint32_t person;
    int32_t amount;
    std::string note;
};

struct Variable
{
    int weight;
    int kind;
    int textId;       // default category, or 0 for `name`
    const char* name; // demo category
    int minCents;
    int maxCents;
    std::vector<std::string> notes;
};

std::vector<std::string> words(std::initializer_list<const char*> list)
{
    std::vector<std::string> result;
    for (const char* word : list)
        result.push_back(cp(word));
    return result;
}

std::string monthText(const char* stem, int month, int year)
{
    char text[64];
    std::snprintf(text, sizeof(text), "%s %02d/%04d", stem, month, year);
    return cp(text);
}

// The bookings of one month that come back every month (or every quarter or year), in
// the order they are dropped when a month has less room than it needs.
std::vector<Planned> fixedBookings(const Book& b, Random& random, int month, int year, int yearsIn)
{
    using namespace BookingKind;
    const int32_t raise = 100 + 2 * yearsIn; // wages and rents go up by about 2 % a year
    std::vector<Planned> list;
    list.push_back({27, Income, b.bank, 0, b.category(390), b.me, 285000 * raise / 100 + random.range(0, 4000),
                    monthText("Gehalt", month, year)});
    list.push_back(
        {1, Expense, b.bank, 0, b.category(393), b.me, 95000 * raise / 100, monthText("Miete", month, year)});
    list.push_back({28, Income, b.bank, 0, b.category(390), b.partner, 142000 * raise / 100 + random.range(0, 2500),
                    monthText("Gehalt Anna", month, year)});
    list.push_back({10, Income, b.bank, 0, b.category(391), b.me, 50000, cp("Kindergeld Familienkasse")});
    list.push_back(
        {15, Expense, b.bank, 0, b.category(394), b.me, 7800 + 200 * yearsIn, cp("Abschlag Stadtwerke Strom")});
    list.push_back({15, Expense, b.bank, 0, b.category(395), b.me, 11000, cp("Abschlag Heizung und Wasser")});
    list.push_back({5, Expense, b.bank, 0, b.category(396), b.me, 3999, cp("Telefon und Internet")});
    list.push_back({3, Expense, b.bank, 0, b.named("Kita"), b.child2, 23000, cp("Kita-Beitrag")});
    list.push_back({2, Transfer, b.bank, b.savings, b.category(403), b.me, 20000, cp("Sparrate Tagesgeld")});
    list.push_back(
        {8, Transfer, b.bank, b.card, b.category(401), b.me, random.range(25000, 70000), cp("Ausgleich Kreditkarte")});
    list.push_back({30, Expense, b.bank, 0, b.category(409), b.me, 495, cp("Kontoführung")});
    list.push_back({1, Expense, b.cash, 0, b.named("Taschengeld"), b.child1, 2000, cp("Taschengeld Lukas")});
    list.push_back({20, Expense, b.bank, 0, b.category(400), b.me, 19900, cp("Leasingrate Auto")});
    if (month % 3 == 1)
        list.push_back({15, Expense, b.bank, 0, b.category(408), b.me, 5508, cp("Rundfunkbeitrag")});
    if (month % 3 == 2)
        list.push_back({1, Expense, b.bank, 0, b.category(410), b.me, 18040, cp("Kfz-Versicherung")});
    if (month == 1)
        list.push_back({2, Expense, b.bank, 0, b.category(410), b.me, 8950, cp("Haftpflichtversicherung")});
    if (month == 7)
        list.push_back({12, Expense, b.bank, 0, b.category(405), b.me, 18000, cp("Kfz-Steuer")});
    if (month == 9)
        list.push_back({22, Income, b.bank, 0, b.category(418), b.me, random.range(20000, 120000),
                        cp("Steuererstattung Finanzamt")});
    return list;
}

std::vector<Variable> variableBookings()
{
    using namespace BookingKind;
    return {
        {40, Expense, 404, nullptr, 450, 14500,
         words({"Edeka", "Rewe", "Aldi", "Lidl", "Wochenmarkt", "Bäckerei", "Metzgerei", "Netto", "Kaufland",
                "Getränkemarkt", "Biomarkt", "Hofladen"})},
        {10, Expense, 398, nullptr, 3500, 9500, words({"Aral", "Shell", "Esso", "Jet", "Tankstelle"})},
        {8, Expense, 414, nullptr, 1500, 12000,
         words({"Pizzeria", "Restaurant", "Kino", "Biergarten", "Eisdiele", "Konzert", "Theater", "Café am Markt"})},
        {5, Expense, 412, nullptr, 900, 20000,
         words({"Baumarkt", "Bücher", "Fahrradladen", "Gartencenter", "Musikschule", "Sportverein", "Bastelbedarf"})},
        {5, Expense, 416, nullptr, 1900, 24900,
         words({"Schuhe", "Winterjacke", "Kinderkleidung", "Jeans", "Sportschuhe", "Regenjacke"})},
        {3, Expense, 0, "Apotheke", 399, 4500, words({"Apotheke", "Erkältungsmittel", "Pflaster und Salbe"})},
        {2, Expense, 0, "Arzt", 1000, 15000, words({"Zahnarzt Zuzahlung", "Brille", "Physiotherapie"})},
        {2, Expense, 0, "Geschenke", 1500, 8000, words({"Geburtstagsgeschenk", "Mitbringsel", "Hochzeitsgeschenk"})},
        {1, Expense, 399, nullptr, 8000, 90000,
         words({"Inspektion", "Reifenwechsel", "TÜV", "Ölwechsel", "Werkstatt"})},
        {1, Expense, 415, nullptr, 4900, 120000, words({"Ikea", "Regal", "Lampe", "Matratze", "Schreibtisch"})},
        {1, Expense, 413, nullptr, 20000, 250000,
         words({"Ferienwohnung Ostsee", "Flug Mallorca", "Hotel Gardasee", "Campingplatz", "Skipass"})},
        {6, Transfer, 402, nullptr, 5000, 20000, words({"Geldautomat", "Bargeld", "EC-Automat Sparkasse"})},
        {1, Income, 418, nullptr, 1000, 15000, words({"Erstattung", "Flohmarkt", "Rückzahlung Verein"})},
    };
}

Planned variableBooking(const Book& b, Random& random, const std::vector<Variable>& table, int totalWeight, int month,
                        int daysInMonth)
{
    int roll = random.range(1, totalWeight);
    const Variable* chosen = &table.front();
    for (const Variable& v : table) {
        if (roll <= v.weight) {
            chosen = &v;
            break;
        }
        roll -= v.weight;
    }
    Planned p;
    p.day = random.range(1, daysInMonth);
    p.kind = chosen->kind;
    p.category = chosen->textId ? b.category(chosen->textId) : b.named(chosen->name);
    p.amount = random.range(chosen->minCents, chosen->maxCents);
    p.note = random.pick(chosen->notes);
    p.target = 0;
    const uint32_t persons[] = {b.me, b.me, b.partner, b.partner, b.child1, b.child2};
    p.person = persons[random.range(0, 5)];
    if (p.kind == BookingKind::Transfer) {
        p.account = b.bank;
        p.target = b.cash;
        p.amount = p.amount / 1000 * 1000; // cash machines pay out whole tens
    } else if (p.kind == BookingKind::Income) {
        p.account = b.bank;
    } else {
        const int how = random.range(1, 10);
        p.account = how <= 4 ? b.cash : how <= 8 ? b.bank : b.card;
        if (chosen->textId == 413 && month >= 6 && month <= 8)
            p.amount += 30000; // the summer holiday costs more
    }
    return p;
}

int32_t effectOn(const Planned& p)
{
    return p.kind == BookingKind::Income ? p.amount : -p.amount;
}

// What a month of the household spends beyond its fixed bookings: the income that
// arrives in it, less the fixed costs and savings, less a modest surplus that stays on
// the bank account. A month that is still running gets the share of the days gone by.
int64_t variableBudget(const Book& b, const std::vector<Planned>& fixed, int lastDay, int daysInMonth)
{
    int64_t income = 0, spent = 0;
    for (const Planned& p : fixed) {
        if (p.kind == BookingKind::Income)
            income += p.amount;
        else if (p.kind == BookingKind::Expense || p.target == b.savings)
            spent += p.amount;
    }
    const int64_t surplus = income * 6 / 100;
    return std::max<int64_t>(0, (income - spent - surplus) * lastDay / daysInMonth);
}

// The bookings of one month, sorted by day: the fixed ones first (as many as the
// quota allows), then everyday spending whose amounts are scaled to what the month can
// afford, so that a book of any size lives within its means.
std::vector<Planned> plannedMonth(const Book& book, Random& random, const std::vector<Variable>& table, int totalWeight,
                                  int month, int year, int yearsIn, int lastDay, long long quota)
{
    std::vector<Planned> planned = fixedBookings(book, random, month, year, yearsIn);
    if (static_cast<long long>(planned.size()) > quota)
        planned.resize(static_cast<size_t>(quota));
    const int64_t fixedBudget = variableBudget(book, planned, lastDay, Date::daysInMonth(month, year));
    // In the month that is still running, only what has already happened.
    std::erase_if(planned, [lastDay](const Planned& p) { return p.day > lastDay; });
    const size_t fixedCount = planned.size();
    int64_t spending = 0;
    int64_t budget = fixedBudget;
    while (static_cast<long long>(planned.size()) < quota) {
        planned.push_back(variableBooking(book, random, table, totalWeight, month, lastDay));
        if (planned.back().kind == BookingKind::Expense)
            spending += planned.back().amount;
        else if (planned.back().kind == BookingKind::Income)
            budget += planned.back().amount; // a refund is spent like any income
    }
    if (spending > budget) {
        for (size_t i = fixedCount; i < planned.size(); ++i) {
            Planned& p = planned[i];
            if (p.kind != BookingKind::Expense)
                continue;
            p.amount = static_cast<int32_t>(std::max<int64_t>(MinimumCents, p.amount * budget / spending));
        }
    }
    std::stable_sort(planned.begin(), planned.end(), [](const Planned& a, const Planned& b) { return a.day < b.day; });
    return planned;
}

// Walks a month in day order and makes its money movements fit the accounts: the cash
// machine tops the purse up, what the purse cannot pay goes on the bank card, and the
// credit card is settled with exactly what it owes.
std::vector<Planned> settleAccounts(const Book& b, std::vector<Planned> planned, Balances& balances)
{
    for (Planned& p : planned) {
        if (p.kind == BookingKind::Transfer && p.target == b.cash) {
            const int32_t wanted = CashFloat - balances.cash;
            p.amount = std::clamp<int32_t>((wanted + 999) / 1000 * 1000, 2000, 50000);
        } else if (p.kind == BookingKind::Transfer && p.target == b.card) {
            if (balances.card < 0) {
                p.amount = -balances.card;
            } else {
                // Nothing to settle: the trip to the bank is one to the cash machine.
                p.target = b.cash;
                p.category = b.category(402);
                p.note = cp("Geldautomat");
                p.amount = 10000;
            }
        } else if (p.kind == BookingKind::Expense && p.account == b.cash && balances.cash < p.amount) {
            p.account = b.bank;
        }
        if (p.account == b.cash)
            balances.cash += effectOn(p);
        else if (p.account == b.card)
            balances.card += effectOn(p);
        if (p.kind == BookingKind::Transfer && p.target == b.cash)
            balances.cash += p.amount;
        else if (p.kind == BookingKind::Transfer && p.target == b.card)
            balances.card += p.amount;
    }
    return planned;
}

bool addStandingOrders(const Book& b, const Date& until)
{
    for (const CBuchung& booking : readAll<CBuchung>()) {
        if (booking.m_standingOrder)
            return true; // the book has its standing orders already
    }
    Date next(1, until.month, until.year);
    next.addMonths(1);
    struct Order
    {
        int kind;
        uint32_t account, target, category;
        int32_t amount;
        int interval;
        const char* note;
    };
    const Order orders[] = {
        {BookingKind::Expense, b.bank, 0, b.category(393), 98000, 3, "Miete"},
        {BookingKind::Transfer, b.bank, b.savings, b.category(403), 20000, 3, "Sparrate Tagesgeld"},
        {BookingKind::Expense, b.bank, 0, b.category(408), 5508, 5, "Rundfunkbeitrag"},
        {BookingKind::Expense, b.bank, 0, b.category(410), 8950, 7, "Haftpflichtversicherung"},
    };
    for (const Order& o : orders) {
        CBuchung order;
        order.m_entryDate = until;
        order.m_date = next;
        order.m_nextDue = next;
        order.m_kind = o.kind;
        order.m_account = o.account;
        order.m_targetAccount = o.target;
        order.m_category = o.category;
        order.m_person = b.me;
        order.m_amount = o.amount;
        order.m_interval = o.interval;
        order.m_note = cp(o.note);
        order.m_standingOrder = 1;
        order.m_autoNote = 1;
        if (!order.Add())
            return false;
    }
    return true;
}

int runDemo(CliContext& context)
{
    CliArgs args(context.args);
    std::string countText, seedText, untilText;
    const bool hasCount = args.option("bookings", countText);
    args.option("seed", seedText);
    const bool hasUntil = args.option("until", untilText);
    if (args.hasError()) {
        std::fprintf(stderr, "zaldero-cli demo: %s\n", args.error().c_str());
        return 2;
    }
    if (!args.unknownOptions().empty() || !args.rest().empty()) {
        std::fprintf(stderr, "zaldero-cli demo: unexpected argument \"%s\"\n",
                     (args.unknownOptions().empty() ? args.rest() : args.unknownOptions()).front().c_str());
        return 2;
    }
    char* end = nullptr;
    const long long count = hasCount ? std::strtoll(countText.c_str(), &end, 10) : -1;
    if (!hasCount || countText.empty() || *end != '\0' || count < 0 || count > 10000000) {
        std::fprintf(stderr, "zaldero-cli demo: --bookings needs a number from 0 to 10000000\n");
        return 2;
    }
    unsigned long long seed = 1;
    if (!seedText.empty()) {
        seed = std::strtoull(seedText.c_str(), &end, 10);
        if (*end != '\0' || seedText[0] == '-') {
            std::fprintf(stderr, "zaldero-cli demo: --seed needs a whole number\n");
            return 2;
        }
    }
    Date until = hasUntil ? ReadDate(untilText) : Date::today();
    if (!until.isSet()) {
        std::fprintf(stderr, "zaldero-cli demo: \"%s\" is not a date\n", untilText.c_str());
        return 2;
    }

    CVarBase& base = GetGlobalBase();
    const RecordFileCheck check(base.GetFileName());
    if (check.state() == RecordFileCheck::State::Damaged) {
        std::fprintf(stderr, "zaldero-cli demo: the record file %s is damaged: %s\n", base.GetFileName().c_str(),
                     check.problem().c_str());
        return 1;
    }
    // One open count for the whole run: the file stays open across thousands of adds.
    if (!base.Open())
        return 1;
    UndoStep step(99641);
    const bool fresh = IsBookEmpty();
    Book book;
    bool ok = (!fresh || CreateFirstRunRecords(GetLanguage())) && prepareBook(book, fresh);

    // About sixty bookings a month, over one to ten years ending with `until`; each
    // month gets its share by the days it covers, so that a month that has only begun
    // does not crowd a whole month's bookings into its first days.
    const int months = static_cast<int>(std::clamp<long long>((count + 59) / 60, 12, 120));
    Date month(1, until.month, until.year);
    month.addMonths(-(months - 1));
    const Date first = month;
    long long totalDays = 0;
    {
        Date m = first;
        for (int i = 0; i < months; ++i, m.addMonths(1))
            totalDays += i + 1 < months ? Date::daysInMonth(m.month, m.year) : until.day;
    }
    Random random(seed);
    const std::vector<Variable> table = variableBookings();
    int totalWeight = 0;
    for (const Variable& v : table)
        totalWeight += v.weight;

    Balances balances;
    balances.cash = fresh ? CashOpening : 0;
    long long added = 0;
    long long daysBefore = 0;
    for (int m = 0; ok && m < months; ++m, month.addMonths(1)) {
        const int days = Date::daysInMonth(month.month, month.year);
        const int lastDay = m + 1 < months ? days : until.day;
        const long long quota = count * (daysBefore + lastDay) / totalDays - count * daysBefore / totalDays;
        daysBefore += lastDay;
        const std::vector<Planned> planned =
            plannedMonth(book, random, table, totalWeight, month.month, month.year, m / 12, lastDay, quota);
        std::vector<Planned> settled = settleAccounts(book, planned, balances);
        for (const Planned& p : settled) {
            CBuchung booking;
            booking.m_date = Date(std::min(p.day, lastDay), month.month, month.year);
            booking.m_entryDate = booking.m_date;
            booking.m_kind = p.kind;
            booking.m_account = p.account;
            booking.m_targetAccount = p.target;
            booking.m_category = p.category;
            booking.m_person = p.person;
            booking.m_amount = p.amount;
            booking.m_note = p.note;
            booking.markEnteredByHand();
            if (!booking.Add()) {
                ok = false;
                break;
            }
            ++added;
        }
    }
    ok = ok && addStandingOrders(book, until);
    base.Close();
    if (!ok) {
        std::fprintf(stderr, "zaldero-cli demo: the book could not be written (%lld bookings were added)\n", added);
        return 1;
    }
    std::printf("added %lld bookings from %s to %s\n", added, FormatDate(first).c_str(), FormatDate(until).c_str());
    return 0;
}

const CliCommand demoCommand("demo", "demo --bookings N [--seed S] [--until D]",
                             "fills the book with N bookings of an invented household over up to ten years ending "
                             "at D (default today); runs init first on an empty book",
                             runDemo);

} // namespace
