// The bookkeeping commands of zaldero-cli: the booking list as the view shows it.

#include "base/Amount.h"
#include "base/Cp1252.h"
#include "base/DateFormat.h"
#include "base/StringTable.h"
#include "cli/CliCommand.h"
#include "ledger/BookingListModel.h"
#include "ledger/LedgerSession.h"
#include "store/MasterData.h"
#include "store/RecordFileCheck.h"
#include "store/Stammdaten.h"
#include "store/VarBase.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int ExitFailure = 1;
constexpr int ExitUsage = 2;
constexpr int IncomeTextId = 4105;
constexpr int ExpenseTextId = 4106;

int complain(int code, const std::string& message)
{
    std::fprintf(stderr, "zaldero-cli bookings: %s\n", message.c_str());
    return code;
}

bool readId(const std::string& text, uint32_t& id)
{
    if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const unsigned long long value = std::strtoull(text.c_str(), nullptr, 10);
    if (value > 0xFFFFFFFFull)
        return false;
    id = static_cast<uint32_t>(value);
    return true;
}

void printLine(const std::string& cp1252)
{
    std::printf("%s\n", cp1252ToUtf8(cp1252).c_str());
}

int bookingsCommand(CliContext& context)
{
    CliArgs args(context.args);
    std::string accountText, fromText, toText;
    const bool hasAccount = args.option("--account", accountText);
    const bool hasFrom = args.option("--from", fromText);
    const bool hasTo = args.option("--to", toText);
    if (args.hasError())
        return complain(ExitUsage, args.error());
    if (!args.unknownOptions().empty())
        return complain(ExitUsage, "unknown option " + args.unknownOptions().front());
    if (!args.rest().empty())
        return complain(ExitUsage, "unexpected argument \"" + args.rest().front() + "\"");
    if (hasFrom != hasTo)
        return complain(ExitUsage, "--from and --to go together");

    uint32_t account = 0;
    if (hasAccount && !readId(accountText, account))
        return complain(ExitUsage, "--account needs an account id (0 for all accounts)");
    Period period = Period::currentMonth();
    if (hasFrom) {
        const Date from = ReadDate(fromText, DateFormat::DayMonthYearDot);
        const Date to = ReadDate(toText, DateFormat::DayMonthYearDot);
        if (!from.isSet())
            return complain(ExitUsage, "\"" + fromText + "\" is not a date (DD.MM.YYYY)");
        if (!to.isSet())
            return complain(ExitUsage, "\"" + toText + "\" is not a date (DD.MM.YYYY)");
        if (to < from)
            return complain(ExitUsage, "--to lies before --from");
        period = Period(from, to);
    }

    CVarBase& base = GetGlobalBase();
    const RecordFileCheck check(base.GetFileName());
    if (check.state() == RecordFileCheck::State::Missing)
        return complain(ExitFailure, "there is no book at " + base.GetFileName());
    if (check.state() == RecordFileCheck::State::Damaged && !base.isReadOnly())
        return complain(ExitFailure, "the record file " + base.GetFileName() + " is damaged: " + check.problem());

    CStammdaten settings;
    SetAmountFormat(AmountFormat{settings.GetKomma(), settings.GetWaehrung()});
    if (!base.Open())
        return ExitFailure;
    GetMasterData().reload();
    if (account && GetMasterData().accounts.find(account).id != account) {
        base.Close();
        return complain(ExitUsage, "there is no account " + std::to_string(account));
    }

    LedgerSession::reset();
    LedgerSession::setCurrentAccount(account);
    LedgerSession::currentPeriod() = period;
    BookingListModel model;
    model.fill();
    base.Close();

    printLine(model.headerText());
    for (const BookingRow& row : model.rows()) {
        std::string line = std::to_string(row.id);
        for (const std::string& cell : row.cells)
            line += "\t" + cell;
        printLine(line);
    }
    printLine(model.statusLabel({}) + "\t" + model.statusValueText({}));
    printLine(LoadText(IncomeTextId) + "\t" + BookingListModel::amountCell(model.incomeTotal()));
    printLine(LoadText(ExpenseTextId) + "\t" + BookingListModel::amountCell(model.expenseTotal()));
    return 0;
}

} // namespace

const CliCommand bookingsCommandEntry("bookings", "bookings [--account ID] [--from DD.MM.YYYY --to DD.MM.YYYY]",
                                      "lists the bookings of an account (0 or none: all accounts) in a period (none: "
                                      "the current month) as the booking list shows them, with the status bar and "
                                      "the income and expense totals",
                                      bookingsCommand);
