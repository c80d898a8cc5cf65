/*
 * Implements the booking entry dialog's model. The dialog pushes each field into the CBuchung
 * being edited, then calls ok(), which runs the range check, the currency conversion and the
 * remaining checks in a fixed order. The split remainder lives in LedgerSession and is shared by
 * the constructor, startSplit, splitButtonText and ok. A foreign amount waits in m_typedAmount
 * with m_currencyCode until ok() converts it; the master data's currency cache supplies rates and
 * receives new currency records. BookingEntryHost's default methods stand in when no host is
 * given, so the model also runs without UI.
 */
#include "ledger/BookingEntry.h"

#include "base/DateFormat.h"
#include "base/TypedDate.h"
#include "base/TextFill.h"
#include "base/Amount.h"
#include "base/MessageSink.h"
#include "base/StringTable.h"
#include "ledger/LedgerSession.h"
#include "ledger/StandardBookings.h"
#include "store/Buchung.h"
#include "store/Gruppen.h"
#include "store/Konto.h"
#include "store/MasterData.h"
#include "store/Person.h"
#include "store/Stammdaten.h"
#include "store/Waehrung.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace {

constexpr int ConvertedId = 143;
constexpr int EnterId = 170;
constexpr int CloseId = 171;
constexpr int NoAmountId = 177;
constexpr int NoDateId = 179;
constexpr int NoTargetId = 182;
constexpr int SameAccountId = 183;
constexpr int AmountTooLargeId = 90000;
constexpr int ImpossibleDateId = 99300;
constexpr int SplitExceededId = 303;
constexpr int SplitId = 304;
constexpr int SplitLeftId = 305;
constexpr int SplitNegativeId = 306;
constexpr int NoCategoryId = 318;
constexpr int ChequeReceivedId = 344;
constexpr int ChequePaidId = 345;
constexpr int ChequeOpenId = 347;
constexpr int ChequeClearedId = 348;

// The hint dialog's text (dialog template "Hinweis"); translated like every dialog text.
constexpr const char* NegativeIncomeHint =
    "<htext><h1><blue>Haben Sie sich vertippt?</blue></h1><br><br>Sie haben einen negativen Betrag angegeben. "
    "Wenn Sie fortfahren wird diese Buchung als Storno-Einnahme eingetragen.<br><br>Soll die Buchung eingetragen "
    "werden?";
constexpr const char* NegativeExpenseHint =
    "<htext><h1><blue>Haben Sie sich vertippt?</blue></h1><br><br>Sie haben einen negativen Betrag angegeben. "
    "Wenn Sie fortfahren wird diese Buchung als Storno-Ausgabe eingetragen.<br><br>Soll die Buchung eingetragen "
    "werden?";

constexpr unsigned InfoStyle = MessageStyle::Ok | MessageStyle::IconInformation;

bool sameTextNoCase(const std::string& a, const std::string& b)
{
    // Lengths must match first; each byte is lowered through tolower, and the unsigned char cast
    // keeps bytes above 127 from reaching tolower as negative values.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

bool accountExists(uint32_t id)
{
    // Id 0 counts as missing, and so does a looked-up entry whose id differs from the one asked
    // for.
    return id != 0 && GetMasterData().accounts.find(id).id == id;
}
bool personExists(uint32_t id)
{
    return id != 0 && GetMasterData().persons.find(id).id == id;
}

} // namespace

bool BookingEntryHost::editNewAccount(CKonto&)
{
    return false;
}

bool BookingEntryHost::editNewPerson(CPerson&)
{
    return false;
}

int BookingEntryHost::negativeAmountHint(const std::string&, bool&)
{
    // Answering Ok means a model without a host books a negative amount without asking.
    return MessageResult::Ok;
}

bool BookingEntryHost::editCurrency(CWaehrung&)
{
    return false;
}

BookingEntry::BookingEntry(CBuchung& booking, BookingEntryHost* host) : m_booking(booking), m_host(host)
{
    // m_defaultHost owns the fallback, so m_host is never null for the calls in ok() and
    // leaveAmountField().
    if (!m_host) {
        m_defaultHost = std::make_unique<BookingEntryHost>();
        m_host = m_defaultHost.get();
    }
    // The typed amount starts equal to the stored one, so amountText() and convertedAmount() are
    // right before any edit.
    m_typedAmount = m_booking.m_amount;

    MasterData& master = GetMasterData();
    // Only a new booking gets the first account and person in place of missing ones; an existing
    // booking keeps its ids, and ok() deals with them.
    if (isNew()) {
        if (!accountExists(m_booking.m_account) && !master.accounts.empty())
            m_booking.m_account = master.accounts.entries().front().id;
        if (!personExists(m_booking.m_person) && !master.persons.empty())
            m_booking.m_person = master.persons.entries().front().id;
    }
    if (m_booking.m_note.empty() && m_booking.m_category)
        prefillNote(m_booking.m_category);
    // A booking made from a banking item ends any running split, so the split prefill and the
    // remainder check below do not apply to it.
    if (m_booking.m_bankingItemId)
        LedgerSession::setSplitRemainder(0);
    // The next part of a split starts with what is left of it.
    if (isNew() && m_booking.m_amount == 0 && LedgerSession::splitRemainder() > 0) {
        // With a remainder of 3000 cents, a new booking with amount 0 starts at 3000.
        m_booking.m_amount = LedgerSession::splitRemainder();
        m_typedAmount = m_booking.m_amount;
    }
}

BookingEntry::~BookingEntry() = default;

bool BookingEntry::isNew() const
{
    return m_booking.m_id == 0;
}

std::string BookingEntry::okButtonText() const
{
    return isNew() ? "<b>" + LoadText(EnterId) : Translate("OK");
}

std::string BookingEntry::cancelButtonText() const
{
    return isNew() ? LoadText(CloseId) : Translate("Abbrechen");
}

uint32_t BookingEntry::proposedCategory(int kind)
{
    const CategoryList& categories = GetMasterData().categories;
    const uint32_t stored = CStammdaten().GetGruppeId(kind);
    // The stored setting wins only while it still names an existing category.
    if (stored && categories.find(stored).id == stored)
        return stored;
    for (const CategoryEntry& e : categories.entries()) {
        if (e.kind == kind)
            return e.id;
    }
    return categories.entries().empty() ? 0 : categories.entries().front().id;
}

uint32_t BookingEntry::proposedTarget(uint32_t account)
{
    const auto& accounts = GetMasterData().accounts;
    const uint32_t stored = CStammdaten().GetKonto2Id();
    if (accountExists(stored))
        return stored;
    if (!accountExists(account) && !accounts.empty())
        account = accounts.entries().front().id; // what a new booking without account gets
    for (const AccountEntry& e : accounts.entries()) {
        if (e.id != account)
            return e.id;
    }
    return accounts.empty() ? 0 : accounts.entries().front().id;
}

void BookingEntry::setKind(int kind)
{
    // Kinds outside Income..Transfer are ignored, which keeps m_categoryOfKind's indexes within
    // its four slots.
    if (kind < BookingKind::Income || kind > BookingKind::Transfer)
        return;
    const int before = m_booking.m_kind;
    // Saves the category of the tab being left, so returning to it restores that choice.
    if (before >= BookingKind::Income && before <= BookingKind::Transfer)
        m_categoryOfKind[before] = m_booking.m_category;
    m_booking.m_kind = kind;
    // A booking from a banking item keeps its category on a kind change.
    if (isNew() && !m_booking.m_bankingItemId) {
        const uint32_t proposed = m_categoryOfKind[kind] ? m_categoryOfKind[kind] : proposedCategory(kind);
        if (proposed)
            setCategory(proposed);
    }
}

uint32_t BookingEntry::kindColor(int kind)
{
    switch (kind) {
    case BookingKind::Income:
        return 0xE1FFE6;
    case BookingKind::Expense:
        return 0xFFE1E1;
    case BookingKind::Transfer:
        return 0xFFFFD7;
    default:
        return 0xFFFFFF;
    }
}

void BookingEntry::prefillNote(uint32_t categoryId)
{
    const std::string& note = GetMasterData().categories.find(categoryId).defaultNote;
    if (note.empty())
        return;
    m_booking.m_note = note;
    // m_lastPrefill lets setCategory tell an untouched prefill from a note the user typed.
    m_lastPrefill = note;
}

void BookingEntry::setCategory(uint32_t categoryId)
{
    m_booking.m_category = categoryId;
    // For a new booking, category A prefills "Miete"; choosing B with default "Strom" replaces it,
    // while a typed note stays. If B has no default note, prefillNote returns early and "Miete"
    // remains.
    if (m_booking.m_note.empty() || (isNew() && m_booking.m_note == m_lastPrefill))
        prefillNote(categoryId);
}

void BookingEntry::setNote(const std::string& note)
{
    m_booking.m_note = note;
}

bool BookingEntry::setAmountText(const std::string& text)
{
    Amount amount = 0;
    std::string code;
    // On failure the fields stay unchanged, except that the reader may set m_amountTooLarge.
    if (!ReadAmountWithCurrency(text, GetAmountFormat().decimalSeparator, amount, code, &m_amountTooLarge))
        return false;
    m_typedAmount = amount;
    // With a foreign code the booking's amount holds the foreign number until ok() converts it.
    m_booking.m_amount = amount;
    m_currencyCode = code;
    return true;
}

namespace {
bool isForeignCode(const std::string& code)
{
    // An empty code, or the own symbol in any case, means the own currency.
    return !code.empty() && !sameTextNoCase(code, GetAmountFormat().symbol);
}
} // namespace

std::string BookingEntry::amountText() const
{
    const AmountFormat format = GetAmountFormat();
    const Amount shown = isForeignCode(m_currencyCode) ? m_typedAmount : m_booking.m_amount;
    return formatAmountPlain(shown, format.decimalSeparator) + " " +
           (m_currencyCode.empty() ? format.symbol : m_currencyCode);
}

void BookingEntry::setAmount(int32_t cents)
{
    // Clearing the code and the too-large flag keeps an earlier foreign or oversized text from
    // affecting ok().
    m_amountTooLarge = false;
    m_booking.m_amount = cents;
    m_typedAmount = cents;
    m_currencyCode.clear();
}

void BookingEntry::leaveAmountField()
{
    if (!isForeignCode(m_currencyCode))
        return;
    CurrencyCache& currencies = GetMasterData().currencies;
    // A known currency keeps its rate; the conversion link reopens it when needed.
    if (currencies.findCode(m_currencyCode).id)
        return;
    CWaehrung currency;
    std::string upper = m_currencyCode;
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    currency.m_code = upper;
    currency.m_rate = CWaehrung::UnitRate;
    if (!currency.Add())
        return;
    // The record enters the cache before the dialog, so it stays known even when the user cancels;
    // after OK and a successful Write the edited rate is put again.
    currencies.put(currency);
    if (m_host->editCurrency(currency) && currency.Write())
        currencies.put(currency);
}

int32_t BookingEntry::convertedAmount() const
{
    // In the own currency, no rate is looked up.
    if (!isForeignCode(m_currencyCode))
        return m_booking.m_amount;
    return ConvertAmount(m_typedAmount, GetMasterData().currencies.findCode(m_currencyCode).rate);
}

std::string BookingEntry::conversionText() const
{
    if (!isForeignCode(m_currencyCode))
        return {};
    const int64_t exact = ConvertAmountExact(m_typedAmount, GetMasterData().currencies.findCode(m_currencyCode).rate);
    // The link uses the exact conversion, while convertedAmount() uses the 32-bit one.
    return LoadText(ConvertedId) + ":  <link>" + FormatAmount(exact) + "</link>";
}

void BookingEntry::setAccount(uint32_t accountId)
{
    m_booking.m_account = accountId;
}

void BookingEntry::setTarget(uint32_t accountId)
{
    m_booking.m_targetAccount = accountId;
}

void BookingEntry::setPerson(uint32_t personId)
{
    m_booking.m_person = personId;
}

void BookingEntry::setDate(int day, int month, int year)
{
    m_booking.m_date = Date(day, month, year);
    m_impossibleDate.clear();
}

void BookingEntry::setDateText(const std::string& text)
{
    bool dayBeyondMonth = false;
    m_booking.m_date = ReadDate(text, GetDateFormat(), dayBeyondMonth);
    // The typed text is kept for message 99300 in ok(); a date that exists clears it.
    m_impossibleDate = dayBeyondMonth ? text : std::string();
}

bool BookingEntry::showPersonChooser()
{
    return GetMasterData().persons.size() >= 2;
}

std::vector<BookingEntry::Choice> BookingEntry::categoryChoices() const
{
    const CategoryList& categories = GetMasterData().categories;
    std::vector<Choice> choices;
    choices.push_back({0, "<n>" + LoadText(NoCategoryId), -1});

    bool hasSubs = false;
    // Indenting markup is used only when at least one category has a parent.
    for (const CategoryEntry& e : categories.entries())
        hasSubs = hasSubs || e.parent != 0;
    const CategoryEntry& current = categories.find(m_booking.m_category);
    const uint32_t currentMain = current.id ? categories.GetMainId(current) : 0;

    for (const CategoryEntry& e : categories.entries()) {
        const int kind = categories.GetEffectiveKind(e);
        // The same main category also fits, so a current category of another kind is still listed
        // together with its siblings.
        const bool fits = kind == m_booking.m_kind || kind == CategoryKind::None ||
                          (currentMain && categories.GetMainId(e) == currentMain);
        if (!fits)
            continue;
        std::string text = e.name;
        if (hasSubs)
            text = (e.parent ? "<tab>" : "<b>") + text;
        choices.push_back({e.id, text, e.symbol});
    }
    return choices;
}

void BookingEntry::applyStandard(uint32_t standardBookingId)
{
    const StandardBookingEntry& s = GetMasterData().standardBookings.find(standardBookingId);
    if (!s.id)
        return;
    m_booking.m_account = s.account;
    m_booking.m_category = s.category;
    m_booking.m_person = s.person;
    // An amount of 0 in the standard booking keeps the current amount; otherwise the amount is
    // reset as in setAmount().
    if (s.amount != 0) {
        m_amountTooLarge = false;
        m_booking.m_amount = s.amount;
        m_typedAmount = s.amount;
        m_currencyCode.clear();
    }
    if (!s.note.empty())
        m_booking.m_note = s.note;
    // Only a transfer takes the target; for other kinds ok() clears the target anyway.
    if (m_booking.m_kind == BookingKind::Transfer)
        m_booking.m_targetAccount = s.targetAccount;
}

std::string BookingEntry::chequeCheckText() const
{
    return LoadText(m_booking.m_kind == BookingKind::Income ? ChequeReceivedId : ChequePaidId);
}

std::string BookingEntry::chequeClearedText() const
{
    return LoadText(m_booking.m_chequeCleared ? ChequeClearedId : ChequeOpenId);
}

void BookingEntry::toggleChequeCleared()
{
    m_booking.m_chequeCleared = m_booking.m_chequeCleared ? 0 : 1;
}

std::string BookingEntry::splitButtonText()
{
    const int32_t remainder = LedgerSession::splitRemainder();
    if (remainder == 0)
        return LoadText(SplitId);
    std::string pattern = LoadText(SplitLeftId);
    const size_t at = pattern.find("%s");
    // Only the first "%s" is replaced; a text without it is shown as loaded.
    if (at != std::string::npos)
        pattern.replace(at, 2, FormatAmount(remainder));
    return pattern;
}

bool BookingEntry::startSplit(int32_t total)
{
    // A negative total is refused before the remainder is touched.
    if (total < 0) {
        ShowMessageId(SplitNegativeId, InfoStyle);
        return false;
    }
    LedgerSession::setSplitRemainder(total);
    // Amount 5000 with total 3000 becomes 3000; an amount of 2000 stays.
    if (total < m_booking.m_amount) {
        m_amountTooLarge = false;
        m_booking.m_amount = total;
        m_typedAmount = total;
        m_currencyCode.clear();
    }
    return true;
}

void BookingEntry::endSplit()
{
    LedgerSession::setSplitRemainder(0);
}

bool BookingEntry::ok()
{
    // Reset first, so a successful ok() leaves focus() at None.
    m_focus = EntryControl::None;
    MasterData& master = GetMasterData();

    // An amount whose negation has no 32-bit form would turn its sign in every list (an
    // expense or transfer counts negated), and a conversion past the limit would be cut
    // off silently: refuse both before anything changes.
    int64_t own = m_booking.m_amount;
    if (isForeignCode(m_currencyCode))
        own = ConvertAmountExact(m_typedAmount, master.currencies.findCode(m_currencyCode).rate);
    if (m_amountTooLarge || !AmountInRange(own)) {
        std::string text = LoadText(AmountTooLargeId);
        const size_t at = text.find("%s");
        if (at != std::string::npos)
            text.replace(at, 2, FormatAmount(MaxAmount));
        ShowMessage(text, InfoStyle);
        m_focus = EntryControl::Amount;
        return false;
    }

    // 0. A foreign amount is converted first; the checks see the converted amount.
    if (isForeignCode(m_currencyCode)) {
        const AmountFormat format = GetAmountFormat();
        // The foreign number is kept in the booking. The code is cleared so that a second ok()
        // after a later refusal does not convert again.
        m_booking.m_typedAmount = m_typedAmount;
        m_booking.m_amount = master.currencies.ConvertAmount(m_typedAmount, m_currencyCode, format.symbol);
        m_typedAmount = m_booking.m_amount;
        m_currencyCode.clear();
    }

    // A day beyond its month is reported before the general date check, with the text as typed.
    if (!m_impossibleDate.empty()) {
        ShowMessage(LoadTextFilled(ImpossibleDateId, {m_impossibleDate}), InfoStyle);
        m_focus = EntryControl::Date;
        return false;
    }
    const Date& date = m_booking.m_date;
    if (!date.isSet() || date < Date(1, 1, 1990) || date > Date(31, 12, 2099)) {
        ShowMessageId(NoDateId, InfoStyle);
        m_focus = EntryControl::Date;
        return false;
    }
    if (m_booking.m_amount == 0) {
        ShowMessageId(NoAmountId, InfoStyle);
        m_focus = EntryControl::Amount;
        return false;
    }
    // Read once here, then used by the exceeding question and by the lowering at the end; the user
    // may accept an amount above it.
    const int32_t remainder = LedgerSession::splitRemainder();
    if (remainder > 0 && m_booking.m_amount > remainder) {
        const unsigned question = MessageStyle::OkCancel | MessageStyle::IconQuestion | MessageStyle::DefaultButton2;
        if (ShowMessageId(SplitExceededId, question) != MessageResult::Ok) {
            m_focus = EntryControl::Amount;
            return false;
        }
    }
    if (!accountExists(m_booking.m_account)) {
        CKonto account;
        // The record is added before the later checks, so it stays added when a later check
        // refuses the booking.
        if (!m_host->editNewAccount(account) || !account.Add()) {
            m_focus = EntryControl::Account;
            return false;
        }
        master.accounts.put(account);
        m_booking.m_account = account.m_id;
    }
    if (!personExists(m_booking.m_person)) {
        CPerson person;
        if (!m_host->editNewPerson(person) || !person.Add()) {
            m_focus = EntryControl::Person;
            return false;
        }
        master.persons.put(person);
        m_booking.m_person = person.m_id;
    }
    if (m_booking.m_kind == BookingKind::Transfer) {
        if (!accountExists(m_booking.m_targetAccount)) {
            ShowMessageId(NoTargetId, InfoStyle);
            m_focus = EntryControl::Target;
            return false;
        }
        if (m_booking.m_targetAccount == m_booking.m_account) {
            ShowMessageId(SameAccountId, InfoStyle);
            m_focus = EntryControl::Target;
            return false;
        }
    } else {
        // Other kinds drop a target picked earlier on the transfer tab.
        m_booking.m_targetAccount = 0;
    }
    if (m_booking.m_amount < 0) {
        CStammdaten settings;
        // The hint appears only while the setting is on. Ticking the box turns the setting off
        // even when the user then cancels.
        if (settings.GetStornoHinweis()) {
            const bool expense = m_booking.m_kind == BookingKind::Expense;
            bool dontShowAgain = false;
            const int answer = m_host->negativeAmountHint(
                negativeAmountHintText(expense ? BookingKind::Expense : BookingKind::Income), dontShowAgain);
            if (dontShowAgain)
                settings.SetStornoHinweis(false);
            if (answer != MessageResult::Ok) {
                m_focus = EntryControl::Amount;
                return false;
            }
        }
    }
    // Skipped for a booking from a banking item, matching the hidden check box.
    if (m_rememberAsStandard && !m_booking.m_bankingItemId)
        rememberStandard();
    // A remainder of 3000 and an amount of 1200 leave 1800. An accepted amount of 5000 clamps to 0
    // and ends the split. With no split running, nothing changes.
    if (remainder > 0)
        LedgerSession::setSplitRemainder(
            static_cast<int32_t>(std::clamp<int64_t>(int64_t(remainder) - m_booking.m_amount, 0, MaxAmount)));
    return true;
}

void BookingEntry::rememberStandard()
{
    const bool transfer = m_booking.m_kind == BookingKind::Transfer;
    // The target is passed only for a transfer, as applyStandard() reads it only then.
    StandardBookings::remember(m_booking.m_kind, m_booking.m_account, transfer ? m_booking.m_targetAccount : 0,
                               m_booking.m_category, m_booking.m_person, m_booking.m_amount, m_booking.m_note);
}

std::string BookingEntry::negativeAmountHintText(int kind)
{
    return Translate(kind == BookingKind::Expense ? NegativeExpenseHint : NegativeIncomeHint);
}
