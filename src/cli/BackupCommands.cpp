// The backup commands of zaldero-cli: backup, restore, check-backup.

#include "banking/BankingBackupFiles.h"
#include "base/Cp1252.h"
#include "cli/CliCommand.h"
#include "store/Backup.h"

#include <cstdio>
#include <string>

namespace {

// Exit code 2 marks wrong use of the command line, apart from 1, which the runners answer for a
// failed operation.
int usage(const std::string& command, const std::string& message)
{
    std::fprintf(stderr, "zaldero-cli %s: %s\n", command.c_str(), message.c_str());
    return 2;
}

// Exactly one positional argument, or with option one "--name value" pair; nothing else.
bool takeArguments(const std::string& command, CliArgs& args, const char* option, std::string& value, int& exit)
{
    // Without an option, given stays false and only the count of positional arguments decides.
    const bool given = option ? args.option(option, value) : false;
    const auto rest = args.rest();
    // Argument errors are reported first, then the first unknown option, and either gives exit
    // code 2.
    if (args.hasError()) {
        exit = usage(command, args.error());
        return false;
    }
    if (!args.unknownOptions().empty()) {
        exit = usage(command, "unknown option " + args.unknownOptions().front());
        return false;
    }
    if (option) {
        // For example, "backup --out a.bk3 b" is refused, and so is "backup" without --out.
        if (!given || !rest.empty()) {
            exit = usage(command, std::string("needs ") + option + " FILE and nothing else");
            return false;
        }
        return true;
    }
    if (rest.size() != 1) {
        exit = usage(command, "needs one backup file");
        return false;
    }
    value = rest.front();
    return true;
}

int runBackup(CliContext& context)
{
    CliArgs args(context.args);
    std::string out;
    int exit = 0;
    // backup takes its file only through --out, while restore and check-backup take it as their
    // single positional argument.
    if (!takeArguments("backup", args, "--out", out, exit))
        return exit;
    // Runs before Backup::fileList() is taken.
    registerBankingBackupFiles();
    if (!Backup::WriteBackup(Backup::fileList(), out))
        return 1;
    // The count comes from reading the written backup back; n == 1 prints "entry", any other count
    // "entries".
    const Backup::Directory written = Backup::readDirectory(out);
    const size_t n = written.entries.size();
    std::printf("wrote %s: %zu entr%s, read back and checked\n", out.c_str(), n, n == 1 ? "y" : "ies");
    return 0;
}

int runRestore(CliContext& context)
{
    CliArgs args(context.args);
    std::string path;
    int exit = 0;
    if (!takeArguments("restore", args, nullptr, path, exit))
        return exit;
    size_t restored = 0;
    // RestoreBackup fills restored with the number of files it put back.
    if (!Backup::RestoreBackup(path, &restored))
        return 1;
    std::printf("restored %zu file%s from %s\n", restored, restored == 1 ? "" : "s", path.c_str());
    return 0;
}

int runCheck(CliContext& context)
{
    CliArgs args(context.args);
    std::string path;
    int exit = 0;
    if (!takeArguments("check-backup", args, nullptr, path, exit))
        return exit;
    const Backup::Directory directory = Backup::readDirectory(path);
    // Every entry is listed before any verdict: entries of PictureFolder appear under "bilder/",
    // all others under "daten/".
    for (const Backup::Entry& entry : directory.entries) {
        std::printf("%s%s\t%u bytes\n", entry.folder == Backup::PictureFolder ? "bilder/" : "daten/",
                    entry.name.c_str(), entry.length);
    }
    // A backup whose shape is sound but whose book would not open is no good either.
    const std::string bookProblem = directory.complete() ? Backup::checkBookInBackup(path) : std::string();
    if (directory.complete() && !bookProblem.empty()) {
        // Problem texts are Windows-1252 with markup, so the markup is stripped and the text
        // converted to UTF-8 for the terminal.
        std::printf("unusable: %s\n", cp1252ToUtf8(withoutMarkup(bookProblem)).c_str());
        return 1;
    }
    // Exit 0 only when the directory is complete and the book check found nothing.
    if (directory.complete()) {
        const size_t n = directory.entries.size();
        std::printf("complete: %zu entr%s\n", n, n == 1 ? "y" : "ies");
        return 0;
    }
    std::printf("incomplete: %s\n", cp1252ToUtf8(withoutMarkup(Backup::problemText(directory))).c_str());
    return 1;
}

// Each CliCommand ties a name, its usage line and its help text to the function that runs it.
const CliCommand backupCommand("backup", "backup --out FILE",
                               "writes a backup of the book (.bk3) to FILE, reads it back and checks it", runBackup);
const CliCommand restoreCommand("restore", "restore FILE",
                                "restores the book from a backup, all or nothing: on any failure the book stays "
                                "as it was",
                                runRestore);
const CliCommand checkBackupCommand("check-backup", "check-backup FILE",
                                    "lists the entries of a backup and says whether it is complete and its book "
                                    "passes the book check (exit 1 when not)",
                                    runCheck);

} // namespace
