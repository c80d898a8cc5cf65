// The commands of zaldero-cli around the book's safety: reset, set-password, transfer.

#include "banking/BankingBackupFiles.h"
#include "banking/UpdateCheck.h"
#include "banking/transfer/DataTransfer.h"
#include "banking/transfer/OldBookWriter.h"
#include "base/Cp1252.h"
#include "base/Language.h"
#include "base/StringTable.h"
#include "cli/CliCommand.h"
#include "store/BookReset.h"
#include "store/Password.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Prints the message under the command's name on standard error and returns 2, so callers can
// return it as their exit code.
int usage(const std::string& command, const std::string& message)
{
    std::fprintf(stderr, "zaldero-cli %s: %s\n", command.c_str(), message.c_str());
    return 2;
}

// Checks in order for a parse error, the first unknown option and the first leftover argument. The
// first one found goes through usage into exit (2) and gives false; on true, exit is left as it
// was. Each command here asks for all its flags and options before calling it.
bool noStrayArguments(const std::string& command, CliArgs& args, int& exit)
{
    if (args.hasError()) {
        exit = usage(command, args.error());
        return false;
    }
    if (!args.unknownOptions().empty()) {
        exit = usage(command, "unknown option " + args.unknownOptions().front());
        return false;
    }
    if (!args.rest().empty()) {
        exit = usage(command, "unexpected argument " + args.rest().front());
        return false;
    }
    return true;
}

// Without --yes nothing is touched and the exit is 2; a failed reset exits 1.
int runReset(CliContext& context)
{
    CliArgs args(context.args);
    const bool yes = args.flag("--yes");
    int exit = 0;
    if (!noStrayArguments("reset", args, exit))
        return exit;
    // The dialog wants two ticks before it deletes everything; here it is --yes.
    if (!yes)
        return usage("reset", "deletes every booking, account, rule and turnover; run it with --yes to do so");
    if (!BookReset::ResetBook(GetLanguage()))
        return 1;
    // String-table text 301 is printed as UTF-8 with its markup removed.
    std::printf("%s\n", cp1252ToUtf8(withoutMarkup(LoadText(301))).c_str());
    return 0;
}

// With --clear nothing is read and the password stays empty. Otherwise a failed read or an empty
// line is a usage error (2).
int runSetPassword(CliContext& context)
{
    CliArgs args(context.args);
    const bool clear = args.flag("--clear");
    int exit = 0;
    if (!noStrayArguments("set-password", args, exit))
        return exit;
    std::string password;
    if (!clear) {
        // Read from standard input, never from the command line, where other users of
        // the machine could see it.
        if (!readPin(password) || password.empty())
            return usage("set-password", "reads the new password from standard input (use --clear to remove it)");
    }
    // The same call serves both cases; with --clear it gets the empty string.
    if (!Password::SetPassword(password))
        return 1;
    std::printf(clear ? "password removed\n" : "password set\n");
    return 0;
}

// Finds the earlier generation and its folder, runs the transfer and prints what it carried over;
// every failure exits 1.
int runTransfer(CliContext& context)
{
    CliArgs args(context.args);
    std::string from;
    const bool given = args.option("--from", from);
    int exit = 0;
    if (!noStrayArguments("transfer", args, exit))
        return exit;
    const DataTransfer::Environment environment = DataTransfer::currentEnvironment();
    int generation = 0;
    if (given) {
        // Version 2/3 data is probed first, so a folder holding both kinds counts as Generation23;
        // a folder holding neither gives 0.
        generation = DataTransfer::hasOldData(from, DataTransfer::Generation23)  ? DataTransfer::Generation23
                     : DataTransfer::hasOldData(from, DataTransfer::Generation1) ? DataTransfer::Generation1
                                                                                 : 0;
    } else {
        generation = DataTransfer::DetectEarlierGeneration(environment);
        from = generation ? DataTransfer::findOldFolder(generation, environment) : std::string();
        // Without --from, nothing detected ends here with its own hint. The check below therefore
        // only catches an OLD_FOLDER that holds no data.
        if (!generation) {
            std::fprintf(stderr, "zaldero-cli transfer: no data of an earlier version found; give --from OLD_FOLDER\n");
            return 1;
        }
    }
    if (!generation) {
        std::fprintf(stderr, "zaldero-cli transfer: %s\n", cp1252ToUtf8(withoutMarkup(LoadText(314))).c_str());
        return 1;
    }
    registerBankingBackupFiles();
    DataTransfer::Control control;
    const DataTransfer::Result result = DataTransfer::run(from, generation, control);
    // NotStarted reports the transfer's message. Any other failure reports, in this order of
    // preference, a rollback, then a message, then a plain stop.
    if (result.outcome != DataTransfer::Result::Outcome::Completed) {
        if (result.outcome == DataTransfer::Result::Outcome::NotStarted) {
            std::fprintf(stderr, "zaldero-cli transfer: %s\n", cp1252ToUtf8(withoutMarkup(result.message)).c_str());
        } else {
            // A restored book is reported even when there is also a message.
            if (result.rolledBack)
                std::fprintf(stderr, "zaldero-cli transfer: the transfer failed; the book was restored from the "
                                     "safety backup\n");
            else if (!result.message.empty())
                std::fprintf(stderr, "zaldero-cli transfer: %s\n",
                             cp1252ToUtf8(withoutMarkup(result.message)).c_str());
            else
                std::fprintf(stderr, "zaldero-cli transfer: the transfer was stopped\n");
        }
        return 1;
    }
    const DataTransfer::Counts& c = result.counts;
    // Any generation other than 1 is named "2 or 3".
    std::printf("carried over from %s (version %s):\n", from.c_str(), generation == 1 ? "1" : "2 or 3");
    std::printf("categories\t%d\npersons\t%d\naccounts\t%d\nbank accounts\t%d\nturnovers\t%d\nrules\t%d\n"
                "bookings\t%d\nstanding orders\t%d\n",
                c.categories, c.persons, c.accounts, c.bankAccounts, c.turnovers, c.rules, c.bookings,
                c.standingOrders);
    // Printed only when some rules were left out.
    if (result.rulesLeftOut > 0)
        std::printf("rules left out\t%d\n", result.rulesLeftOut);
    return 0;
}

// Both options are optional. An address not ending in a slash gets one appended, while an empty
// address stays empty.
int runCheckUpdate(CliContext& context)
{
    CliArgs args(context.args);
    UpdateCheck::Config config;
    args.option("--server", config.address);
    args.option("--ca-file", config.caFile);
    int exit = 0;
    if (!noStrayArguments("check-update", args, exit))
        return exit;
    if (!config.address.empty() && config.address.back() != '/')
        config.address += '/';
    UpdateCheck::Reply reply;
    std::string error;
    const UpdateCheck::Outcome outcome = UpdateCheck::check(config, reply, error);
    const int own = UpdateCheck::ownVersion();
    // Only NoAnswer exits 1 among the four outcomes; a newer product or version is a successful
    // check and exits 0.
    switch (outcome) {
    case UpdateCheck::Outcome::NoAnswer:
        // The error text follows ": " only when there is one.
        std::printf("no answer%s%s\n", error.empty() ? "" : ": ", error.c_str());
        return 1;
    case UpdateCheck::Outcome::Current:
        std::printf("current: version %d is the newest\n", own);
        return 0;
    case UpdateCheck::Outcome::NewProduct:
        std::printf("new product: version %d (this is %d)\t%s\n", reply.version, own, reply.downloadPage.c_str());
        return 0;
    case UpdateCheck::Outcome::NewVersion:
        std::printf("new version: %d (this is %d)\t%s\n", reply.version, own, reply.downloadPage.c_str());
        return 0;
    }
    // Reached only for an outcome that none of the cases names.
    return 1;
}

// The --bookings count defaults to 500 and is parsed with atoi. A text that is no number, such as
// "abc", therefore gives 0 bookings rather than an error, while "-5" fails the range check with 2.
int runDemoOldBook(CliContext& context)
{
    CliArgs args(context.args);
    std::string out;
    std::string count = "500";
    const bool given = args.option("--out", out);
    args.option("--bookings", count);
    int exit = 0;
    if (!noStrayArguments("demo-old-book", args, exit))
        return exit;
    if (!given)
        return usage("demo-old-book", "needs --out OLD_FOLDER");
    const int bookings = std::atoi(count.c_str());
    if (bookings < 0 || bookings > 1000000)
        return usage("demo-old-book", "--bookings takes 0 to 1000000");
    // A failed write exits 1 with the folder named.
    if (!OldBookWriter::write(out, bookings)) {
        std::fprintf(stderr, "zaldero-cli demo-old-book: cannot write into %s\n", out.c_str());
        return 1;
    }
    std::printf("wrote a made-up book of version 2/3 with %d bookings into %sdaten\n", bookings,
                DataTransfer::withSlash(out).c_str());
    return 0;
}

// The objects at namespace scope carry each command's word, usage line, summary and handler.
const CliCommand resetCommand("reset", "reset --yes",
                              "puts the book back into the state of a new installation (settings and password stay)",
                              runReset);
const CliCommand setPasswordCommand("set-password", "set-password [--clear]",
                                    "sets the program password read from standard input, or removes it",
                                    runSetPassword);
const CliCommand transferCommand("transfer", "transfer [--from OLD_FOLDER]",
                                 "replaces the book by the data of an earlier version (found, or in OLD_FOLDER, the "
                                 "folder holding its \"daten\" folder); a safety backup is restored on failure",
                                 runTransfer);
const CliCommand demoOldBookCommand("demo-old-book", "demo-old-book --out OLD_FOLDER [--bookings N]",
                                    "writes a made-up book of version 2/3 (record file and lists) to try the "
                                    "transfer on",
                                    runDemoOldBook);
const CliCommand checkUpdateCommand("check-update", "check-update [--server URL] [--ca-file FILE]",
                                    "asks the update server (HTTPS) whether a newer version exists and prints its "
                                    "download page; downloads nothing",
                                    runCheckUpdate);

} // namespace
