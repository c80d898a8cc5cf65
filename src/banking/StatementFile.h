#pragma once

#include "banking/StatementStore.h"

#include <string>
#include <string_view>
#include <vector>

// Statement files as banks offer them for download: camt.052/053/054 XML, a .zip of several
// such documents, and MT940 (.sta, .mta, .txt) with the bank's header lines before the
// first field, SWIFT block wrappers and several statements in one file. The kind is told
// by content, not by the file name.
enum class StatementFileKind
{
    None, // not a statement file (a CSV file, for instance)
    Camt,
    CamtZip,
    Mt940,
};

StatementFileKind RecognizeStatementFile(std::string_view bytes);

struct StatementFile
{
    StatementFileKind kind = StatementFileKind::None;
    std::vector<StatementCandidate> booked;
    std::vector<StatementCandidate> pending;
    // The file reports the complete pending set (a camt.052 account report, or any pending
    // entry): stored pending turnovers it no longer names go.
    bool reportsPending = false;
    int documents = 0;
    // Entries refused on their own (amount beyond a booking's limit, no date ...), each
    // with where it is; they are not imported and the user is told.
    std::vector<std::string> refused;
};

// Reads a statement file whole. False with a message in `error` (English, naming the entry
// of a .zip or the XML line) when the file is not a statement file we read or any of its
// documents is broken; nothing is taken from a file that is broken in part. A file that is
// well-formed but holds no turnover reads with no candidates.
bool ReadStatementFile(std::string_view bytes, StatementFile& out, std::string& error);

// MT940 data with the bank's header lines and wrappers outside the statements removed, for
// the MT940 parser (which stops at the first line that is not a field).
std::string CleanMt940File(std::string_view bytes);

struct StatementImportResult
{
    bool ok = false;
    std::string error; // why nothing was imported (English)
    StatementFile file;
    StatementStoreResult stored;
};

// The whole import of a statement file into a bank account: reads it (nothing is imported
// from a file that does not read), gives turnovers without a currency the default one,
// stores the statement (StoreStatement), sets the account's fetch-from date to the latest
// booked date and writes the account.
StatementImportResult ImportStatementFile(CBankingKonto& account, std::string_view bytes,
                                          const std::string& defaultCurrency);
