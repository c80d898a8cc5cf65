// zaldero-cli import-qif: moving in from another household program, as the program's
// menu command does it, without the questions.

#include "base/DateFormat.h"
#include "base/MessageSink.h"
#include "cli/CliCommand.h"
#include "ledger/QifImport.h"
#include "store/BookLock.h"
#include "store/MasterData.h"
#include "store/RecordFileCheck.h"
#include "store/VarBase.h"

#include <cstdio>
#include <string>

namespace {

// Exits 2 for a usage mistake, 1 when the book is missing, busy or the import fails, and 0 after
// the counts are printed. The lock is taken before the master data is reloaded and the file is
// planned, and it is kept through the write.
int runImportQif(CliContext& context)
{
    const char* cmd = "import-qif";
    CliArgs args(context.args);
    QifImport::Options options;
    options.payeesAsPersons = args.flag("--payees-as-persons");
    const bool dryRun = args.flag("--dry-run");
    const int format = GetDateFormat();
    // Day-first is preferred unless the date format is one of the two month-day-year forms. The
    // flags are read after it, --day-first last, so giving both flags ends with day-first.
    options.dayFirstPreferred = format != DateFormat::MonthDayYearSlash && format != DateFormat::MonthDayYearDash;
    if (args.flag("--month-first"))
        options.dayFirstPreferred = false;
    if (args.flag("--day-first"))
        options.dayFirstPreferred = true;
    const auto unknown = args.unknownOptions();
    const auto rest = args.rest();
    // The message names the first problem found: a parse error, then the first unknown option,
    // then a file count other than one.
    if (args.hasError() || !unknown.empty() || rest.size() != 1) {
        std::fprintf(stderr, "zaldero-cli %s: %s\n", cmd,
                     args.hasError()    ? args.error().c_str()
                     : !unknown.empty() ? ("unknown option " + unknown.front()).c_str()
                                        : "give exactly one QIF file");
        return 2;
    }
    // Only a missing file stops here; any other state goes on to the lock.
    if (RecordFileCheck(GetGlobalBase().GetFileName()).state() == RecordFileCheck::State::Missing) {
        std::fprintf(stderr, "zaldero-cli %s: there is no record file at %s (run \"zaldero-cli init\" first)\n", cmd,
                     GetGlobalBase().GetFileName().c_str());
        return 1;
    }
    // The accounts, categories and bookings the plan is made against are read under the
    // book's write lock, which the import keeps until it has written.
    BookLock lock;
    if (!lock.held()) {
        std::fprintf(stderr, "%s\n", plainMessageText(BookLock::busyText()).c_str());
        return 1;
    }
    // Reloaded only once the lock is held, so the plan is made against what the book holds now.
    GetMasterData().reload();
    QifImport import(options);
    if (!import.prepareFile(rest.front())) {
        std::fprintf(stderr, "%s\n", plainMessageText(import.errorText()).c_str());
        return 1;
    }
    // Notes are printed in a dry run as well, and always before anything is written.
    for (const QifProblem& note : import.notes())
        std::fprintf(stderr, "%s\n", plainMessageText(note.text).c_str());
    if (!dryRun) {
        // Any outcome but Written exits 1 without printing the counts.
        const QifImport::Outcome outcome = import.write();
        if (outcome != QifImport::Outcome::Written) {
            std::fprintf(stderr, "%s\n", plainMessageText(QifImport::outcomeText(outcome)).c_str());
            return 1;
        }
    }
    // In a dry run these are the counts the plan would create, since nothing was written.
    const QifImport::Counts& counts = import.counts();
    if (dryRun)
        std::printf("dry run: nothing was written\n");
    std::printf("accounts\t%d\ncategories\t%d\npersons\t%d\nbookings\t%d\n", counts.accounts, counts.categories,
                counts.persons, counts.bookings);
    // Bookings the book already held; printed only when there are any, as scripts read the rest.
    if (counts.skipped > 0)
        std::printf("skipped\t%d\n", counts.skipped);
    return 0;
}

const CliCommand importQifCommand(
    "import-qif", "import-qif FILE [--payees-as-persons] [--day-first|--month-first] [--dry-run]",
    "imports a QIF file of another household program all or nothing and prints how many accounts, categories, "
    "persons and bookings it created; payees become notes unless --payees-as-persons; \"/\" dates the file leaves "
    "open follow the date format unless told; --dry-run only reads and counts",
    runImportQif);

} // namespace
