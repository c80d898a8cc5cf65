// The file imports of zaldero-cli: a bank's CSV file or a PayPal activity file into a bank
// account of the book, as the import dialog of the online banking view does it.

#include "banking/BankingItem.h"
#include "banking/BankingKonto.h"
#include "banking/BankingText.h"
#include "banking/csvimport/CsvImport.h"
#include "banking/paypal/PaypalFile.h"
#include "banking/paypal/PaypalNvp.h"
#include "base/Cp1252.h"
#include "base/Folders.h"
#include "base/MessageSink.h"
#include "base/StringTable.h"
#include "cli/BankingBook.h"
#include "cli/CliCommand.h"
#include "store/VarBase.h"

#include <algorithm>
#include <cstdio>

namespace {

// Implements three commands that write into a bank account of the book: import-csv, import-paypal
// and paypal-fetch. Each checks its arguments, opens the book with OpenBankingBook, reads the
// account and checks its kind, then runs the import or fetch. The global base is closed before any
// result is printed, and each return after the book opened closes it first. New turnovers print
// one per line through printTurnovers, and messages go to standard error as single plain lines.
// The exit code is 2 for usage errors and 1 when the work failed or, for the PayPal commands, some
// entries were refused or left out.
constexpr int ExitFailure = 1;
constexpr int ExitUsage = 2;

// Prints the command and message to standard error and returns the code, so callers can return it
// directly.
int complain(const std::string& command, int code, const std::string& message)
{
    std::fprintf(stderr, "zaldero-cli %s: %s\n", command.c_str(), message.c_str());
    return code;
}

// One cell per field; line breaks and tabs inside a text would break the line apart.
std::string cell(const std::string& cp1252)
{
    std::string out;
    for (size_t i = 0; i < cp1252.size(); ++i) {
        const char c = cp1252[i];
        if (c == '\r')
            continue;
        // A line feed becomes the two characters \n rather than a space, which keeps a multi-line
        // purpose readable on one line. Carriage returns are dropped, so CRLF yields a single \n.
        out += c == '\n' ? std::string("\\n") : c == '\t' ? std::string(" ") : std::string(1, c);
    }
    return cp1252ToUtf8(out);
}

// Prints the date from effectiveDay with the stored month and year, the amount as integer cents,
// then the name and purpose cells.
void printTurnovers(const std::vector<CBankingItem>& items)
{
    for (const CBankingItem& item : items) {
        std::printf("%02d.%02d.%04d\t%d\t%s\t%s\n", item.m_date.effectiveDay(), item.m_date.month, item.m_date.year,
                    item.m_amount, cell(item.m_counterName).c_str(), cell(item.m_purpose).c_str());
    }
}

// The options both imports share: the file and the bank account of the right kind.
struct ImportArgs
{
    std::string file;
    // Used only by import-csv. hasProfile tells a missing --profile apart from an empty one.
    std::string profile;
    bool hasProfile = false;
    // Holds a usable account only after readImportArgs returned true, which means it was read and
    // its kind matched.
    CBankingKonto account;
};

// Returns true with the book open and the account read. On false, exitCode holds the code to
// return, and the book is either closed again or was never opened.
bool readImportArgs(const std::string& cmd, CliContext& context, bool withProfile, int kind, ImportArgs& out,
                    int& exitCode)
{
    CliArgs args(context.args);
    std::string accountText;
    const bool hasAccount = args.option("--account", accountText);
    if (withProfile)
        out.hasProfile = args.option("--profile", out.profile);
    const auto rest = args.rest();
    if (args.hasError()) {
        exitCode = complain(cmd, ExitUsage, args.error());
        return false;
    }
    if (!args.unknownOptions().empty()) {
        exitCode = complain(cmd, ExitUsage, "unknown option " + args.unknownOptions().front());
        return false;
    }
    if (rest.size() != 1 || !hasAccount) {
        exitCode = complain(cmd, ExitUsage, "usage: " + cmd + " FILE --account ID");
        return false;
    }
    out.file = rest.front();
    // The id must be 1 to 10 decimal digits, which keeps std::stoull from throwing.
    if (accountText.empty() || accountText.size() > 10 ||
        accountText.find_first_not_of("0123456789") != std::string::npos) {
        exitCode = complain(cmd, ExitUsage, "--account needs a bank account id");
        return false;
    }
    // The book opens only after all argument checks, so usage errors never touch it.
    if (!OpenBankingBook(cmd, exitCode))
        return false;
    const uint32_t id = static_cast<uint32_t>(std::stoull(accountText));
    if (!out.account.Read(id)) {
        GetGlobalBase().Close();
        exitCode = complain(cmd, ExitUsage, "there is no bank account " + accountText);
        return false;
    }
    // The account's kind must equal the kind the command asks for; any kind other than Csv is
    // matched against Paypal.
    const bool fits =
        kind == BankKind::Csv ? out.account.m_kind == BankKind::Csv : out.account.m_kind == BankKind::Paypal;
    if (!fits) {
        GetGlobalBase().Close();
        exitCode = complain(cmd, ExitUsage,
                            std::string("bank account ") + accountText + " is not a " +
                                (kind == BankKind::Csv ? "CSV" : "PayPal") + " account");
        return false;
    }
    return true;
}

// One message as one line of plain text.
std::string messageLine(const std::string& markup)
{
    std::string text = plainMessageText(markup);
    for (char& c : text)
        if (c == '\n' || c == '\r')
            c = ' ';
    // Runs of spaces collapse to one and leading spaces are dropped, and the loop below trims the
    // trailing ones. For example, " a\n\n b " becomes " a   b " and then "a b".
    std::string out;
    for (const char c : text)
        if (c != ' ' || (!out.empty() && out.back() != ' '))
            out += c;
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

void printLeftOut(const std::vector<CsvLeftOut>& leftOut)
{
    // One standard-error line per left-out line, filled from a text template with the line number,
    // the reason text and the line's own text.
    for (const CsvLeftOut& l : leftOut)
        std::fprintf(stderr, "%s\n",
                     messageLine(FillText(99215, {std::to_string(l.line), LeftOutReasonText(l.reason),
                                                  PlainInMarkup(l.text)}))
                         .c_str());
}

int importCsvCommand(CliContext& context)
{
    const std::string cmd = "import-csv";
    // --yes: import although the file's balances do not agree with its turnovers, or although
    // a given mapping reads too few of its lines.
    const auto yesAt = std::find(context.args.begin(), context.args.end(), std::string("--yes"));
    const bool yes = yesAt != context.args.end();
    if (yes)
        context.args.erase(yesAt);
    ImportArgs a;
    int exitCode = 0;
    if (!readImportArgs(cmd, context, true, BankKind::Csv, a, exitCode))
        return exitCode;
    std::string bytes, error;
    if (!ReadFileBytes(a.file, bytes, error)) {
        GetGlobalBase().Close();
        return complain(cmd, ExitFailure, messageLine(FillText(29120, {PlainInMarkup(utf8ToCp1252(a.file))})));
    }
    // Starts from the account's stored mapping; below, a profile, the stored mapping itself or a
    // recognised mapping decides.
    CsvImportSettings settings = a.account.m_csv;
    std::string profileName;
    bool given = false;
    if (a.hasProfile) {
        if (!LoadCsvProfile(utf8ToCp1252(a.profile), settings)) {
            GetGlobalBase().Close();
            return complain(cmd, ExitUsage, "there is no profile " + a.profile);
        }
        profileName = utf8ToCp1252(a.profile);
        given = true;
    } else if (MissingMappingMessage(settings) == 0 &&
               ParseCsv(CsvText::decode(bytes, settings.encoding), settings, "EUR").readsNearlyAll()) {
        given = true; // the account's own mapping still reads its bank's files
    } else {
        // Otherwise a mapping is proposed from the file decoded without a given encoding, and the
        // proposal may also fill profileName. given stays false, so a recognised mapping escapes
        // the doubt check below.
        const CsvRecognition recognition = ProposeCsvMapping(CsvText::decode(bytes), &profileName);
        settings = recognition.settings;
        if (!recognition.found) {
            GetGlobalBase().Close();
            return complain(cmd, ExitFailure,
                            messageLine(LoadText(recognition.messageId ? recognition.messageId : 29109)));
        }
    }
    const CsvParseResult parsed = ParseCsv(CsvText::decode(bytes, settings.encoding), settings, "EUR");
    // Only a profile or the account's own mapping is doubted, and only when it reads some rows but
    // not nearly all. Without --yes, the left-out lines are listed and the import stops.
    if (given && !parsed.readsNearlyAll() && !parsed.rows.empty() && !yes) {
        GetGlobalBase().Close();
        printLeftOut(parsed.leftOut);
        return complain(cmd, ExitFailure, messageLine(MappingDoubtText(parsed)) + " (--yes imports what it reads)");
    }
    // The chosen mapping and the import path are stored in the account before the import.
    settings.importPath = a.file;
    a.account.m_csv = settings;
    CsvImportOptions options;
    options.quiet = true;
    options.leaveOut = CsvConsent::Yes; // listed below
    options.balanceMismatch = yes ? CsvConsent::Yes : CsvConsent::No;
    const FileImportResult result = ImportCsvFile(a.account, a.file, settings, options);
    GetGlobalBase().Close();
    // When the import failed without its own list, the left-out lines of the preliminary parse are
    // shown instead.
    printLeftOut(result.leftOut.empty() && !result.ok ? parsed.leftOut : result.leftOut);
    if (result.shortenedRows > 0)
        std::fprintf(stderr, "%s\n", messageLine(FillText(99228, {std::to_string(result.shortenedRows)})).c_str());
    if (!result.ok) {
        std::string why = messageLine(result.message);
        const std::string balance = BalanceWarningText(parsed.balanceCheck);
        // A failure with message id 99225 is reported as the parse's balance warning with the
        // --yes hint, but only when that warning text is not empty.
        if (result.messageId == 99225 && !balance.empty())
            why = messageLine(balance) + " (--yes imports nevertheless)";
        return complain(cmd, ExitFailure, why);
    }
    // The mapping line is printed only on success, with the profile name when one was given or
    // proposed.
    std::printf("# %s%s\n", cp1252ToUtf8(DescribeMapping(settings)).c_str(),
                profileName.empty() ? "" : (" profile=" + cp1252ToUtf8(profileName)).c_str());
    printTurnovers(result.added);
    if (result.added.empty())
        std::printf("# %s\n", messageLine(result.message).c_str());
    return 0;
}

int importPaypalCommand(CliContext& context)
{
    const std::string cmd = "import-paypal";
    ImportArgs a;
    int exitCode = 0;
    if (!readImportArgs(cmd, context, false, BankKind::Paypal, a, exitCode))
        return exitCode;
    const FileImportResult result = ImportPaypalFile(a.account, a.file, true);
    GetGlobalBase().Close();
    // Too-large and unreadable lines are reported before the result is judged, even when the
    // import failed.
    if (!result.tooLargeLines.empty())
        std::fprintf(stderr, "%s\n", plainMessageText(TooLargeLinesText(result.tooLargeLines)).c_str());
    if (!result.unreadableLines.empty())
        std::fprintf(stderr, "%s\n", plainMessageText(UnreadableAmountLinesText(result.unreadableLines)).c_str());
    if (!result.ok) {
        return complain(cmd, ExitFailure, plainMessageText(result.message));
    }
    std::printf("# paypal\n");
    printTurnovers(result.added);
    // Lines left out are a failure a script must see, though the others are stored.
    return result.tooLargeLines.empty() && result.unreadableLines.empty() ? 0 : ExitFailure;
}

// Reads one line of standard input without its line end.
bool readLine(std::string& line)
{
    char buffer[1024];
    // Returns false at end of input. A line longer than the buffer yields its first 1023 bytes,
    // and the rest stays on standard input.
    if (!std::fgets(buffer, sizeof buffer, stdin))
        return false;
    line = buffer;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    // An empty line also counts as failure, so an empty password or signature is refused.
    return !line.empty();
}

int paypalFetchCommand(CliContext& context)
{
    const std::string cmd = "paypal-fetch";
    CliArgs args(context.args);
    std::string accountText, caFile, url;
    const bool hasAccount = args.option("--account", accountText);
    args.option("--cafile", caFile);
    const bool hasUrl = args.option("--url", url);
    const bool keep = args.flag("--keep");
    // Every argument fault gets the same usage line.
    if (args.hasError() || !args.unknownOptions().empty() || !args.rest().empty() || !hasAccount ||
        accountText.empty() || accountText.size() > 10 ||
        accountText.find_first_not_of("0123456789") != std::string::npos)
        return complain(cmd, ExitUsage, "usage: paypal-fetch --account ID [--cafile FILE] [--url URL] [--keep]");
    int exitCode = 0;
    if (!OpenBankingBook(cmd, exitCode))
        return exitCode;
    CBankingKonto account;
    // Only a PayPal account that fetches online is accepted; one fed from files is refused.
    if (!account.Read(static_cast<uint32_t>(std::stoull(accountText))) || account.m_kind != BankKind::Paypal ||
        account.m_paypalFromFiles) {
        GetGlobalBase().Close();
        return complain(cmd, ExitUsage, "bank account " + accountText + " is no PayPal account that fetches online");
    }
    PaypalNvp::Credentials credentials;
    bool changed = false;
    if (!PaypalNvp::FindCredentials(account, credentials, changed)) {
        // Neither kept nor in the record: API password and signature come on standard input.
        if (credentials.user.empty() || !readLine(credentials.password) || !readLine(credentials.signature)) {
            GetGlobalBase().Close();
            return complain(cmd, ExitUsage,
                            "API user, password and signature are needed (password and signature on "
                            "standard input, one a line)");
        }
        std::string error;
        // A failure to keep the credentials only warns, and the fetch goes on.
        if (keep && !PaypalNvp::KeepCredentials(credentials, account.m_paypalEmail, error))
            std::fprintf(stderr, "zaldero-cli %s: not kept: %s\n", cmd.c_str(), error.c_str());
    }
    // When FindCredentials reports a change, the account record is written before the fetch.
    if (changed)
        account.Write();
    PaypalNvp::Config config;
    config.caFile = caFile;
    // --url replaces both the live and the sandbox address.
    if (hasUrl)
        config.liveUrl = config.sandboxUrl = url;
    config.logPath = GetBaseFolder() + "/protokoll.txt";
    const PaypalNvp::FetchResult result = PaypalNvp::Fetch(account, credentials, config);
    GetGlobalBase().Close();
    if (!result.ok)
        return complain(cmd, ExitFailure, std::to_string(result.errorCode) + " " + plainMessageText(result.errorText));
    // Refused turnovers are reported on standard error and make the exit code 1.
    if (result.refused > 0)
        std::fprintf(stderr, "%d turnovers refused: their amounts do not fit the book\n", result.refused);
    // Prints the summary line: account id, account name and the count of new turnovers.
    std::printf("%u\t%s\t%d new\n", account.m_id, cp1252ToUtf8(account.m_name).c_str(), result.added);
    if (result.incomplete)
        std::fprintf(stderr, "zaldero-cli %s: not everything could be written to the book\n", cmd.c_str());
    return result.refused > 0 || result.incomplete ? ExitFailure : 0;
}

const CliCommand paypalFetchEntry("paypal-fetch", "paypal-fetch --account ID [--cafile FILE] [--url URL] [--keep]",
                                  "fetches a PayPal account's balance and turnovers through PayPal's interface "
                                  "(API password and signature from the keyring, or from standard input, kept with "
                                  "--keep); prints how many turnovers were new",
                                  paypalFetchCommand);
// The description promises the mapping line first, then one line per new turnover, with left-out
// lines on standard error.
const CliCommand importCsvEntry("import-csv", "import-csv FILE --account ID [--profile NAME] [--yes]",
                                "imports a bank's CSV file into a CSV bank account (the named profile, the account's "
                                "own mapping while it reads the file, or the mapping recognised from the file); "
                                "prints the mapping on a line starting with \"#\", then each new turnover: date, "
                                "cents, name, purpose. Lines left out are listed on standard error; a balance the "
                                "turnovers do not reach is refused unless --yes",
                                importCsvCommand);
const CliCommand importPaypalEntry("import-paypal", "import-paypal FILE --account ID",
                                   "imports a PayPal activity file (German or English) into a PayPal bank account; "
                                   "prints each new turnover: date, cents, name, purpose",
                                   importPaypalCommand);

} // namespace
