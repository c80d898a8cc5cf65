// The book commands of zaldero-cli: init, add-booking, records, delete.

#include "banking/BankingItem.h"
#include "banking/BankingKonto.h"
#include "banking/TurnoverStore.h"
#include "base/Amount.h"
#include "base/Cp1252.h"
#include "base/DateFormat.h"
#include "base/Language.h"
#include "base/MessageSink.h"
#include "base/StringTable.h"
#include "cli/CliCommand.h"
#include "ledger/BookingEntry.h"
#include "ledger/MasterDataMaintenance.h"
#include "ledger/StandardBookings.h"
#include "store/Buchung.h"
#include "store/FirstRun.h"
#include "store/Gruppen.h"
#include "store/Konto.h"
#include "store/MasterData.h"
#include "store/Person.h"
#include "store/RecordFileCheck.h"
#include "store/Stammdaten.h"
#include "store/StandardBuchung.h"
#include "store/VarBase.h"
#include "store/Waehrung.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Implements four command-line commands on the book file. init writes the first-run records into
// an empty book. add-booking checks its options and passes a booking through the entry dialog's
// model before writing it. records prints every stored record as one tab-separated line, and
// delete removes one record by id under the program's deletion rules. Each command reads its
// CliArgs, rejects leftovers with checkLeftovers, then calls checkBook before touching the book;
// usage mistakes exit with 2 and other failures with 1. add-booking and delete put their own
// MessageSink around the shared checks so that flags answer the dialogs' questions, and they set
// the sink back to null afterwards.
constexpr int ExitFailure = 1;
constexpr int ExitUsage = 2;

// Prints the command's name and the message to stderr and returns ExitUsage, so a caller can
// return its result directly.
int usageError(const std::string& command, const std::string& message)
{
    std::fprintf(stderr, "zaldero-cli %s: %s\n", command.c_str(), message.c_str());
    return ExitUsage;
}

// Same output as usageError, but returns ExitFailure for faults met while the command runs rather
// than mistakes in how it was called.
int failure(const std::string& command, const std::string& message)
{
    std::fprintf(stderr, "zaldero-cli %s: %s\n", command.c_str(), message.c_str());
    return ExitFailure;
}

// Options left over or positional arguments a command does not take are mistakes.
bool checkLeftovers(const std::string& command, const CliArgs& args, size_t positionalAllowed, int& exitCode)
{
    // A parse error is reported first, then the first unknown option, then the first extra
    // positional argument: only one mistake is shown per run.
    if (args.hasError()) {
        exitCode = usageError(command, args.error());
        return false;
    }
    const auto unknown = args.unknownOptions();
    if (!unknown.empty()) {
        exitCode = usageError(command, "unknown option " + unknown.front());
        return false;
    }
    // rest() holds the positional arguments; with positionalAllowed 1 and the arguments "5 6",
    // rest()[1] is "6", the first one too many.
    if (args.rest().size() > positionalAllowed) {
        exitCode = usageError(command, "unexpected argument \"" + args.rest()[positionalAllowed] + "\"");
        return false;
    }
    return true;
}

// A whole unsigned decimal number, nothing else.
bool parseUnsigned(const std::string& text, uint32_t& value)
{
    // Ten digits at most keep n within unsigned long long; a sign, a space or an empty text is
    // refused.
    if (text.empty() || text.size() > 10)
        return false;
    unsigned long long n = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        n = n * 10 + static_cast<unsigned>(c - '0');
    }
    // "4294967295" passes and "4294967296" has ten digits but is refused here, since it does not
    // fit in uint32_t.
    if (n > 0xFFFFFFFFull)
        return false;
    value = static_cast<uint32_t>(n);
    return true;
}

// Opens the book's shape for a command: a damaged file stops every command.
bool checkBook(const std::string& command, bool mustExist, int& exitCode)
{
    // The path comes from the global base, so every command checks the same file that the record
    // classes read.
    const std::string path = GetGlobalBase().GetFileName();
    const RecordFileCheck check(path);
    // Any state other than Damaged or Missing falls to default and lets the command go on.
    switch (check.state()) {
    case RecordFileCheck::State::Damaged:
        // --read-only reads a damaged book as it is.
        if (GetGlobalBase().isReadOnly())
            return true;
        exitCode = failure(command, "the record file " + path + " is damaged: " + check.problem());
        return false;
    case RecordFileCheck::State::Missing:
        // Only init passes mustExist false, so it alone goes on without a record file.
        if (mustExist) {
            exitCode = failure(command, "there is no record file at " + path + " (run \"zaldero-cli init\" first)");
            return false;
        }
        return true;
    default:
        return true;
    }
}

int runInit(CliContext& context)
{
    CliArgs args(context.args);
    int exitCode = 0;
    // The || short-circuits, so checkBook runs only when the arguments are right, and exitCode
    // holds whichever check failed.
    if (!checkLeftovers("init", args, 0, exitCode) || !checkBook("init", false, exitCode))
        return exitCode;
    // Refusing a book that already holds records keeps init from writing the default records a
    // second time.
    if (!IsBookEmpty()) {
        std::fprintf(stderr, "zaldero-cli init: the book %s already holds records; nothing was changed\n",
                     GetGlobalBase().GetFileName().c_str());
        return ExitFailure;
    }
    // The default records are written in the current language.
    if (!CreateFirstRunRecords(GetLanguage()))
        return failure("init", "the default records could not be written");
    // The counts in this message are fixed text, not read back from what CreateFirstRunRecords
    // wrote.
    std::printf("created 28 categories, 3 accounts and 1 person in %s\n", GetGlobalBase().GetFileName().c_str());
    return 0;
}

// Stands in for the user at the entry dialog's questions and small dialogs: the hint
// before a negative amount is answered by --yes; there is no account, person or
// currency dialog to fill in.
class CliEntryHost : public BookingEntryHost
{
public:
    explicit CliEntryHost(bool yes) : m_yes(yes) {}
    // Records that the question was asked, so the caller can tell a refused negative amount from
    // other amount failures; only --yes answers Ok.
    int negativeAmountHint(const std::string&, bool&) override
    {
        m_askedNegative = true;
        return m_yes ? MessageResult::Ok : MessageResult::Cancel;
    }
    bool askedNegative() const { return m_askedNegative; }

private:
    bool m_yes;
    bool m_askedNegative = false;
};

// Keeps the entry checks' messages (German markup) so that the command can say in its
// own words what failed; the last one is shown when there are no such words.
class CollectingSink : public MessageSink
{
public:
    // Only the last message is kept, and the check gets the default answer for the style, as if
    // the user had taken the default button.
    int showMessage(const std::string& text, unsigned style) override
    {
        m_last = text;
        return defaultAnswer(style);
    }
    // Markup is removed before the CP1252 text is converted to UTF-8 for the terminal.
    std::string lastPlain() const { return cp1252ToUtf8(withoutMarkup(m_last)); }

private:
    std::string m_last;
};

int runAddBooking(CliContext& context)
{
    const std::string cmd = "add-booking";
    CliArgs args(context.args);
    std::string dateText, kindText, accountText, targetText, categoryText, personText, amountText, note;
    // Each option's presence is kept apart from its text, so the required ones can be checked
    // together further down.
    const bool hasDate = args.option("date", dateText);
    const bool hasKind = args.option("kind", kindText);
    const bool hasAccount = args.option("account", accountText);
    const bool hasTarget = args.option("target", targetText);
    const bool hasCategory = args.option("category", categoryText);
    const bool hasPerson = args.option("person", personText);
    const bool hasAmount = args.option("amount", amountText);
    // --note is optional; when it is absent, note stays empty.
    args.option("note", note);
    const bool yes = args.flag("yes");
    int exitCode = 0;
    if (!checkLeftovers(cmd, args, 0, exitCode))
        return exitCode;
    // Checked after checkLeftovers, so an unknown option is reported before a missing required
    // one.
    if (!hasDate || !hasKind || !hasAccount || !hasAmount)
        return usageError(cmd, "--date, --kind, --account and --amount are required");

    CBuchung booking;
    booking.m_date = ReadDate(dateText);
    // An unset date means ReadDate could not read the text.
    if (!booking.m_date.isSet())
        return usageError(cmd, "\"" + dateText + "\" is not a date");
    uint32_t kind = 0;
    // Only 1, 2 or 3 pass: "0" and "4" give the usage message, and so does any text that is not a
    // number.
    if (!parseUnsigned(kindText, kind) || kind < 1 || kind > 3)
        return usageError(cmd, "--kind must be 1 (income), 2 (expense) or 3 (transfer)");
    booking.m_kind = static_cast<int32_t>(kind);
    // Account 0 is refused; target, category and person may be 0 here, which the checks below
    // treat as none given.
    if (!parseUnsigned(accountText, booking.m_account) || booking.m_account == 0)
        return usageError(cmd, "--account needs an account id");
    if (hasTarget && !parseUnsigned(targetText, booking.m_targetAccount))
        return usageError(cmd, "--target needs an account id");
    if (hasCategory && !parseUnsigned(categoryText, booking.m_category))
        return usageError(cmd, "--category needs a category id");
    if (hasPerson && !parseUnsigned(personText, booking.m_person))
        return usageError(cmd, "--person needs a person id");

    // The book is opened only after the pure syntax checks, so such mistakes are reported even
    // when there is no record file.
    if (!checkBook(cmd, true, exitCode))
        return exitCode;
    // The decimal separator and home currency come from the book's settings; SetAmountFormat makes
    // FormatAmount in the message below use them.
    CStammdaten settings;
    SetAmountFormat(AmountFormat{settings.GetKomma(), settings.GetWaehrung()});
    {
        Amount amount = 0;
        std::string currency;
        bool tooLarge = false;
        // The amount is read here only to check it; the value is dropped with this scope, and
        // tooLarge tells an overlong amount from text that is no amount.
        if (!ReadAmountWithCurrency(amountText, settings.GetKomma(), amount, currency, &tooLarge))
            return usageError(cmd, "\"" + amountText + "\" is " +
                                       (tooLarge ? "beyond the largest amount, " + FormatAmount(MaxAmount)
                                                 : std::string("not an amount")));
    }

    // The entry dialog offers only what the book holds: its choosers cannot name an
    // account, category or person that is not there.
    CKonto account;
    // The account has to exist in the book, as it would in the dialog's chooser.
    if (!account.Read(booking.m_account))
        return usageError(cmd, "there is no account with id " + accountText);
    // A transfer needs an existing target that differs from the source; any other kind must not
    // give --target.
    if (booking.m_kind == BookingKind::Transfer) {
        if (booking.m_targetAccount == 0)
            return usageError(cmd, "a transfer needs --target with the account it goes to");
        if (booking.m_targetAccount == booking.m_account)
            return usageError(cmd, "a transfer needs two different accounts");
        CKonto target;
        if (!target.Read(booking.m_targetAccount))
            return usageError(cmd, "there is no account with id " + targetText);
    } else if (booking.m_targetAccount != 0) {
        return usageError(cmd, "--target is only for transfers (--kind 3)");
    }
    // Reloaded so that the category and currency lookups below see the book as it is now.
    GetMasterData().reload();
    if (booking.m_category != 0) {
        CGruppen category;
        if (!category.Read(booking.m_category))
            return usageError(cmd, "there is no category with id " + categoryText);
        // The entry dialog offers only the categories of the booking's kind (a
        // sub-category through its main category) and those of no kind.
        const CategoryList& categories = GetMasterData().categories;
        // Example: with --kind 2, a category whose effective kind is 1 is refused, while one of
        // kind None passes for every kind.
        const int categoryKind = categories.GetEffectiveKind(categories.find(booking.m_category));
        if (categoryKind != CategoryKind::None && categoryKind != booking.m_kind)
            return usageError(cmd, "category " + categoryText + " is not a category of kind " + kindText);
    }
    if (booking.m_person != 0) {
        CPerson person;
        if (!person.Read(booking.m_person))
            return usageError(cmd, "there is no person with id " + personText);
    }

    // From here on the booking goes through the entry dialog's own model and checks.
    booking.m_note = utf8ToCp1252(note);
    // The length is checked after conversion to CP1252, so it counts the characters as stored, not
    // UTF-8 bytes.
    if (booking.m_note.size() > size_t(CBuchung::MaxNoteLength))
        return usageError(cmd, "--note takes at most " + std::to_string(CBuchung::MaxNoteLength) +
                                   " characters, as the entry dialog does (" + std::to_string(booking.m_note.size()) +
                                   " given)");
    CliEntryHost host(yes);
    // The host answers the dialog's questions for BookingEntry; the date and amount are given
    // again as typed, so the entry's own parsing sees the user's text.
    BookingEntry entry(booking, &host);
    entry.setDateText(dateText);
    if (!entry.setAmountText(amountText))
        return usageError(cmd, "\"" + amountText + "\" is not an amount");
    // A currency new to the book is created only once the booking passes the checks: a
    // refused command leaves the book as it was.
    std::string newCurrency = entry.currencyCode();
    // Upper-cased, so "usd" and "USD" count as the same code.
    for (char& c : newCurrency)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Cleared for the home currency or a code the book already has, so newCurrency stays non-empty
    // only for a currency that has to be created.
    if (newCurrency == settings.GetWaehrung() || GetMasterData().currencies.findCode(newCurrency).id)
        newCurrency.clear();
    // A new currency starts at rate 1: the checks see the amount as typed.
    const int32_t typedAmount = booking.m_amount;
    if (!newCurrency.empty())
        entry.setAmount(typedAmount);
    CollectingSink messages;
    // The sink is installed only around ok(), so only the entry checks' messages are collected,
    // and it is reset before anything else can show a message.
    setMessageSink(&messages);
    const bool accepted = entry.ok();
    setMessageSink(nullptr);
    if (!accepted) {
        // focus() names the control the failed check points at, which picks the wording below.
        switch (entry.focus()) {
        case EntryControl::Date:
            // A day beyond the month's length gets its own message, apart from a date outside the
            // allowed range.
            if (entry.dateDoesNotExist())
                return usageError(cmd, "\"" + dateText + "\" does not exist: its month is shorter");
            return usageError(cmd, "the date must lie between 01.01.1990 and 31.12.2099");
        case EntryControl::Amount:
            // A refusal after the negative-amount question means --yes was missing; the message
            // names expense or income from the booking's kind.
            if (host.askedNegative())
                return usageError(cmd, "a negative amount books a reversed " +
                                           std::string(booking.m_kind == BookingKind::Expense ? "expense" : "income") +
                                           "; the entry dialog asks first: give --yes to book it");
            if (booking.m_amount == 0)
                return usageError(cmd, "the amount must not be 0");
            break;
        default:
            break;
        }
        // When no case above has its own words, the last collected message is shown, stripped of
        // markup.
        return usageError(cmd, messages.lastPlain());
    }
    // The currency is written only after ok() accepted the booking; if writing it fails, the
    // booking is not written either.
    if (!newCurrency.empty()) {
        CWaehrung currency;
        currency.m_code = newCurrency;
        currency.m_rate = CWaehrung::UnitRate;
        if (!currency.Add())
            return failure(cmd, "the currency " + newCurrency + " could not be written");
        booking.m_typedAmount = typedAmount;
    }
    // The booking is marked as entered by hand before Add, then m_id is printed on stdout after
    // Add succeeds.
    booking.markEnteredByHand();
    if (!booking.Add())
        return failure(cmd, "the booking could not be written");
    std::printf("%u\n", booking.m_id);
    return 0;
}

// ---- records ----

std::string text(const std::string& cp1252)
{
    // Record texts are stored in CP1252 and converted for output.
    std::string utf8 = cp1252ToUtf8(cp1252);
    // One record per line: line breaks and tabs inside a text would split it.
    for (char& c : utf8) {
        // Replacing tabs and line breaks with spaces keeps each record on one line with a fixed
        // set of columns.
        if (c == '\t' || c == '\n' || c == '\r')
            c = ' ';
    }
    return utf8;
}

std::string date(const Date& value)
{
    // An unset date gives an empty field, so the columns after it do not shift.
    if (!value.isSet())
        return {};
    char buffer[32];
    // Written as DD.MM.YYYY with zero padding, the same form the date range message uses.
    std::snprintf(buffer, sizeof(buffer), "%02d.%02d.%04d", value.day, value.month, value.year);
    return buffer;
}

// Each flag sets one bit, the first flag in bit 0 and any non-zero value counting as set: {1, 0,
// 1} gives 1 | 4 = 5.
int flagByte(std::initializer_list<int> flags)
{
    int byte = 0;
    int bit = 0;
    for (int flag : flags) {
        if (flag)
            byte |= 1 << bit;
        ++bit;
    }
    return byte;
}

using Fields = std::vector<std::string>;

Fields fieldsOf(const CBuchung& r)
{
    // The fields follow the four header columns that collect writes, in this fixed order; the
    // eight flags form one number from 0 to 255.
    return {date(r.m_entryDate),
            date(r.m_date),
            text(r.m_note),
            std::to_string(r.m_kind),
            std::to_string(r.m_account),
            std::to_string(r.m_targetAccount),
            std::to_string(r.m_category),
            std::to_string(r.m_person),
            std::to_string(r.m_amount),
            std::to_string(flagByte({r.m_standingOrder, r.m_unusedFlag, r.m_autoNote, r.m_cheque, r.m_chequeCleared,
                                     r.m_reservedFlags[0], r.m_reservedFlags[1], r.m_reservedFlags[2]})),
            date(r.m_nextDue),
            date(r.m_endDate),
            std::to_string(r.m_interval),
            text(r.m_chequeNumber)};
}

Fields fieldsOf(const CGruppen& r)
{
    Fields fields{std::to_string(r.m_parent), std::to_string(r.m_kind), std::to_string(r.m_symbol), text(r.m_name),
                  text(r.m_defaultNote)};
    // One column per element of m_budgets, then the flag byte and the text id, so the flags stand
    // after all budget columns.
    for (int32_t budget : r.m_budgets)
        fields.push_back(std::to_string(budget));
    fields.push_back(std::to_string(
        flagByte({r.m_hasBudget, r.m_reservedFlags[0], r.m_reservedFlags[1], r.m_reservedFlags[2], r.m_reservedFlags[3],
                  r.m_reservedFlags[4], r.m_reservedFlags[5], r.m_reservedFlags[6]})));
    fields.push_back(std::to_string(r.m_nameTextId));
    return fields;
}

Fields fieldsOf(const CWaehrung& r)
{
    return {text(r.m_code), std::to_string(r.m_rate)};
}

Fields fieldsOf(const CKonto& r)
{
    return {std::to_string(r.m_symbol), text(r.m_name), std::to_string(r.m_openingBalance),
            std::to_string(r.m_nameTextId)};
}

Fields fieldsOf(const CPerson& r)
{
    return {text(r.m_name), std::to_string(r.m_symbol), std::to_string(r.m_nameTextId)};
}

Fields fieldsOf(const CStandardBuchung& r)
{
    return {text(r.m_note),
            std::to_string(r.m_kind),
            std::to_string(r.m_account),
            std::to_string(r.m_targetAccount),
            std::to_string(r.m_category),
            std::to_string(r.m_person),
            std::to_string(r.m_amount)};
}

// A record of a class this tool has no field list for: the block headers say its id
// and place; its fields are left unread.
class RawRecord : public CVarData
{
public:
    // Init is called in the constructor, so the CVarData base holds an initialised record before
    // Read or Next.
    explicit RawRecord(int typeCode) : CVarData(typeCode) { Init(); }
    void Init() override {}
    void Serialize(CVarBuffer&) override {}
};

// Every stored class of the book, for listing and deleting.
constexpr int knownTypes[] = {CGruppen::TypeCode,
                              CBuchung::TypeCode,
                              CWaehrung::TypeCode,
                              CKonto::TypeCode,
                              CPerson::TypeCode,
                              CStandardBuchung::TypeCode,
                              21,
                              101,
                              102};

// firstBlock is kept apart from the text so lines of different classes can be sorted by place in
// the file.
struct Line
{
    uint32_t firstBlock;
    std::string text;
};

// Next steps through every record of the class; each line holds type code, id, first block and
// block count, then the record's own fields.
template <typename Record> void collect(std::vector<Line>& lines)
{
    Record record;
    while (record.Next()) {
        std::string line = std::to_string(record.typeCode()) + '\t' + std::to_string(record.id()) + '\t' +
                           std::to_string(record.firstBlock()) + '\t' + std::to_string(record.blockCount());
        for (const std::string& field : fieldsOf(record))
            line += '\t' + field;
        lines.push_back(Line{record.firstBlock(), std::move(line)});
    }
}

// Without a field list, a line carries only the four header columns.
void collectRaw(int typeCode, std::vector<Line>& lines)
{
    RawRecord record(typeCode);
    while (record.Next()) {
        lines.push_back(Line{record.firstBlock(), std::to_string(typeCode) + '\t' + std::to_string(record.id()) + '\t' +
                                                      std::to_string(record.firstBlock()) + '\t' +
                                                      std::to_string(record.blockCount())});
    }
}

// Codes that are not handled here go to collectRaw, so any --type from 1 to 255 is accepted, and a
// code with no records prints nothing.
void collectType(int typeCode, std::vector<Line>& lines)
{
    switch (typeCode) {
    case CGruppen::TypeCode:
        collect<CGruppen>(lines);
        break;
    case CBuchung::TypeCode:
        collect<CBuchung>(lines);
        break;
    case CWaehrung::TypeCode:
        collect<CWaehrung>(lines);
        break;
    case CKonto::TypeCode:
        collect<CKonto>(lines);
        break;
    case CPerson::TypeCode:
        collect<CPerson>(lines);
        break;
    case CStandardBuchung::TypeCode:
        collect<CStandardBuchung>(lines);
        break;
    default:
        collectRaw(typeCode, lines);
        break;
    }
}

int runRecords(CliContext& context)
{
    CliArgs args(context.args);
    std::string typeText;
    const bool hasType = args.option("type", typeText);
    int exitCode = 0;
    if (!checkLeftovers("records", args, 0, exitCode))
        return exitCode;
    uint32_t type = 0;
    // A type code outside 1 to 255, or one that is not a number, is a usage mistake.
    if (hasType && (!parseUnsigned(typeText, type) || type < 1 || type > 255))
        return usageError("records", "--type needs a type code from 1 to 255");
    if (!checkBook("records", true, exitCode))
        return exitCode;

    std::vector<Line> lines;
    if (hasType) {
        // With --type the lines stay in the order Next gives them; without it, the classes are
        // listed one after another and then sorted.
        collectType(static_cast<int>(type), lines);
    } else {
        for (int code : knownTypes)
            collectType(code, lines);
        // Sorting by first block puts the lines of all classes in the order they lie in the file.
        std::sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) { return a.firstBlock < b.firstBlock; });
    }
    std::string out;
    for (const Line& line : lines) {
        out += line.text;
        out += '\n';
        // Output is written in pieces once it passes 65536 bytes, so a large book is not held in
        // memory as one string.
        if (out.size() > 1 << 16) {
            std::fwrite(out.data(), 1, out.size(), stdout);
            out.clear();
        }
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    // The fflush result decides the exit code, so a failed write to stdout ends with 1.
    return std::fflush(stdout) == 0 ? 0 : ExitFailure;
}

// The user at the delete commands' questions: the command line itself confirms a
// deletion; a warning that more goes with it (an account's bookings, a standing order)
// is accepted only with --force, and a category in use needs --replace with the
// category its bookings move to, as the replacement dialog would ask.
class CliDeleteAnswers : public MessageSink, public MasterDataHost
{
public:
    CliDeleteAnswers(bool force, uint32_t replacement) : m_force(force), m_replacement(replacement) {}

    // A question with the question icon is answered Ok, since the command line already confirms
    // the deletion; only other messages are kept.
    int showMessage(const std::string& text, unsigned style) override
    {
        const unsigned icon = style & MessageStyle::IconMask;
        // Any button set other than Ok alone counts as a question.
        const bool question = (style & MessageStyle::ButtonMask) != MessageStyle::Ok;
        if (question && icon == MessageStyle::IconQuestion)
            return MessageResult::Ok;
        m_message = cp1252ToUtf8(withoutMarkup(text));
        if (question && icon == MessageStyle::IconWarning) {
            // A warning question passes only with --force; without it, the refusal is noted so
            // why() can name the flag.
            m_needsForce = !m_force;
            return m_force ? MessageResult::Ok : MessageResult::Cancel;
        }
        return defaultAnswer(style);
    }
    // With no --replace the replacement is refused and noted; otherwise the id given with
    // --replace is handed back.
    bool chooseReplacement(uint32_t, uint32_t& replacementId) override
    {
        m_needsReplacement = m_replacement == 0;
        replacementId = m_replacement;
        return m_replacement != 0;
    }
    // Why a deletion was refused, in the words of the message box.
    std::string why() const
    {
        // A missing replacement is named first, then a missing --force, then the last message, or
        // a plain text when no message came.
        if (m_needsReplacement)
            return "bookings use this category; give --replace ID with the category they move to";
        if (m_needsForce)
            return m_message + " (give --force to delete them as well)";
        return m_message.empty() ? std::string("the record could not be deleted") : m_message;
    }

private:
    bool m_force;
    uint32_t m_replacement;
    bool m_needsForce = false;
    bool m_needsReplacement = false;
    std::string m_message;
};

// Goes through every banking item and counts those whose m_bankAccount equals the given id; 0
// means none.
size_t turnoversOf(uint32_t bankAccount)
{
    size_t count = 0;
    CBankingItem item;
    while (item.Next())
        count += item.m_bankAccount == bankAccount ? 1 : 0;
    return count;
}

bool deleteBooking(uint32_t id, MessageSink& answers)
{
    constexpr int DeleteStandingOrderId = 207;
    CBuchung booking;
    if (!booking.Read(id))
        return false;
    // A standing order asks the warning first; through CliDeleteAnswers that passes only with
    // --force.
    if (booking.m_standingOrder &&
        answers.showMessage(LoadText(DeleteStandingOrderId), MessageStyle::OkCancel | MessageStyle::IconWarning |
                                                                 MessageStyle::DefaultButton2) != MessageResult::Ok)
        return false;
    // The deletion takes effect by clearing m_used and writing the record back.
    booking.m_used = 0;
    return booking.Write();
}

int runDelete(CliContext& context)
{
    const std::string cmd = "delete";
    CliArgs args(context.args);
    const bool force = args.flag("force");
    std::string replaceText;
    const bool hasReplace = args.option("replace", replaceText);
    int exitCode = 0;
    // One positional argument is allowed, the id of the record.
    if (!checkLeftovers(cmd, args, 1, exitCode))
        return exitCode;
    const auto rest = args.rest();
    uint32_t id = 0;
    // An id of 0, a missing id or one that is not a number gives the same usage message.
    if (rest.empty() || !parseUnsigned(rest[0], id) || id == 0)
        return usageError(cmd, "give the id of the record to delete");
    uint32_t replacement = 0;
    // --replace is checked for syntax here; whether it names a category is checked after the book
    // is opened.
    if (hasReplace && (!parseUnsigned(replaceText, replacement) || replacement == 0))
        return usageError(cmd, "--replace needs a category id");
    if (!checkBook(cmd, true, exitCode))
        return exitCode;

    int type = 0;
    // Each known class is tried in turn, and the first one that reads the id sets type.
    for (int code : knownTypes) {
        RawRecord record(code);
        if (record.Read(id)) {
            type = code;
            break;
        }
    }
    if (type == 0)
        return failure(cmd, "there is no record with id " + rest[0]);
    // Reloaded so the replacement lookup and the deletions see the current categories.
    GetMasterData().reload();
    if (hasReplace) {
        if (type != CGruppen::TypeCode)
            return usageError(cmd, "--replace is only for categories");
        // The replacement must be another category; find returning a different id means it is not
        // in the book.
        if (replacement == id || GetMasterData().categories.find(replacement).id != replacement)
            return usageError(cmd, "there is no other category with id " + replaceText);
    }

    // The same rules as the program's delete commands, with the answers above.
    CliDeleteAnswers answers(force, replacement);
    // One object serves as message sink and as the host that chooses replacements, so both kinds
    // of answers feed why().
    setMessageSink(&answers);
    MasterDataMaintenance maintenance(&answers);
    bool deleted = false;
    switch (type) {
    case CGruppen::TypeCode:
        deleted = maintenance.deleteCategory(id);
        break;
    case CKonto::TypeCode:
        deleted = maintenance.deleteAccounts({id});
        break;
    case CPerson::TypeCode:
        deleted = maintenance.deletePersons({id});
        break;
    case CWaehrung::TypeCode:
        deleted = maintenance.deleteCurrencies({id});
        break;
    case CStandardBuchung::TypeCode:
        deleted = StandardBookings::remove({id});
        break;
    case CBuchung::TypeCode:
        deleted = deleteBooking(id, answers);
        break;
    // A bank account's turnovers are counted before anything is deleted, so a refusal leaves the
    // book as it was.
    case CBankingKonto::TypeCode: {
        // Its turnovers go with it, as with the program's question; like an account's
        // bookings, that takes --force.
        const size_t turnovers = turnoversOf(id);
        if (turnovers > 0 && !force) {
            // The sink is reset before this early return, so it does not stay pointed at the local
            // answers object.
            setMessageSink(nullptr);
            return failure(cmd, "record " + rest[0] + " was not deleted: the bank account has " +
                                    std::to_string(turnovers) +
                                    " turnover(s), which go with it (give --force to delete them as well)");
        }
        deleted = TurnoverStore::DeleteBankAccounts({id});
        break;
    }
    case CBankingItem::TypeCode:
        // Bookings made from the turnover stay.
        deleted = TurnoverStore::DeleteTurnovers({id});
        break;
    default: {
        // Records of online banking: their own fields do not matter for a deletion.
        RawRecord record(type);
        deleted = record.Read(id);
        record.m_used = 0;
        deleted = deleted && record.Write();
        break;
    }
    }
    // Reset before the result is reported, on success and failure alike.
    setMessageSink(nullptr);
    if (!deleted)
        return failure(cmd, "record " + rest[0] + " was not deleted: " + answers.why());
    // The printed type is the code found by the search over knownTypes.
    std::printf("deleted record %u (type %d)\n", id, type);
    return 0;
}

// Each CliCommand pairs a command name with its usage line, its help text and the function that
// runs it.
const CliCommand initCommand("init", "init",
                             "creates the records a new book starts with (categories, accounts, person); "
                             "refuses a book that already holds records",
                             runInit);
// The usage line lists the required options without brackets and the optional ones in brackets,
// matching the checks in runAddBooking.
const CliCommand addBookingCommand(
    "add-booking",
    "add-booking --date D --kind 1|2|3 --account ID [--target ID] [--category ID] [--person ID] --amount TEXT "
    "[--note TEXT] [--yes]",
    "adds a booking as the entry dialog does (kind 1 income, 2 expense, 3 transfer to --target), with its checks, "
    "and prints its id; --yes books what the dialog would ask about first (a negative amount)",
    runAddBooking);
// The help text describes the column order that collect and collectRaw write.
const CliCommand recordsCommand("records", "records [--type N]",
                                "lists every record (or those of type code N) in file order: type, id, first block, "
                                "block count, then the fields, tab-separated",
                                runRecords);
// The rules listed here are the ones runDelete and the maintenance calls it makes apply.
const CliCommand deleteCommand("delete", "delete ID [--force] [--replace ID]",
                               "deletes the record with this id by the program's rules: a category that bookings "
                               "use needs --replace with the category they move to, a main category its "
                               "sub-categories deleted first; an account with bookings (which go with it), a "
                               "bank account with turnovers (which go with it) and a standing order need --force; "
                               "a turnover goes alone, the bookings made from it stay",
                               runDelete);

} // namespace
