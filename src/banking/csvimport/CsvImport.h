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
};

struct CsvParseResult
{
    std::vector<CsvRow> rows;
    std::vector<int> tooLargeLines; // lines whose amount does not fit the book's cents
    int skippedLines = 0;           // from the first data line on: no date (balance and footer lines)
    bool hasBalance = false;
    int64_t balance = 0;
    std::string balanceCurrency;
};

// Reads every line from the first data line on. Lines without a readable date in the date
// column (sums, balances, footers, blank lines) are skipped, not guessed at.
CsvParseResult ParseCsv(const CsvText::Decoded& file, const CsvImportSettings& settings,
                        const std::string& defaultCurrency);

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
};

// Takes candidate turnovers into the book for account (kind 1 or 2): stored turnovers of the
// account lose their new flag; each stored one within the candidates' dates cancels the first
// remaining candidate with the same date, amount, currency and texts; the rest are added as
// new. The account's fetch-from date, currencies and (when given) balance are updated and the
// account record written.
FileImportResult ImportCandidates(CBankingKonto& account, std::vector<CBankingItem> candidates);

// The whole import of a CSV file into a CSV account with the given mapping; shows the result
// and any refused lines through the message sink unless quiet.
FileImportResult ImportCsvFile(CBankingKonto& account, const std::string& path, const CsvImportSettings& settings,
                               bool quiet = false);

// The text of the message for lines whose amounts do not fit (names up to ten lines).
std::string TooLargeLinesText(const std::vector<int>& lines);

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
