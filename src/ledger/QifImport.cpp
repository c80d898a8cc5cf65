/*
 * Imports a QIF file in two phases: prepare reads and parses it, then plans accounts, categories,
 * persons and bookings in vectors, matching each against the book by case-folded name. Write then
 * adds the planned records that still have no id. Planned records refer to each other by vector
 * index, and write fills in each id as it stores a record, so accounts, persons and main
 * categories must be stored before the sub-categories and bookings that point at them. The book
 * lock taken in prepare is held until the end of write. Bookings that match one already in the
 * book are marked known and skipped, and a failed add removes every record written so far, newest
 * first.
 */
#include "ledger/QifImport.h"

#include "base/Amount.h"
#include "base/Cp1252.h"
#include "base/FileLimits.h"
#include "base/Language.h"
#include "base/StringTable.h"
#include "store/Buchung.h"
#include "store/Gruppen.h"
#include "store/Konto.h"
#include "store/MasterData.h"
#include "store/Person.h"
#include "store/VarBase.h"
#include "store/UndoHistory.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

namespace {

constexpr int AmountTooLargeId = 92103;
constexpr int FileUnreadableId = 92111;
constexpr int NothingToImportId = 92112;
constexpr int SummaryId = 92120;
constexpr int NotesHeadingId = 92121;
constexpr int ResultId = 92122;
constexpr int ErrorsId = 92123;
constexpr int MoreProblemsId = 92124;
constexpr int UndoneId = 92125;
constexpr int PartlyUndoneId = 92126;
constexpr int NoteShortenedId = 99502;
constexpr int SkippedId = 63001;
constexpr int AllKnownId = 63002;
// The first-run person "Ich", for a book that has no person at all.
constexpr int DefaultPersonTextId = 417;
// At most this many problems are listed and the rest are summed up in one line: 14 problems show
// 10 and a line for 4 more.
constexpr size_t ProblemsShown = 10;

// Every name key and name comparison in this file goes through this lower-casing in the book's
// 8-bit encoding, so matching ignores case.
std::string fold(std::string_view text)
{
    return toLowerCp1252(text);
}

// Strips spaces only, not tabs. The result is a view into the argument, so it must not outlive it.
std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

// The symbol of a new account by its QIF type, as the first-run accounts have them.
int symbolForType(const std::string& type)
{
    // The type is compared case-folded. Any other or empty type gets a symbol that depends on the
    // program language.
    const std::string t = fold(type);
    if (t == "cash")
        return 7;
    if (t == "ccard")
        return 6;
    if (t == "oth a")
        return 12;
    if (t == "oth l")
        return 2;
    return GetLanguage() == Language::German ? 9 : 5;
}

bool supportedType(const std::string& type)
{
    const std::string t = fold(type);
    // Prepare leaves out listed accounts of any other type, but it keeps an account with an empty
    // type.
    return t == "bank" || t == "cash" || t == "ccard" || t == "oth a" || t == "oth l";
}

bool isTransfer(std::string_view category)
{
    // A category in brackets names an account, which makes the booking a transfer. A lone "[" is
    // too short and stays a plain category.
    return category.size() >= 2 && category.front() == '[';
}

// "[Giro]" or "[Giro]/Class" gives "Giro".
std::string transferTarget(std::string_view category)
{
    // Without a closing bracket everything after "[" is taken, so "[Giro" gives "Giro". "[]" gives
    // an empty name, which planPart reads as the own account.
    const size_t close = category.find(']');
    return std::string(
        trimmed(category.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1)));
}

bool allDigits(const std::string& text)
{
    // A cheque number is taken only when it is 1 to MaxChequeNumberLength ASCII digits. Any letter
    // or sign leaves the booking without a cheque.
    if (text.empty() || text.size() > static_cast<size_t>(CBuchung::MaxChequeNumberLength))
        return false;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

std::string problemList(const std::vector<QifProblem>& problems, size_t total)
{
    std::string list;
    for (size_t i = 0; i < problems.size() && i < ProblemsShown; ++i)
        list += (i ? "<br>" : "") + problems[i].text;
    // The total may be larger than the list passed in, so the "more" line counts from the total
    // and not from the list.
    if (total > ProblemsShown)
        list += "<br>" + qifFillIn(LoadText(MoreProblemsId), {std::to_string(total - ProblemsShown)});
    return list;
}

// The German names of the built-in records (those that keep a string-table id instead of a
// name), folded, by record id.
template <typename Record> std::unordered_map<uint32_t, std::string> builtInGermanNames()
{
    // Walks every record of the type. The key is the German text whatever the program language, so
    // a file that names a built-in record by its German name still matches it.
    std::unordered_map<uint32_t, std::string> names;
    Record record;
    while (record.Next()) {
        if (record.m_name.empty() && record.m_nameTextId != 0)
            names.emplace(record.id(), fold(LoadGermanText(record.m_nameTextId)));
    }
    return names;
}

bool sameName(uint32_t id, const std::string& shown, const std::string& key,
              const std::unordered_map<uint32_t, std::string>& german)
{
    // The key must already be folded. A built-in record also matches by its German name.
    if (fold(shown) == key)
        return true;
    const auto found = german.find(id);
    return found != german.end() && found->second == key;
}

template <typename Record> bool removeRecord(uint32_t id)
{
    Record record;
    if (!record.Read(id))
        return false;
    record.m_used = 0;
    return record.Write();
}

} // namespace

QifImport::QifImport(Options options) : m_options(options) {}

void QifImport::fail(int line, int textId, const std::string& detail)
{
    // Every planning error goes through here. Prepare stops before settling kinds as soon as the
    // count is above zero.
    ++m_errorCount;
    m_errors.push_back({line, qifFillIn(LoadText(textId), {std::to_string(line), detail})});
}

QifImport::~QifImport() = default;

bool QifImport::prepareFile(const std::string& path)
{
    std::string bytes, error;
    const FileLimits::ReadResult read = FileLimits::ReadWholeFile(path, FileLimits::ImportFile, bytes, error);
    if (read != FileLimits::ReadResult::Ok) {
        ++m_errorCount;
        const bool system = read == FileLimits::ReadResult::Missing || read == FileLimits::ReadResult::Failed;
        m_errors.push_back({0, system ? qifFillIn(LoadText(FileUnreadableId), {path, std::strerror(errno)}) : error});
        return false;
    }
    const std::string stem = std::filesystem::path(path).stem().string();
    // The file name without its extension goes to the reader as the default account name. A UTF-8
    // name is converted to the book's encoding first, and any other name is kept as it is.
    return prepare(bytes, isValidUtf8(stem) ? utf8ToCp1252(stem) : stem);
}

int QifImport::accountIndex(const std::string& name, const std::string& type)
{
    const std::string key = fold(name);
    const auto found = m_accountByName.find(key);
    if (found != m_accountByName.end())
        return found->second;
    // A new planned account takes the id of a book account with the same shown or German name, and
    // id 0 means it is still to be created. The type sets the symbol only here, on first sight;
    // planPart passes none.
    PlannedAccount account;
    account.name = name;
    account.symbol = symbolForType(type);
    for (const AccountEntry& entry : GetMasterData().accounts.entries()) {
        if (sameName(entry.id, entry.name, key, m_builtInAccountNames)) {
            account.id = entry.id;
            break;
        }
    }
    m_accounts.push_back(account);
    const int index = static_cast<int>(m_accounts.size() - 1);
    m_accountByName.emplace(key, index);
    return index;
}

int QifImport::categoryIndex(const std::string& text)
{
    std::string_view rest = text;
    // "/Class" tags a booking with a class, which the book has no place for.
    rest = rest.substr(0, rest.find('/'));
    // Text before the first colon is the main category and the rest is the sub-category:
    // "Auto:Benzin/Privat" gives main "Auto" and sub "Benzin", while "A:B:C" gives sub "B:C".
    const size_t colon = rest.find(':');
    const std::string mainName(trimmed(rest.substr(0, colon)));
    const std::string subName(colon == std::string_view::npos ? std::string()
                                                              : std::string(trimmed(rest.substr(colon + 1))));
    // An empty category, or one that is only a class, gives -1, and the booking is planned without
    // a category.
    if (mainName.empty())
        return -1;

    const CategoryList& list = GetMasterData().categories;
    int main = -1;
    const std::string mainKey = fold(mainName);
    if (const auto found = m_categoryByName.find(mainKey); found != m_categoryByName.end()) {
        main = found->second;
    } else {
        PlannedCategory category;
        category.name = mainName;
        for (const CategoryEntry& entry : list.entries()) {
            // Only top-level book categories can match a main name. A match brings the book's
            // kind, which neither the file's category list nor the bookings can change.
            if (entry.parent == 0 && sameName(entry.id, entry.name, mainKey, m_builtInCategoryNames)) {
                category.id = entry.id;
                category.kind = list.GetEffectiveKind(entry);
                category.storedKindKnown = true;
                break;
            }
        }
        // A name that is no main category of the book and has no sub part may be a book
        // sub-category. If exactly one sub-category has that name, the booking goes there and no
        // main category is planned.
        if (category.id == 0 && subName.empty()) {
            if (const int sub = subCategoryByName(mainName); sub >= 0)
                return sub;
        }
        m_categories.push_back(category);
        main = static_cast<int>(m_categories.size() - 1);
        m_categoryByName.emplace(mainKey, main);
    }
    if (subName.empty())
        return main;

    // Sub keys carry the main's index, so the same sub name under two mains makes two planned
    // categories, with keys such as "3:benzin".
    const std::string subKey = std::to_string(main) + ":" + fold(subName);
    if (const auto found = m_categoryByName.find(subKey); found != m_categoryByName.end())
        return found->second;
    PlannedCategory category;
    category.name = subName;
    category.parent = main;
    category.kind = CategoryKind::Sub;
    const uint32_t parentId = m_categories[static_cast<size_t>(main)].id;
    // A main category with id 0 is new, so nothing in the book can match under it and its
    // sub-category is always new too.
    if (parentId != 0) {
        for (const CategoryEntry& entry : list.entries()) {
            if (entry.parent == parentId && sameName(entry.id, entry.name, fold(subName), m_builtInCategoryNames)) {
                category.id = entry.id;
                break;
            }
        }
    }
    m_categories.push_back(category);
    const int index = static_cast<int>(m_categories.size() - 1);
    m_categoryByName.emplace(subKey, index);
    return index;
}

int QifImport::subCategoryByName(const std::string& name)
{
    // Kept apart from the main categories' keys: "Gehalt:Extra" still makes a main category.
    const std::string key = fold(name);
    const std::string lookup = "sub:" + key;
    if (const auto found = m_categoryByName.find(lookup); found != m_categoryByName.end())
        return found->second;
    const CategoryList& list = GetMasterData().categories;
    const CategoryEntry* match = nullptr;
    for (const CategoryEntry& entry : list.entries()) {
        if (entry.parent == 0 || !sameName(entry.id, entry.name, key, m_builtInCategoryNames))
            continue;
        if (match)
            return -1; // two sub-categories of that name: which one is meant is not known
        match = &entry;
    }
    if (!match)
        return -1;
    // The book's sub-category is planned with its id and kind. Because its id is set, write stores
    // nothing for it.
    PlannedCategory category;
    category.id = match->id;
    category.name = match->name;
    category.kind = list.GetEffectiveKind(*match);
    category.storedKindKnown = true;
    m_categories.push_back(category);
    const int index = static_cast<int>(m_categories.size() - 1);
    m_categoryByName.emplace(lookup, index);
    return index;
}

int QifImport::personIndex(const std::string& name)
{
    // Without a payee, or when payees are not to become persons, every booking gets one default
    // person. That is the book's first person, or the first-run person for a book with none; it is
    // planned once and can also be found by its name.
    if (name.empty() || !m_options.payeesAsPersons) {
        if (m_defaultPerson < 0) {
            PlannedPerson person;
            const auto& persons = GetMasterData().persons.entries();
            if (!persons.empty()) {
                person.id = persons.front().id;
                person.name = persons.front().name;
            } else {
                person.nameTextId = DefaultPersonTextId;
                person.name = LoadText(DefaultPersonTextId);
            }
            m_persons.push_back(person);
            m_defaultPerson = static_cast<int>(m_persons.size() - 1);
            m_personByName.emplace(fold(person.name), m_defaultPerson);
        }
        return m_defaultPerson;
    }
    const std::string key = fold(name);
    if (const auto found = m_personByName.find(key); found != m_personByName.end())
        return found->second;
    PlannedPerson person;
    person.name = name;
    // A payee matches a book person by folded name only, with no check of German built-in names.
    for (const PersonEntry& entry : GetMasterData().persons.entries()) {
        if (fold(entry.name) == key) {
            person.id = entry.id;
            break;
        }
    }
    m_persons.push_back(person);
    const int index = static_cast<int>(m_persons.size() - 1);
    m_personByName.emplace(key, index);
    return index;
}

void QifImport::planPart(const QifTransaction& tx, const std::string& category, const std::string& memo, int64_t amount,
                         bool first)
{
    PlannedBooking booking;
    booking.date = tx.date;
    // A split's memo replaces the transaction memo. The note is the memo alone when the payee
    // becomes a person. Otherwise it is the payee, the memo, or "payee - memo" when both are set
    // and differ: payee "Shop" and memo "Food" give "Shop - Food".
    const std::string& text = memo.empty() ? tx.memo : memo;
    if (m_options.payeesAsPersons && !tx.payee.empty())
        booking.note = text;
    else if (tx.payee.empty() || text.empty() || fold(text) == fold(tx.payee))
        booking.note = tx.payee.empty() ? text : tx.payee;
    else
        booking.note = tx.payee + " - " + text;
    if (booking.note.size() > static_cast<size_t>(CBuchung::MaxNoteLength)) {
        // A booking's note holds no more; the user hears which booking lost its end.
        booking.note.resize(static_cast<size_t>(CBuchung::MaxNoteLength));
        // At most 1000 such notes are kept, but the note is shortened either way.
        if (m_notes.size() < 1000)
            m_notes.push_back({tx.line, qifFillIn(LoadText(NoteShortenedId), {std::to_string(tx.line),
                                                                            std::to_string(CBuchung::MaxNoteLength)})});
    }
    // Only the first planned part carries the cheque number. The zero check matters because strchr
    // also finds the terminating zero.
    if (first && allDigits(tx.number)) {
        booking.cheque = tx.number;
        booking.chequeCleared = tx.cleared != 0 && std::strchr("*cCxXrR", tx.cleared) != nullptr;
    }
    // Every part marks its account used, so an account named only in transactions is created too.
    const int account = accountIndex(tx.account, {});
    m_accounts[static_cast<size_t>(account)].used = true;

    if (isTransfer(category)) {
        const std::string targetName = transferTarget(category);
        const int target = targetName.empty() ? account : accountIndex(targetName, {});
        PlannedAccount& own = m_accounts[static_cast<size_t>(account)];
        // A transfer to its own account, for an account still to be created, is its opening
        // balance. All such parts are added up and none is booked; a sum out of range is an error.
        if (target == account && own.id == 0) {
            // How the programs write an opening balance.
            own.openingBalance += amount;
            if (!AmountInRange(own.openingBalance))
                fail(tx.line, AmountTooLargeId, formatAmountPlain(own.openingBalance, ","));
            return;
        }
        if (target == account) {
            // The opening balance of an account imported before is no new income.
            CKonto stored;
            // Such a part is skipped only when the stored opening balance equals the amount. It
            // counts as skipped but is never among the planned bookings.
            if (stored.Read(own.id) && stored.m_openingBalance == amount) {
                ++m_knownOpenings;
                return;
            }
        }
        if (target != account) {
            m_accounts[static_cast<size_t>(target)].used = true;
            // A transfer appears in both accounts' lists, once with each sign. The key holds the
            // account pair, the day and the amount as seen from the lower index, and the balance
            // counts sides: +1 for the lower, -1 for the higher. For example, account 2 pays -50
            // to 5, the balance goes 0→1 and it is booked; then 5 lists +50 from 2, with the same
            // key and a balance above 0, so it is a copy and the balance goes back to 0.
            const bool lowSide = account < target;
            const int64_t lowAmount = lowSide ? amount : -amount;
            const std::string key = std::to_string(std::min(account, target)) + ":" +
                                    std::to_string(std::max(account, target)) + ":" +
                                    std::to_string(tx.date.dayNumber()) + ":" + std::to_string(lowAmount);
            int& balance = m_transferBalance[key];
            const bool copy = lowSide ? balance < 0 : balance > 0;
            balance += lowSide ? 1 : -1;
            if (copy)
                return;
            // The booking runs from the paying account to the receiving one with a positive
            // amount. Seen from either side, -50 from account 2 to 5 books 50 from 2 to 5.
            booking.kind = BookingKind::Transfer;
            booking.account = amount < 0 ? account : target;
            booking.target = amount < 0 ? target : account;
            booking.amount = amount < 0 ? -amount : amount;
            booking.person = personIndex(tx.payee);
            m_bookings.push_back(std::move(booking));
            return;
        }
        // A self-transfer of an account the book already has: an opening balance cannot be
        // changed behind the user's back, so it is booked like any other amount.
    } else {
        booking.category = categoryIndex(category);
        if (booking.category >= 0) {
            // A new main category's kind follows the bookings of its sub-categories too.
            const PlannedCategory& used = m_categories[static_cast<size_t>(booking.category)];
            const int main = used.parent >= 0 ? used.parent : booking.category;
            m_categories[static_cast<size_t>(main)].sum += amount;
        }
    }
    // Amounts stay signed as in the file until settleKinds.
    booking.account = account;
    booking.amount = amount;
    booking.person = personIndex(tx.payee);
    m_bookings.push_back(std::move(booking));
}

void QifImport::planTransaction(const QifTransaction& tx)
{
    if (tx.splits.empty()) {
        planPart(tx, tx.category, {}, tx.amount, true);
        return;
    }
    // Split amounts are subtracted from the total and any remainder is planned as one more part
    // without a category. A total of -100 with splits -60 and -30 leaves -10. Zero splits are
    // skipped, and the first part actually planned carries the cheque.
    int64_t rest = tx.amount;
    bool first = true;
    for (const QifSplit& split : tx.splits) {
        rest -= split.amount;
        if (split.amount == 0)
            continue;
        planPart(tx, split.category, split.memo, split.amount, first);
        first = false;
    }
    if (rest != 0) {
        if (!AmountInRange(rest)) {
            fail(tx.line, AmountTooLargeId, formatAmountPlain(rest, ","));
            return;
        }
        planPart(tx, {}, {}, rest, first);
    }
}

// Runs after every part is planned, because a new main category's kind needs the sum of all its
// bookings.
void QifImport::settleKinds()
{
    // New main categories: income or expense as the file's category list or their bookings say.
    for (PlannedCategory& category : m_categories) {
        // A new main category that has no kind from the file is income when its bookings add up to
        // more than zero. Otherwise it is expense, and a sum of zero counts as expense.
        if (category.id == 0 && category.parent < 0 && !category.storedKindKnown)
            category.kind = category.sum > 0 ? CategoryKind::Income : CategoryKind::Expense;
    }
    for (PlannedCategory& category : m_categories) {
        // A booking on a new sub-category takes its main's kind below.
        if (category.parent >= 0 && category.id == 0)
            category.kind = CategoryKind::Sub;
    }
    for (PlannedBooking& booking : m_bookings) {
        if (booking.kind == BookingKind::Transfer)
            continue;
        // A stored category gives the book's effective kind. With no category, or a kind that is
        // neither income nor expense, the amount's sign decides, and zero counts as income.
        int kind = 0;
        if (booking.category >= 0) {
            const PlannedCategory& category = m_categories[static_cast<size_t>(booking.category)];
            if (category.parent >= 0 && category.id == 0)
                kind = m_categories[static_cast<size_t>(category.parent)].kind;
            else if (category.id != 0)
                kind = GetMasterData().categories.GetEffectiveKind(GetMasterData().categories.find(category.id));
            else
                kind = category.kind;
        }
        if (kind != CategoryKind::Income && kind != CategoryKind::Expense)
            kind = booking.amount >= 0 ? CategoryKind::Income : CategoryKind::Expense;
        booking.kind = kind == CategoryKind::Income ? BookingKind::Income : BookingKind::Expense;
        // Expense bookings flip the sign: -20 in the file on an expense category is stored as 20,
        // and a refund of +5 as -5.
        if (booking.kind == BookingKind::Expense)
            booking.amount = -booking.amount;
    }
}

bool QifImport::prepare(std::string_view bytes, const std::string& defaultAccount)
{
    // From the plan against the book to the last write, no other process may add to the
    // book: two imports at once would both plan the same bookings as new.
    m_lock = std::make_unique<BookLock>();
    if (!m_lock->held()) {
        ++m_errorCount;
        m_errors.push_back({0, BookLock::busyText()});
        return false;
    }
    // Read before any planning, since every account and category name lookup below uses them.
    m_builtInAccountNames = builtInGermanNames<CKonto>();
    m_builtInCategoryNames = builtInGermanNames<CGruppen>();
    QifReader reader(defaultAccount, m_options.dayFirstPreferred);
    reader.read(bytes);
    // The reader's errors, error count and notes replace anything gathered earlier. Any reader
    // error stops the import before anything is planned.
    m_errors = reader.errors();
    m_errorCount = reader.errorCount();
    m_notes = reader.notes();
    if (m_errorCount > 0)
        return false;

    for (const QifAccountInfo& info : reader.accounts()) {
        // Listing an account marks it used even if no transaction names it. Its type sets the
        // symbol even when the name was already planned.
        if (!supportedType(info.type) && !info.type.empty())
            continue;
        const int index = accountIndex(info.name, info.type);
        m_accounts[static_cast<size_t>(index)].symbol = symbolForType(info.type);
        m_accounts[static_cast<size_t>(index)].used = true;
    }
    for (const QifCategoryInfo& info : reader.categories()) {
        const int index = categoryIndex(info.name);
        if (index < 0)
            continue;
        const int main = m_categories[static_cast<size_t>(index)].parent >= 0
                             ? m_categories[static_cast<size_t>(index)].parent
                             : index;
        PlannedCategory& category = m_categories[static_cast<size_t>(main)];
        // A file category gives a kind only to a new main category that has no kind yet, and only
        // when exactly one of its income and expense flags is set. An entry for a sub-category
        // passes this on to its main.
        if (category.id == 0 && !category.storedKindKnown && info.income != info.expense) {
            category.kind = info.income ? CategoryKind::Income : CategoryKind::Expense;
            category.storedKindKnown = true;
        }
    }
    m_bookings.reserve(reader.transactions().size());
    for (const QifTransaction& tx : reader.transactions())
        planTransaction(tx);
    // Planning errors, such as an amount out of range, stop here before kinds and counts are
    // worked out.
    if (m_errorCount > 0)
        return false;
    settleKinds();

    m_counts = Counts();
    // Known opening balances count as skipped from the start, and markKnownBookings adds the
    // duplicates it finds.
    m_counts.skipped = m_knownOpenings;
    markKnownBookings();
    for (const PlannedAccount& account : m_accounts)
        m_counts.accounts += account.used && account.id == 0;
    for (const PlannedCategory& category : m_categories)
        m_counts.categories += category.id == 0;
    for (const PlannedPerson& person : m_persons)
        m_counts.persons += person.id == 0;
    // The known openings were never planned, so they are taken out of skipped before subtracting.
    // With 10 planned, 2 known openings and 3 marked, skipped is 5 and bookings is 10 - 3 = 7.
    m_counts.bookings = static_cast<int>(m_bookings.size()) - (m_counts.skipped - m_knownOpenings);
    if (isEmpty()) {
        const bool allKnown = m_counts.skipped > 0;
        fail(0, allKnown ? AllKnownId : NothingToImportId);
        m_errors.back().text = allKnown ? qifFillIn(LoadText(AllKnownId), {std::to_string(m_counts.skipped)})
                                        : LoadText(NothingToImportId);
        return false;
    }
    return true;
}

// Only bookings on accounts the book has can be there already; the book's bookings are counted
// by what identifies them, and each one found answers for one planned booking.
void QifImport::markKnownBookings()
{
    // Book records and planned bookings get the same key: account id, target id (0 for
    // non-transfers), year, month, effective day, kind, signed amount, and the trimmed, folded
    // note. It runs after settleKinds because kind and sign are part of the key.
    const auto key = [](uint32_t account, uint32_t target, const Date& date, int kind, int64_t amount,
                        const std::string& note) {
        return std::to_string(account) + '/' + std::to_string(target) + '/' + std::to_string(date.year) + '-' +
               std::to_string(date.month) + '-' + std::to_string(date.effectiveDay()) + '/' + std::to_string(kind) +
               '/' + std::to_string(amount) + '/' + fold(trimmed(note));
    };
    const auto known = [this](const PlannedBooking& booking) {
        const uint32_t account = m_accounts[static_cast<size_t>(booking.account)].id;
        const uint32_t target =
            booking.kind == BookingKind::Transfer ? m_accounts[static_cast<size_t>(booking.target)].id : 0;
        // A transfer can only be known when both of its accounts are in the book.
        return account != 0 && (booking.kind != BookingKind::Transfer || target != 0);
    };
    // When no booking qualifies, the book's bookings are not read at all.
    if (std::none_of(m_bookings.begin(), m_bookings.end(), known))
        return;
    std::unordered_map<std::string, int> inBook;
    CBuchung record;
    while (record.Next()) {
        if (record.m_standingOrder)
            continue;
        ++inBook[key(record.m_account, record.m_kind == BookingKind::Transfer ? record.m_targetAccount : 0,
                     record.m_date, record.m_kind, record.m_amount, record.m_note)];
    }
    for (PlannedBooking& booking : m_bookings) {
        if (!known(booking))
            continue;
        const uint32_t target =
            booking.kind == BookingKind::Transfer ? m_accounts[static_cast<size_t>(booking.target)].id : 0;
        const auto found = inBook.find(key(m_accounts[static_cast<size_t>(booking.account)].id, target, booking.date,
                                           booking.kind, booking.amount, booking.note));
        // Each book booking matches at most one planned booking. Two identical lines in the file
        // against one in the book mean that one of them is still imported.
        if (found == inBook.end() || found->second == 0)
            continue;
        --found->second;
        booking.known = true;
        ++m_counts.skipped;
    }
}

bool QifImport::isEmpty() const
{
    return m_counts.accounts == 0 && m_counts.categories == 0 && m_counts.persons == 0 && m_counts.bookings == 0;
}

QifImport::Outcome QifImport::write(const AddRecord& add)
{
    // An empty adder falls back to each record's own Add.
    const AddRecord adder = add ? add : [](CVarData& record) { return record.Add(); };
    CVarBase& base = GetGlobalBase();
    // One open file for the whole import instead of one per record; the batch also keeps
    // the header lock, so the records don't take it one by one. A crash half-way leaves
    // the records added so far (the batch promises no more); the undo below covers a
    // failed write.
    // One step of the history: undone as a whole, and taken back at the next start when a
    // crash cuts it short.
    UndoStep step(99635);
    // Close is called at the end only when this Open returned true.
    const bool held = base.Open();
    // The batch is held in an optional so that reset can end it before the base is closed.
    std::optional<StoreBatch> batch(std::in_place, base);
    std::vector<std::pair<int, uint32_t>> written;
    written.reserve(m_bookings.size() + m_accounts.size() + m_categories.size() + m_persons.size());
    bool ok = true;
    // After the first failed add every later call fails at once, so nothing more is written. Each
    // added record is kept by type code and id for the undo.
    auto store = [&](CVarData& record) {
        if (!ok || !adder(record)) {
            ok = false;
            return false;
        }
        written.emplace_back(record.typeCode(), record.m_id);
        return true;
    };

    // Each new id is written back into the plan at once, because later records refer to it by
    // index. The opening balance was range-checked in planPart before it is narrowed to the
    // record's 32-bit field.
    for (PlannedAccount& account : m_accounts) {
        if (!ok || !account.used || account.id != 0)
            continue;
        CKonto record;
        record.m_name = account.name;
        record.m_symbol = account.symbol;
        record.m_openingBalance = static_cast<int32_t>(account.openingBalance);
        if (store(record))
            account.id = record.m_id;
    }
    for (PlannedPerson& person : m_persons) {
        if (!ok || person.id != 0)
            continue;
        CPerson record;
        // The first-run person keeps the string-table id instead of a name, as built-in records
        // do.
        if (person.nameTextId != 0) {
            record.m_nameTextId = person.nameTextId;
            record.m_symbol = 0;
        } else {
            record.m_name = person.name;
        }
        if (store(record))
            person.id = record.m_id;
    }
    // Main categories first: a sub-category needs its parent's id.
    for (int pass = 0; pass < 2; ++pass) {
        for (PlannedCategory& category : m_categories) {
            // The parent test picks main categories in the first pass and sub-categories in the
            // second.
            if (!ok || category.id != 0 || (category.parent >= 0) != (pass == 1))
                continue;
            CGruppen record;
            record.m_name = category.name;
            record.m_kind = category.kind;
            if (category.parent >= 0)
                record.m_parent = m_categories[static_cast<size_t>(category.parent)].id;
            if (store(record))
                category.id = record.m_id;
        }
    }
    for (const PlannedBooking& booking : m_bookings) {
        if (!ok)
            break;
        // Known bookings are not written. The others read their account, category and person ids
        // from the plan, which are all set by now.
        if (booking.known)
            continue;
        CBuchung record;
        record.m_date = booking.date;
        record.m_kind = booking.kind;
        record.m_account = m_accounts[static_cast<size_t>(booking.account)].id;
        if (booking.kind == BookingKind::Transfer)
            record.m_targetAccount = m_accounts[static_cast<size_t>(booking.target)].id;
        if (booking.category >= 0)
            record.m_category = m_categories[static_cast<size_t>(booking.category)].id;
        if (booking.person >= 0)
            record.m_person = m_persons[static_cast<size_t>(booking.person)].id;
        record.m_amount = static_cast<int32_t>(booking.amount);
        record.m_note = booking.note;
        if (!booking.cheque.empty()) {
            record.m_cheque = 1;
            record.m_chequeNumber = booking.cheque;
            record.m_chequeCleared = booking.chequeCleared ? 1 : 0;
        }
        // The result is not checked here: a failure clears ok, and the loop stops on its next
        // pass.
        store(record);
    }

    Outcome outcome = Outcome::Written;
    if (!ok) {
        outcome = Outcome::Undone;
        // Records are removed newest first, so bookings go before the categories, persons and
        // accounts they point at. Any record that cannot be removed makes the outcome a partial
        // undo.
        for (auto it = written.rbegin(); it != written.rend(); ++it) {
            bool removed = false;
            switch (it->first) {
            case CBuchung::TypeCode:
                removed = removeRecord<CBuchung>(it->second);
                break;
            case CGruppen::TypeCode:
                removed = removeRecord<CGruppen>(it->second);
                break;
            case CKonto::TypeCode:
                removed = removeRecord<CKonto>(it->second);
                break;
            case CPerson::TypeCode:
                removed = removeRecord<CPerson>(it->second);
                break;
            default:
                break;
            }
            if (!removed)
                outcome = Outcome::PartlyUndone;
        }
    }
    // The batch ends before the base is closed. Master data is then reloaded from the book, and
    // the book lock taken in prepare is let go last.
    batch.reset();
    if (held)
        base.Close();
    GetMasterData().reload();
    m_lock.reset();
    return outcome;
}

std::string QifImport::summaryText(const std::string& fileName) const
{
    // The preview shown before writing: the file name and the counts from prepare, the skipped
    // count if there is one, and up to ten reader and shortening notes.
    std::string text = qifFillIn(LoadText(SummaryId),
                                 {fileName, std::to_string(m_counts.accounts), std::to_string(m_counts.categories),
                                  std::to_string(m_counts.persons), std::to_string(m_counts.bookings)});
    if (m_counts.skipped > 0)
        text += "<br><br>" + qifFillIn(LoadText(SkippedId), {std::to_string(m_counts.skipped)});
    if (!m_notes.empty())
        text += "<br><br>" + LoadText(NotesHeadingId) + "<br>" + problemList(m_notes, m_notes.size());
    return text;
}

std::string QifImport::resultText() const
{
    // The message after writing: the same counts as the preview, without the file name or notes.
    std::string text =
        qifFillIn(LoadText(ResultId), {std::to_string(m_counts.accounts), std::to_string(m_counts.categories),
                                       std::to_string(m_counts.persons), std::to_string(m_counts.bookings)});
    if (m_counts.skipped > 0)
        text += "<br><br>" + qifFillIn(LoadText(SkippedId), {std::to_string(m_counts.skipped)});
    return text;
}

std::string QifImport::errorText() const
{
    // The "more" line counts from m_errorCount, which the reader sets apart from the errors it
    // keeps.
    return qifFillIn(LoadText(ErrorsId), {problemList(m_errors, m_errorCount)});
}

std::string QifImport::outcomeText(Outcome outcome)
{
    // Written also gets the undone text; only PartlyUndone picks the other text.
    return LoadText(outcome == Outcome::PartlyUndone ? PartlyUndoneId : UndoneId);
}
