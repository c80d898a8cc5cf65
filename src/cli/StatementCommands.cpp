// The statement file imports of zaldero-cli: camt documents (.xml or a .zip of them) and
// MT940 files into a bank account, as the file import of the online banking view does it.

#include "banking/BankingKonto.h"
#include "banking/StatementFile.h"
#include "banking/csvimport/CsvImport.h"
#include "base/Cp1252.h"
#include "cli/BankingBook.h"
#include "cli/CliCommand.h"
#include "store/VarBase.h"

#include <cstdio>

namespace {

// Failures of the file or the import exit 1; usage mistakes and an unfit bank account exit 2.
constexpr int ExitFailure = 1;
constexpr int ExitUsage = 2;

// Prints the message under the command's name on standard error and returns the code given.
int complain(const std::string& command, int code, const std::string& message)
{
    std::fprintf(stderr, "zaldero-cli %s: %s\n", command.c_str(), message.c_str());
    return code;
}

// One cell per field; line breaks and tabs inside a text would break the line apart.
std::string cell(const std::string& cp1252)
{
    std::string out;
    for (const char c : cp1252) {
        if (c == '\r')
            continue;
        // A carriage return is dropped, a line feed becomes a backslash followed by n, and a tab
        // becomes a space: "a\r\nb\tc" turns into a\nb c. The cp1252 text is then converted to
        // UTF-8.
        out += c == '\n' ? std::string("\\n") : c == '\t' ? std::string(" ") : std::string(1, c);
    }
    return cp1252ToUtf8(out);
}

const char* kindName(StatementFileKind kind)
{
    switch (kind) {
    case StatementFileKind::Camt:
        return "camt";
    case StatementFileKind::CamtZip:
        return "camt zip";
    case StatementFileKind::Mt940:
        return "mt940";
    // Any other kind, None included, is named "none".
    default:
        return "none";
    }
}

// The camt flag picks which file kinds fit. The file is read and recognised before the book is
// opened, and every return after opening closes the global base first.
int importStatement(CliContext& context, const std::string& cmd, bool camt)
{
    CliArgs args(context.args);
    std::string accountText;
    const bool hasAccount = args.option("--account", accountText);
    const auto rest = args.rest();
    if (args.hasError())
        return complain(cmd, ExitUsage, args.error());
    if (!args.unknownOptions().empty())
        return complain(cmd, ExitUsage, "unknown option " + args.unknownOptions().front());
    if (rest.size() != 1 || !hasAccount)
        return complain(cmd, ExitUsage, "usage: " + cmd + " FILE --account ID");
    // The id must be 1 to 10 decimal digits, so std::stoull below gets only digits; "12a" or an
    // empty id is a usage error.
    if (accountText.empty() || accountText.size() > 10 ||
        accountText.find_first_not_of("0123456789") != std::string::npos)
        return complain(cmd, ExitUsage, "--account needs a bank account id");
    std::string bytes, error;
    if (!ReadFileBytes(rest.front(), bytes, error))
        return complain(cmd, ExitFailure, "cannot read " + rest.front());
    const StatementFileKind kind = RecognizeStatementFile(bytes);
    const bool fits = camt ? (kind == StatementFileKind::Camt || kind == StatementFileKind::CamtZip)
                           : kind == StatementFileKind::Mt940;
    // The message names the recognised kind unless it is None. For example, an MT940 file given to
    // import-camt reads "... is not a camt statement (.xml or .zip) but mt940".
    if (!fits)
        return complain(cmd, ExitFailure,
                        rest.front() + " is not " + (camt ? "a camt statement (.xml or .zip)" : "an MT940 statement") +
                            (kind == StatementFileKind::None ? "" : std::string(" but ") + kindName(kind)));

    int exitCode = 0;
    if (!OpenBankingBook(cmd, exitCode))
        return exitCode;
    CBankingKonto account;
    if (!account.Read(static_cast<uint32_t>(std::stoull(accountText)))) {
        GetGlobalBase().Close();
        return complain(cmd, ExitUsage, "there is no bank account " + accountText);
    }
    // PayPal accounts are refused before any import.
    if (account.m_kind == BankKind::Paypal) {
        GetGlobalBase().Close();
        return complain(cmd, ExitUsage, "bank account " + accountText + " is a PayPal account");
    }
    // The book is closed right after the import, even when the import failed, so nothing printed
    // below holds it open.
    const StatementImportResult result = ImportStatementFile(account, bytes, "EUR");
    GetGlobalBase().Close();
    if (!result.ok)
        return complain(cmd, ExitFailure, rest.front() + ": " + cp1252ToUtf8(result.error) + "; nothing imported");
    // Refused entries each get a line on standard error but do not change the exit code 0.
    for (const std::string& refused : result.file.refused)
        std::fprintf(stderr, "zaldero-cli %s: %s\n", cmd.c_str(), cp1252ToUtf8(refused).c_str());
    std::printf("# %s, %d document(s): %d new, %d already there, %d pending, %zu refused\n", kindName(result.file.kind),
                result.file.documents, result.stored.added, result.stored.duplicates, result.stored.pendingAdded,
                result.file.refused.size());
    bool pendingShown = false;
    // The pending header comes once, before the first pending item; items printed after it fall
    // under it whether pending or not.
    for (const CBankingItem& item : result.stored.addedItems) {
        if (item.m_pending && !pendingShown) {
            std::printf("# pending\n");
            pendingShown = true;
        }
        // The day comes from effectiveDay, with day and month padded to two digits and the year to
        // four. The amount prints as the stored integer.
        std::printf("%02d.%02d.%04d\t%d\t%s\t%s\n", item.m_date.effectiveDay(), item.m_date.month, item.m_date.year,
                    item.m_amount, cell(item.m_counterName).c_str(), cell(item.m_purpose).c_str());
    }
    return 0;
}

const CliCommand importCamtEntry(
    "import-camt", "import-camt FILE --account ID",
    "imports a camt.052/053/054 statement (.xml, or a .zip of them) into a bank account; prints a summary on a line "
    "starting with \"#\", then each new turnover: date, cents, name, purpose (pending ones after \"# pending\")",
    [](CliContext& c) { return importStatement(c, "import-camt", true); });
const CliCommand importMt940Entry(
    "import-mt940", "import-mt940 FILE --account ID",
    "imports an MT940 statement file (.sta, .mta, .txt) into a bank account; prints a summary on a line starting "
    "with \"#\", then each new turnover: date, cents, name, purpose",
    [](CliContext& c) { return importStatement(c, "import-mt940", false); });

} // namespace
