// The commands of zaldero-cli around the book's history: undo [--list] and redo.

#include "base/Cp1252.h"
#include "base/DateFormat.h"
#include "base/MessageSink.h"
#include "base/StringTable.h"
#include "base/SystemErrorText.h"
#include "cli/CliCommand.h"
#include "store/UndoHistory.h"

#include <cstdio>
#include <ctime>
#include <string>

namespace {

// Prints under the command's name on standard error and returns 2.
int usage(const std::string& command, const std::string& message)
{
    std::fprintf(stderr, "zaldero-cli %s: %s\n", command.c_str(), message.c_str());
    return 2;
}

// "number<TAB>date time<TAB>name", oldest first; undone steps say so after their name.
void printSteps(const UndoHistory& history)
{
    const auto steps = history.steps();
    // An empty history prints string-table text 99667 instead of rows.
    if (steps.empty()) {
        std::printf("%s\n", cp1252ToUtf8(LoadText(99667)).c_str());
        return;
    }
    for (const UndoHistory::StepInfo& step : steps) {
        const time_t t = time_t(step.time);
        struct tm local = {};
        // tm counts months from 0 and years from 1900, hence the +1 and +1900 below; tm_mon 0, for
        // example, becomes month 1.
        localtime_r(&t, &local);
        const std::string date = FormatDate(Date(local.tm_mday, local.tm_mon + 1, local.tm_year + 1900));
        char clock[16];
        std::snprintf(clock, sizeof clock, "%02d:%02d", local.tm_hour, local.tm_min);
        // An undone step's name is filled into text 99611 rather than printed bare.
        const std::string name = step.undone ? fillText(LoadText(99611), {step.name}) : step.name;
        std::printf("%llu\t%s %s\t%s\n", static_cast<unsigned long long>(step.number), date.c_str(), clock,
                    cp1252ToUtf8(name).c_str());
    }
}

// Only undo asks for --list; redo never reads it. A history that is not open exits 1 before any
// move is tried.
int moveHistory(CliContext& context, bool redo)
{
    const std::string command = redo ? "redo" : "undo";
    CliArgs args(context.args);
    const bool list = !redo && args.flag("--list");
    if (args.hasError())
        return usage(command, args.error());
    if (!args.unknownOptions().empty())
        return usage(command, "unknown option " + args.unknownOptions().front());
    if (!args.rest().empty())
        return usage(command, "unexpected argument " + args.rest().front());
    UndoHistory& history = GetUndoHistory();
    if (!history.isOpen()) {
        std::fprintf(stderr, "%s\n", plainMessageText(LoadText(99668)).c_str());
        return 1;
    }
    if (list) {
        printSteps(history);
        return 0;
    }
    std::string name;
    // Done prints the step's name and exits 0. Every other result exits 1 with its own message;
    // Failed gets text 99666 after the switch.
    switch (redo ? history.redo(&name) : history.undo(&name)) {
    case UndoHistory::Result::Done:
        std::printf("%s\n", cp1252ToUtf8(name).c_str());
        return 0;
    case UndoHistory::Result::Nothing:
        std::fprintf(stderr, "%s\n", plainMessageText(LoadText(redo ? 99652 : 99650)).c_str());
        return 1;
    // Changed fills the step's name into its message, text 99653 for redo or 99651 for undo.
    case UndoHistory::Result::Changed:
        std::fprintf(stderr, "%s\n", plainMessageText(fillText(LoadText(redo ? 99653 : 99651), {name})).c_str());
        return 1;
    // Closed reports with the same text as an unopened history.
    case UndoHistory::Result::Closed:
        std::fprintf(stderr, "%s\n", plainMessageText(LoadText(99668)).c_str());
        return 1;
    case UndoHistory::Result::Failed:
        break;
    }
    std::fprintf(stderr, "%s\n", plainMessageText(LoadText(99666)).c_str());
    return 1;
}

// The lambdas pass false for undo and true for redo into the one shared handler.
const CliCommand undoCommand("undo", "undo [--list]",
                             "undoes the newest change to the book and prints its name; --list prints the history "
                             "(number, date and time, name; oldest first)",
                             [](CliContext& context) { return moveHistory(context, false); });
const CliCommand redoCommand("redo", "redo", "repeats the change undone last and prints its name",
                             [](CliContext& context) { return moveHistory(context, true); });

} // namespace
