// zaldero-cli: the book without a window. Reads and writes the record file below a base
// folder (the working directory unless --base says otherwise) through the same store
// as the program; messages go to standard error.

#include "banking/BankingBackupFiles.h"
#include "base/Cp1252.h"
#include "base/DateFormat.h"
#include "base/Folders.h"
#include "base/Language.h"
#include "base/MemoryPolicy.h"
#include "base/MessageSink.h"
#include "base/Regional.h"
#include "base/RegistryProfile.h"
#include "base/StringTable.h"
#include "cli/CliCommand.h"
#include "cli/CliView.h"
#include "store/BookOpening.h"
#include "store/Interrupted.h"
#include "store/Password.h"
#include "store/RecordFileCheck.h"
#include "store/RecordFileRepair.h"
#include "store/UndoHistory.h"
#include "store/VarBase.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <new>
#include <stdexcept>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace {

void printHelp(std::FILE* out)
{
    std::fprintf(out, "usage: zaldero-cli [--base DIR] [--plain] [--read-only] [--lang CODE] [--password-file FILE] "
                      "COMMAND [ARGUMENTS]\n\n");
    std::fprintf(out, "The book is DIR/daten/kelvor4.vdt (DIR defaults to the working directory).\n");
    std::fprintf(out, "Rows are printed as the views hold them, with their markup tags (<red>, <b>, ...) for\n"
                      "scripts; --plain prints the same rows without the tags, for people.\n");
    std::fprintf(out, "A damaged book stops every command; --read-only reads it as it is and writes nothing.\n");
    std::fprintf(out, "A book protected by a password wants it on the first line of standard input, or in the\n"
                      "first line of the file --password-file names.\n");
    std::fprintf(out,
                 "Texts are in the program's language; --lang de|en|nl|fr|es|pl chooses another for this run.\n\n");
    std::fprintf(out, "commands:\n");
    std::fprintf(out, "  help\n      this list\n");
    for (const CliCommand* command : CliCommand::all())
        std::fprintf(out, "  %s\n      %s\n", command->usage.c_str(), command->summary.c_str());
    std::fprintf(out, "\nviews (zaldero-cli view NAME ...):\n");
    for (const CliView* view : CliView::all())
        std::fprintf(out, "  %s%s%s\n      %s\n", view->name.c_str(), view->usage.empty() ? "" : " ",
                     view->usage.c_str(), view->summary.c_str());
}

// The language a --lang code names ("en" and "com" both mean English), or -1.
int languageForCode(const std::string& code)
{
    if (code == "en")
        return Language::English;
    for (int language : offeredLanguages()) {
        if (code == GetLanguageCode(language))
            return language;
    }
    return -1;
}

// The user's language and date format, as the program would use them, read without
// writing anything into the user's profile; `chosen` (>= 0) overrides the language.
void takeUserLanguage(int chosen)
{
    const RegistryProfile& profile = RegistryProfile::program();
    const RegionalSettings regional = currentRegionalSettings();
    // Loading the language's files also sets the code page of the book's texts
    // (Polish has its own), so views print as the program shows them.
    LoadLanguage(chosen >= 0 ? chosen : profile.getInt(RegistryProfile::KeyLanguage, regional.language));
    SetDateFormat(profile.getInt(RegistryProfile::KeyDateFormat, regional.dateFormat));
}

// Runs the command with its standard output caught, then prints what it wrote without
// the markup tags. Catching the whole output keeps every command, present or future,
// plain without each one knowing about the option.
int runPlain(const CliCommand& command, CliContext& context)
{
    std::fflush(stdout);
    std::FILE* caught = std::tmpfile();
    const int saved = caught ? ::dup(STDOUT_FILENO) : -1;
    if (!caught || saved < 0 || ::dup2(::fileno(caught), STDOUT_FILENO) < 0) {
        std::fprintf(stderr, "zaldero-cli: --plain could not catch the output\n");
        if (caught)
            std::fclose(caught);
        if (saved >= 0)
            ::close(saved);
        return 1;
    }
    const int exitCode = command.handler(context);
    std::fflush(stdout);
    ::dup2(saved, STDOUT_FILENO);
    ::close(saved);
    std::string text;
    std::rewind(caught);
    char buffer[1 << 16];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, caught)) > 0)
        text.append(buffer, got);
    std::fclose(caught);
    const std::string plain = withoutMarkup(text);
    std::fwrite(plain.data(), 1, plain.size(), stdout);
    return std::fflush(stdout) == 0 ? exitCode : 1;
}

// These never read the book's records: a backup restored over a damaged book is the way
// back from it.
bool isBookFreeCommand(const std::string& command)
{
    for (const char* free : {"check", "repair", "parse-mt940", "fints-fetch", "backup", "restore", "check-backup"}) {
        if (command == free)
            return true;
    }
    return false;
}

// The check every command that works on the book runs first, as the program does at start:
// a damaged or unreadable book stops the command with the program's message (unless
// --read-only asks to read it as it is), and a book that cannot be written is read
// without writing.
bool opensBook(const std::string& command, bool readOnly)
{
    CVarBase& store = GetGlobalBase();
    store.setReadOnly(readOnly);
    if (isBookFreeCommand(command))
        return true;
    const std::string folder = GetBaseFolder() + "daten";
    if (!ensureFolder(folder)) {
        std::fprintf(stderr, "%s\n", plainMessageText(BookOpening::folderText(folder, errno)).c_str());
        return false;
    }
    const RecordFileCheck check(store.GetFileName());
    switch (check.state()) {
    case RecordFileCheck::State::Damaged:
        if (readOnly)
            return true;
        {
            const std::string copy = damagedCopyPath(store.GetFileName(), std::time(nullptr));
            const std::string text = BookOpening::damagedText(check, BookOpening::cliChoicesText(copy));
            std::fprintf(stderr, "%s\n", plainMessageText(text).c_str());
            return false;
        }
    case RecordFileCheck::State::Unreadable:
        std::fprintf(stderr, "%s\n",
                     plainMessageText(BookOpening::unreadableText(store.GetFileName(), check.readError())).c_str());
        return false;
    default:
        if (!check.writable())
            store.setReadOnly(true);
        return true;
    }
}

// Commands that never touch a book: nothing to recover and nothing to guard.
bool startsWithoutBook(const std::string& command)
{
    for (const char* free : {"parse-mt940", "fints-fetch", "check-backup", "demo-old-book", "check-update"}) {
        if (command == free)
            return true;
    }
    return false;
}

// A book protected by a password is not read or changed from here without it either:
// from --password-file FILE (its first line) or the first line of standard input.
bool passwordGiven(const std::string& command, const std::string& passwordFile)
{
    if (!Password::IsPasswordSet())
        return true;
    std::string password;
    if (!passwordFile.empty()) {
        std::ifstream in(passwordFile, std::ios::binary);
        if (!in || !std::getline(in, password)) {
            std::fprintf(stderr, "zaldero-cli: cannot read the password from %s\n", passwordFile.c_str());
            return false;
        }
        while (!password.empty() && (password.back() == '\r' || password.back() == '\n'))
            password.pop_back();
    } else if (!readSecret("Password: ", password)) {
        password.clear();
    }
    if (!password.empty() && Password::CheckPassword(password))
        return true;
    std::fprintf(stderr, "zaldero-cli %s: %s\n", command.c_str(), cp1252ToUtf8(withoutMarkup(LoadText(99418))).c_str());
    return false;
}

int runCli(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string base;
    bool plain = false;
    size_t next = 0;
    bool readOnly = false;
    int language = -1;
    std::string passwordFile;
    while (next < args.size()) {
        if (args[next] == "--password-file" || args[next].rfind("--password-file=", 0) == 0) {
            if (args[next] == "--password-file") {
                passwordFile = next + 1 < args.size() ? args[next + 1] : std::string();
                next += 2;
            } else {
                passwordFile = args[next].substr(16);
                next += 1;
            }
            if (passwordFile.empty()) {
                std::fprintf(stderr, "zaldero-cli: --password-file needs a file\n");
                return 2;
            }
            continue;
        }
        if (args[next] == "--plain") {
            plain = true;
            ++next;
            continue;
        }
        if (args[next] == "--read-only") {
            readOnly = true;
            ++next;
            continue;
        }
        if (args[next] == "--lang" || args[next].rfind("--lang=", 0) == 0) {
            std::string code;
            if (args[next] == "--lang") {
                code = next + 1 < args.size() ? args[next + 1] : std::string();
                next += 2;
            } else {
                code = args[next].substr(7);
                next += 1;
            }
            language = languageForCode(code);
            if (language < 0) {
                std::fprintf(stderr, "zaldero-cli: --lang needs one of de, en, nl, fr, es, pl\n");
                return 2;
            }
            continue;
        }
        if (args[next] != "--base" && args[next].rfind("--base=", 0) != 0)
            break;
        if (args[next] == "--base") {
            if (next + 1 >= args.size()) {
                std::fprintf(stderr, "zaldero-cli: --base needs a folder\n");
                return 2;
            }
            base = args[next + 1];
            next += 2;
        } else {
            base = args[next].substr(7);
            next += 1;
        }
        if (base.empty()) {
            std::fprintf(stderr, "zaldero-cli: --base needs a folder\n");
            return 2;
        }
    }
    if (next >= args.size()) {
        printHelp(stderr);
        return 2;
    }
    const std::string name = args[next++];
    if (name == "help" || name == "--help" || name == "-h") {
        printHelp(stdout);
        return 0;
    }
    const CliCommand* command = CliCommand::find(name);
    if (!command) {
        std::fprintf(stderr, "zaldero-cli: unknown command \"%s\" (see \"zaldero-cli help\")\n", name.c_str());
        return 2;
    }

    if (!base.empty()) {
        // A new book may start in a new folder, as the program's own first start does;
        // every other command needs a book that is already there.
        std::error_code error;
        const bool makesBook = name == "init" || name == "demo" || name == "restore";
        if (makesBook && !std::filesystem::exists(base, error))
            ensureFolder(std::filesystem::absolute(base, error).string());
        if (!std::filesystem::is_directory(base, error)) {
            std::fprintf(stderr, "zaldero-cli: the base folder \"%s\" does not exist\n", base.c_str());
            return 2;
        }
    }

    setMessageSink(nullptr);
    if (!base.empty())
        SetBaseFolder(std::filesystem::absolute(base).string());
    takeUserLanguage(language);
    GetGlobalBase().SetFileName(GetDataPath("kelvor4.vdt"));
    // A restore or transfer cut short is finished or rolled back before anything reads the
    // book, and the user is told which.
    registerBankingBackupFiles();
    if (!readOnly && !startsWithoutBook(name)) {
        for (const Interrupted::Notice& notice : Interrupted::recoverAtStart())
            std::fprintf(stderr, "%s\n", plainMessageText(notice.text).c_str());
    }
    if (!opensBook(name, readOnly))
        return 1;
    if (!startsWithoutBook(name) && !passwordGiven(name, passwordFile))
        return 1;
    // The history beside the book: what a crash cut short is taken back before the book is used.
    if (!isBookFreeCommand(name)) {
        for (const UndoHistory::Notice& notice : openBookHistory())
            std::fprintf(stderr, "%s\n", plainMessageText(notice.text).c_str());
    }

    CliContext context;
    context.baseFolder = GetBaseFolder();
    context.args.assign(args.begin() + static_cast<std::ptrdiff_t>(next), args.end());
    // "--plain" may also follow the command, where people tend to add options.
    const auto given = std::find(context.args.begin(), context.args.end(), std::string("--plain"));
    if (given != context.args.end()) {
        plain = true;
        context.args.erase(given);
    }
    return plain ? runPlain(*command, context) : command->handler(context);
}

} // namespace

int main(int argc, char** argv)
{
    // A file-size limit (ulimit -f) would kill the command with SIGXFSZ at the write that
    // crosses it, without a word; ignored, the write fails with EFBIG and the command's own
    // write error path reports it and exits non-zero.
    std::signal(SIGXFSZ, SIG_IGN);
    KeepFreedMemoryForReuse();
    // The edge of every command: memory that runs out ends the command with a message and a
    // failure code instead of an abort. Records written before stay; the store writes each
    // record whole.
    try {
        return runCli(argc, argv);
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "zaldero-cli: %s\n", plainMessageText(LoadText(99507)).c_str());
    } catch (const std::length_error&) {
        std::fprintf(stderr, "zaldero-cli: %s\n", plainMessageText(LoadText(99507)).c_str());
    }
    return 1;
}
