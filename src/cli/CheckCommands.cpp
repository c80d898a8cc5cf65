// zaldero-cli check and repair: the record file check of the program's start, on purpose.

#include "base/MessageSink.h"
#include "base/StringTable.h"
#include "base/SystemErrorText.h"
#include "cli/CliCommand.h"
#include "store/BookOpening.h"
#include "store/RecordFileCheck.h"
#include "store/RecordFileRepair.h"
#include "store/VarBase.h"

#include <cstdio>
#include <ctime>
#include <string>

namespace {

constexpr int ExitFailure = 1;
constexpr int ExitUsage = 2;

// Strips the markup from a message text and prints it as one line.
void print(std::FILE* out, const std::string& markup)
{
    std::fprintf(out, "%s\n", plainMessageText(markup).c_str());
}

// Both commands take no arguments; the first stray one is named on stderr and the caller exits
// with 2.
bool noArguments(const std::string& command, const CliContext& context)
{
    if (context.args.empty())
        return true;
    std::fprintf(stderr, "zaldero-cli %s: unexpected argument \"%s\"\n", command.c_str(), context.args.front().c_str());
    return false;
}

// Says what the check found when there is nothing to repair or the file cannot be read;
// answers the exit code.
int reportUndamaged(const RecordFileCheck& check, const std::string& command)
{
    // A missing, empty or unreadable file has no record counts to show and exits 1; every other
    // state falls through to the summary.
    switch (check.state()) {
    case RecordFileCheck::State::Missing:
        std::fprintf(stderr, "zaldero-cli %s: there is no record file at %s\n", command.c_str(), check.path().c_str());
        return ExitFailure;
    case RecordFileCheck::State::Empty:
        std::fprintf(stderr, "zaldero-cli %s: %s: %s\n", command.c_str(), check.path().c_str(),
                     check.problem().c_str());
        return ExitFailure;
    case RecordFileCheck::State::Unreadable:
        print(stderr, BookOpening::unreadableText(check.path(), check.readError()));
        return ExitFailure;
    default:
        break;
    }
    // Fills the loaded text with the path and the record counts from BookOpening::recordsText.
    print(stdout, fillText(LoadText(91043), {check.path(), BookOpening::recordsText(check)}));
    // A file that can be read but not written still exits 0, with a note on why it cannot be
    // written.
    if (!check.writable())
        print(stdout, BookOpening::readOnlyText(check.path(), check.writeError()));
    return 0;
}

int runCheck(CliContext& context)
{
    if (!noArguments("check", context))
        return ExitUsage;
    const RecordFileCheck check(GetGlobalBase().GetFileName());
    // An undamaged file, or one that could not be checked at all, is reported by reportUndamaged.
    if (!check.isDamaged())
        return reportUndamaged(check, "check");
    // check only names the time-stamped copy path in the suggested choices; it neither copies nor
    // changes the file, and a damaged book exits 1.
    const std::string copyPath = damagedCopyPath(check.path(), std::time(nullptr));
    print(stdout, BookOpening::damagedText(check, BookOpening::cliChoicesText(copyPath)));
    return ExitFailure;
}

int runRepair(CliContext& context)
{
    if (!noArguments("repair", context))
        return ExitUsage;
    const RecordFileCheck check(GetGlobalBase().GetFileName());
    if (!check.isDamaged()) {
        const int code = reportUndamaged(check, "repair");
        if (code == 0)
            std::printf("nothing to repair\n");
        return code;
    }
    // A repair must write the file, so a read-only file stops here before any copy is made.
    if (!check.writable()) {
        print(stderr, BookOpening::readOnlyText(check.path(), check.writeError()));
        return ExitFailure;
    }
    const RecordFileRepairResult result =
        RepairRecordFile(check.path(), damagedCopyPath(check.path(), std::time(nullptr)));
    // The file is checked again after the repair so that the result text reports the counts as
    // they are now.
    const RecordFileCheck after(check.path());
    print(result.ok ? stdout : stderr, BookOpening::repairResultText(result, after));
    return result.ok ? 0 : ExitFailure;
}

// Both commands register themselves when these static objects are constructed, even though they
// sit in an anonymous namespace.
const CliCommand checkCommand("check", "check",
                              "checks the record file as the program does at start: prints what is wrong and how "
                              "many records of each class are intact; exits 1 when the book is damaged",
                              runCheck);
const CliCommand repairCommand("repair", "repair",
                               "repairs a damaged record file: copies it unchanged to daten/kelvor4.vdt.damaged-"
                               "YYYYMMDD-HHMMSS, then clears every block that belongs to no complete record",
                               runRepair);

} // namespace
