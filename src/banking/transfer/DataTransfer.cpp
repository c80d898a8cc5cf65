/*
 * Carries an old-generation book into the current record store and finds where such old data lies
 * in Wine prefixes. The public run checks the old book, takes the book lock and, when asked,
 * writes a safety backup marked as a replacement under way. Transfer then empties the target store
 * and fills it in a fixed order: settings, categories, persons and accounts, bank accounts,
 * turnovers, rules, bookings. That order matters because later groups map old line numbers and ids
 * through the Tables filled by earlier ones. Progress goes out through Control's atomics at 100
 * units per group. A failure, or a stop with rollbackOnStop, restores the backup.
 */
#include "banking/transfer/DataTransfer.h"

#include "banking/BankingItem.h"
#include "banking/BankingKonto.h"
#include "banking/PinStore.h"
#include "banking/Regel.h"
#include "banking/fints/HbciKonto.h"
#include "banking/transfer/OldRecords.h"
#include "banking/transfer/OldTextLists.h"
#include "base/IniFile.h"
#include "base/StringTable.h"
#include "base/UniStdioFile.h"
#include "store/Backup.h"
#include "store/BackupIo.h"
#include "store/BookLock.h"
#include "store/BookOpening.h"
#include "store/RecordFileCheck.h"
#include "base/Cp1252.h"
#include "store/Buchung.h"
#include "store/Gruppen.h"
#include "store/Konto.h"
#include "store/Person.h"
#include "store/Stammdaten.h"
#include "store/VarBase.h"
#include "store/UndoHistory.h"

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <thread>
#include <unordered_map>

namespace {

// The number of the add() call that is refused on purpose, counted from 1; zero or less means
// none. Each Transfer reads it once in its constructor, so a change reaches only transfers
// constructed afterwards.
std::atomic<int> g_failAtRecord{0};

std::string fillText(const std::string& text, std::initializer_list<std::string> parts)
{
    return Backup::io::fill(text, parts);
}

// What the old line numbers and ids became.
struct Tables
{
    // New category id for each old line number. It stays 0 for absent lines, and 0 is what
    // Tables::at hands out as "no link".
    std::vector<uint32_t> categories;                   // by old line number
    // The kind is resolved in categories(): a sub-category (old kind 3) holds its parent's kind,
    // or -1 when that parent is out of range or absent.
    std::vector<int> categoryKinds;                     // 0 income, 1 expense, 2 transfer; -1 none
    std::vector<uint32_t> persons;                      // by old line number
    std::vector<uint32_t> accounts;                     // by old line number
    // Filled by bankAccounts() and read by turnovers() and rules(). Old ids that have no entry
    // here are treated as unlinked.
    std::unordered_map<int32_t, uint32_t> bankAccounts; // old id -> new id

    // Gives 0 for a negative index, for one at or past the old format's limit, or for one past the
    // table's end. For example, index -1 gives 0, and index 5 in a table of 3 gives 0. Otherwise
    // it gives the mapped id.
    static uint32_t at(const std::vector<uint32_t>& table, int32_t index, int limit)
    {
        if (index < 0 || index >= limit || static_cast<size_t>(index) >= table.size())
            return 0;
        return table[static_cast<size_t>(index)];
    }
};

class Transfer
{
public:
    // The old files are expected under the old folder's "daten/" subfolder. The old record store
    // is kelvor.vdt there.
    Transfer(const std::string& oldFolder, DataTransfer::Control& control, CVarBase& store,
             const std::string& settingsFile)
        : m_dataFolder(DataTransfer::withSlash(oldFolder) + "daten/"), m_control(control), m_store(store),
          m_settingsFile(settingsFile), m_oldStore(m_dataFolder + "kelvor.vdt")
    {
        m_oldStore.setReadOnly(true);
        // Captured once, so that every add() of this transfer counts against the same fail point.
        m_failAt = g_failAtRecord.load();
    }

    // False when a record could not be added; stopped() tells a stop request apart.
    bool run(DataTransfer::Result& result);
    bool stopped() const { return m_stopped; }

private:
    // Every attempt is counted, including the one that fails. With m_failAt = 3, the first two
    // records are written and the third returns false without touching the store.
    bool add(CVarData& record)
    {
        ++m_added;
        if (m_failAt > 0 && m_added == m_failAt)
            return false;
        return record.Add(&m_store);
    }
    // Sticky: once a stop has been seen, m_stopped stays true even if Control's flag is cleared
    // again.
    bool stopRequested()
    {
        if (m_control.stop.load())
            m_stopped = true;
        return m_stopped;
    }
    // The range is set to 800 in run(), so group g ends at g*100. The optional pause slows the run
    // so that the progress can be watched.
    void groupDone(int group)
    {
        m_control.position.store(group * 100);
        if (m_control.pauseMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(m_control.pauseMs));
    }
    // Places the position within the group by how far into the old file the record's first block
    // lies: group*100 + firstBlock*99/blocks. For example, group 4 at block 500 of 1000 gives 449.
    // The 64-bit product keeps firstBlock*99 from overflowing, and a block count of 0 is taken as
    // 1 so that nothing divides by zero.
    void within(int group, const CVarData& record)
    {
        const uint32_t blocks = m_oldBlocks ? m_oldBlocks : 1;
        m_control.position.store(group * 100 + static_cast<int>(uint64_t(record.firstBlock()) * 99 / blocks));
    }

    void copySettings();
    bool categories();
    bool personsAndAccounts();
    bool bankAccounts(DataTransfer::Counts& counts);
    bool turnovers(DataTransfer::Counts& counts);
    bool rules(DataTransfer::Result& result);
    bool bookings(DataTransfer::Counts& counts);

    std::string m_dataFolder;
    DataTransfer::Control& m_control;
    CVarBase& m_store;
    std::string m_settingsFile;
    CVarBase m_oldStore;
    // Set by run() from the old store before any group starts; within() divides by it.
    uint32_t m_oldBlocks = 0;
    Tables m_tables;
    // Points at the Result passed to run(); it is null before run() sets it.
    DataTransfer::Counts* m_counts = nullptr;
    int m_failAt = 0;
    int m_added = 0;
    bool m_stopped = false;
};

// Carries separator, currency and two switches from the old data.ini into the settings. Komma and
// Waehrung change the settings only when they are found and non-empty.
void Transfer::copySettings()
{
    IniFile old(m_dataFolder + "data.ini");
    // The old program kept these in its book section; look there first, then anywhere.
    auto oldValue = [&old](const char* key, bool& found) {
        // The lambda searches a section named GLOBAL first, then every section in the order given.
        // It also reports through found whether the key was present at all, so that an empty value
        // can be told apart from a missing one.
        std::vector<std::string> sections = old.sections();
        for (const std::string& section : sections) {
            if (section == "GLOBAL" && old.hasKey(section, key)) {
                found = true;
                return old.GetProfileString(section, key);
            }
        }
        for (const std::string& section : sections) {
            if (old.hasKey(section, key)) {
                found = true;
                return old.GetProfileString(section, key);
            }
        }
        found = false;
        return std::string();
    };
    // Uses the named settings file when one is given, otherwise the default settings.
    CStammdaten settings = m_settingsFile.empty() ? CStammdaten() : CStammdaten(m_settingsFile);
    bool found = false;
    const std::string komma = oldValue("Komma", found);
    if (!komma.empty())
        settings.SetKomma(komma);
    const std::string waehrung = oldValue("Waehrung", found);
    if (!waehrung.empty())
        settings.SetWaehrung(waehrung);
    const std::string budgetAlle = oldValue("BudgetAlle", found);
    // A missing BudgetAlle counts as set, so SetNurMitBudget(false) is called. BudgetAlle "0"
    // calls SetNurMitBudget(true), and "1" calls it with false.
    settings.SetNurMitBudget(!(found ? CUniStammdaten::parseNumber(budgetAlle) != 0 : true));
    const std::string dauerVorab = oldValue("DauerVorab", found);
    // A missing DauerVorab is taken as on. Otherwise any non-zero number turns it on.
    settings.SetDauerVorab(found ? CUniStammdaten::parseNumber(dauerVorab) != 0 : true);
}

bool Transfer::categories()
{
    const std::vector<OldTextLists::Category> old = OldTextLists::readCategories(m_dataFolder);
    m_tables.categories.assign(old.size(), 0);
    m_tables.categoryKinds.assign(old.size(), -1);
    // Main categories first, so that a sub-category finds its parent wherever it stands.
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t line = 0; line < old.size(); ++line) {
            const OldTextLists::Category& entry = old[line];
            // Pass 0 takes every present entry except sub-categories; pass 1 takes only
            // sub-categories (kind 3).
            if (!entry.present || (entry.kind == 3) != (pass == 1))
                continue;
            CGruppen category;
            category.m_name = entry.name;
            category.m_defaultNote = entry.note;
            // The old kinds are numbered from 0 and the new ones from 1.
            category.m_kind = entry.kind + 1;
            category.m_symbol = OldTextLists::translateSymbol(entry.symbol);
            if (entry.kind == 3)
                category.m_parent = Tables::at(m_tables.categories, entry.parent, OldTextLists::MaxCategories);
            if (entry.budget > 0) {
                category.m_hasBudget = 1;
                // The single old budget value goes into every budget slot.
                category.m_budgets.fill(entry.budget);
            }
            if (!add(category))
                return false;
            // The id the record carries after add. Later groups look it up by the old line number.
            m_tables.categories[line] = category.m_id;
            ++m_counts->categories;
        }
    }
    // The kind a booking is compared with: a sub-category's is its parent's.
    for (size_t line = 0; line < old.size(); ++line) {
        if (!old[line].present)
            continue;
        int kind = old[line].kind;
        if (kind == 3) {
            const int parent = old[line].parent;
            // A parent index that is negative, past the list or on an absent line leaves the kind
            // at -1. In bookings(), -1 never triggers the sign correction.
            kind = parent >= 0 && static_cast<size_t>(parent) < old.size() && old[static_cast<size_t>(parent)].present
                       ? old[static_cast<size_t>(parent)].kind
                       : -1;
        }
        m_tables.categoryKinds[line] = kind;
    }
    return true;
}

// Both lists are kept by old line number, so each table index is the number that rules and
// bookings refer to. Absent lines keep id 0.
bool Transfer::personsAndAccounts()
{
    const std::vector<OldTextLists::Entry> persons = OldTextLists::readPersons(m_dataFolder);
    m_tables.persons.assign(persons.size(), 0);
    for (size_t line = 0; line < persons.size(); ++line) {
        if (!persons[line].present)
            continue;
        CPerson person;
        person.m_name = persons[line].name;
        person.m_symbol = OldTextLists::translateSymbol(persons[line].symbol);
        if (!add(person))
            return false;
        m_tables.persons[line] = person.m_id;
        ++m_counts->persons;
    }
    const std::vector<OldTextLists::Entry> accounts = OldTextLists::readAccounts(m_dataFolder);
    m_tables.accounts.assign(accounts.size(), 0);
    for (size_t line = 0; line < accounts.size(); ++line) {
        if (!accounts[line].present)
            continue;
        CKonto account;
        account.m_name = accounts[line].name;
        account.m_symbol = OldTextLists::translateSymbol(accounts[line].symbol);
        account.m_openingBalance = accounts[line].openingBalance;
        if (!add(account))
            return false;
        m_tables.accounts[line] = account.m_id;
        ++m_counts->accounts;
    }
    return true;
}

// Each old bank account becomes an online-banking account with EUR as its only currency and its
// old balance. Its access parameters are stored in m_hbciParams.
bool Transfer::bankAccounts(DataTransfer::Counts& counts)
{
    CKonto2 old(&m_oldStore);
    while (old.Next()) {
        CBankingKonto account;
        account.m_kind = BankKind::Hbci;
        account.m_name = old.m_name;
        account.m_fetchFrom = old.m_fetchFrom;
        account.m_currencies = {"EUR"};
        account.m_balanceCurrencies = {"EUR"};
        account.m_balances = {old.m_balance};
        CHbciKonto access;
        access.bankCode = old.m_bankCode;
        access.accountNumber = old.m_accountNumber;
        access.userId = old.m_userId;
        access.url = old.m_url;
        // Version 300 is kept; any other value is written as 220.
        access.hbciVersion = old.m_hbciVersion == 300 ? 300 : 220;
        access.fetchFrom = old.m_requestFrom;
        access.customerId = old.m_customerId;
        access.systemId = old.m_systemId;
        access.securityFunction = old.m_versions[0];
        access.statementVersion = old.m_versions[1];
        access.balanceVersion = old.m_versions[2];
        access.bpdVersion = old.m_versions[3];
        access.updVersion = old.m_versions[4];
        // An empty old PIN leaves the stored PIN unset.
        if (!old.m_pin.empty())
            access.setStoredPin(old.m_pin);
        account.m_hbciParams = access.Save();
        // The PIN goes where this program keeps PINs (the desktop's keyring), never into
        // the record; without a keyring the user types it at the next fetch.
        MovePinOutOfRecord(account);
        account.m_typedPin.clear();
        if (!add(account)) {
            // The iteration over the old store is ended before leaving the loop early. Every early
            // exit in the group loops below does the same.
            old.StopIteration();
            return false;
        }
        // Old id to new id, so that turnovers and rules can find their bank account.
        m_tables.bankAccounts[static_cast<int32_t>(old.m_id)] = account.m_id;
        ++counts.bankAccounts;
    }
    return true;
}

// Only turnovers whose bank account was carried over are written. The others are skipped without
// being counted.
bool Transfer::turnovers(DataTransfer::Counts& counts)
{
    CUmsatz2 old(&m_oldStore);
    while (old.Next()) {
        // Group 4's progress is advanced for skipped turnovers as well.
        within(4, old);
        const auto bank = m_tables.bankAccounts.find(old.m_bankAccount);
        if (bank != m_tables.bankAccounts.end()) {
            CBankingItem item;
            item.m_kind = 0;
            item.m_bankAccount = bank->second;
            item.m_date = old.m_date;
            item.m_transactionCode = old.m_transactionCode;
            item.m_postingText = old.m_postingText;
            item.m_amount = old.m_amount;
            item.m_counterName = old.m_counterName;
            item.m_purpose = old.m_purpose;
            // An empty old currency is taken as EUR, as for the accounts above.
            item.m_currency = old.m_currency.empty() ? std::string("EUR") : old.m_currency;
            item.m_uncleanedTexts = 1;
            // A turnover flagged as booked in the old data counts as booked for its full amount.
            if (old.m_flags[1]) {
                item.m_booked = 1;
                item.m_bookedSum = old.m_amount;
            }
            item.m_bookedCategory = Tables::at(m_tables.categories, old.m_category, OldTextLists::MaxCategories);
            if (!add(item)) {
                old.StopIteration();
                return false;
            }
            ++counts.turnovers;
        }
        // A stop returns true: run() tells it apart from a failure by m_stopped.
        if (stopRequested()) {
            old.StopIteration();
            return true;
        }
    }
    return true;
}

bool Transfer::rules(DataTransfer::Result& result)
{
    CRegel2 old(&m_oldStore);
    while (old.Next()) {
        const int* f = old.m_flags;
        // A rule is left out when old flag 2 comes with a non-zero parameter2, or flag 1 with a
        // non-zero parameter1. Such rules are counted in rulesLeftOut instead of rules.
        if ((f[2] && old.m_parameter2 != 0) || (f[1] && old.m_parameter1 != 0)) {
            // Conditions on fields this generation no longer knows: left out and counted.
            ++result.rulesLeftOut;
        } else {
            CRegel rule;
            rule.m_name = old.m_name;
            const auto bank = m_tables.bankAccounts.find(old.m_bankAccount);
            // Unmapped old bank accounts give 0.
            rule.m_bankAccount = bank == m_tables.bankAccounts.end() ? 0 : bank->second;
            rule.m_onlyBankAccount = 0;
            rule.m_usePurpose = f[3] ? 1 : 0;
            rule.m_useCounter = f[7] ? 1 : 0;
            rule.m_useAmount = f[0] ? 1 : 0;
            rule.m_useExclusion = f[4] ? 1 : 0;
            rule.m_confirmed = 1;
            rule.m_method = f[5] ? RuleMethod::Transfer : RuleMethod::Book;
            // Flag 2 gives scope 2; otherwise flag 1 gives 1; otherwise the old scope stands.
            rule.m_scope = f[2] ? 2 : f[1] ? 1 : old.m_scope;
            if (f[0])
                rule.m_amount = old.m_amount < 0 ? -old.m_amount : old.m_amount;
            if (f[3])
                rule.m_purposeExpression = old.m_purpose;
            if (f[4])
                rule.m_exclusionExpression = old.m_exclusion;
            if (f[7])
                rule.m_counterText = old.m_counter;
            rule.m_account = Tables::at(m_tables.accounts, old.m_account, OldTextLists::MaxAccounts);
            rule.m_category = Tables::at(m_tables.categories, old.m_category, OldTextLists::MaxCategories);
            rule.m_person = Tables::at(m_tables.persons, old.m_person, OldTextLists::MaxPersons);
            if (f[5])
                rule.m_transferAccount =
                    Tables::at(m_tables.accounts, old.m_transferAccount, OldTextLists::MaxAccounts);
            if (f[6]) {
                rule.m_note = old.m_note;
                rule.m_useNote = 1;
            }
            if (!add(rule)) {
                old.StopIteration();
                return false;
            }
            ++result.counts.rules;
        }
        if (stopRequested()) {
            old.StopIteration();
            return true;
        }
    }
    return true;
}

// Each old booking or standing order becomes one CBuchung, with the old kind shifted by one and
// accounts, category and person mapped through the tables.
bool Transfer::bookings(DataTransfer::Counts& counts)
{
    CBuchung2 old(&m_oldStore);
    while (old.Next()) {
        within(6, old);
        CBuchung booking;
        booking.m_date = old.m_date;
        booking.m_note = old.m_note;
        booking.m_amount = old.m_amount;
        booking.m_kind = old.m_kind + 1;
        booking.m_account = Tables::at(m_tables.accounts, old.m_account, OldTextLists::MaxAccounts);
        // Only old kind 2 carries a target account.
        if (old.m_kind == 2)
            booking.m_targetAccount = Tables::at(m_tables.accounts, old.m_targetAccount, OldTextLists::MaxAccounts);
        booking.m_category = Tables::at(m_tables.categories, old.m_category, OldTextLists::MaxCategories);
        booking.m_person = Tables::at(m_tables.persons, old.m_person, OldTextLists::MaxPersons);
        // Old flag 1 set means no automatic note.
        booking.m_autoNote = old.m_flags[1] ? 0 : 1;
        if (old.m_category >= 0 && old.m_category < OldTextLists::MaxCategories &&
            static_cast<size_t>(old.m_category) < m_tables.categoryKinds.size()) {
            const int categoryKind = m_tables.categoryKinds[static_cast<size_t>(old.m_category)];
            // A booking whose kind contradicts its category takes the category's kind and the
            // negated amount. For example, old kind 0 with amount 1500 in an expense category
            // (kind 1) becomes kind 2 with amount -1500.
            if ((old.m_kind == 1 && categoryKind == 0) || (old.m_kind == 0 && categoryKind == 1)) {
                booking.m_kind = categoryKind + 1;
                booking.m_amount = -old.m_amount;
            }
        }
        if (old.m_flags[0]) {
            booking.m_standingOrder = 1;
            booking.m_nextDue = old.m_nextDue;
            booking.m_endDate = old.m_endDate;
            // Old months per interval map to new interval codes: 2 to 4, 3 to 5, 6 to 6, 12 to 7.
            // Any other value, including a monthly one, becomes 3.
            switch (old.m_interval) {
            case 2:
                booking.m_interval = 4;
                break;
            case 3:
                booking.m_interval = 5;
                break;
            case 6:
                booking.m_interval = 6;
                break;
            case 12:
                booking.m_interval = 7;
                break;
            default:
                booking.m_interval = 3;
                break;
            }
        }
        if (!add(booking)) {
            old.StopIteration();
            return false;
        }
        // Standing orders and plain bookings are counted apart.
        ++(old.m_flags[0] ? counts.standingOrders : counts.bookings);
        if (stopRequested()) {
            old.StopIteration();
            return true;
        }
    }
    return true;
}

// True on success and also on a stop; false when the target could not be emptied or a record could
// not be added. What was added before a failure stays in the store for the caller to roll back.
bool Transfer::run(DataTransfer::Result& result)
{
    m_counts = &result.counts;
    m_oldBlocks = m_oldStore.GetBlockCount();
    m_control.range.store(8 * 100);
    m_control.position.store(0);
    // The target is emptied before the KeepOpen guards exist, so it is deleted while closed.
    if (!m_store.DeleteFile())
        return false;
    // One open file for the whole run instead of one per record: tens of thousands of
    // opens, stats and closes were most of a large transfer's time.
    struct KeepOpen
    {
        CVarBase& base;
        bool open;
        // Close runs in the destructor only when Open succeeded. The guards close both stores on
        // every return below.
        explicit KeepOpen(CVarBase& b) : base(b), open(b.Open()) {}
        ~KeepOpen()
        {
            if (open)
                base.Close();
        }
    } keepNew(m_store), keepOld(m_oldStore);
    copySettings();
    groupDone(1);
    if (!categories())
        return false;
    groupDone(2);
    if (!personsAndAccounts())
        return false;
    groupDone(3);
    if (!bankAccounts(result.counts))
        return false;
    groupDone(4);
    if (!turnovers(result.counts) || m_stopped)
        return !m_stopped ? false : true;
    groupDone(5);
    if (!rules(result) || m_stopped)
        return !m_stopped ? false : true;
    groupDone(6);
    if (!bookings(result.counts) || m_stopped)
        return !m_stopped ? false : true;
    // The bar is filled to its full range once the last group ends.
    groupDone(8);
    return true;
}

// Adds four folders per drive: the product under each of three program-folder names, and one more
// product folder directly under the drive.
void appendDriveFolders(std::vector<std::string>& out, const std::string& drive, const char* product)
{
    for (const char* programs : {"Program Files/", "Program Files (x86)/", "Programme/"})
        out.push_back(drive + programs + product + "/");
    out.push_back(drive + "BrelMor/" + product + "/");
}

// "Path" of the old generation's profile in a Wine prefix's user registry, as a folder
// of this system ("" when it is not there).
std::string registryPath(const std::string& prefix, const std::string& product)
{
    std::vector<std::string> lines;
    if (!CUniStdioFile::readAllLines(prefix + "user.reg", lines))
        return {};
    // The backslashes appear doubled in the registry file, hence the doubled escapes here.
    const std::string section = "[Software\\\\BrelMor\\\\" + product + "\\\\" + product + "]";
    bool inSection = false;
    for (const std::string& line : lines) {
        if (!line.empty() && line[0] == '[') {
            // Only the start of a header line is compared, so whatever follows the closing bracket
            // does not matter.
            inSection = line.compare(0, section.size(), section) == 0;
            continue;
        }
        if (!inSection || line.rfind("\"Path\"=\"", 0) != 0)
            continue;
        // Drops the 8 characters of "Path"=" and everything from the last quote on.
        std::string value = line.substr(8);
        const size_t end = value.rfind('"');
        value = value.substr(0, end);
        std::string path;
        for (size_t i = 0; i < value.size(); ++i) {
            // Each doubled backslash becomes one slash. For example, C:\\Prog\\Z becomes
            // C:/Prog/Z.
            if (value[i] == '\\' && i + 1 < value.size() && value[i + 1] == '\\') {
                path += '/';
                ++i;
            } else {
                path += value[i];
            }
        }
        // "C:/..." lies in the prefix's drive folder of that letter.
        if (path.size() >= 2 && path[1] == ':') {
            const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(path[0])));
            const std::string rest = path.substr(2);
            // C: lies in drive_c; other letters lie in the prefix's dosdevices links. For example,
            // C:/Prog/Z becomes prefix + "drive_c/Prog/Z/".
            const std::string drive =
                letter == 'c' ? prefix + "drive_c" : prefix + "dosdevices/" + std::string(1, letter) + ":";
            return DataTransfer::withSlash(drive + rest);
        }
        // Only the first Path line of the section is used. A value without a drive letter gives
        // "".
        return {};
    }
    return {};
}

} // namespace

namespace DataTransfer {

// Makes the n-th add() of every later transfer fail; 0 turns this off.
void failAtRecord(int n)
{
    g_failAtRecord.store(n);
}

std::string oldDataFile(int generation)
{
    // Any value other than Generation1 names the record store.
    return generation == Generation1 ? "daten/buchung.dat" : "daten/kelvor.vdt";
}

std::string withSlash(const std::string& folder)
{
    // An empty folder stays empty instead of becoming the root "/".
    if (folder.empty() || folder.back() == '/')
        return folder;
    return folder + "/";
}

bool hasOldData(const std::string& folder, int generation)
{
    if (folder.empty())
        return false;
    std::error_code error;
    // The error_code overload makes an unreadable or missing path count as no data instead of
    // throwing.
    return std::filesystem::is_regular_file(withSlash(folder) + oldDataFile(generation), error);
}

Environment currentEnvironment()
{
    Environment environment;
    const char* home = std::getenv("HOME");
    environment.home = home ? home : "";
    const char* prefix = std::getenv("WINEPREFIX");
    // A set, non-empty WINEPREFIX comes first. The default prefix in the home folder follows
    // unless it is the same path.
    if (prefix && *prefix)
        environment.winePrefixes.push_back(withSlash(prefix));
    if (!environment.home.empty()) {
        const std::string standard = withSlash(environment.home) + ".wine/";
        if (environment.winePrefixes.empty() || environment.winePrefixes.front() != standard)
            environment.winePrefixes.push_back(standard);
    }
    return environment;
}

// The order matters, since findOldFolder takes the first folder with data. Registry paths from all
// prefixes come first, then the usual drive folders, then each user's VirtualStore copies.
std::vector<std::string> candidateFolders(int generation, const Environment& environment)
{
    const char* product = generation == Generation1 ? "Zaldero" : "Zaldero2";
    std::vector<std::string> folders;
    for (const std::string& prefix : environment.winePrefixes) {
        const std::string fromRegistry = registryPath(prefix, product);
        if (!fromRegistry.empty())
            folders.push_back(fromRegistry);
    }
    for (const std::string& prefix : environment.winePrefixes) {
        appendDriveFolders(folders, prefix + "drive_c/", product);
        // Programs that wrote into their program folder without the right to were given
        // a per-user copy of it.
        std::error_code error;
        // A missing users folder sets the error and yields no entries.
        for (const auto& user : std::filesystem::directory_iterator(prefix + "drive_c/users", error)) {
            const std::string base = user.path().string() + "/";
            for (const char* store : {"AppData/Local/VirtualStore/", "Local Settings/Application Data/VirtualStore/"}) {
                for (const char* programs : {"Program Files/", "Program Files (x86)/", "Programme/"})
                    folders.push_back(base + store + programs + product + "/");
            }
        }
    }
    return folders;
}

std::string findOldFolder(int generation, const Environment& environment)
{
    for (const std::string& folder : candidateFolders(generation, environment)) {
        if (hasOldData(folder, generation))
            return folder;
    }
    return {};
}

// The newer generation wins when both are present; 0 when neither is found.
int DetectEarlierGeneration(const Environment& environment)
{
    if (!findOldFolder(Generation23, environment).empty())
        return Generation23;
    if (!findOldFolder(Generation1, environment).empty())
        return Generation1;
    return 0;
}

// Refusals come before anything is touched, in this order: no data file, generation 1, a damaged
// old book, a busy book lock, and a backup that could not be written or marked.
Result run(const std::string& oldFolder, int generation, Control& control, CVarBase* store,
           const std::string& settingsFile)
{
    Result result;
    if (!hasOldData(oldFolder, generation)) {
        result.message = LoadText(314);
        return result;
    }
    if (generation == Generation1) {
        result.message = LoadText(93105);
        return result;
    }
    // The old book is checked as the program checks its own before anything is carried
    // over: a cut or garbled file would otherwise come over in part and look complete.
    const std::string problem = oldBookProblem(oldFolder);
    if (!problem.empty()) {
        result.message = problem;
        return result;
    }
    // Without a given store, the program's global book is replaced.
    CVarBase& base = store ? *store : GetGlobalBase();
    // No other process may write the book while it is replaced.
    BookLock lock;
    if (!lock.held()) {
        result.message = BookLock::busyText();
        return result;
    }
    std::string backup;
    if (control.takeBackup) {
        backup = Backup::WriteAutoBackup();
        // Marked as under way before the book is touched, so that a transfer killed half-way
        // is rolled back at the next start.
        if (backup.empty() || !Backup::markReplacementStarted(backup)) {
            result.message = LoadText(93107);
            return result;
        }
    }
    // The transferred records are no steps: the history belonged to the book they replace.
    const UndoPause pause(&base == &GetGlobalBase());
    Transfer transfer(oldFolder, control, base, settingsFile);
    const bool ok = transfer.run(result);
    // Success ends the replacement mark and hands back the backup as the safety copy.
    if (ok && !transfer.stopped()) {
        if (!backup.empty())
            Backup::markReplacementEnded();
        result.outcome = Result::Outcome::Completed;
        result.safetyBackup = backup;
        return result;
    }
    result.outcome = ok ? Result::Outcome::Stopped : Result::Outcome::Failed;
    // This branch is taken after a failure, or after a stop with rollbackOnStop. A restored backup
    // is removed and its mark ended; a failed restore keeps both and reports why. Counts and
    // left-out rules are reset here whether or not a backup existed.
    if (!ok || control.rollbackOnStop) {
        if (!backup.empty()) {
            const std::string reason = Backup::restoreQuietly(backup);
            result.rolledBack = reason.empty();
            if (result.rolledBack) {
                Backup::markReplacementEnded();
                std::error_code error;
                std::filesystem::remove(backup, error);
            } else {
                // The mark stays: the next start tries the rollback again.
                result.safetyBackup = backup;
                result.message = fillText(LoadText(99414), {reason, utf8ToCp1252(backup)});
            }
        }
        result.counts = Counts();
        result.rulesLeftOut = 0;
    } else if (!backup.empty()) {
        Backup::markReplacementEnded();
        result.safetyBackup = backup;
    }
    return result;
}

std::string oldBookProblem(const std::string& oldFolder)
{
    // Always the generation 2/3 record store, since only that generation is transferred.
    const RecordFileCheck check(withSlash(oldFolder) + oldDataFile(Generation23));
    switch (check.state()) {
    case RecordFileCheck::State::Valid:
        return {};
    case RecordFileCheck::State::Damaged:
        return fillText(LoadText(99415), {BookOpening::findingsText(check)});
    case RecordFileCheck::State::Unreadable:
        return BookOpening::unreadableText(check.path(), check.readError());
    // Any other state gives a general text.
    default:
        return LoadText(99416);
    }
}

int transferableGeneration(const Environment& environment)
{
    // Generation 1 is recognised but cannot be read: offering it would only end in a refusal.
    return findOldFolder(Generation23, environment).empty() ? 0 : Generation23;
}

} // namespace DataTransfer
