/*
 * Runs the list views from the command line; the views register themselves like commands, in their
 * own name-sorted list. "view NAME" and "bookings" go through runView into withView. withView
 * finds the view, parses the shared and own options into a CliViewRequest and checks the record
 * file. It then sets the amount format, opens the book, reloads master data, sets the ledger
 * session's account and period, runs the view and closes the book. A view either prints itself or
 * builds a CliViewTable for cliPrintTable; cliBuildView takes the same path but returns the table.
 */
#include "cli/CliView.h"

#include "base/Amount.h"
#include "base/Cp1252.h"
#include "base/DateFormat.h"
#include "cli/CliCommand.h"
#include "ledger/LedgerSession.h"
#include "store/MasterData.h"
#include "store/RecordFileCheck.h"
#include "store/Stammdaten.h"
#include "store/VarBase.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

constexpr int ExitFailure = 1;
constexpr int ExitUsage = 2;

std::vector<const CliView*>& registry()
{
    static std::vector<const CliView*> views;
    return views;
}

int complain(const std::string& command, int code, const std::string& message)
{
    std::fprintf(stderr, "zaldero-cli %s: %s\n", command.c_str(), message.c_str());
    return code;
}

std::string viewNames()
{
    std::string names;
    for (const CliView* view : registry())
        names += (names.empty() ? "" : ", ") + view->name;
    return names;
}

// At most nine digits keep atoi within int range (999999999 fits), and then the bounds decide:
// "2024" with 1900..2200 passes, while "" and "-1" fail.
bool readNumber(const std::string& text, int low, int high, int& value)
{
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    value = std::atoi(text.c_str());
    return value >= low && value <= high;
}

// Takes the shared and the view's own options; answers 0 or the exit code of a mistake.
int takeOptions(const CliView& view, CliArgs& args, CliViewRequest& request, const std::string& command)
{
    std::string accountText, fromText, toText, yearText, tabText;
    // A view may take --account as its own (the turnovers name a bank account).
    const auto& own = view.ownOptions;
    // When a view lists --account among its own options, the shared one is not taken, so the
    // view's own option reads it and request.hasAccount stays false.
    if (std::find(own.begin(), own.end(), "--account") == own.end())
        request.hasAccount = args.option("--account", accountText);
    const bool hasFrom = args.option("--from", fromText);
    const bool hasTo = args.option("--to", toText);
    request.hasYear = args.option("--year", yearText);
    request.hasTab = args.option("--tab", tabText);
    // Own options are taken after the shared ones, and all of them before the leftover checks,
    // since unknownOptions and rest see only untaken arguments.
    for (const std::string& name : view.ownOptions) {
        std::string value;
        // The shell hands over UTF-8; the book's texts are Windows-1252 ("müller").
        if (args.option(name, value))
            request.options[name] = utf8ToCp1252(value);
    }
    for (const std::string& name : view.ownFlags) {
        if (args.flag(name))
            request.flags.push_back(name);
    }
    if (args.hasError())
        return complain(command, ExitUsage, args.error());
    if (!args.unknownOptions().empty())
        return complain(command, ExitUsage, "unknown option " + args.unknownOptions().front());
    if (!args.rest().empty())
        return complain(command, ExitUsage, "unexpected argument \"" + args.rest().front() + "\"");

    if (request.hasAccount && !cliReadId(accountText, request.account))
        return complain(command, ExitUsage, "--account needs an account id (0 for all accounts)");
    if (hasFrom != hasTo)
        return complain(command, ExitUsage, "--from and --to go together");
    if ((hasFrom || hasTo) && request.hasYear)
        return complain(command, ExitUsage, "--year and --from/--to exclude each other");
    // Without --from/--to or --year, the period is the current month and the year is today's;
    // --year 2024 replaces both with that whole year.
    request.year = Date::today().year;
    request.period = Period::currentMonth();
    if (hasFrom) {
        Date from, to;
        if (!cliReadDate(fromText, from))
            return complain(command, ExitUsage, "\"" + fromText + "\" is not a date (DD.MM.YYYY)");
        if (!cliReadDate(toText, to))
            return complain(command, ExitUsage, "\"" + toText + "\" is not a date (DD.MM.YYYY)");
        // Equal dates are allowed and give a one-day period.
        if (to < from)
            return complain(command, ExitUsage, "--to lies before --from");
        request.period = Period(from, to);
        request.hasPeriod = true;
    }
    if (request.hasYear) {
        if (!readNumber(yearText, 1900, 2200, request.year))
            return complain(command, ExitUsage, "--year needs a year (YYYY)");
        request.period = Period::year(request.year);
        request.hasPeriod = true;
    }
    // --tab 0 selects the first tab; anything above 99 is refused.
    if (request.hasTab && !readNumber(tabText, 0, 99, request.tab))
        return complain(command, ExitUsage, "--tab needs a tab number (0 is the first)");
    return 0;
}

// Opens the book and sets the session for the view; then calls run, closes the book and
// answers run's exit code (or the code of a mistake before it).
int withView(const std::string& name, const std::vector<std::string>& arguments, const std::string& command,
             const std::function<int(const CliView&, const CliViewRequest&)>& run)
{
    const CliView* view = CliView::find(name);
    if (!view)
        return complain(command, ExitUsage, "there is no view \"" + name + "\" (views: " + viewNames() + ")");
    CliArgs args(arguments);
    CliViewRequest request;
    request.name = name;
    if (const int code = takeOptions(*view, args, request, command))
        return code;

    CVarBase& base = GetGlobalBase();
    const RecordFileCheck check(base.GetFileName());
    if (check.state() == RecordFileCheck::State::Missing)
        return complain(command, ExitFailure, "there is no book at " + base.GetFileName());
    // A damaged file is refused only when the base is not read-only; a read-only base still opens
    // it.
    if (check.state() == RecordFileCheck::State::Damaged && !base.isReadOnly())
        return complain(command, ExitFailure,
                        "the record file " + base.GetFileName() + " is damaged: " + check.problem());

    CStammdaten settings;
    SetAmountFormat(AmountFormat{settings.GetKomma(), settings.GetWaehrung()});
    if (!base.Open())
        return ExitFailure;
    GetMasterData().reload();
    // Account 0 means all accounts and skips the lookup; any other id must exist, and the book is
    // closed before the error returns.
    if (request.account && GetMasterData().accounts.find(request.account).id != request.account) {
        base.Close();
        return complain(command, ExitUsage, "there is no account " + std::to_string(request.account));
    }
    // The session is reset before account and period are set, so the view runs with just this
    // request's account and period.
    LedgerSession::reset();
    LedgerSession::setCurrentAccount(request.account);
    LedgerSession::currentPeriod() = request.period;
    const int code = run(*view, request);
    base.Close();
    return code;
}

int runView(const std::string& name, const std::vector<std::string>& arguments, const std::string& command)
{
    // A printer takes precedence when present; otherwise the builder fills a table, and a non-zero
    // code from the builder is returned without printing.
    return withView(name, arguments, command, [](const CliView& view, const CliViewRequest& request) {
        if (view.printer)
            return view.printer(request);
        CliViewTable table;
        if (const int code = view.builder(request, table))
            return code;
        cliPrintTable(table);
        return 0;
    });
}

int viewCommand(CliContext& context)
{
    // A first argument starting with "--" is an option, not a view name. "view bookings --year
    // 2024" runs "bookings" with ["--year", "2024"] and "view bookings" as the message prefix.
    if (context.args.empty() || context.args.front().rfind("--", 0) == 0)
        return complain("view", ExitUsage, "which view? (views: " + viewNames() + ")");
    const std::string name = context.args.front();
    return runView(name, {context.args.begin() + 1, context.args.end()}, "view " + name);
}

int bookingsCommand(CliContext& context)
{
    return runView("bookings", context.args, "bookings");
}

} // namespace

const std::string* CliViewRequest::option(const std::string& name) const
{
    const auto at = options.find(name);
    return at == options.end() ? nullptr : &at->second;
}

bool CliViewRequest::flag(const std::string& name) const
{
    return std::find(flags.begin(), flags.end(), name) != flags.end();
}

// Registers the view the same way CliCommand does, keeping the list sorted by name.
CliView::CliView(std::string name_, std::string usage_, std::string summary_, std::vector<std::string> ownOptions_,
                 std::vector<std::string> ownFlags_, CliViewPrinter printer_)
    : name(std::move(name_)), usage(std::move(usage_)), summary(std::move(summary_)),
      ownOptions(std::move(ownOptions_)), ownFlags(std::move(ownFlags_)), printer(std::move(printer_))
{
    auto& views = registry();
    const auto at = std::lower_bound(views.begin(), views.end(), this,
                                     [](const CliView* a, const CliView* b) { return a->name < b->name; });
    views.insert(at, this);
}

// Delegates with an empty printer and then stores the builder, so a builder view has no printer
// and runView takes its builder path.
CliView::CliView(std::string name_, std::string usage_, std::string summary_, std::vector<std::string> ownOptions_,
                 std::vector<std::string> ownFlags_, CliViewBuilder builder_)
    : CliView(std::move(name_), std::move(usage_), std::move(summary_), std::move(ownOptions_), std::move(ownFlags_),
              CliViewPrinter())
{
    builder = std::move(builder_);
}

int cliBuildView(const std::string& name, const std::vector<std::string>& arguments, const std::string& command,
                 CliViewTable& table)
{
    // Only builder views can hand back a table; a view with only a printer is a usage error here.
    return withView(name, arguments, command, [&](const CliView& view, const CliViewRequest& request) {
        if (!view.builder)
            return complain(command, ExitUsage, "the view \"" + name + "\" has no table to write");
        return view.builder(request, table);
    });
}

// The header and title line are skipped when empty; rows and foot lines print in order.
void cliPrintTable(const CliViewTable& table)
{
    if (!table.header.empty())
        cliPrintLine(table.header);
    if (!table.titleLine.empty())
        cliPrintLine(table.titleLine);
    for (const CliViewTable::Row& row : table.rows)
        cliPrintRow(row.id, row.cells);
    for (const std::string& line : table.foot)
        cliPrintLine(line);
}

const std::vector<const CliView*>& CliView::all()
{
    return registry();
}

const CliView* CliView::find(const std::string& name)
{
    for (const CliView* view : registry()) {
        if (view->name == name)
            return view;
    }
    return nullptr;
}

// Book texts are Windows-1252 and are converted to UTF-8 only for output.
void cliPrintLine(const std::string& cp1252)
{
    std::printf("%s\n", cp1252ToUtf8(cp1252).c_str());
}

std::string cliCellText(const std::string& cell)
{
    // Escapes newline, tab and backslash so that a cell stays on one tab-separated line. A cell
    // holding a, a tab and b prints as the four characters a, backslash, t, b. A real backslash is
    // doubled so that the two cases can be told apart.
    if (cell.find_first_of("\n\t\\") == std::string::npos)
        return cell;
    std::string text;
    for (char c : cell) {
        if (c == '\n')
            text += "\\n";
        else if (c == '\t')
            text += "\\t";
        else if (c == '\\')
            text += "\\\\";
        else
            text += c;
    }
    return text;
}

// Both put "view NAME" before the message; usage mistakes exit 2 and failures exit 1.
int cliViewUsage(const CliViewRequest& request, const std::string& message)
{
    return complain("view " + request.name, ExitUsage, message);
}

int cliViewFailure(const CliViewRequest& request, const std::string& message)
{
    return complain("view " + request.name, ExitFailure, message);
}

bool cliReadDate(const std::string& text, Date& date)
{
    // Only DD.MM.YYYY is read; an unset date means the text was not a date.
    date = ReadDate(text, DateFormat::DayMonthYearDot);
    return date.isSet();
}

// Unlike readId in BudgetCommands.cpp, this accepts 0, which --account uses for all accounts; ten
// digits at most keep strtoull within range before the 4294967295 check.
bool cliReadId(const std::string& text, uint32_t& id)
{
    if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const unsigned long long value = std::strtoull(text.c_str(), nullptr, 10);
    if (value > 0xFFFFFFFFull)
        return false;
    id = static_cast<uint32_t>(value);
    return true;
}

// The help lists the views with their own options.
const CliCommand viewCommandEntry(
    "view", "view NAME [--account ID] [--from DD.MM.YYYY --to DD.MM.YYYY] [--year YYYY] [--tab N] [view options]",
    "prints a list view as the screen shows it: a header line, one row per line (its id, then its cells "
    "tab-separated with their markup; a line break inside a cell as \\n), then the status bar and totals; the views "
    "are listed below",
    viewCommand);
// Registers bookings as a shortcut that runs the bookings view with the same arguments.
const CliCommand bookingsCommandEntry("bookings", "bookings [--account ID] [--from DD.MM.YYYY --to DD.MM.YYYY]",
                                      "the same as \"view bookings\"", bookingsCommand);
