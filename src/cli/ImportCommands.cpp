// The file imports of zaldero-cli: a bank's CSV file or a PayPal activity file into a bank
// account of the book, as the import dialog of the online banking view does it.

#include "banking/BankingItem.h"
#include "banking/BankingKonto.h"
#include "banking/csvimport/CsvImport.h"
#include "banking/paypal/PaypalFile.h"
#include "base/Cp1252.h"
#include "base/MessageSink.h"
#include "base/StringTable.h"
#include "cli/BankingCli.h"
#include "cli/CliCommand.h"
#include "store/VarBase.h"

#include <cstdio>

namespace {

constexpr int ExitFailure = 1;
constexpr int ExitUsage = 2;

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
        out += c == '\n' ? std::string("\\n") : c == '\t' ? std::string(" ") : std::string(1, c);
    }
    return cp1252ToUtf8(out);
}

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
    std::string profile;
    bool hasProfile = false;
    CBankingKonto account;
};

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
    if (accountText.empty() || accountText.size() > 10 ||
        accountText.find_first_not_of("0123456789") != std::string::npos) {
        exitCode = complain(cmd, ExitUsage, "--account needs a bank account id");
        return false;
    }
    if (!OpenBankingBook(cmd, exitCode))
        return false;
    const uint32_t id = static_cast<uint32_t>(std::stoull(accountText));
    if (!out.account.Read(id)) {
        GetGlobalBase().Close();
        exitCode = complain(cmd, ExitUsage, "there is no bank account " + accountText);
        return false;
    }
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

int importCsvCommand(CliContext& context)
{
    const std::string cmd = "import-csv";
    ImportArgs a;
    int exitCode = 0;
    if (!readImportArgs(cmd, context, true, BankKind::Csv, a, exitCode))
        return exitCode;
    std::string bytes, error;
    if (!ReadFileBytes(a.file, bytes, error)) {
        GetGlobalBase().Close();
        return complain(cmd, ExitFailure, "cannot read " + a.file);
    }
    CsvImportSettings settings = a.account.m_csv;
    std::string profileName;
    if (a.hasProfile) {
        if (!LoadCsvProfile(utf8ToCp1252(a.profile), settings)) {
            GetGlobalBase().Close();
            return complain(cmd, ExitUsage, "there is no profile " + a.profile);
        }
        profileName = utf8ToCp1252(a.profile);
    } else {
        const CsvRecognition recognition = ProposeCsvMapping(CsvText::decode(bytes), &profileName);
        settings = recognition.settings;
        if (!recognition.found) {
            GetGlobalBase().Close();
            return complain(cmd, ExitFailure,
                            plainMessageText(LoadText(recognition.messageId ? recognition.messageId : 29109)));
        }
    }
    settings.importPath = a.file;
    a.account.m_csv = settings;
    const FileImportResult result = ImportCsvFile(a.account, a.file, settings, true);
    GetGlobalBase().Close();
    if (!result.tooLargeLines.empty())
        std::fprintf(stderr, "%s\n", plainMessageText(TooLargeLinesText(result.tooLargeLines)).c_str());
    if (!result.ok)
        return complain(cmd, ExitFailure, plainMessageText(result.message));
    std::printf("# %s%s\n", cp1252ToUtf8(DescribeMapping(settings)).c_str(),
                profileName.empty() ? "" : (" profile=" + cp1252ToUtf8(profileName)).c_str());
    printTurnovers(result.added);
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
    if (!result.tooLargeLines.empty())
        std::fprintf(stderr, "%s\n", plainMessageText(TooLargeLinesText(result.tooLargeLines)).c_str());
    if (!result.ok) {
        return complain(cmd, ExitFailure, plainMessageText(result.message));
    }
    std::printf("# paypal\n");
    printTurnovers(result.added);
    return 0;
}

const CliCommand importCsvEntry("import-csv", "import-csv FILE --account ID [--profile NAME]",
                                "imports a bank's CSV file into a CSV bank account (the mapping recognised from the "
                                "file, or the named profile); prints the mapping on a line starting with \"#\", then "
                                "each new turnover: date, cents, name, purpose",
                                importCsvCommand);
const CliCommand importPaypalEntry("import-paypal", "import-paypal FILE --account ID",
                                   "imports a PayPal activity file (German or English) into a PayPal bank account; "
                                   "prints each new turnover: date, cents, name, purpose",
                                   importPaypalCommand);

} // namespace
