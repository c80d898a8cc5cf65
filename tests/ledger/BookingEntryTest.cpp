/*
 * Tests for BookingEntry, the controller that checks and completes one booking (CBuchung) before
 * it is stored, together with MultiEdit and the standard-booking list. Each test builds a booking,
 * wraps it in a BookingEntry with a ScriptedHost that answers the entry's dialogs, changes fields
 * or typed text, and then calls ok(). ok() is expected to return true or to report through the
 * fixture's message sink and leave the focus on a control. The tests change the booking after the
 * entry is built and expect the entry to see those changes. Some tests also check state that
 * outlives one entry: the split remainder, the stored hint setting and the last category for each
 * kind.
 */
#include "ledger/BookingEntry.h"

#include "LedgerFixture.h"
#include "base/Cp1252.h"
#include "ledger/MultiEdit.h"
#include "ledger/StandardBookings.h"

#include <functional>

namespace {

// Answers the entry's own small dialogs as a test says.
class ScriptedHost : public BookingEntryHost
{
public:
    // Counts the call and names the new account. The return value decides whether the entry takes
    // the account (true) or treats the dialog as cancelled (false).
    bool editNewAccount(CKonto& account) override
    {
        ++accountDialogs;
        account.m_name = "Neu";
        return accountAnswer;
    }
    bool editNewPerson(CPerson& person) override
    {
        ++personDialogs;
        person.m_name = "Neue Person";
        return personAnswer;
    }
    // Records every hint text so tests can search it. It reports the scripted dontShowAgain tick
    // and returns the scripted button.
    int negativeAmountHint(const std::string& text, bool& dontShowAgain) override
    {
        hints.push_back(text);
        dontShowAgain = tickDontShow;
        return hintAnswer;
    }
    // A rate of 0 stands for a cancelled dialog: the currency is left untouched and false is
    // returned. Any other rate is written into the currency and accepted.
    bool editCurrency(CWaehrung& currency) override
    {
        ++currencyDialogs;
        if (rate)
            currency.m_rate = rate;
        return rate != 0;
    }
    bool accountAnswer = false;
    bool personAnswer = false;
    int hintAnswer = MessageResult::Ok;
    bool tickDontShow = false;
    int32_t rate = 0;
    // The counters are never reset inside a test, so one test's loop adds up the dialogs over all
    // its cases.
    int accountDialogs = 0;
    int personDialogs = 0;
    int currencyDialogs = 0;
    std::vector<std::string> hints;
};

// On top of LedgerBook's master data it adds two accounts, one person and four categories: Wohnen
// as parent of Miete and Strom, and Gehalt on its own. Strom is the only one without a default
// note.
class Entry : public LedgerBook
{
protected:
    void SetUp() override
    {
        LedgerBook::SetUp();
        giro = addAccount("Giro");
        bar = addAccount("Bar");
        ich = addPerson("Ich");
        wohnen = addCategory("Wohnen", 2, 0, "Wohnkosten");
        miete = addCategory("Miete", 4, wohnen, "Miete");
        strom = addCategory("Strom", 4, wohnen);
        gehalt = addCategory("Gehalt", 1, 0, "Lohn");
    }
    // Gives a valid booking with id 0, entered by hand, on 15.03.2024, for 10,00 (1000 cents) on
    // Giro, so each case only has to break the one field it is about.
    CBuchung newBooking(int kind = 2)
    {
        CBuchung b;
        b.m_id = 0;
        b.m_kind = kind;
        b.m_account = giro;
        b.m_person = ich;
        b.m_date = Date(15, 3, 2024);
        b.m_amount = 1000;
        b.markEnteredByHand();
        return b;
    }
    uint32_t giro = 0, bar = 0, ich = 0, wohnen = 0, miete = 0, strom = 0, gehalt = 0;
    ScriptedHost host;
};

// The table is run in order against a fresh booking and entry each time. Cases that break two
// fields show which check wins: the date before the amount, and the amount before the target.
TEST_F(Entry, ChecksInTheirOrderWithTheirMessages)
{
    struct Case
    {
        const char* what;
        std::function<void(CBuchung&, BookingEntry&)> change;
        // A number here is the text id the sink must show, passed to LoadText. Cancelled dialogs
        // show no message yet still fail, so focus, not message, tells pass from fail.
        int message; // 0: none
        EntryControl focus;
    } cases[] = {
        {"valid", [](CBuchung&, BookingEntry&) {}, 0, EntryControl::None},
        {"no date", [](CBuchung& b, BookingEntry&) { b.m_date = Date(); }, 179, EntryControl::Date},
        {"1989", [](CBuchung& b, BookingEntry&) { b.m_date = Date(31, 12, 1989); }, 179, EntryControl::Date},
        {"2100", [](CBuchung& b, BookingEntry&) { b.m_date = Date(1, 1, 2100); }, 179, EntryControl::Date},
        {"31.12.2099", [](CBuchung& b, BookingEntry&) { b.m_date = Date(31, 12, 2099); }, 0, EntryControl::None},
        {"01.01.1990", [](CBuchung& b, BookingEntry&) { b.m_date = Date(1, 1, 1990); }, 0, EntryControl::None},
        {"date before amount",
         [](CBuchung& b, BookingEntry& e) {
             b.m_date = Date();
             e.setAmountText("0");
         },
         179, EntryControl::Date},
        {"no amount", [](CBuchung&, BookingEntry& e) { e.setAmountText("0,00"); }, 177, EntryControl::Amount},
        {"amount before target",
         [](CBuchung& b, BookingEntry& e) {
             b.m_kind = 3;
             e.setAmountText("0");
         },
         177, EntryControl::Amount},
        {"no target", [](CBuchung& b, BookingEntry&) { b.m_kind = 3; }, 182, EntryControl::Target},
        {"same account",
         [this](CBuchung& b, BookingEntry&) {
             b.m_kind = 3;
             b.m_targetAccount = giro;
         },
         183, EntryControl::Target},
        {"transfer",
         [this](CBuchung& b, BookingEntry&) {
             b.m_kind = 3;
             b.m_targetAccount = bar;
         },
         0, EntryControl::None},
        {"no account, dialog cancelled", [](CBuchung& b, BookingEntry&) { b.m_account = 4711; }, 0,
         EntryControl::Account},
        {"no person, dialog cancelled", [](CBuchung& b, BookingEntry&) { b.m_person = 0; }, 0, EntryControl::Person},
    };
    // The sink is cleared for every case, but the host counters carry over from case to case.
    for (const auto& c : cases) {
        sink.clear();
        CBuchung b = newBooking();
        BookingEntry entry(b, &host);
        // The change is made after the entry exists, so ok() has to read the booking and typed
        // text as they are when it is called.
        c.change(b, entry);
        const bool ok = entry.ok();
        // Success is expected exactly when no control is to get the focus.
        EXPECT_EQ(ok, c.focus == EntryControl::None) << c.what;
        EXPECT_EQ(entry.focus(), c.focus) << c.what;
        if (c.message) {
            ASSERT_EQ(sink.texts.size(), 1u) << c.what;
            EXPECT_EQ(sink.texts[0], LoadText(c.message)) << c.what;
            EXPECT_EQ(sink.styles[0] & MessageStyle::IconMask, MessageStyle::IconInformation) << c.what;
        } else {
            EXPECT_TRUE(sink.texts.empty()) << c.what;
        }
    }
    // Only the unknown account and the missing person opened their dialogs.
    EXPECT_EQ(host.accountDialogs, 1);
    EXPECT_EQ(host.personDialogs, 1);
}

// With both dialogs answered true, a booking with account 0 and person 0 passes. The new records
// are expected in master data, and their ids are expected in the booking.
TEST_F(Entry, AccountAndPersonDialogsAddTheRecord)
{
    host.accountAnswer = true;
    host.personAnswer = true;
    CBuchung b = newBooking();
    BookingEntry entry(b, &host);
    b.m_account = 0;
    b.m_person = 0;
    ASSERT_TRUE(entry.ok());
    EXPECT_EQ(GetMasterData().accounts.find(b.m_account).name, "Neu");
    EXPECT_EQ(GetMasterData().persons.find(b.m_person).name, "Neue Person");
    EXPECT_EQ(host.accountDialogs, 1);
    EXPECT_EQ(host.personDialogs, 1);
}

// The hint comes up for negative amounts of both kinds. Its text names the kind, expense or
// income.
TEST_F(Entry, NegativeAmountHint)
{
    CBuchung b = newBooking(2);
    BookingEntry entry(b, &host);
    ASSERT_TRUE(entry.setAmountText("-0,50"));
    EXPECT_EQ(b.m_amount, -50);

    // Cancel refuses the booking, yet the ticked box still turns the stored hint setting off.
    host.hintAnswer = MessageResult::Cancel;
    host.tickDontShow = true;
    EXPECT_FALSE(entry.ok());
    EXPECT_EQ(entry.focus(), EntryControl::Amount);
    ASSERT_EQ(host.hints.size(), 1u);
    EXPECT_NE(host.hints[0].find("Storno-Ausgabe"), std::string::npos);
    EXPECT_FALSE(CStammdaten().GetStornoHinweis());

    // With the setting off, the same negative amount passes without a hint.
    EXPECT_TRUE(entry.ok()); // no hint any more
    EXPECT_EQ(host.hints.size(), 1u);

    CStammdaten().SetStornoHinweis(true);
    CBuchung income = newBooking(1);
    income.m_amount = -100;
    BookingEntry incomeEntry(income, &host);
    host.hintAnswer = MessageResult::Ok;
    EXPECT_TRUE(incomeEntry.ok());
    EXPECT_NE(host.hints.back().find("Storno-Einnahme"), std::string::npos);
}

// Comma and point both serve as decimal separator, and a trailing code is kept apart from the
// cents.
TEST_F(Entry, ReadsTypedAmounts)
{
    struct
    {
        const char* text;
        int32_t cents;
        const char* code;
    } cases[] = {{"12,5", 1250, ""}, {"-0,50", -50, ""}, {"12.5", 1250, ""}, {"12,50 USD", 1250, "USD"}};
    for (const auto& c : cases) {
        CBuchung b = newBooking();
        BookingEntry entry(b, &host);
        ASSERT_TRUE(entry.setAmountText(c.text)) << c.text;
        EXPECT_EQ(b.m_amount, c.cents) << c.text;
        EXPECT_EQ(entry.currencyCode(), c.code) << c.text;
    }
    CBuchung b = newBooking();
    BookingEntry entry(b, &host);
    // Unreadable text is refused and leaves the booking's amount at its 1000 cents.
    EXPECT_FALSE(entry.setAmountText("abc"));
    EXPECT_EQ(b.m_amount, 1000);
    EXPECT_EQ(entry.amountText(), "10,00 EUR");

    // An amount put straight into the booking (or from the calculator) is what OK sees.
    b.m_amount = 4200;
    EXPECT_EQ(entry.amountText(), "42,00 EUR");
    ASSERT_TRUE(entry.ok());
    EXPECT_EQ(b.m_amount, 4200);
    entry.setAmountText("3,00 USD");
    // setAmount overrides the USD text typed just before. It drops the code, so ok() books 333
    // cents with no conversion.
    entry.setAmount(333);
    EXPECT_EQ(entry.currencyCode(), "");
    ASSERT_TRUE(entry.ok());
    EXPECT_EQ(b.m_amount, 333);
}

// The expected figures fit amount = typed × 10000 ÷ rate: 10000 cents at rate 12500 gives 8000
// cents, shown as 80,00.
TEST_F(Entry, ConvertsAForeignAmountOnOk)
{
    CBuchung b = newBooking();
    BookingEntry entry(b, &host);
    ASSERT_TRUE(entry.setAmountText("100,00 usd"));
    host.rate = 12500;
    // The code is matched without regard to case, "usd" becoming USD. An unknown one is created
    // and its rate is asked once.
    entry.leaveAmountField(); // creates USD and lets the user set its rate
    EXPECT_EQ(host.currencyDialogs, 1);
    const CurrencyEntry& usd = GetMasterData().currencies.findCode("USD");
    ASSERT_NE(usd.id, 0u);
    EXPECT_EQ(usd.code, "USD");
    EXPECT_EQ(usd.rate, 12500);
    EXPECT_EQ(entry.conversionText(), "Umgerechnet:  <link>80,00</link>");
    // Leaving the field again with a known code used to open the dialog every time.
    ASSERT_TRUE(entry.setAmountText("100,00 Usd"));
    entry.leaveAmountField();
    EXPECT_EQ(host.currencyDialogs, 1);

    ASSERT_TRUE(entry.ok());
    EXPECT_EQ(b.m_amount, 8000);
    // After ok() the booking holds the converted cents in m_amount and the foreign cents in
    // m_typedAmount, and the entry's currency state is emptied.
    EXPECT_EQ(b.m_typedAmount, 10000);
    EXPECT_EQ(entry.currencyCode(), "");
    EXPECT_EQ(entry.conversionText(), "");

    // The own currency's symbol is no foreign code.
    CBuchung own = newBooking();
    BookingEntry ownEntry(own, &host);
    ASSERT_TRUE(ownEntry.setAmountText("5,00 eur"));
    // Typing the own currency's code opens no dialog and shows no conversion.
    ownEntry.leaveAmountField();
    EXPECT_EQ(host.currencyDialogs, 1);
    EXPECT_EQ(ownEntry.conversionText(), "");
}

// An expense of -21.474.836,48 was accepted; negated in the lists it wrapped to the wrong
// sign. A conversion past the limit was cut off silently. Both are refused with a message.
TEST_F(Entry, RefusesAmountsBeyondTheLargestOne)
{
    ASSERT_TRUE(sink.texts.empty());
    // The limit in cents is 2147483647, the largest int32_t. Its negative twin, -2147483648, has
    // no positive counterpart.
    const std::string message =
        "<h1>Der Betrag ist zu groß</h1><br><br>Ein Betrag kann höchstens 21.474.836,47 sein, als Einnahme wie als "
        "Ausgabe.";
    struct Case
    {
        const char* typed;
        int32_t rate; // of USD
    } cases[] = {{"-21.474.836,48", 0}, {"30.000.000,00", 0}, {"20.000.000,00 USD", 5000}, {"-12.000.000 USD", 5000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        sink.clear();
        if (c.rate) {
            CWaehrung usd;
            usd.m_code = "USD";
            usd.m_rate = c.rate;
            // USD is added only once per test, so later cases reuse the currency stored by the
            // first one.
            if (!GetMasterData().currencies.findCode("USD").id) {
                ASSERT_TRUE(usd.Add());
                GetMasterData().currencies.put(usd);
            }
        }
        CBuchung b = newBooking(2);
        b.m_amount = 500;
        BookingEntry entry(b, &host);
        // The result of setAmountText is not checked here; the refusal is expected from ok().
        entry.setAmountText(c.typed);
        EXPECT_FALSE(entry.ok());
        EXPECT_EQ(entry.focus(), EntryControl::Amount);
        ASSERT_EQ(sink.texts.size(), 1u);
        EXPECT_EQ(cp1252ToUtf8(sink.texts[0]), message);
    }
    // The largest amount itself is taken, either sign.
    for (const char* typed : {"21.474.836,47", "-21.474.836,47"}) {
        CBuchung b = newBooking(2);
        BookingEntry entry(b, &host);
        ASSERT_TRUE(entry.setAmountText(typed));
        EXPECT_TRUE(entry.ok()) << typed;
    }
}

// The split total and remainder live in LedgerSession, not in one entry, so they carry from one
// entry of a series to the next.
TEST_F(Entry, SplitRemainderCarriesOverTheSeries)
{
    CBuchung first = newBooking();
    BookingEntry e1(first, &host);
    EXPECT_EQ(BookingEntry::splitButtonText(), "Splitten");
    // A negative total is refused with message 306, and no split starts.
    EXPECT_FALSE(e1.startSplit(-1));
    EXPECT_TRUE(sink.shown(306));
    ASSERT_TRUE(e1.startSplit(10000));
    EXPECT_EQ(BookingEntry::splitButtonText(), "noch 100,00");
    e1.setAmountText("60,00");
    ASSERT_TRUE(e1.ok());
    // Total 10000 less the booked 6000 leaves 4000 for the next part.
    EXPECT_EQ(LedgerSession::splitRemainder(), 4000);

    // The next part opens with what is left of the total.
    CBuchung second = newBooking();
    second.m_amount = 0;
    // A new entry whose booking amount is 0 takes the open remainder, 4000, as its amount.
    BookingEntry e2(second, &host);
    EXPECT_EQ(second.m_amount, 4000);
    EXPECT_EQ(e2.amountText(), "40,00 EUR");
    e2.setAmountText("50,00");
    sink.clear();
    // 50,00 is more than the 40,00 left. The question 303 is answered Cancel, then Ok. Only Ok
    // books it and ends the series with a remainder of 0, not a negative one.
    sink.answers = {MessageResult::Cancel};
    EXPECT_FALSE(e2.ok());
    EXPECT_EQ(sink.shownIds({303}), std::vector<int>{303});
    EXPECT_EQ(e2.focus(), EntryControl::Amount);
    sink.answers = {MessageResult::Ok};
    ASSERT_TRUE(e2.ok());
    EXPECT_EQ(LedgerSession::splitRemainder(), 0);
    EXPECT_EQ(BookingEntry::splitButtonText(), "Splitten");

    // A total smaller than the amount lowers the amount.
    CBuchung third = newBooking();
    BookingEntry e3(third, &host);
    // A total of 500 below the booking's 1000 cents lowers the amount to 500.
    ASSERT_TRUE(e3.startSplit(500));
    EXPECT_EQ(third.m_amount, 500);
    // endSplit ends the series by hand and sets the shared remainder back to 0.
    BookingEntry::endSplit();
    EXPECT_EQ(LedgerSession::splitRemainder(), 0);
}

// The entry remembers the note it filled in itself (lastPrefill). A later category replaces the
// note only while the note still equals that prefill.
TEST_F(Entry, CategoryPrefillsTheNoteUntilTheUserTypes)
{
    CBuchung b = newBooking();
    b.m_note.clear();
    BookingEntry entry(b, &host);
    entry.setCategory(miete);
    EXPECT_EQ(b.m_note, "Miete");
    entry.setCategory(wohnen);
    EXPECT_EQ(b.m_note, "Wohnkosten"); // a prefilled note is replaced
    entry.setCategory(strom);
    EXPECT_EQ(b.m_note, "Wohnkosten"); // Strom has no default note
    // Text set through setNote no longer matches the prefill, so later categories leave it alone.
    entry.setNote("Abschlag");
    entry.setCategory(miete);
    EXPECT_EQ(b.m_note, "Abschlag"); // typed by the user: kept

    // Opening with a category and no note fills it in.
    CBuchung c = newBooking(1);
    c.m_note.clear();
    c.m_category = gehalt;
    BookingEntry opened(c, &host);
    EXPECT_EQ(c.m_note, "Lohn");
    EXPECT_EQ(opened.lastPrefill(), "Lohn");
}

TEST_F(Entry, KindTakesTheLastCategoryAndFiltersTheChooser)
{
    // Stores Gehalt as the last category for kind 1, so switching the entry to kind 1 proposes it.
    CStammdaten().SetGruppeId(1, gehalt);
    CBuchung b = newBooking(2);
    b.m_note.clear();
    BookingEntry entry(b, &host);
    entry.setKind(1);
    EXPECT_EQ(b.m_category, gehalt);
    EXPECT_EQ(b.m_note, "Lohn");

    std::vector<std::string> texts;
    for (const auto& c : entry.categoryChoices())
        texts.push_back(c.text);
    // The chooser shows only the categories of the current kind. Children follow their parent with
    // a tab tag, and "Keine Rubrik" always comes first.
    EXPECT_EQ(texts, (std::vector<std::string>{"<n>Keine Rubrik", "<b>Gehalt"}));
    entry.setKind(2);
    entry.setCategory(miete);
    texts.clear();
    for (const auto& c : entry.categoryChoices())
        texts.push_back(c.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"<n>Keine Rubrik", "<b>Wohnen", "<tab>Miete", "<tab>Strom"}));
    EXPECT_EQ(entry.okButtonText(), "<b>Eintragen");
    EXPECT_EQ(entry.cancelButtonText(), "Schliessen");
    // The person chooser is hidden while only one person exists and shown once a second is added.
    EXPECT_FALSE(BookingEntry::showPersonChooser());
    addPerson("Du");
    EXPECT_TRUE(BookingEntry::showPersonChooser());
}

// Mended: a look at the transfer tab used to replace the expense category the user had
// just chosen with the stored one of the last series.
TEST_F(Entry, BackToAKindRestoresTheCategoryChosenForIt)
{
    CStammdaten().SetGruppeId(2, strom);
    CBuchung b = newBooking(2);
    BookingEntry entry(b, &host);
    entry.setKind(2);
    entry.setCategory(miete);
    entry.setKind(3);
    entry.setKind(2);
    EXPECT_EQ(b.m_category, miete);
    entry.setKind(1);
    EXPECT_EQ(b.m_category, gehalt); // a kind not chosen before takes the proposed one
}

// Standard bookings are matched on kind, category and note. A match is updated in place, taking
// the new amount and account, instead of being added again.
TEST_F(Entry, RememberAsStandardUpdatesTheOneWithSameKindCategoryAndNote)
{
    CBuchung b = newBooking();
    b.m_category = miete;
    b.m_note = "Miete";
    BookingEntry entry(b, &host);
    entry.setRememberAsStandard(true);
    ASSERT_TRUE(entry.ok());
    ASSERT_EQ(GetMasterData().standardBookings.size(), 1u);

    CBuchung again = newBooking();
    again.m_category = miete;
    again.m_note = "Miete";
    again.m_account = bar;
    BookingEntry second(again, &host);
    second.setAmountText("750,00");
    second.setRememberAsStandard(true);
    ASSERT_TRUE(second.ok());
    ASSERT_EQ(GetMasterData().standardBookings.size(), 1u);
    const StandardBookingEntry& s = GetMasterData().standardBookings.entries().front();
    EXPECT_EQ(s.amount, 75000);
    EXPECT_EQ(s.account, bar);

    // A different note makes a second one; the panel lists them by their text.
    CBuchung other = newBooking();
    other.m_category = strom;
    other.m_note = "Abschlag";
    BookingEntry third(other, &host);
    third.setRememberAsStandard(true);
    ASSERT_TRUE(third.ok());
    // Each list item's text is the category in bold, a line break, then the note. Kind 1 has none.
    const auto items = StandardBookings::listForKind(2);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].text, "<b>Miete\nMiete");
    EXPECT_EQ(items[1].text, "<b>Strom\nAbschlag");
    EXPECT_TRUE(StandardBookings::listForKind(1).empty());

    // Taking one over fills the entry.
    CBuchung fresh = newBooking();
    fresh.m_note.clear();
    BookingEntry taking(fresh, &host);
    // applyStandard copies account, category, amount and note into the entry's booking.
    taking.applyStandard(items[0].id);
    EXPECT_EQ(fresh.m_account, bar);
    EXPECT_EQ(fresh.m_category, miete);
    EXPECT_EQ(fresh.m_amount, 75000);
    EXPECT_EQ(fresh.m_note, "Miete");
}

// MultiEdit loads the chosen bookings and shows a field only when all of them agree. Otherwise the
// field is left at 0 or unset.
TEST_F(Entry, MultiEditSetsTheFieldsThatWereGiven)
{
    const uint32_t a = addBooking(Date(1, 3, 2024), 2, giro, 100, "a", 0, miete, ich);
    const uint32_t b = addBooking(Date(2, 3, 2024), 2, giro, 200, "b", 0, strom, ich);
    const uint32_t t = addBooking(Date(3, 3, 2024), 3, giro, 300, "t", bar, 0, ich);
    const uint32_t cash = addAccount("Kasse");

    MultiEdit same({a, b});
    EXPECT_EQ(same.title(), "Sie bearbeiten 2 Buchungen");
    EXPECT_EQ(same.kind, 2);
    EXPECT_EQ(same.account, giro);
    EXPECT_EQ(same.category, 0u); // differs
    EXPECT_FALSE(same.date.isSet());
    EXPECT_EQ(same.person, ich);
    // apply() returns false when no field is set that would change a booking.
    EXPECT_FALSE(same.apply()); // nothing set that differs

    MultiEdit all({a, b, t});
    // Mixed kinds give kind 0. A target set then is not written, so t keeps Bar as its target.
    EXPECT_EQ(all.kind, 0);
    all.account = cash;
    all.category = miete;
    all.target = giro; // ignored: the kinds differ
    ASSERT_TRUE(all.apply());
    EXPECT_FALSE(all.refused());
    EXPECT_EQ(load(a).m_account, cash);
    EXPECT_EQ(load(b).m_category, miete);
    EXPECT_EQ(load(t).m_account, cash);
    EXPECT_EQ(load(t).m_targetAccount, bar);
    // Fields left alone, date and amount, keep each booking's own value.
    EXPECT_EQ(load(a).m_date, Date(1, 3, 2024));
    EXPECT_EQ(load(a).m_amount, 100);
}

// Moving transfers onto their own target account made a transfer from an account to
// itself: its account's list lost the money twice while all accounts showed nothing.
// Multi-edit refuses it with the entry dialog's message and changes nothing.
TEST_F(Entry, MultiEditRefusesATransferFromAnAccountToItself)
{
    const uint32_t t1 = addBooking(Date(1, 3, 2024), 3, bar, 10000, "t1", giro, 0, ich);
    const uint32_t t2 = addBooking(Date(2, 3, 2024), 3, bar, 10000, "t2", giro, 0, ich);
    const uint32_t e = addBooking(Date(3, 3, 2024), 2, bar, 500, "e", 0, 0, ich);

    // Both ways of making a transfer point at its own account are tried: moving the account to the
    // target, and setting the target to the account.
    for (bool viaTarget : {false, true}) {
        SCOPED_TRACE(viaTarget);
        sink.clear();
        MultiEdit edit({t1, t2, e});
        if (viaTarget) {
            // The expense e is left out here so that all bookings are transfers and the target
            // field applies.
            edit = MultiEdit({t1, t2});
            ASSERT_EQ(edit.kind, 3);
            edit.target = bar; // the transfers' own account
        } else {
            edit.account = giro; // their target account
        }
        // Person and date are set too, so the checks below show that even fields unrelated to the
        // refusal are not written.
        edit.person = 0;
        edit.date = Date(9, 3, 2024);
        EXPECT_FALSE(edit.apply());
        EXPECT_TRUE(edit.refused());
        // The refusal uses message 183, the same one the entry's own check shows for a transfer to
        // its own account.
        EXPECT_EQ(sink.shownIds({183}), std::vector<int>{183});
        for (uint32_t id : {t1, t2, e}) {
            EXPECT_EQ(load(id).m_account, bar);
            EXPECT_NE(load(id).m_date, Date(9, 3, 2024)); // nothing written
        }
        EXPECT_EQ(load(t1).m_targetAccount, giro);
    }
}

} // namespace

namespace {

TEST_F(Entry, ChequeControls)
{
    CBuchung b = newBooking(1);
    BookingEntry entry(b, &host);
    // The cheque texts depend on the kind: received for income, paid for an expense.
    EXPECT_EQ(entry.chequeCheckText(), "Als Scheck erhalten");
    entry.setKind(2);
    EXPECT_EQ(entry.chequeCheckText(), "Mit Scheck bezahlt");
    EXPECT_EQ(entry.chequeClearedText(), "Offen");
    // Toggling sets m_chequeCleared to 1 and switches the text from "Offen" to "Gebucht".
    entry.toggleChequeCleared();
    EXPECT_EQ(b.m_chequeCleared, 1);
    EXPECT_EQ(entry.chequeClearedText(), "Gebucht");
}

} // namespace

// A typed day beyond its month's end ("31.02.2026") used to book the month's last day
// without a word; it is refused with its own message, the focus on the date.
TEST_F(Entry, ADateThatDoesNotExistIsRefused)
{
    struct Case
    {
        const char* typed;
        bool exists;
        Date booked;
    };
    const Case cases[] = {
        {"31.02.2026", false, Date()}, {"29.02.2025", false, Date()}, {"31.4.2026", false, Date()},
        {"30.2.26", false, Date()},    {"29.02.2024", true, Date(29, 2, 2024)},
        {"30.04.2026", true, Date(30, 4, 2026)}, {"31.12.2026", true, Date(31, 12, 2026)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        CBuchung booking = newBooking();
        BookingEntry entry(booking, &host);
        entry.setDateText(c.typed);
        // The sink is cleared after the date is typed, so only what ok() reports is counted.
        sink.clear();
        EXPECT_EQ(entry.ok(), c.exists);
        if (c.exists) {
            EXPECT_TRUE(sink.texts.empty());
            EXPECT_EQ(booking.m_date, c.booked);
        } else {
            ASSERT_EQ(sink.texts.size(), 1u);
            // The message has to quote the typed text in bold, as typed.
            EXPECT_NE(sink.texts[0].find(std::string("<b>") + c.typed + "</b>"), std::string::npos) << sink.texts[0];
            EXPECT_EQ(entry.focus(), EntryControl::Date);
        }
    }
}
