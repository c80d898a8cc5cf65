// Standing orders and the cheque book in zaldero-cli: their views, posting the due
// standing orders as the program's start does, clearing cheques.

#include "base/Amount.h"
#include "base/Cp1252.h"
#include "base/DateFormat.h"
#include "base/StringTable.h"
#include "cli/CliCommand.h"
#include "store/BookLock.h"
#include "cli/CliView.h"
#include "ledger/BookingListModel.h"
#include "ledger/ChequeListModel.h"
#include "ledger/CsvTables.h"
#include "ledger/DueDates.h"
#include "ledger/StandingOrderListModel.h"
#include "ledger/StandingOrderPosting.h"
#include "store/Buchung.h"
#include "store/Gruppen.h"
#include "store/MasterData.h"
#include "store/RecordFileCheck.h"
#include "store/Stammdaten.h"
#include "store/VarBase.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Defines the standing-order and cheque views for zaldero-cli, plus commands that change the book:
// add-cheque, add-standing-order, post-due and clear-cheque. The add commands run in two stages.
// readBookingFields checks the options without the book, then openBook opens it, the master data
// is reloaded and checkAgainstBook checks the record against the book's accounts, categories and
// persons. Every command that opened the book closes it through GetGlobalBase().Close() before
// returning a result. Exit codes are 0 on success, 2 for usage mistakes and 1 when the book cannot
// be opened or written.
constexpr int ExitFailure = 1;
constexpr int ExitUsage = 2;
constexpr int IncomeTextId = 4105;
constexpr int ExpenseTextId = 4106;

// Prints the message to stderr with the command name and returns the given code, so a failure path
// is a single return statement.
int complain(const std::string& command, int code, const std::string& message)
{
    std::fprintf(stderr, "zaldero-cli %s: %s\n", command.c_str(), message.c_str());
    return code;
}

// Adds two tab-separated footer lines, income then expense, each formatted as an amount cell.
void addTotals(CliViewTable& table, int64_t income, int64_t expense)
{
    table.foot.push_back(LoadText(IncomeTextId) + "\t" + BookingListModel::amountCell(income));
    table.foot.push_back(LoadText(ExpenseTextId) + "\t" + BookingListModel::amountCell(expense));
}

int buildStandingOrders(const CliViewRequest&, CliViewTable& table)
{
    StandingOrderListModel model;
    model.fill();
    table.header = model.headerText();
    for (int c = 0; c < StandingOrderColumnCount; ++c) {
        table.titles.push_back(StandingOrderListModel::columnTitle(c));
        // Only column 4 is right-aligned (2); every other standing-order column is left-aligned
        // (0).
        table.align.push_back(c == 4 ? 2 : 0);
    }
    for (const StandingOrderRow& row : model.rows())
        table.rows.push_back({row.id, {row.cells.begin(), row.cells.end()}});
    table.foot.push_back(StandingOrderListModel::chartTitle() + "\t" + StandingOrderListModel::chartSubtitle());
    addTotals(table, model.incomeBurden(), model.expenseBurden());
    table.csv = standingOrdersCsvTable(model);
    table.csvKind = CsvExportKind::StandingOrders;
    return 0;
}

int buildCheques(const CliViewRequest& request, CliViewTable& table)
{
    // Tabs above ClearedTab are refused before the model is touched. cliViewUsage supplies the
    // exit code.
    if (request.tab > ChequeListModel::ClearedTab)
        return cliViewUsage(request, "--tab is 0 (open cheques) or 1 (cleared cheques)");
    ChequeListModel model;
    model.setTab(request.tab);
    model.fill();
    table.header = model.headerText();
    // The cheque list uses the booking columns but shows all of them, with the cheque list's own
    // titles and no visibility filter, so no shownColumns list is set.
    for (int c = 0; c < BookingColumnCount; ++c) {
        const auto column = static_cast<BookingColumn>(c);
        table.titles.push_back(ChequeListModel::columnTitle(column));
        table.align.push_back(BookingColumns::rightAligned(column) ? 2 : 0);
    }
    for (const BookingRow& row : model.rows())
        table.rows.push_back({row.id, {row.cells.begin(), row.cells.end()}});
    table.foot.push_back(model.statusLabel() + "\t" + model.statusValueText({}));
    addTotals(table, model.incomeTotal(), model.expenseTotal());
    table.csv = chequesCsvTable(model);
    table.csvKind = CsvExportKind::Cheques;
    return 0;
}

// Opens the book for a command that changes it; false (with the exit code) when it can't.
bool openBook(const std::string& command, int& exitCode)
{
    CVarBase& base = GetGlobalBase();
    const RecordFileCheck check(base.GetFileName());
    // Missing and Damaged are told apart before Open, so the user gets a specific message. When
    // Open itself fails, this code prints nothing and only sets the exit code.
    if (check.state() == RecordFileCheck::State::Missing) {
        exitCode = complain(command, ExitFailure, "there is no book at " + base.GetFileName());
        return false;
    }
    if (check.state() == RecordFileCheck::State::Damaged) {
        exitCode =
            complain(command, ExitFailure, "the record file " + base.GetFileName() + " is damaged: " + check.problem());
        return false;
    }
    if (!base.Open()) {
        exitCode = ExitFailure;
        return false;
    }
    return true;
}

// Succeeds only when parsing had no error, no unknown option remained and exactly positional plain
// arguments are left. Too many reports the last extra argument; too few reports the missing cheque
// id.
bool noLeftovers(const std::string& command, const CliArgs& args, size_t positional, int& exitCode)
{
    if (args.hasError()) {
        exitCode = complain(command, ExitUsage, args.error());
        return false;
    }
    if (!args.unknownOptions().empty()) {
        exitCode = complain(command, ExitUsage, "unknown option " + args.unknownOptions().front());
        return false;
    }
    if (args.rest().size() != positional) {
        exitCode = complain(command, ExitUsage,
                            args.rest().size() > positional ? "unexpected argument \"" + args.rest().back() + "\""
                                                            : "which cheque? (its record id)");
        return false;
    }
    return true;
}

// What add-cheque and add-standing-order share: the booking fields with the checks of the
// dialogs. Fills record and answers 0, or prints the mistake and answers the exit code.
int readBookingFields(const std::string& command, CliArgs& args, CBuchung& record, bool& reversal, bool& hasPerson)
{
    // All options are read here, before the caller runs noLeftovers, so none of them counts as
    // unknown there.
    std::string kindText, accountText, targetText, categoryText, personText, amountText, note;
    const bool hasKind = args.option("--kind", kindText);
    const bool hasAccount = args.option("--account", accountText);
    const bool hasTarget = args.option("--target", targetText);
    const bool hasCategory = args.option("--category", categoryText);
    hasPerson = args.option("--person", personText);
    const bool hasAmount = args.option("--amount", amountText);
    args.option("--note", note);
    reversal = args.flag("--yes");
    if (!hasKind || !hasAccount || !hasAmount)
        return complain(command, ExitUsage, "--kind, --account and --amount are required");
    uint32_t kind = 0;
    // Kind must read as an id in 1..3. Example: "2" gives an expense, while "0" or "4" is refused.
    if (!cliReadId(kindText, kind) || kind < 1 || kind > 3)
        return complain(command, ExitUsage, "--kind must be 1 (income), 2 (expense) or 3 (transfer)");
    record.m_kind = static_cast<int32_t>(kind);
    if (!cliReadId(accountText, record.m_account) || record.m_account == 0)
        return complain(command, ExitUsage, "--account needs an account id");
    // --target is checked twice: first that it reads as an id, then that the kind is a transfer.
    if (hasTarget && !cliReadId(targetText, record.m_targetAccount))
        return complain(command, ExitUsage, "--target needs an account id");
    if (hasTarget && record.m_kind != BookingKind::Transfer)
        return complain(command, ExitUsage, "--target is only for transfers (--kind 3)");
    if (hasCategory && !cliReadId(categoryText, record.m_category))
        return complain(command, ExitUsage, "--category needs a category id");
    if (hasPerson && !cliReadId(personText, record.m_person))
        return complain(command, ExitUsage, "--person needs a person id");
    // The note is stored in CP-1252, converted from the UTF-8 text of the command line.
    record.m_note = utf8ToCp1252(note);
    record.markEnteredByHand();
    // The amount is read once the book is open (its decimal separator is a setting).
    record.m_chequeNumber = amountText;
    return 0;
}

// The checks that need the book: the records named exist, the category fits the kind, the
// amount reads. Answers 0 or the exit code.
int checkAgainstBook(const std::string& command, CBuchung& record, bool reversal, bool hasPerson)
{
    CStammdaten settings;
    Amount amount = 0;
    std::string currency;
    // Takes the parked amount text back and empties the field, so a cheque number set later is not
    // mixed with it.
    const std::string amountText = record.m_chequeNumber;
    record.m_chequeNumber.clear();
    // Parsing needs the book's decimal separator, which is why it waits until the book is open.
    if (!ReadAmountWithCurrency(amountText, settings.GetKomma(), amount, currency))
        return complain(command, ExitUsage, "\"" + amountText + "\" is not an amount");
    MasterData& master = GetMasterData();
    // An amount typed with a currency keeps the typed value in m_typedAmount and is converted into
    // the book's currency for m_amount.
    if (!currency.empty()) {
        master.currencies.rebuild();
        record.m_typedAmount = amount;
        amount = master.currencies.ConvertAmount(amount, currency, settings.GetWaehrung());
    }
    record.m_amount = amount;
    // A negative amount is accepted only with --yes.
    if (amount < 0 && !reversal)
        return complain(command, ExitUsage, "a negative amount books a reversal; give --yes to store it anyway");
    if (record.m_category) {
        master.categories.rebuild();
        // A missing category shows up as a found entry whose id differs from the one asked for.
        const CategoryEntry& category = master.categories.find(record.m_category);
        if (category.id != record.m_category)
            return complain(command, ExitUsage, "there is no category " + std::to_string(record.m_category));
        const int kind = master.categories.GetEffectiveKind(category);
        // A category whose effective kind is None fits any booking kind; otherwise the kind must
        // match exactly.
        if (kind != CategoryKind::None && kind != record.m_kind)
            return complain(command, ExitUsage,
                            "category " + std::to_string(record.m_category) + " is not one of this kind");
    }
    // Without --person, the book's first person is used when there is one. An explicit --person 0
    // suppresses this.
    if (!hasPerson && record.m_person == 0 && !master.persons.entries().empty())
        record.m_person = master.persons.entries().front().id; // the dialog's first person
    if (record.m_person && master.persons.find(record.m_person).id != record.m_person)
        return complain(command, ExitUsage, "there is no person " + std::to_string(record.m_person));
    const Date today = Date::today();
    // The standing-order check is reused for cheques. For that, the record briefly counts as a
    // standing order and needs a next due date, which defaults to today. m_standingOrder is reset
    // right after; add-cheque clears the due date again.
    record.m_standingOrder = 1; // the shared checks are the standing-order dialog's
    if (!record.m_nextDue.isSet())
        record.m_nextDue = today;
    const auto problem = StandingOrderListModel::check(record, false, today);
    record.m_standingOrder = 0;
    // Each problem has its own usage message; any other outcome of the check answers 0.
    switch (problem) {
    case StandingOrderListModel::Problem::NoAccount:
        return complain(command, ExitUsage, "there is no account " + std::to_string(record.m_account));
    case StandingOrderListModel::Problem::NoPerson:
        return complain(command, ExitUsage, "the book has no person; give --person");
    case StandingOrderListModel::Problem::NoTarget:
        return complain(command, ExitUsage, "a transfer needs --target with an existing account");
    case StandingOrderListModel::Problem::SameTarget:
        return complain(command, ExitUsage, "a transfer needs two different accounts");
    case StandingOrderListModel::Problem::ZeroAmount:
        return complain(command, ExitUsage, "the amount must not be 0");
    default:
        return 0;
    }
}

int addChequeCommand(CliContext& context)
{
    const std::string command = "add-cheque";
    CliArgs args(context.args);
    std::string dateText, number;
    const bool hasDate = args.option("--date", dateText);
    const bool hasNumber = args.option("--number", number);
    const bool cleared = args.flag("--cleared");
    CBuchung cheque;
    bool reversal = false;
    bool hasPerson = false;
    // Command-specific options are read before the shared fields, and noLeftovers runs only after
    // both, so every known option has been consumed.
    if (const int code = readBookingFields(command, args, cheque, reversal, hasPerson))
        return code;
    int exitCode = 0;
    if (!noLeftovers(command, args, 0, exitCode))
        return exitCode;
    // The date and number checks come after the shared checks but before the book is opened; an
    // empty --number is refused as if it were missing.
    if (!hasDate || !hasNumber || number.empty())
        return complain(command, ExitUsage, "--date and --number (the cheque number) are required");
    if (!cliReadDate(dateText, cheque.m_date))
        return complain(command, ExitUsage, "\"" + dateText + "\" is not a date (DD.MM.YYYY)");
    if (!openBook(command, exitCode))
        return exitCode;
    // Reloaded so the checks see the master data of the book just opened.
    GetMasterData().reload();
    exitCode = checkAgainstBook(command, cheque, reversal, hasPerson);
    if (exitCode == 0) {
        // Turns the record into an open or cleared cheque; the due date borrowed for the
        // standing-order check is dropped again.
        cheque.m_nextDue.clear();
        cheque.m_cheque = 1;
        cheque.m_chequeCleared = cleared ? 1 : 0;
        cheque.m_chequeNumber = utf8ToCp1252(number);
        if (cheque.Add())
            std::printf("%u\n", cheque.m_id);
        else
            exitCode = complain(command, ExitFailure, "the cheque could not be written");
    }
    // Reached on success and on every failure after openBook, so the book is closed in each of
    // those cases.
    GetGlobalBase().Close();
    return exitCode;
}

int addStandingOrderCommand(CliContext& context)
{
    const std::string command = "add-standing-order";
    CliArgs args(context.args);
    std::string firstText, intervalText, endText;
    const bool hasFirst = args.option("--first", firstText);
    const bool hasInterval = args.option("--interval", intervalText);
    const bool hasEnd = args.option("--end", endText);
    CBuchung order;
    bool reversal = false;
    bool hasPerson = false;
    if (const int code = readBookingFields(command, args, order, reversal, hasPerson))
        return code;
    int exitCode = 0;
    if (!noLeftovers(command, args, 0, exitCode))
        return exitCode;
    if (!hasFirst || !hasInterval)
        return complain(command, ExitUsage, "--first (the first date) and --interval are required");
    if (!cliReadDate(firstText, order.m_nextDue))
        return complain(command, ExitUsage, "\"" + firstText + "\" is not a date (DD.MM.YYYY)");
    uint32_t interval = 0;
    // The interval must read as an id in 0..7; the help text lists the meaning of each value.
    if (!cliReadId(intervalText, interval) || interval > 7)
        return complain(command, ExitUsage,
                        "--interval is 0 (weekly), 1 (every 2 weeks), 2 (every 4 weeks), 3 (monthly), "
                        "4 (every 2 months), 5 (quarterly), 6 (half-yearly) or 7 (yearly)");
    order.m_interval = static_cast<int32_t>(interval);
    if (hasEnd) {
        if (!cliReadDate(endText, order.m_endDate))
            return complain(command, ExitUsage, "\"" + endText + "\" is not a date (DD.MM.YYYY)");
        // The end may equal the first date but not come before it.
        if (order.m_endDate < order.m_nextDue)
            return complain(command, ExitUsage, "--end lies before --first");
    }
    if (!openBook(command, exitCode))
        return exitCode;
    GetMasterData().reload();
    exitCode = checkAgainstBook(command, order, reversal, hasPerson);
    if (exitCode == 0) {
        order.m_standingOrder = 1;
        std::vector<uint32_t> booked;
        // As after OK in the standing-order dialog: what fell due is posted at once.
        if (!order.Add()) {
            exitCode = complain(command, ExitFailure, "the standing order could not be written");
        } else {
            std::printf("%u\n", order.m_id);
            if (!StandingOrderPosting::postDue(order, Date::today(), &booked))
                exitCode = complain(command, ExitFailure, "the due bookings could not all be written");
            for (uint32_t id : booked)
                std::printf("booked %u\n", id);
        }
    }
    GetGlobalBase().Close();
    return exitCode;
}

int postDueCommand(CliContext& context)
{
    const std::string command = "post-due";
    CliArgs args(context.args);
    std::string todayText;
    const bool hasToday = args.option("--today", todayText);
    int exitCode = 0;
    if (!noLeftovers(command, args, 0, exitCode))
        return exitCode;
    // --today replaces the real date for everything due up to that day.
    Date today = Date::today();
    if (hasToday && !cliReadDate(todayText, today))
        return complain(command, ExitUsage, "\"" + todayText + "\" is not a date (DD.MM.YYYY)");
    if (!openBook(command, exitCode))
        return exitCode;
    BookLock lock;
    if (!lock.held())
        return complain(command, ExitFailure, withoutMarkup(cp1252ToUtf8(BookLock::busyText())));
    // The ids are collected now but printed only after the book is closed.
    const std::vector<uint32_t> booked = StandingOrderPosting::postAllDue(today);
    // The posting answers only what it booked; a write the store refused (a full disk) leaves
    // orders due or a journal behind, which is a failure a script must see.
    int stillDue = 0;
    CBuchung order;
    while (order.Next()) {
        Date date;
        // An order still counts as due when it is a standing order, not expired, and DueDates,
        // built the same way the posting builds it, still yields a date. Any such order left after
        // posting means a write was refused.
        DueDates dates(order, today); // what the posting itself takes as due
        if (order.m_standingOrder && !StandingOrderPosting::isExpired(order) && dates.next(date))
            ++stillDue;
    }
    std::error_code error;
    // The error_code form keeps a failing filesystem query from throwing; the journal's presence
    // alone counts as a failure.
    const bool journalLeft = std::filesystem::exists(StandingOrderPosting::journalPath(), error);
    GetGlobalBase().Close();
    for (uint32_t id : booked)
        std::printf("%u\n", id);
    // The booked ids are already on stdout when this failure message goes to stderr.
    if (stillDue > 0 || journalLeft)
        return complain(command, ExitFailure,
                        std::to_string(stillDue) + " standing orders could not be posted; the book could not be written");
    return 0;
}

int clearChequeCommand(CliContext& context)
{
    const std::string command = "clear-cheque";
    CliArgs args(context.args);
    const bool reopen = args.flag("--open");
    int exitCode = 0;
    // Exactly one plain argument, the record id, must remain.
    if (!noLeftovers(command, args, 1, exitCode))
        return exitCode;
    const std::string idText = args.rest().front();
    uint32_t id = 0;
    // Id 0 is refused along with text that does not read as an id.
    if (!cliReadId(idText, id) || id == 0)
        return complain(command, ExitUsage, "\"" + idText + "\" is not a record id");
    if (!openBook(command, exitCode))
        return exitCode;
    CBuchung booking;
    const bool found = booking.Read(id);
    // The record must exist, must not be a standing order and must be a cheque; otherwise the book
    // is closed and the command stops with a usage error.
    if (!found || booking.m_standingOrder || !booking.m_cheque) {
        GetGlobalBase().Close();
        return complain(command, ExitUsage, "record " + idText + " is not a booking paid by cheque");
    }
    // Only the cleared flag changes: --open sets it back to 0, otherwise it becomes 1, even when
    // it already was.
    booking.m_chequeCleared = reopen ? 0 : 1;
    const bool written = booking.Write();
    // Closed before the write result is checked, so both outcomes leave the book closed.
    GetGlobalBase().Close();
    if (!written)
        return complain(command, ExitFailure, "the cheque could not be written");
    std::printf("cheque %u is %s\n", id, reopen ? "open" : "cleared");
    return 0;
}

} // namespace

const CliView standingOrdersView("standing-orders", "",
                                 "the standing orders that touch an account (0 or none: all accounts), sorted by "
                                 "their next date, then the monthly burden (income and expense)",
                                 {}, {}, buildStandingOrders);
const CliView chequesView("cheques", "[--tab 0|1]",
                          "the cheque book: open cheques (tab 0, whatever their date) or cleared cheques of the "
                          "period (tab 1), with the sum and the income and expense totals",
                          {}, {}, buildCheques);
const CliCommand postDueEntry("post-due", "post-due [--today DD.MM.YYYY]",
                              "posts every standing order that fell due by today, as the program's start does, "
                              "and prints the ids of the bookings made",
                              postDueCommand);
const CliCommand addChequeEntry(
    "add-cheque",
    "add-cheque --date DD.MM.YYYY --number TEXT [--cleared] --kind 1|2|3 --account ID [--target ID] "
    "[--category ID] [--person ID] --amount TEXT [--note TEXT] [--yes]",
    "adds a booking paid (or received) by cheque, open or, with --cleared, cleared by the bank; prints its id",
    addChequeCommand);
const CliCommand addStandingOrderEntry(
    "add-standing-order",
    "add-standing-order --first DD.MM.YYYY --interval 0..7 [--end DD.MM.YYYY] --kind 1|2|3 --account ID "
    "[--target ID] [--category ID] [--person ID] --amount TEXT [--note TEXT] [--yes]",
    "adds a standing order (interval 0 weekly, 1 every 2 weeks, 2 every 4 weeks, 3 monthly, 4 every 2 months, "
    "5 quarterly, 6 half-yearly, 7 yearly) that first falls due on --first; prints its id, then posts what is due "
    "by today as the dialog's OK does and prints \"booked ID\" for each booking",
    addStandingOrderCommand);
const CliCommand clearChequeEntry("clear-cheque", "clear-cheque ID [--open]",
                                  "marks a cheque as cleared by the bank (or open again with --open)",
                                  clearChequeCommand);
