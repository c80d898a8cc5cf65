#pragma once

#include "base/Date.h"
#include "ledger/QifReader.h"
#include "store/BookLock.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class CVarData;

// Moving in from another household program: turns a QIF file into the records the program
// itself writes, all or nothing.
//
// prepare() reads the file and plans every record against the book as it is (master data
// from GetMasterData()): accounts, categories and persons the book lacks are matched by
// their shown names without regard to case and created when missing; nothing is written.
// write() then adds the planned records; if an add fails half-way it deletes again what it
// had added, so that the book is as before, and says whether that worked.
//
// How QIF maps onto the book:
// - An account of the file is an account (symbol after its QIF type). The self-transfer by
//   which programs write an account's opening balance ("[Account]" in its own section)
//   becomes the opening balance of a new account; for an account the book already has it
//   is booked as an income or expense without category.
// - "Main:Sub" is a main category with a sub-category ("/Class" suffixes are dropped; deeper
//   levels stay in the sub-category's name). A name alone that is no main category of the
//   book but exactly one of its sub-categories is that sub-category. The book's built-in
//   accounts and categories match by their shown name and by their German name. A new main category is an income or expense
//   category as the category list (!Type:Cat) says, else by the sum of its bookings.
// - A booking under an income or expense category gets that category's kind (a refund is a
//   negative expense); without category the sign decides. Amounts stay exact cents.
// - "[Account]" is a transfer. The same transfer written in both accounts' sections (same
//   day, same amount, opposite sides) is booked once.
// - Splits (S/E/$) become one booking per line, all with the payee's note; a remainder
//   that the lines leave of the total is booked without category.
// - The payee becomes the note (with the memo after it); with payeesAsPersons it becomes
//   the booking's person instead, created when missing. Otherwise bookings go to the book's
//   first person, as new bookings in the entry dialog do.
// - A number of digits only (N) is a cheque: the booking is marked paid by cheque with that
//   number, and the cleared mark says whether it has been debited.
// - A booking the book already holds (same account and transfer target, day, kind, amount
//   and note) is skipped, so that an export overlapping an earlier import adds only what is
//   new; each booking in the book stands for one booking of the file, so two equal bookings
//   of one day stay two.
class QifImport
{
public:
    ~QifImport();
    struct Options
    {
        bool payeesAsPersons = false;
        // "/" and "-" dates that the file leaves open: day first unless this says otherwise.
        bool dayFirstPreferred = true;
    };
    struct Counts
    {
        int accounts = 0;
        int categories = 0;
        int persons = 0;
        int bookings = 0;
        int skipped = 0; // bookings the book already holds
    };
    enum class Outcome
    {
        Written,
        Undone,      // a write failed and everything written was removed again
        PartlyUndone // a write failed and not all of it could be removed
    };
    // How a record gets into the store: Add by default; tests put in failures.
    using AddRecord = std::function<bool(CVarData&)>;

    explicit QifImport(Options options);

    // Reads the file at path (its name serves as the account of a one-account file).
    // False when the file cannot be read or has errors; errorText() says why.
    bool prepareFile(const std::string& path);
    // Reads the bytes; defaultAccount names the account of a file that names none.
    bool prepare(std::string_view bytes, const std::string& defaultAccount);

    const Counts& counts() const { return m_counts; }
    const std::vector<QifProblem>& errors() const { return m_errors; }
    const std::vector<QifProblem>& notes() const { return m_notes; }
    // Whether the file holds anything to import.
    bool isEmpty() const;

    // Writes the plan. Call only after a successful prepare.
    Outcome write(const AddRecord& add = {});

    // The texts the program shows (Windows-1252 markup).
    std::string summaryText(const std::string& fileName) const; // the question before writing
    std::string resultText() const;                             // after a write
    std::string errorText() const;                              // why nothing can be imported
    static std::string outcomeText(Outcome outcome);

private:
    struct PlannedAccount
    {
        uint32_t id = 0; // existing account; 0 while to be created
        std::string name;
        int symbol = -1;
        int64_t openingBalance = 0;
        bool used = false;
    };
    struct PlannedCategory
    {
        uint32_t id = 0; // existing; 0 while to be created
        int parent = -1; // index of the main category for a sub-category
        std::string name;
        int kind = 0; // effective kind
        bool storedKindKnown = false;
        int64_t sum = 0; // the bookings' net amount, for the kind of a new main category
    };
    struct PlannedPerson
    {
        uint32_t id = 0;
        std::string name;
        int nameTextId = 0;
    };
    struct PlannedBooking
    {
        Date date;
        int kind = 0;
        int account = -1;
        int target = -1;
        int category = -1; // index into m_categories; -1 none
        int person = -1;
        int64_t amount = 0; // as the account sees it, until kinds are settled
        std::string note;
        std::string cheque;
        bool chequeCleared = false;
        bool known = false; // the book holds it already: not written
    };

    int accountIndex(const std::string& name, const std::string& type);
    // An existing sub-category the file names alone, as its main category ("Gehalt" for a
    // sub-category Gehalt): its index, or -1 when no sub-category, or more than one, has the name.
    int subCategoryByName(const std::string& name);
    int categoryIndex(const std::string& text);
    int personIndex(const std::string& name);
    void planTransaction(const QifTransaction& tx);
    void planPart(const QifTransaction& tx, const std::string& category, const std::string& memo, int64_t amount,
                  bool first);
    void settleKinds();
    void markKnownBookings();
    void fail(int line, int textId, const std::string& detail = {});

    Options m_options;
    Counts m_counts;
    std::vector<QifProblem> m_errors;
    std::vector<QifProblem> m_notes;
    size_t m_errorCount = 0;
    std::unique_ptr<BookLock> m_lock; // from prepare() to the end of write()
    std::vector<PlannedAccount> m_accounts;
    std::vector<PlannedCategory> m_categories;
    std::vector<PlannedPerson> m_persons;
    std::vector<PlannedBooking> m_bookings;
    int m_defaultPerson = -1;
    int m_knownOpenings = 0; // opening balances of accounts the book holds with that balance
    // Lookups by folded name: accounts, main categories, "main index:sub", persons.
    std::unordered_map<std::string, int> m_accountByName;
    std::unordered_map<std::string, int> m_categoryByName;
    std::unordered_map<std::string, int> m_personByName;
    // The German names of the book's built-in accounts and categories (folded, by record
    // id): they show in the user's language, and a file may name them either way.
    std::unordered_map<uint32_t, std::string> m_builtInAccountNames;
    std::unordered_map<uint32_t, std::string> m_builtInCategoryNames;
    // Transfers by day, amount and account pair: how many more the lower account's side has
    // booked than the other (negative: the other side is ahead), so that a copy written in
    // the other account's section is booked once.
    std::unordered_map<std::string, int> m_transferBalance;
};
