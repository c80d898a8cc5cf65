#pragma once

#include "banking/BankingItem.h"
#include "banking/BankingKonto.h"
#include "banking/csvimport/CsvText.h"

#include <cstdint>
#include <string>
#include <vector>

// The CSV import of a bank account: proposing a column mapping for a bank's export file,
// reading the file's turnovers with a mapping, and taking them into the book without
// duplicates. Mappings are CsvImportSettings (what the account stores); named profiles keep
// a mapping for the next file of the same bank. Messages go through the message sink.

// The field roles a column can take, in the order of the stored column mapping.
namespace CsvRole {
enum : int
{
    Date = 0,
    Amount,
    Debit,
    Credit,
    MarkedAmount,
    Fee,
    Currency,
    Mark,
    Purpose,
    Name,
    Account,
    BankCode,
    PostingText,
    Balance,
};
// The role's name (string 29900 + role).
std::string name(int role);
} // namespace CsvRole

// What the recognition proposes for a file.
struct CsvRecognition
{
    bool found = false;
    int messageId = 0; // why nothing was found (29104 no separator, 29109 required fields missing)
    CsvImportSettings settings;
    int headerLine = -1; // 0-based line of the column names, -1 for a file without them
    std::vector<std::string> headerNames;
};

// Looks at the file's first lines and proposes separator, first data line, date order,
// decimal mark and the columns of every role it can tell, by column names in German,
// English and Dutch and, where names are missing, by what the columns hold.
CsvRecognition RecognizeCsv(const CsvText::Decoded& file);

// The recognition, then a profile stored from a file with the same column names, which
// replaces what was guessed (its name goes to profileName when given).
CsvRecognition ProposeCsvMapping(const CsvText::Decoded& file, std::string* profileName = nullptr);
// The column names as profiles store them.
std::string HeaderKey(const std::vector<std::string>& names);

// Whether the mapping has what a turnover needs (29109) and marks for a mark column (29110);
// 0 when complete.
int MissingMappingMessage(const CsvImportSettings& settings);

// One line of the file read with a mapping.
struct CsvRow
{
    CBankingItem item; // kind, date, amount, fee, currency and texts; not stored
    int line = 0;      // 1-based line of the file
    bool shortened = false; // texts were cut to fit a record
};

// Why a line from the first data line on was not taken as a turnover.
enum class CsvLeftOutReason : int
{
    NoDate = 0,    // the date column holds no date it can read
    NoAmount,      // no amount it can read in the amount columns
    UnknownMark,   // the mark column holds neither mark
    TooLarge,      // the amount does not fit the book's cents
    Pending,       // a turnover not yet booked ("vorgemerkt", "offen")
};

// A line left out, with what it held, for the user to see.
struct CsvLeftOut
{
    int line = 0;
    CsvLeftOutReason reason = CsvLeftOutReason::NoDate;
    std::string text; // the line's fields joined by " | ", shortened
};

// What the file states about the account's balance, and whether the turnovers agree.
struct CsvBalanceCheck
{
    bool checked = false;  // the file states enough to check (opening and closing, or a balance column)
    bool agrees = true;
    int64_t opening = 0;   // cents, as stated or worked out from the balance column
    int64_t closing = 0;
    int64_t sum = 0;       // of the amounts read
    int firstWrongLine = 0; // balance column: the first line whose balance does not follow
};

struct CsvParseResult
{
    std::vector<CsvRow> rows;
    std::vector<int> tooLargeLines; // lines whose amount does not fit the book's cents
    std::vector<CsvLeftOut> leftOut; // lines that look like turnovers but could not be read, in file order
    std::vector<int> balanceLines;   // lines that state a balance ("Anfangssaldo", "Kontostand"), not turnovers
    int skippedLines = 0;            // from the first data line on: neither date nor amount (blank, sums, notes)
    int shortenedRows = 0;           // turnovers whose texts were cut to fit a record
    bool hasBalance = false;
    int64_t balance = 0;
    std::string balanceCurrency;
    CsvBalanceCheck balanceCheck;

    // Lines that looked like turnovers: read, or left out for a reason other than being pending.
    int dataLines() const;
    // Whether the mapping reads nearly every such line (and at least one): what a proposal
    // and an import without asking need.
    bool readsNearlyAll() const;
};

// Reads every line from the first data line on. Lines that state a balance, and lines
// with neither a date nor an amount (sums, notes, blank lines) are not turnovers; a line
// with one but not the other, or with a mark it does not know, is left out with its
// reason, never guessed at.
CsvParseResult ParseCsv(const CsvText::Decoded& file, const CsvImportSettings& settings,
                        const std::string& defaultCurrency);

// The text of a reason (strings 99210 and on).
std::string LeftOutReasonText(CsvLeftOutReason reason);
// The lines left out as a list for the user, one "Zeile N: reason (text)" a line, at most
// maxLines of them and a note of how many more.
std::string LeftOutListText(const std::vector<CsvLeftOut>& leftOut, size_t maxLines = 20);
// Why a mapping that is complete is still not safe for this file (markup), or empty.
std::string MappingDoubtText(const CsvParseResult& parsed);
// The balance warning (markup), or empty when the balances agree or cannot be checked.
std::string BalanceWarningText(const CsvBalanceCheck& check);
// One line on the balances for the preview (markup): checked and agreeing, or where not;
// empty when the file states none.
std::string BalanceStatusText(const CsvBalanceCheck& check);
// The question before lines are left out (99222): how many, which, and how many turnovers remain.
std::string LeaveOutQuestionText(const CsvParseResult& parsed);

// Reads a file whole. False (with the path and reason in error) when it cannot be read.
bool ReadFileBytes(const std::string& path, std::string& bytes, std::string& error);

// What a file import did.
struct FileImportResult
{
    bool ok = false;
    int messageId = 0;   // the result text: 29120 to 29124, or why it failed
    std::string message; // that text filled in (markup)
    std::vector<CBankingItem> added;
    std::vector<int> tooLargeLines;
    std::vector<int> unreadableLines; // amounts that could not be read (PayPal files)
    std::vector<CsvLeftOut> leftOut; // lines the import left out (CSV)
    int shortenedRows = 0;
    bool writeFailed = false; // the store refused a turnover; the import stopped there
};

// Takes candidate turnovers into the book for account (kind 1 or 2): stored turnovers of the
// account lose their new flag; each stored one within the candidates' dates cancels the first
// remaining candidate with the same date, amount, currency and texts; the rest are added as
// new. The account's fetch-from date, currencies and (when given) balance are updated and the
// account record written. No candidates is a failure (29121). A turnover the store refuses
// stops the import as a failure that says how many were written; the fetch-from date then
// stays, and the next import brings the rest.
FileImportResult ImportCandidates(CBankingKonto& account, std::vector<CBankingItem> candidates);

// How an import treats what it is not sure about: lines it would leave out, and turnovers
// whose sum does not reach the balance the file states.
enum class CsvConsent
{
    Ask, // a question through the message sink; Yes goes on
    Yes,
    No,
};
struct CsvImportOptions
{
    bool quiet = false; // no messages, not even the questions (they answer as consented below)
    CsvConsent leaveOut = CsvConsent::Ask;
    CsvConsent balanceMismatch = CsvConsent::Ask;
};

// The whole import of a CSV file into a CSV account with the given mapping: the file is
// read whole first; no turnover is a failure (29121); lines left out and a balance that
// does not agree need consent (refused: 99225, the book unchanged); then the turnovers are
// taken in. Shows the result unless quiet. The bool form consents to both when quiet and
// asks otherwise.
FileImportResult ImportCsvFile(CBankingKonto& account, const std::string& path, const CsvImportSettings& settings,
                               const CsvImportOptions& options);
FileImportResult ImportCsvFile(CBankingKonto& account, const std::string& path, const CsvImportSettings& settings,
                               bool quiet = false);

// The text of the message for lines whose amounts do not fit (names up to ten lines).
std::string TooLargeLinesText(const std::vector<int>& lines);

// The mapping for people (markup): one "role: column" a line, or that there is none yet.
std::string MappingSummary(const CsvImportSettings& settings);

// One line describing a mapping, for the command line and the import dialog's status.
std::string DescribeMapping(const CsvImportSettings& settings);

// Named profiles ("csvprofile.ini" in the data folder): a mapping kept under a name, with the
// column-name line of the file it was made from, so that the next file with the same names
// gets it without asking.
bool SaveCsvProfile(const std::string& name, const CsvImportSettings& settings, const std::string& headerText);
bool LoadCsvProfile(const std::string& name, CsvImportSettings& settings);
// The name of a profile made from a file with these column names; empty when none.
std::string FindCsvProfileByHeader(const std::string& headerText);
std::vector<std::string> CsvProfileNames();
