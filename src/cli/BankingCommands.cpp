// The online banking commands of zaldero-cli: bank accounts, the banking run without a
// window, recognition rules, automatic and manual booking of turnovers, and the lists of
// the online banking view (bank accounts, turnovers, rules) as the program shows them.

#include "banking/BankAccountList.h"
#include "banking/BankHelp.h"
#include "banking/BankingRun.h"
#include "banking/BankingText.h"
#include "banking/ManualBooking.h"
#include "banking/PinStore.h"
#include "banking/Recognition.h"
#include "banking/RuleList.h"
#include "banking/TurnoverCsv.h"
#include "banking/TurnoverListModel.h"
#include "banking/TurnoverStore.h"
#include "banking/fints/BankDirectory.h"
#include "banking/fints/HbciKonto.h"
#include "banking/fints/TanSupport.h"
#include "base/Amount.h"
#include "base/Cp1252.h"
#include "base/DateFormat.h"
#include "base/Folders.h"
#include "base/MessageSink.h"
#include "base/StringTable.h"
#include "cli/BankingBook.h"
#include "cli/CliCommand.h"
#include "cli/CliView.h"
#include "ledger/LedgerSession.h"
#include "store/MasterData.h"
#include "store/RecordFileCheck.h"
#include "store/Stammdaten.h"
#include "store/VarBase.h"

#include <cstdio>
#include <filesystem>

namespace {

// 1 is a failure met while running, 2 is wrong use of the command line.
constexpr int ExitFailure = 1;
constexpr int ExitUsage = 2;

// Returns the code it is given, so callers can write return complain(...).
int complain(const std::string& command, int code, const std::string& message)
{
    std::fprintf(stderr, "zaldero-cli %s: %s\n", command.c_str(), message.c_str());
    return code;
}

} // namespace

bool OpenBankingBook(const std::string& command, int& exitCode)
{
    CVarBase& base = GetGlobalBase();
    // The record file is checked before anything opens it, so a missing or damaged book gets a
    // message naming the file.
    const RecordFileCheck check(base.GetFileName());
    if (check.state() == RecordFileCheck::State::Missing) {
        exitCode = complain(command, ExitFailure, "there is no book at " + base.GetFileName());
        return false;
    }
    if (check.state() == RecordFileCheck::State::Damaged) {
        exitCode =
            complain(command, ExitFailure, "the record file " + base.GetFileName() + " is damaged: " + check.problem());
        return false;
    }
    CStammdaten settings;
    // The amount format is taken from the settings before the store opens; readAmountOption
    // depends on it later.
    SetAmountFormat(AmountFormat{settings.GetKomma(), settings.GetWaehrung()});
    // A failed Open gives exit code 1 without a message of its own here.
    if (!base.Open()) {
        exitCode = ExitFailure;
        return false;
    }
    // Reloading after the open lets the id checks of book-turnover see this book's accounts,
    // categories and persons.
    GetMasterData().reload();
    return true;
}

namespace {

// positional is how many positional arguments are allowed. With 1 and the rest {"add", "x"}, "x"
// is reported as unexpected.
bool leftovers(const std::string& command, const CliArgs& args, size_t positional, int& exitCode)
{
    if (args.hasError()) {
        exitCode = complain(command, ExitUsage, args.error());
        return false;
    }
    if (!args.unknownOptions().empty()) {
        exitCode = complain(command, ExitUsage, "unknown option " + args.unknownOptions().front());
        return false;
    }
    if (args.rest().size() > positional) {
        exitCode = complain(command, ExitUsage, "unexpected argument \"" + args.rest()[positional] + "\"");
        return false;
    }
    return true;
}

// Only 1 to 10 digits are accepted, so "-1", "1a" and "" fail, and stoull cannot overflow.
// "4294967296" has ten digits but exceeds 32 bits and is refused; leading zeros are accepted
// ("007" gives 7).
bool readId(const std::string& text, uint32_t& id)
{
    if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const unsigned long long value = std::stoull(text);
    if (value > 0xFFFFFFFFull)
        return false;
    id = static_cast<uint32_t>(value);
    return true;
}

std::string directoryPath()
{
    return BankingDataFile("fints_institute.csv");
}

// The account options shared by commands that book: ids that must exist.
bool checkMasterId(const std::string& command, const std::string& option, const std::string& text, bool found,
                   int& exitCode)
{
    // found is computed by the caller; the message reads, for example, "there is no account 12".
    if (!found) {
        exitCode = complain(command, ExitUsage, "there is no " + option + " " + text);
        return false;
    }
    return true;
}

int runBankAccountAdd(const std::string& cmd, CliArgs& args)
{
    std::string kind, blz, account, user, customer, iban, bic, url, version, name;
    // Every option is read before leftovers runs, which then allows one positional argument, the
    // "add".
    const bool hasKind = args.option("--kind", kind);
    const bool hasBlz = args.option("--blz", blz);
    const bool hasAccount = args.option("--account", account);
    const bool hasUser = args.option("--user", user);
    args.option("--customer", customer);
    const bool hasIban = args.option("--iban", iban);
    const bool hasBic = args.option("--bic", bic);
    const bool hasUrl = args.option("--url", url);
    const bool hasVersion = args.option("--version", version);
    args.option("--name", name);
    std::string email;
    const bool hasEmail = args.option("--email", email);
    int exitCode = 0;
    if (!leftovers(cmd, args, 1, exitCode))
        return exitCode;
    if (hasKind && (kind == "csv" || kind == "paypal")) {
        // File accounts need nothing but a name: their files bring the rest.
        if (name.empty())
            return complain(cmd, ExitUsage, "--name is needed");
        // A PayPal account counts as online only when --user is given, and then it also needs
        // --email.
        const bool online = kind == "paypal" && hasUser;
        // A file account refuses every FinTS option; --email and --user are refused for csv only.
        if (hasBlz || hasAccount || hasIban || hasBic || hasUrl || hasVersion ||
            (kind == "csv" && (hasUser || hasEmail)))
            return complain(cmd, ExitUsage, "--kind " + kind + " takes only --name (and --email, --user for PayPal)");
        if (online && !hasEmail)
            return complain(cmd, ExitUsage, "--user goes with --email");
        CBankingKonto record;
        record.m_kind = kind == "csv" ? BankKind::Csv : BankKind::Paypal;
        // A PayPal account with an API user fetches online; without one it imports files.
        record.m_paypalFromFiles = kind == "paypal" && !online ? 1 : 0;
        record.m_paypalEmail = email;
        record.m_paypalUser = user;
        record.m_name = utf8ToCp1252(name);
        if (!record.Add())
            return complain(cmd, ExitFailure, "the bank account could not be written");
        // Only the new id goes to standard output, so a script can capture it.
        std::printf("%u\n", record.m_id);
        return 0;
    }
    if (!hasKind || kind != "fints")
        return complain(cmd, ExitUsage, "--kind is fints, csv or paypal");
    if (!hasBlz || !hasAccount || !hasUser)
        return complain(cmd, ExitUsage, "--blz, --account and --user are needed");
    // Giving exactly one of --iban and --bic is refused.
    if (hasIban != hasBic)
        return complain(cmd, ExitUsage, "--iban and --bic go together");
    // The version is checked as text here, so the std::stoi below only ever sees "220" or "300".
    if (hasVersion && version != "220" && version != "300")
        return complain(cmd, ExitUsage, "--version is 220 or 300");

    CHbciKonto konto;
    konto.bankCode = blz;
    konto.accountNumber = account;
    konto.userId = user;
    konto.customerId = customer;
    konto.iban = iban;
    konto.bic = bic;
    CBankDirectoryEntry entry;
    const bool known = LookupBank(directoryPath(), blz, entry);
    // Precedence is the option, then the bank directory, then nothing; an empty address is refused
    // just below. The version falls back to 220 in the same way.
    konto.url = hasUrl ? url : (known ? entry.url : "");
    konto.hbciVersion = hasVersion ? std::stoi(version) : (known ? entry.hbciVersion : 220);
    if (konto.url.empty())
        return complain(cmd, ExitUsage, "the bank " + blz + " is not in the bank directory: give --url");
    konto.typedPin = "xxxxx"; // the checks below are about the account data, not the PIN
    if (!ValidateAccount(konto))
        return complain(cmd, ExitUsage,
                        "the account data are wrong (bank code of 8 digits, account number of up to 10 digits, ids "
                        "of up to 32 characters)");

    CBankingKonto record;
    record.m_kind = BankKind::Hbci;
    // Without --name, an institute N and the account 1234 give "N 1234", and a bank unknown to the
    // directory gives just "1234".
    record.m_name = utf8ToCp1252(
        name.empty() ? ((known && !entry.institute.empty() ? entry.institute + " " : "") + account) : name);
    record.m_fetchFrom = konto.fetchFrom;
    // The FinTS parameters are put into the record before Add, so they are written together with
    // it.
    TurnoverStore::SaveHbciParams(record, konto);
    if (!record.Add())
        return complain(cmd, ExitFailure, "the bank account could not be written");
    std::printf("%u\n", record.m_id);
    return 0;
}

int bankAccountCommand(CliContext& context)
{
    const std::string cmd = "bank-account";
    CliArgs args(context.args);
    const auto rest = args.rest();
    // "add" is checked before the book is opened, so a usage error leaves the book untouched.
    if (rest.empty() || rest.front() != "add")
        return complain(cmd, ExitUsage, "usage: bank-account add --kind fints|csv|paypal ...");
    int exitCode = 0;
    if (!OpenBankingBook(cmd, exitCode))
        return exitCode;
    exitCode = runBankAccountAdd(cmd + " add", args);
    // The store is closed whatever runBankAccountAdd answered, as OpenBankingBook leaves closing
    // to its caller.
    GetGlobalBase().Close();
    return exitCode;
}

// Strong authentication on the terminal: the challenge on standard output, the TAN from
// standard input (without echo on a terminal), a picture of a photo TAN into a file of
// the base folder's tmp folder, and the wait for an approval in the bank's app with the
// seconds left now and then.
class CliTanHandler : public TanHandler
{
public:
    // Lists the offered methods on standard error and returns 0, the first one, as the printed
    // text says.
    int chooseTanMethod(const std::vector<TanMethod>& methods) override
    {
        std::fprintf(stderr, "The bank offers these TAN methods (choose one with --tan-method ID; the first is used "
                             "now):\n");
        for (const TanMethod& m : methods)
            std::fprintf(stderr, "  %d\t%s%s\n", m.code, cp1252ToUtf8(m.name).c_str(),
                         m.decoupled ? " (approval in the app)" : "");
        return 0;
    }
    bool askTan(const TanChallenge& challenge, std::string& tan) override
    {
        std::printf("%s\n", cp1252ToUtf8(ChallengePlainText(challenge.text)).c_str());
        // The picture is saved only when the file opens; a failed write is silent, and the TAN is
        // still asked for.
        if (!challenge.image.empty()) {
            const std::string file = picturePath(challenge.imageMime);
            std::FILE* out = std::fopen(file.c_str(), "wb");
            if (out) {
                std::fwrite(challenge.image.data(), 1, challenge.image.size(), out);
                std::fclose(out);
                std::printf("The bank's picture for the TAN: %s\n", file.c_str());
            }
        }
        // Flushing makes sure the challenge appears before readSecret waits on standard input.
        std::fflush(stdout);
        // An empty TAN counts as no TAN.
        return readSecret("TAN: ", tan) && !tan.empty();
    }
    void approvalPending(const TanChallenge& challenge, int secondsLeft) override
    {
        // The first call prints the challenge and sets m_lastShown 10 above secondsLeft, so the
        // test below prints at once. With 120 s left it prints and stores 120; 115 prints nothing;
        // 110 prints again.
        if (!m_waiting) {
            m_waiting = true;
            std::printf("%s\n", cp1252ToUtf8(ChallengePlainText(challenge.text)).c_str());
            std::fflush(stdout);
            m_lastShown = secondsLeft + 10;
        }
        if (secondsLeft <= m_lastShown - 10) {
            m_lastShown = secondsLeft;
            std::fprintf(stderr, "waiting for the approval in the app: %d s left\n", secondsLeft);
        }
    }
    // Resetting lets the next wait print its own challenge.
    void approvalEnded() override { m_waiting = false; }

private:
    static std::string picturePath(const std::string& mime)
    {
        // Errors in creating the folder are swallowed; fopen then fails and askTan shows no
        // picture.
        const std::string folder = GetBaseFolder() + "/tmp";
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        const std::string ext = mime == "image/png" ? ".png" : (mime == "image/jpeg" ? ".jpg" : ".img");
        // The name is the same for every challenge, so each picture replaces the one before.
        return folder + "/tan-challenge" + ext;
    }

    bool m_waiting = false;
    int m_lastShown = 0;
};

// One banking run of an HBCI account, as the program's fetch command does it.
int fetchOne(const std::string& cmd, CBankingKonto& account, const std::string& caFile, bool& pinRead, std::string& pin)
{
    // The record is written back only when MovePinOutOfRecord changed it.
    if (MovePinOutOfRecord(account))
        account.Write();
    if (!FindPinForRun(account)) {
        // The PIN is read from standard input at most once per command and reused for the further
        // accounts of --all.
        if (!pinRead) {
            pinRead = true;
            if (!readPin(pin))
                return complain(cmd, ExitUsage, "no PIN on standard input");
        }
        account.m_typedPin = pin;
    }
    // The product id and version the user or distributor entered, as the program sends them.
    FintsConfig config = BankingConfig();
    if (!caFile.empty())
        config.caFile = caFile;
    config.logPath = GetBaseFolder() + "/protokoll.txt";
    config.directoryPath = directoryPath();
    CliTanHandler tan;
    BankingRun run(account, config, false);
    run.setTanHandler(&tan);
    run.run();
    // The typed PIN is cleared before the record is written, so it is not stored with the account.
    account.m_typedPin.clear();
    // What a run learnt (system id, versions) and brought is kept even when it failed later.
    const bool accountKept = account.Write();
    // A failed run prints the error report and, when there is one, the transport error in
    // parentheses.
    if (!run.succeeded()) {
        std::fprintf(stderr, "%s\n",
                     cp1252ToUtf8(BankingErrorReport(account.m_name, run.errorCode(), run.errorText())).c_str());
        if (!run.transportError().empty())
            std::fprintf(stderr, "(%s)\n", run.transportError().c_str());
        return ExitFailure;
    }
    const std::string refused = TurnoverStore::RefusedTurnoversText(run.imported(), account.m_name);
    if (!refused.empty())
        std::fprintf(stderr, "%s\n", plainMessageText(refused).c_str());
    // One line per fetched account: id, name and the number of new turnovers, tab-separated.
    std::printf("%u\t%s\t%d new\n", account.m_id, cp1252ToUtf8(account.m_name).c_str(), run.imported().added);
    const std::string failed = TurnoverStore::FailedStoreText(run.imported(), account.m_name);
    if (!failed.empty())
        std::fprintf(stderr, "%s\n", cp1252ToUtf8(failed).c_str());
    // Turnovers left out or not written, or an account whose fetch date could not be kept,
    // are a failure a script must see, though the others are stored.
    if (run.imported().failed > 0 || !accountKept)
        std::fprintf(stderr, "zaldero-cli %s: not everything could be written to the book\n", cmd.c_str());
    // Refused turnovers also make exit code 1, although only failed ones and an unkept account
    // print the line above.
    return run.imported().refused > 0 || run.imported().failed > 0 || !accountKept ? ExitFailure : 0;
}

int bankFetchCommand(CliContext& context)
{
    const std::string cmd = "bank-fetch";
    CliArgs args(context.args);
    std::string accountText, caFile, fromText, methodText;
    const bool hasAccount = args.option("--account", accountText);
    const bool hasMethod = args.option("--tan-method", methodText);
    const bool all = args.flag("--all");
    args.option("--cafile", caFile);
    const bool hasFrom = args.option("--from", fromText);
    int exitCode = 0;
    if (!leftovers(cmd, args, 0, exitCode))
        return exitCode;
    // True when both --account and --all are given or when neither is.
    if (hasAccount == all)
        return complain(cmd, ExitUsage, "give either --account ID or --all");
    uint32_t id = 0;
    if (hasAccount && !readId(accountText, id))
        return complain(cmd, ExitUsage, "--account needs a bank account id");
    Date from;
    // An unreadable date leaves the Date unset, which is what the test catches.
    if (hasFrom && !(from = ReadDate(fromText, DateFormat::DayMonthYearDot)).isSet())
        return complain(cmd, ExitUsage, "--from needs a date DD.MM.YYYY");
    int method = 0;
    if (hasMethod) {
        uint32_t code = 0;
        // Only codes from 900 to 997 are accepted, so readId has already refused non-digits.
        if (!readId(methodText, code) || code < 900 || code > 997)
            return complain(cmd, ExitUsage, "--tan-method needs the code of a TAN method (900 to 997)");
        method = static_cast<int>(code);
    }
    // The book is opened only after every option has passed, so usage errors never touch it.
    if (!OpenBankingBook(cmd, exitCode))
        return exitCode;

    std::vector<CBankingKonto> accounts;
    for (CBankingKonto& account : TurnoverStore::LoadBankAccounts()) {
        if ((all && account.m_kind == BankKind::Hbci) || account.m_id == id)
            accounts.push_back(account);
    }
    // Every early return after the open closes the store first.
    if (hasAccount && accounts.empty()) {
        GetGlobalBase().Close();
        return complain(cmd, ExitUsage, "there is no bank account " + accountText);
    }
    if (hasAccount && accounts.front().m_kind != BankKind::Hbci) {
        GetGlobalBase().Close();
        return complain(cmd, ExitUsage, "only FinTS accounts are fetched here");
    }
    // The protocol log holds only this fetch.
    std::error_code error;
    // The error_code keeps a missing log from being an error.
    std::filesystem::remove(GetBaseFolder() + "/protokoll.txt", error);
    bool pinRead = false;
    std::string pin;
    int result = 0;
    for (CBankingKonto& account : accounts) {
        // --from changes the loaded copy only; fetchOne writes the account after its run.
        if (hasFrom)
            account.m_fetchFrom = from;
        if (method != 0) {
            // The method is the account's from now on, as the program's choice would be.
            CHbciKonto konto;
            // The parameters are rewritten only when the method actually changes.
            if (TurnoverStore::LoadHbciParams(account, konto) && konto.securityFunction != method) {
                konto.securityFunction = method;
                TurnoverStore::SaveHbciParams(account, konto);
                account.Write();
            }
        }
        // A failing account does not stop the others; one failure is enough to make the exit code
        // 1.
        if (fetchOne(cmd, account, caFile, pinRead, pin) != 0)
            result = ExitFailure;
    }
    GetGlobalBase().Close();
    return result;
}

bool readAmountOption(const std::string& text, int32_t& cents)
{
    // Relies on the decimal separator set by OpenBankingBook, so it must run after the book is
    // open.
    return ReadAmount(text, GetAmountFormat().decimalSeparator, cents);
}

int ruleCommand(CliContext& context)
{
    const std::string cmd = "rule";
    CliArgs args(context.args);
    std::string name, bank, purpose, counter, exclude, amount, currency,
        scope = "both", method = "book", account, category, person, transfer, feeCategory, note, feeNote;
    args.option("--name", name);
    const bool hasBank = args.option("--bank-account", bank);
    const bool hasPurpose = args.option("--purpose", purpose);
    const bool hasCounter = args.option("--counterparty", counter);
    const bool hasExclude = args.option("--exclude", exclude);
    const bool hasAmount = args.option("--amount", amount);
    const bool hasCurrency = args.option("--currency", currency);
    args.option("--scope", scope);
    args.option("--method", method);
    args.option("--account", account);
    args.option("--category", category);
    args.option("--person", person);
    args.option("--transfer-account", transfer);
    args.option("--fee-category", feeCategory);
    const bool hasNote = args.option("--note", note);
    const bool hasFeeNote = args.option("--fee-note", feeNote);
    int exitCode = 0;
    if (!leftovers(cmd, args, 1, exitCode))
        return exitCode;
    if (args.rest().empty() || args.rest().front() != "add")
        return complain(cmd, ExitUsage, "usage: rule add --name NAME ...");
    // The book opens before the checks because RuleBookingComplete and the bank account lookup
    // need it; every later failure still reaches the Close at the end.
    if (!OpenBankingBook(cmd, exitCode))
        return exitCode;

    CRegel rule;
    PrepareRule(rule, nullptr);
    rule.m_name = utf8ToCp1252(name);
    const std::vector<std::string> methods = {"book", "fee", "transfer", "remove"};
    const std::vector<std::string> scopes = {"both", "income", "expense"};
    int problem = 0;
    // Records the code, so each later step is skipped, and returns it.
    auto fail = [&](const std::string& message) {
        problem = complain(cmd, ExitUsage, message);
        return problem;
    };
    // Empty text leaves the field as PrepareRule set it. Each bad id prints its own message,
    // because the remaining id calls still run.
    auto id = [&](const std::string& option, const std::string& text, uint32_t& out) {
        if (!text.empty() && !readId(text, out))
            fail(option + " needs an id");
    };
    const auto m = std::find(methods.begin(), methods.end(), method);
    const auto s = std::find(scopes.begin(), scopes.end(), scope);
    if (name.empty())
        fail("--name is needed");
    else if (m == methods.end())
        fail("--method is book, fee, transfer or remove");
    else if (s == scopes.end())
        fail("--scope is both, income or expense");
    if (!problem) {
        // The index in the list is stored: book 0, fee 1, transfer 2, remove 3; both 0, income 1,
        // expense 2.
        rule.m_method = static_cast<int32_t>(m - methods.begin());
        rule.m_scope = static_cast<int32_t>(s - scopes.begin());
        id("--account", account, rule.m_account);
        id("--category", category, rule.m_category);
        id("--person", person, rule.m_person);
        id("--transfer-account", transfer, rule.m_transferAccount);
        id("--fee-category", feeCategory, rule.m_feeCategory);
        id("--bank-account", bank, rule.m_bankAccount);
    }
    if (!problem && hasAmount && !readAmountOption(amount, rule.m_amount))
        fail("\"" + amount + "\" is not an amount");
    if (!problem) {
        rule.m_onlyBankAccount = hasBank;
        rule.m_usePurpose = hasPurpose;
        rule.m_purposeExpression = utf8ToCp1252(purpose);
        rule.m_useCounter = hasCounter;
        rule.m_counterText = utf8ToCp1252(counter);
        rule.m_useExclusion = hasExclude;
        rule.m_exclusionExpression = utf8ToCp1252(exclude);
        rule.m_useAmount = hasAmount;
        // Without --currency the rule keeps the currency PrepareRule gave it.
        if (hasCurrency)
            rule.m_currency = currency;
        rule.m_useNote = hasNote;
        rule.m_note = utf8ToCp1252(note);
        rule.m_useFeeNote = hasFeeNote;
        rule.m_feeNote = utf8ToCp1252(feeNote);
        rule.m_confirmed = 1;
        // --exclude alone recognises nothing. The checks run in order: something to recognise,
        // non-empty texts, complete booking data, and then a bank account that exists.
        if (!rule.m_onlyBankAccount && !rule.m_useAmount && !rule.m_usePurpose && !rule.m_useCounter)
            fail("the rule recognises nothing: give --amount, --counterparty, --purpose or --bank-account");
        else if ((hasPurpose && purpose.empty()) || (hasCounter && counter.empty()))
            fail("--purpose and --counterparty need a text");
        else if (!RuleBookingComplete(rule))
            fail("the booking data are incomplete: --account, --category and --person (and --fee-category for fee, "
                 "--transfer-account for transfer)");
        else if (hasBank) {
            CBankingKonto bankAccount;
            if (!bankAccount.Read(rule.m_bankAccount))
                fail("there is no bank account " + bank);
        }
    }
    // Add runs only when every check passed, and the new id is printed only when it was written.
    if (!problem && !rule.Add())
        problem = complain(cmd, ExitFailure, "the rule could not be written");
    if (!problem)
        std::printf("%u\n", rule.m_id);
    GetGlobalBase().Close();
    // Answers 0 on success, otherwise the code of the first complaint (1 or 2).
    return problem;
}

int autoBookCommand(CliContext& context)
{
    const std::string cmd = "auto-book";
    CliArgs args(context.args);
    std::string accountText;
    const bool hasAccount = args.option("--account", accountText);
    int exitCode = 0;
    if (!leftovers(cmd, args, 0, exitCode))
        return exitCode;
    uint32_t account = 0;
    if (hasAccount && !readId(accountText, account))
        return complain(cmd, ExitUsage, "--account needs a bank account id");
    if (!OpenBankingBook(cmd, exitCode))
        return exitCode;
    // The recognition pass runs first, so turnovers matched just now are booked as well; account 0
    // covers all bank accounts.
    RecognizeTurnovers(account);
    const AutoBookResult result = AutoBook(account);
    for (const uint32_t id : result.turnovers)
        std::printf("booked turnover %u\n", id);
    for (const uint32_t id : result.bookings)
        std::printf("booking %u\n", id);
    // The booked turnovers come first, then the bookings made, and last the count; the exit code
    // stays 0 once the book is open.
    std::printf("%d\n", result.count);
    GetGlobalBase().Close();
    return 0;
}

int bookTurnoverCommand(CliContext& context)
{
    const std::string cmd = "book-turnover";
    CliArgs args(context.args);
    std::string account, category, person, note = "both";
    args.option("--account", account);
    args.option("--category", category);
    args.option("--person", person);
    args.option("--note", note);
    int exitCode = 0;
    // The limit of 1000 positional arguments lets almost any list of turnover ids through.
    if (!leftovers(cmd, args, 1000, exitCode))
        return exitCode;
    std::vector<uint32_t> ids;
    for (const std::string& text : args.rest()) {
        uint32_t id = 0;
        if (!readId(text, id))
            return complain(cmd, ExitUsage, "\"" + text + "\" is not a turnover id");
        ids.push_back(id);
    }
    uint32_t accountId = 0, categoryId = 0, personId = 0;
    // readId refuses an empty text, so a missing --account, --category or --person is caught here.
    if (ids.empty() || !readId(account, accountId) || !readId(category, categoryId) || !readId(person, personId))
        return complain(cmd, ExitUsage, "give turnover ids and --account, --category and --person");
    if (note != "name" && note != "purpose" && note != "both" && note != "none")
        return complain(cmd, ExitUsage, "--note is name, purpose, both or none");
    if (!OpenBankingBook(cmd, exitCode))
        return exitCode;
    const MasterData& data = GetMasterData();
    // find answers an entry with id 0 for an unknown id. The checks stop at the first missing one,
    // and only that one is reported.
    if (!checkMasterId(cmd, "account", account, data.accounts.find(accountId).id != 0, exitCode) ||
        !checkMasterId(cmd, "category", category, data.categories.find(categoryId).id != 0, exitCode) ||
        !checkMasterId(cmd, "person", person, data.persons.find(personId).id != 0, exitCode)) {
        GetGlobalBase().Close();
        return exitCode;
    }
    // Every turnover is checked before any is booked, so one wrong or already booked id books
    // nothing.
    for (const uint32_t id : ids) {
        CBankingItem item;
        if (!item.Read(id) || item.m_booked) {
            GetGlobalBase().Close();
            return complain(cmd, ExitUsage, "there is no new turnover " + std::to_string(id));
        }
    }
    // The note flags: name gives (true, false), purpose (false, true), both (true, true), none
    // (false, false).
    const auto made = ManualBooking::BookTogether(
        ids, accountId, categoryId, personId, note == "name" || note == "both", note == "purpose" || note == "both");
    for (const uint32_t id : made)
        std::printf("booking %u\n", id);
    GetGlobalBase().Close();
    // Exit code 1 when fewer bookings were made than ids were given.
    return made.size() == ids.size() ? 0 : ExitFailure;
}

const CliCommand bankAccountEntry(
    "bank-account",
    "bank-account add --kind fints --blz BLZ --account NR --user ID [--customer ID] [--iban IBAN --bic BIC] "
    "[--url URL] [--version 220|300] [--name NAME] | bank-account add --kind csv|paypal --name NAME [--email E "
    "--user API-USER]",
    "adds a FinTS bank account (address and version from the bank directory when not given), or an account that "
    "bank files or PayPal files are imported into; prints its id",
    bankAccountCommand);
const CliCommand
    bankFetchEntry("bank-fetch",
                   "bank-fetch (--account ID | --all) [--cafile FILE] [--from DD.MM.YYYY] [--tan-method ID]",
                   "the banking run without a window: fetches turnovers into the book (the PIN from "
                   "standard input when none is kept, then a TAN when the bank shows a challenge; "
                   "an approval in the bank's app is waited for) and prints how many were new",
                   bankFetchCommand);
const CliCommand
    ruleEntry("rule",
              "rule add --name NAME [--bank-account ID] [--purpose EXPR] [--counterparty TEXT] [--exclude EXPR] "
              "[--amount AMOUNT [--currency CODE]] [--scope both|income|expense] [--method book|fee|transfer|remove] "
              "--account ID --category ID --person ID [--transfer-account ID] [--fee-category ID] [--note TEXT] "
              "[--fee-note TEXT]",
              "adds a recognition rule; prints its id", ruleCommand);
const CliCommand autoBookEntry("auto-book", "auto-book [--account ID]",
                               "the recognition pass and the automatic booking of the recognised new turnovers of a "
                               "bank account (none: all); prints what it booked",
                               autoBookCommand);
const CliCommand bookTurnoverEntry("book-turnover",
                                   "book-turnover ID... --account ID --category ID --person ID "
                                   "[--note name|purpose|both|none]",
                                   "books new turnovers by hand, one booking each over amount plus fee",
                                   bookTurnoverCommand);

} // namespace

namespace {

// Ids of the list titles in the string table read by LoadText.
constexpr int BankAccountsTitleId = 95100;
constexpr int RulesTitleId = 95101;

// For example, "id" and {"A", "B"} give "id\tA\tB".
std::string joined(const std::string& first, const std::vector<std::string>& rest)
{
    std::string line = first;
    for (const std::string& part : rest)
        line += "\t" + part;
    return line;
}

int buildBankAccounts(const CliViewRequest&, CliViewTable& table)
{
    const auto titles = BankAccountColumnTitles();
    table.titles.assign(titles.begin(), titles.end());
    // Every column gets alignment 0.
    table.align.assign(table.titles.size(), 0);
    table.titleLine = joined("id", table.titles);
    table.documentName = LoadText(BankAccountsTitleId);
    for (const BankAccountRow& row : BankAccountRows())
        table.rows.push_back({row.id, {row.cells.begin(), row.cells.end()}});
    return 0;
}

// The new turnovers after the recognition pass, as the view runs it when it shows them,
// or the booked ones of the period.
int buildTurnovers(const CliViewRequest& request, CliViewTable& table)
{
    uint32_t bankAccount = 0;
    // --account is optional; without it, or with 0, all bank accounts are listed.
    if (const std::string* text = request.option("--account"); text && !cliReadId(*text, bankAccount))
        return cliViewUsage(request, "--account needs a bank account id (0 for all)");
    // Either --booked or tab 1 selects the booked turnovers, and any tab above BookedTab is
    // refused.
    const bool booked = request.flag("--booked") || request.tab == TurnoverListModel::BookedTab;
    if (request.tab > TurnoverListModel::BookedTab)
        return cliViewUsage(request, "--tab is 0 (new turnovers) or 1 (booked turnovers)");
    TurnoverListModel model;
    model.loadBankAccounts();
    if (bankAccount != 0) {
        bool known = false;
        // The id must be one of the loaded bank accounts, so a wrong one gives a usage message
        // rather than an empty list.
        for (const CBankingKonto& account : model.bankAccounts())
            known = known || account.id() == bankAccount;
        if (!known)
            return cliViewUsage(request, "there is no bank account " + std::to_string(bankAccount));
    }
    model.setBankAccount(bankAccount);
    model.setTab(booked ? TurnoverListModel::BookedTab : TurnoverListModel::NewTab);
    // Recognition runs only for the new turnovers, and before fill, so the rows show its results.
    if (!booked)
        model.recognize();
    model.fill();
    table.header = model.headerText();
    const auto titles = model.columnTitles();
    table.titles.assign(titles.begin(), titles.end());
    table.align = {0, 0, 0, 0, 2};
    table.titleLine = joined("id", table.titles);
    for (const TurnoverRow& row : model.rows())
        table.rows.push_back({row.id, {row.cells.begin(), row.cells.end()}});
    // The footer is the sum and the count, plus the recognised count for new turnovers,
    // tab-separated.
    std::string footer = model.sumText() + "\t" + model.countText();
    if (!booked)
        footer += "\t" + model.recognisedText();
    table.foot.push_back(footer);
    table.csv = turnoversCsvTable(model);
    table.csvKind = CsvExportKind::Turnovers;
    return 0;
}

int buildRules(const CliViewRequest&, CliViewTable& table)
{
    const auto titles = RuleColumnTitles();
    table.titles.assign(titles.begin(), titles.end());
    table.align.assign(table.titles.size(), 0);
    table.titleLine = joined("id", table.titles);
    table.documentName = LoadText(RulesTitleId);
    for (const RuleRow& row : RuleRows())
        table.rows.push_back({row.id, {row.cells.begin(), row.cells.end()}});
    return 0;
}

} // namespace

const CliView bankAccountsView("bank-accounts", "",
                               "the bank accounts of online banking with their kind, bank, account and last fetch", {},
                               {}, buildBankAccounts);
// The two lists match what buildTurnovers reads: the option --account and the flag --booked.
const CliView turnoversView("turnovers", "[--account BANKACCOUNT] [--booked | --tab 0|1]",
                            "the new turnovers of a bank account (0 or none: all) after the recognition pass, or "
                            "with --booked the booked ones of the period, with the sum, count and recognised count",
                            {"--account"}, {"--booked"}, buildTurnovers);
const CliView rulesView("rules", "", "the recognition rules with their bank account and what they book", {}, {},
                        buildRules);
