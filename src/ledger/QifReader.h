#pragma once

#include "base/Date.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Reads the Quicken Interchange Format that household programs exchange their books in:
// account records (!Account), transaction sections (!Type:Bank, Cash, CCard, Oth A, Oth L),
// the category list (!Type:Cat). Investment, price, class and memorised sections are noted
// and passed over. It only reads: what it makes of the file is plain data for the import to
// plan with, and every line it cannot make sense of becomes a problem with its line number.
//
// Texts come out in Windows-1252, the book's encoding: a file with a UTF-8 mark, or one that
// is valid UTF-8 and uses bytes above 127, is converted; anything else is taken as ANSI.
//
// Dates: "d.m.y" is always day first; "y-m-d" with a four-digit year first is ISO; with "/"
// or "-" the order is the one the file itself proves (a first number above 12 proves day
// first, a second one month first), else the caller's preference. A year written after an
// apostrophe ("1/5'04") is 2000 + year, as the programs that write it mean; a plain two-digit
// year is completed by the book's usual rule.
//
// Amounts: "1,234.56", "1.234,56", "-1234,5"; the last "." or "," followed by one or two
// digits is the decimal separator, one followed by three digits groups thousands. An amount
// beyond what a booking holds (32-bit cents) is an error of its line.
struct QifSplit
{
    int line = 0;
    std::string category; // "Main:Sub" or "[Account]"
    std::string memo;
    int64_t amount = 0; // cents
};

struct QifTransaction
{
    int line = 0;        // the line of the record's first field
    std::string account; // the account whose section holds it
    Date date;
    int64_t amount = 0; // cents, as the account sees it: negative leaves the account
    std::string payee;
    std::string memo;
    std::string category; // "Main:Sub", "[Account]" or empty
    std::string number;   // cheque or reference number (N)
    char cleared = 0;     // C field: '*', 'c', 'X', 'R' or 0
    std::vector<QifSplit> splits;
};

struct QifAccountInfo
{
    int line = 0;
    std::string name;
    std::string type; // as written after T ("Bank", "CCard", "Oth A" ...)
};

struct QifCategoryInfo
{
    int line = 0;
    std::string name; // "Main" or "Main:Sub"
    bool income = false;
    bool expense = false;
};

struct QifProblem
{
    int line = 0;
    std::string text; // string-table text, filled in
};

class QifReader
{
public:
    // defaultAccount names the account of transactions that no !Account record precedes (a
    // file exported from one account carries no name; the import uses the file's name).
    // dayFirstPreferred decides "/" and "-" dates that the file leaves open.
    QifReader(std::string defaultAccount, bool dayFirstPreferred);

    // Reads the whole file's bytes. Answers whether it read without errors.
    bool read(std::string_view bytes);

    const std::vector<QifAccountInfo>& accounts() const { return m_accounts; }
    const std::vector<QifCategoryInfo>& categories() const { return m_categories; }
    const std::vector<QifTransaction>& transactions() const { return m_transactions; }
    // Lines that make the file unusable, in line order. Nothing of the file may be imported
    // while there is one.
    const std::vector<QifProblem>& errors() const { return m_errors; }
    // How many errors there were: errors() keeps the first few hundred.
    size_t errorCount() const { return m_errorCount; }
    // What is passed over (sections the book has no place for, zero bookings ...).
    const std::vector<QifProblem>& notes() const { return m_notes; }

    // One amount field ("-1.234,56"); false for anything else. Not range-checked.
    static bool readAmount(std::string_view text, int64_t& cents);

private:
    enum class Section
    {
        None,
        Transactions,
        Accounts,
        Categories,
        Skipped,
    };
    struct PendingDate
    {
        size_t transaction;
        std::string text;
    };
    void header(int line, std::string_view text);
    void field(int line, char code, std::string_view value);
    void endRecord();
    void resolveDates();
    void error(int line, int textId, const std::string& detail = {});
    void note(int line, int textId, const std::string& detail = {});

    std::string m_defaultAccount;
    bool m_dayFirstPreferred;
    Section m_section = Section::None;
    std::string m_currentAccount;

    // The record being read.
    bool m_open = false;
    int m_recordLine = 0;
    QifTransaction m_tx;
    std::string m_dateText;
    bool m_hasAmount = false;
    QifAccountInfo m_account;
    QifCategoryInfo m_category;

    std::vector<PendingDate> m_dates;
    std::vector<QifAccountInfo> m_accounts;
    std::vector<QifCategoryInfo> m_categories;
    std::vector<QifTransaction> m_transactions;
    std::vector<QifProblem> m_errors;
    std::vector<QifProblem> m_notes;
    size_t m_errorCount = 0;
};

// Puts the arguments into a string-table text in order, each for the next "%s" or "%d".
std::string qifFillIn(std::string text, const std::vector<std::string>& arguments);
