// The budget commands of zaldero-cli: set-budget writes a category's monthly budgets as
// the budget dialog does.

#include "base/Amount.h"
#include "base/Cp1252.h"
#include "cli/CliCommand.h"
#include "ledger/BudgetModel.h"
#include "store/Gruppen.h"
#include "store/MasterData.h"
#include "store/RecordFileCheck.h"
#include "store/Stammdaten.h"
#include "store/VarBase.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Exit codes: 1 when the book cannot be read or written, and 2 for a mistake on the command line
// or an unsuitable category.
constexpr int ExitFailure = 1;
constexpr int ExitUsage = 2;

// Prints the message on stderr behind the command prefix and hands the code back, so a caller can
// return complain(...) in one step.
int complain(int code, const std::string& message)
{
    std::fprintf(stderr, "zaldero-cli set-budget: %s\n", message.c_str());
    return code;
}

// Splits at every separator and keeps empty parts: "a,,b" gives three parts and "" gives one empty
// part, so an empty --months text never counts as twelve amounts.
std::vector<std::string> split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        const size_t at = text.find(separator, start);
        parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos)
            return parts;
        start = at + 1;
    }
}

// Budgets are never negative: an amount that ReadAmount accepts is still refused below zero.
bool readBudgetAmount(const std::string& text, const std::string& separator, int32_t& cents)
{
    return ReadAmount(text, separator, cents) && cents >= 0;
}

// Twelve amounts separated by "," (amounts then take a decimal point: 12.50) or by ";"
// (so that amounts may keep a decimal comma: 12,50).
bool readMonths(const std::string& text, const std::string& separator, std::array<int32_t, 12>& months)
{
    // Tries ";" first. "1,50;2;...;12" splits into twelve parts, while a plain ","-list gives one
    // part here and falls through to the "," split.
    std::vector<std::string> parts = split(text, ';');
    if (parts.size() != 12)
        parts = split(text, ',');
    if (parts.size() != 12)
        return false;
    // A text without any ";" must have been split at ",", so its decimals take "."; otherwise the
    // book's decimal separator from the settings applies, e.g. "12,50" when that separator is ",".
    for (size_t i = 0; i < 12; ++i) {
        // Inside a ","-separated list only a point can separate the decimals.
        const std::string decimal = text.find(';') == std::string::npos ? "." : separator;
        if (!readBudgetAmount(parts[i], decimal, months[i]))
            return false;
    }
    return true;
}

bool readId(const std::string& text, uint32_t& id)
{
    // Digits only and at most ten of them, so strtoull cannot overflow; the range check then drops
    // 0 and ten-digit values above 4294967295, such as "4294967296".
    if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const unsigned long long value = std::strtoull(text.c_str(), nullptr, 10);
    if (value == 0 || value > 0xFFFFFFFFull)
        return false;
    id = static_cast<uint32_t>(value);
    return true;
}

int setBudgetCommand(CliContext& context)
{
    // Every option is taken before hasError, unknownOptions and rest are asked, since those report
    // only what option and flag left untaken.
    CliArgs args(context.args);
    std::string categoryText, monthlyText, monthsText;
    const bool hasCategory = args.option("--category", categoryText);
    const bool hasMonthly = args.option("--monthly", monthlyText);
    const bool hasMonths = args.option("--months", monthsText);
    const bool none = args.flag("--none");
    if (args.hasError())
        return complain(ExitUsage, args.error());
    if (!args.unknownOptions().empty())
        return complain(ExitUsage, "unknown option " + args.unknownOptions().front());
    if (!args.rest().empty())
        return complain(ExitUsage, "unexpected argument \"" + args.rest().front() + "\"");
    uint32_t categoryId = 0;
    if (!hasCategory || !readId(categoryText, categoryId))
        return complain(ExitUsage, "--category needs a category id");
    // Each bool counts as 0 or 1, so the sum is 1 only when exactly one of the three was given.
    if (int(hasMonthly) + int(hasMonths) + int(none) != 1)
        return complain(ExitUsage, "give exactly one of --monthly AMOUNT, --months A1,...,A12 and --none");

    CVarBase& base = GetGlobalBase();
    // The record file is checked before anything is opened, so a missing or damaged book ends the
    // command untouched.
    const RecordFileCheck check(base.GetFileName());
    if (check.state() == RecordFileCheck::State::Missing)
        return complain(ExitFailure, "there is no book at " + base.GetFileName());
    if (check.state() == RecordFileCheck::State::Damaged)
        return complain(ExitFailure, "the record file " + base.GetFileName() + " is damaged: " + check.problem());
    CStammdaten settings;
    // The settings are read before any amount is parsed because the decimal separator of --monthly
    // and of ";"-lists comes from them.
    const std::string separator = settings.GetKomma();
    SetAmountFormat(AmountFormat{separator, settings.GetWaehrung()});

    // Zero-filled, so --none passes twelve zeros together with a false budget flag.
    std::array<int32_t, 12> months{};
    if (hasMonthly) {
        int32_t cents = 0;
        if (!readBudgetAmount(monthlyText, separator, cents))
            return complain(ExitUsage, "\"" + monthlyText + "\" is not an amount of zero or more");
        months.fill(cents);
    } else if (hasMonths && !readMonths(monthsText, separator, months)) {
        return complain(ExitUsage, "--months needs twelve amounts of zero or more, separated by \",\" (12.50) or "
                                   "\";\" (12,50)");
    }

    if (!base.Open())
        return ExitFailure;
    GetMasterData().reload();
    const CategoryEntry& entry = GetMasterData().categories.find(categoryId);
    // An entry whose id differs from the asked id counts as no such category; each return after
    // Open closes the book first.
    if (entry.id != categoryId) {
        base.Close();
        return complain(ExitUsage, "there is no category " + std::to_string(categoryId));
    }
    const int kind = GetMasterData().categories.GetEffectiveKind(entry);
    // Only categories whose effective kind is expense or none accept a budget.
    if (kind != CategoryKind::Expense && kind != CategoryKind::None) {
        base.Close();
        return complain(ExitUsage, "category " + std::to_string(categoryId) + " (" + cp1252ToUtf8(entry.name) +
                                       ") is no expense category and takes no budget");
    }
    // The second argument says whether a budget is set at all; the book is closed whether or not
    // the write succeeded.
    const bool written = BudgetModel::setBudget(categoryId, !none, months);
    base.Close();
    return written ? 0 : complain(ExitFailure, "the category could not be written");
}

} // namespace

// Constructing this static object registers set-budget in the command list during static
// initialization.
const CliCommand setBudgetCommandEntry(
    "set-budget", "set-budget --category ID (--monthly AMOUNT | --months A1,...,A12 | --none)",
    "sets the monthly budget of an expense category: one amount for every month, twelve amounts January to "
    "December (\",\"-separated with decimal points, or \";\"-separated), or no budget",
    setBudgetCommand);
