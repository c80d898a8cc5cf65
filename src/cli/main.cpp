// zaldero-cli: the book without a window. Reads and writes the record file below a base
// folder (the working directory unless --base says otherwise) through the same store
// as the program; messages go to standard error.

#include "base/DateFormat.h"
#include "base/Folders.h"
#include "base/Language.h"
#include "base/MessageSink.h"
#include "base/Regional.h"
#include "base/RegistryProfile.h"
#include "cli/CliCommand.h"
#include "store/VarBase.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace {

void printHelp(std::FILE* out)
{
    std::fprintf(out, "usage: zaldero-cli [--base DIR] COMMAND [ARGUMENTS]\n\n");
    std::fprintf(out, "The book is DIR/daten/kelvor4.vdt (DIR defaults to the working directory).\n\n");
    std::fprintf(out, "commands:\n");
    std::fprintf(out, "  help\n      this list\n");
    for (const CliCommand* command : CliCommand::all())
        std::fprintf(out, "  %s\n      %s\n", command->usage.c_str(), command->summary.c_str());
}

// The user's language and date format, as the program would use them, read without
// writing anything into the user's profile.
void takeUserLanguage()
{
    const RegistryProfile& profile = RegistryProfile::program();
    const RegionalSettings regional = currentRegionalSettings();
    SetLanguage(profile.getInt(RegistryProfile::KeyLanguage, regional.language));
    SetDateFormat(profile.getInt(RegistryProfile::KeyDateFormat, regional.dateFormat));
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string base;
    size_t next = 0;
    if (next < args.size() && (args[next] == "--base" || args[next].rfind("--base=", 0) == 0)) {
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
        const bool makesBook = name == "init" || name == "demo";
        if (makesBook && !std::filesystem::exists(base, error))
            std::filesystem::create_directories(base, error);
        if (!std::filesystem::is_directory(base, error)) {
            std::fprintf(stderr, "zaldero-cli: the base folder \"%s\" does not exist\n", base.c_str());
            return 2;
        }
    }

    setMessageSink(nullptr);
    if (!base.empty())
        SetBaseFolder(std::filesystem::absolute(base).string());
    takeUserLanguage();
    GetGlobalBase().SetFileName(GetDataPath("kelvor4.vdt"));

    CliContext context;
    context.baseFolder = GetBaseFolder();
    context.args.assign(args.begin() + static_cast<std::ptrdiff_t>(next), args.end());
    return command->handler(context);
}
