// The turnover store: importing a fetch result without duplicates, the text cleaning,
// refusing amounts beyond the book's range, removing and deleting, and booking by hand.

#include "BankingFixture.h"
#include "banking/ManualBooking.h"
#include "banking/fints/HbciApi.h"
#include "banking/fints/Mt940Parser.h"
#include "base/Cp1252.h"

namespace {

// Builds one fetched turnover with kind fixed at 2. Because the counter name, account and bank
// code have defaults, two calls with the same date, amount and purpose give turnovers that compare
// equal, which the duplicate tests depend on. The statement tests later overwrite kind from the
// parser.
CHbciUmsatz fetched(const Date& date, int amount, const std::string& purpose, const std::string& name = "NAME",
                    const std::string& account = "998877", const std::string& bank = "10020030")
{
    CHbciUmsatz u;
    u.kind = 2;
    u.date = date;
    u.amount = amount;
    u.purpose = purpose;
    u.counterName = name;
    u.counterAccount = account;
    u.counterBankCode = bank;
    return u;
}

// Each test gets its own fresh bank account, whose id SetUp stores in `bank`; all imports in a
// test go to that account.
class TurnoverImportBook : public BankingBook
{
protected:
    // Runs one import the way a fetch does: read the account, load its HBCI parameters, set the
    // currency, import, then write the account back. The write matters because ImportHbciResult
    // changes the in-memory account (fetch-from date, balances, currencies). Later Read calls only
    // see those changes once it is stored.
    TurnoverImport import(const std::vector<CHbciUmsatz>& entries, int balance = 0)
    {
        CBankingKonto account;
        EXPECT_TRUE(account.Read(bank));
        CHbciKonto konto;
        // Uses EXPECT rather than ASSERT because gtest's ASSERT macros return void and cannot be
        // used in a function that returns a value.
        EXPECT_TRUE(TurnoverStore::LoadHbciParams(account, konto));
        konto.currency = "EUR";
        CHbciFetchResult result;
        // The balance defaults to 0. The first test passes a real value and checks that it lands
        // in the account's balance list.
        result.balance = balance;
        result.entries = entries;
        const TurnoverImport outcome = TurnoverStore::ImportHbciResult(account, konto, result);
        EXPECT_TRUE(account.Write());
        return outcome;
    }
    void SetUp() override
    {
        // The base setup must run first so the book exists before a bank account is added to it.
        BankingBook::SetUp();
        bank = addBankAccount();
    }
    uint32_t bank = 0;
};

} // namespace

// Expected cleaning, traced on the first case: doubled spaces become one, spaces at line ends are
// trimmed, the empty line is dropped, and LF becomes CR LF. Text that is only spaces and breaks
// becomes empty, and text already in CR LF form is unchanged.
TEST(BankText, CleaningOfFetchedTexts)
{
    EXPECT_EQ(CleanBankText("Miete  Dez \n\n Wohnung 3"), "Miete Dez\r\nWohnung 3");
    EXPECT_EQ(CleanBankText("\r\n  \n"), "");
    EXPECT_EQ(CleanBankText("a\r\nb"), "a\r\nb");
}

TEST_F(TurnoverImportBook, SecondFetchOfTheSameDaysAddsNothingAndClearsTheNewFlag)
{
    const std::vector<CHbciUmsatz> entries = {fetched(Date(1, 12, 2026), -4550, "Miete  Dez \n\n Wohnung 3"),
                                              fetched(Date(2, 12, 2026), 120000, "Gehalt")};
    // The first import adds both turnovers and records 215450 as the fetched balance.
    EXPECT_EQ(import(entries, 215450).added, 2);
    auto stored = TurnoverStore::LoadTurnovers(bank);
    ASSERT_EQ(stored.size(), 2u);
    // The stored purpose is the cleaned text, not the text as received.
    EXPECT_EQ(stored[0].m_purpose, "Miete Dez\r\nWohnung 3");
    EXPECT_TRUE(stored[0].m_new);
    EXPECT_EQ(stored[0].m_currency, "EUR");

    CBankingKonto account;
    ASSERT_TRUE(account.Read(bank));
    // The import moves the fetch-from date on. The same date is expected after the successful
    // import at the end of this file.
    EXPECT_EQ(account.m_fetchFrom, Date(15, 12, 2026));
    ASSERT_EQ(account.m_balances.size(), 1u);
    EXPECT_EQ(account.m_balances[0], 215450);
    // The currency set in import() ends up in the account's currency list, with one entry for one
    // balance.
    EXPECT_EQ(account.m_currencies, std::vector<std::string>{"EUR"});

    // The same days are fetched again with no balance. Every entry matches a stored turnover, so
    // nothing is added, and the already stored ones lose their new flag.
    EXPECT_EQ(import(entries).added, 0);
    stored = TurnoverStore::LoadTurnovers(bank);
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_FALSE(stored[0].m_new);
    EXPECT_FALSE(stored[1].m_new);
}

// Duplicates are matched by count, not by mere presence. With one coffee stored, a fetch holding
// two identical coffees adds one, so the book then holds two.
TEST_F(TurnoverImportBook, TwoIdenticalTurnoversOfWhichOneWasStored)
{
    const CHbciUmsatz coffee = fetched(Date(3, 12, 2026), -450, "Kaffee");
    EXPECT_EQ(import({coffee}).added, 1);
    // Two coffees now match the two stored ones. In the next import only the third entry, which
    // differs just in the counter account (998878), is added.
    EXPECT_EQ(import({coffee, coffee}).added, 1);
    EXPECT_EQ(TurnoverStore::LoadTurnovers(bank).size(), 2u);
    // Any difference in the compared fields makes a turnover new.
    EXPECT_EQ(import({coffee, coffee, fetched(Date(3, 12, 2026), -450, "Kaffee", "NAME", "998878")}).added, 1);
}

TEST_F(TurnoverImportBook, TextsStoredUncleanedCompareAsReceived)
{
    // Stores a turnover whose purpose keeps the doubled space and marks it as having uncleaned
    // texts. The counter account and bank code are set to fetched()'s defaults, so only the
    // purpose comparison decides.
    const uint32_t id = addTurnover(bank, Date(3, 12, 2026), -450, "Kaffee  am Morgen", "NAME");
    CBankingItem raw = turnover(id);
    raw.m_counterAccount = "998877";
    raw.m_counterBankCode = "10020030";
    raw.m_uncleanedTexts = 1;
    ASSERT_TRUE(raw.Write());
    // The fetched raw text "Kaffee  am Morgen" matches the stored raw text, so nothing is added.
    // For flagged records the comparison is made on the text as received.
    EXPECT_EQ(import({fetched(Date(3, 12, 2026), -450, "Kaffee  am Morgen")}).added, 0);
}

// An amount beyond the book's 32-bit cents used to vanish without a word in the statement
// parser; it is now refused with a message and nothing wrapped is stored.
TEST_F(TurnoverImportBook, AmountBeyondTheBooksRangeIsRefusedWithAMessage)
{
    CMt940Parser parser;
    parser.Parse(":20:X\r\n:25:12030000/1234567\r\n:60F:C261201EUR0,\r\n"
                 ":61:2612021202DR99999999999,00NTRFNONREF\r\n:86:005?20Zu viel\r\n"
                 ":61:2612021202DR1,00NTRFNONREF\r\n:86:005?20Passt\r\n");
    // The parser yields three entries for this statement, and the second is the one whose amount
    // does not fit.
    ASSERT_EQ(parser.entries().size(), 3u);
    EXPECT_TRUE(parser.entries()[1].amountTooLarge);
    // The amount is left at 0 instead of a wrapped value, and only the flag tells the import to
    // refuse it.
    EXPECT_EQ(parser.entries()[1].amount, 0);
    std::vector<CHbciUmsatz> entries;
    // Copies kind and the too-large flag from each parsed entry so that ImportHbciResult sees what
    // the parser found.
    for (const auto& e : parser.entries()) {
        CHbciUmsatz u = fetched(e.date, e.amount, e.purpose);
        u.kind = e.kind;
        u.amountTooLarge = e.amountTooLarge;
        entries.push_back(u);
    }
    const TurnoverImport outcome = import(entries);
    // One entry is stored and one is refused. The stored one is the "DR1,00" line, so it is kept
    // as a debit of -100 cents.
    EXPECT_EQ(outcome.added, 1);
    EXPECT_EQ(outcome.refused, 1);
    // RefusedTurnoversText returns CP1252 text; converting it to UTF-8 lets it be searched with
    // the umlaut literal.
    EXPECT_NE(
        cp1252ToUtf8(TurnoverStore::RefusedTurnoversText(outcome.refused, "Giro")).find("1 Umsätze des Kontos Giro"),
        std::string::npos);
    const auto stored = TurnoverStore::LoadTurnovers(bank);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].m_amount, -100);
}

// Turnovers whose amount or date the statement does not give with certainty ("12,3x4",
// 31 February, a line too short to read) used to be taken with a guessed amount or date, or
// to vanish; they are refused, and the message names their lines in the statement data.
TEST_F(TurnoverImportBook, UnreadableTurnoversAreRefusedWithTheirLines)
{
    CMt940Parser parser;
    parser.Parse(":20:X\r\n:25:12030000/1234567\r\n:60F:C261201EUR0,\r\n"
                 ":61:2612021202DR12,3x4NTRFNONREF\r\n:86:005?20Geraten\r\n"   // line 4
                 ":61:2602311202CR5,00NTRFNONREF\r\n"                           // line 6
                 ":61:kaputt\r\n"                                              // line 7
                 ":61:2612031203DR1,00NTRFNONREF\r\n:86:005?20Passt\r\n");
    std::vector<CHbciUmsatz> entries;
    for (const auto& e : parser.entries()) {
        CHbciUmsatz u = fetched(e.date, e.amount, e.purpose);
        u.kind = e.kind;
        u.amountTooLarge = e.amountTooLarge;
        // Besides the flags, the parser's line number has to be carried over, or the message could
        // not name the lines.
        u.unreadable = e.unreadable;
        u.line = e.line;
        entries.push_back(u);
    }
    const TurnoverImport outcome = import(entries);
    EXPECT_EQ(outcome.added, 1);
    EXPECT_EQ(outcome.refused, 3);
    // The refused lines are reported in statement order.
    EXPECT_EQ(outcome.unreadableLines, (std::vector<int>{4, 6, 7}));
    // This overload takes the whole outcome, so it can list the unreadable lines along with the
    // count.
    const std::string text = cp1252ToUtf8(TurnoverStore::RefusedTurnoversText(outcome, "Giro"));
    EXPECT_NE(text.find("3 Umsätze des Kontos Giro"), std::string::npos) << text;
    EXPECT_NE(text.find("4, 6, 7"), std::string::npos) << text;
    const auto stored = TurnoverStore::LoadTurnovers(bank);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].m_amount, -100);
}

TEST_F(TurnoverImportBook, RemoveDeleteAndDeletingTheBankAccount)
{
    const uint32_t a = addTurnover(bank, Date(1, 12, 2026), -100, "A");
    const uint32_t b = addTurnover(bank, Date(2, 12, 2026), -200, "B");
    const uint32_t other = addBankAccount("https://bank.invalid/fints", "Zweites");
    const uint32_t c = addTurnover(other, Date(2, 12, 2026), -300, "C");

    // Answers are used in order. The first removal is cancelled and returns false with the
    // turnover still unbooked. The second is confirmed and marks the turnover booked without
    // creating any booking.
    sink.answers = {MessageResult::Cancel, MessageResult::Ok};
    EXPECT_FALSE(TurnoverStore::RemoveTurnovers({a}));
    EXPECT_FALSE(turnover(a).m_booked);
    EXPECT_TRUE(TurnoverStore::RemoveTurnovers({a}));
    EXPECT_TRUE(turnover(a).m_booked);
    EXPECT_TRUE(allBookings().empty()) << "removing books nothing";
    // Message 242 was shown once for each of the two removal attempts.
    EXPECT_EQ(sink.shownIds({242}), (std::vector<int>{242, 242}));

    sink.answers = {MessageResult::Ok};
    // Deleting a bank account, after confirming message 251, deletes its turnovers a and b. The
    // other account's turnover c and that account itself remain.
    EXPECT_TRUE(TurnoverStore::DeleteBankAccounts({bank}));
    EXPECT_TRUE(sink.shown(251));
    CBankingItem gone;
    EXPECT_FALSE(gone.Read(a));
    EXPECT_FALSE(gone.Read(b));
    EXPECT_EQ(turnover(c).m_amount, -300);
    EXPECT_EQ(TurnoverStore::LoadBankAccounts().size(), 1u);
}

TEST_F(TurnoverImportBook, ManualBookingInParts)
{
    // The prepared booking is expected to carry the person and the category stored here.
    CStammdaten settings;
    settings.SetPersonId(person);
    settings.SetGruppeId(2, rent);
    const uint32_t id = addTurnover(bank, Date(1, 12, 2026), -10000, "Miete", "VERMIETER");
    CBankingItem item = turnover(id);

    uint32_t proposed = giro;
    CBuchung booking;
    // Prepare turns the -10000 turnover into an expense with the positive amount 10000 on the
    // proposed account. The note is the counter name, a space, then the purpose.
    ManualBooking::Prepare(item, proposed, booking);
    EXPECT_EQ(booking.m_kind, BookingKind::Expense);
    EXPECT_EQ(booking.m_amount, 10000);
    EXPECT_EQ(booking.m_account, giro);
    EXPECT_EQ(booking.m_category, rent);
    EXPECT_EQ(booking.m_person, person);
    EXPECT_EQ(booking.m_note, "VERMIETER Miete");
    // Booking 6000 of 10000 leaves the turnover partly booked. Its booked sum takes the turnover's
    // sign (-6000) and it stays unbooked.
    booking.m_amount = 6000;
    EXPECT_EQ(ManualBooking::Apply(item, booking, proposed), ManualBooking::Outcome::PartlyBooked);
    EXPECT_EQ(turnover(id).m_bookedSum, -6000);
    EXPECT_FALSE(turnover(id).m_booked);

    // What remains is proposed; a booking passing the amount asks 239 first.
    ManualBooking::Prepare(item, proposed, booking);
    // Prepare proposes the rest: 10000 - 6000 = 4000.
    EXPECT_EQ(booking.m_amount, 4000);
    // 5000 is more than the 4000 left, so message 239 is asked first. Answering No books nothing,
    // and the single earlier booking stays the only one.
    booking.m_amount = 5000;
    sink.answers = {MessageResult::No};
    EXPECT_EQ(ManualBooking::Apply(item, booking, proposed), ManualBooking::Outcome::NotBooked);
    EXPECT_TRUE(sink.shown(239));
    EXPECT_EQ(allBookings().size(), 1u);
    booking.m_amount = 4000;
    // Booking exactly the rest completes the turnover. The booked sum reaches -10000, the category
    // is recorded on the turnover, and the bank side is stored on the account.
    EXPECT_EQ(ManualBooking::Apply(item, booking, proposed), ManualBooking::Outcome::FullyBooked);
    EXPECT_TRUE(turnover(id).m_booked);
    EXPECT_EQ(turnover(id).m_bookedSum, -10000);
    EXPECT_EQ(turnover(id).m_bookedCategory, rent);
    CBankingKonto account;
    ASSERT_TRUE(account.Read(bank));
    EXPECT_EQ(account.m_bookingAccount, giro) << "the bank side is remembered for the next turnover";
}

TEST_F(TurnoverImportBook, PaypalTurnoverWithFeeIsBookedInTwoSteps)
{
    CStammdaten().SetPersonId(person);
    // The last argument, -300, is a second amount on the turnover that Prepare proposes as its own
    // booking once the 10000 is booked.
    const uint32_t id = addTurnover(bank, Date(1, 12, 2026), 10000, "Verkauf", "KUNDE", -300);
    CBankingItem item = turnover(id);
    uint32_t proposed = giro;
    CBuchung booking;
    ManualBooking::Prepare(item, proposed, booking);
    EXPECT_EQ(booking.m_kind, BookingKind::Income);
    EXPECT_EQ(booking.m_amount, 10000);
    booking.m_category = salary;
    EXPECT_EQ(ManualBooking::Apply(item, booking, proposed), ManualBooking::Outcome::PartlyBooked);
    // After the income of 10000, the next proposal switches to an expense of 300.
    ManualBooking::Prepare(item, proposed, booking);
    EXPECT_EQ(booking.m_kind, BookingKind::Expense);
    EXPECT_EQ(booking.m_amount, 300);
    booking.m_category = fees;
    EXPECT_EQ(ManualBooking::Apply(item, booking, proposed), ManualBooking::Outcome::FullyBooked);
    // The booked sum is 10000 - 300 = 9700.
    EXPECT_EQ(turnover(id).m_bookedSum, 9700);
}

TEST_F(TurnoverImportBook, SeveralTurnoversBookedTogether)
{
    const uint32_t a = addTurnover(bank, Date(1, 12, 2026), -4550, "Miete\r\nDezember", "HAUS");
    const uint32_t b = addTurnover(bank, Date(2, 12, 2026), 1000, "Gutschrift", "");
    // Each turnover gets its own booking, returned in the order the ids were given.
    const auto made = ManualBooking::BookTogether({a, b}, giro, rent, person, true, true);
    ASSERT_EQ(made.size(), 2u);
    // Only the first line of the purpose "Miete\r\nDezember" goes into the note, after the counter
    // name.
    EXPECT_EQ(load(made[0]).m_note, "HAUS Miete");
    EXPECT_EQ(load(made[0]).m_kind, BookingKind::Expense);
    EXPECT_EQ(load(made[0]).m_amount, 4550);
    // Booking a credit of 1000 under an expense category gives an expense of -1000, and the
    // turnover's booked sum is +1000.
    EXPECT_EQ(load(made[1]).m_amount, -1000) << "an expense category books a credit as a negative expense";
    EXPECT_TRUE(turnover(a).m_booked);
    EXPECT_EQ(turnover(b).m_bookedSum, 1000);
    // Booking together stores the category in setting slot 2, which is read back here.
    EXPECT_EQ(CStammdaten().GetGruppeId(2), rent);

    // A pending turnover among them waits for its booked one.
    CBankingItem pending = turnover(addTurnover(bank, Date(3, 12, 2026), -700, "Karte", "TANKSTELLE"));
    pending.m_pending = 1;
    ASSERT_TRUE(pending.Write());
    // A pending turnover is skipped: nothing is booked for it and it stays unbooked.
    EXPECT_TRUE(ManualBooking::BookTogether({pending.m_id}, giro, rent, person, true, true).empty());
    EXPECT_FALSE(turnover(pending.m_id).m_booked);
}

TEST_F(TurnoverImportBook, AFailedStoreKeepsTheFetchFromDateAndSaysSo)
{
    // The fetch-from date moved to today before the turnovers were stored, so a turnover
    // the store refused was never fetched again. Now the date moves only once every
    // turnover is in the book.
    CBankingKonto account;
    ASSERT_TRUE(account.Read(bank));
    CHbciKonto konto;
    // Works on the account object directly (without import()) so the fetch-from date can be
    // checked in memory after each attempt.
    ASSERT_TRUE(TurnoverStore::LoadHbciParams(account, konto));
    CHbciFetchResult result;
    result.entries = {fetched(Date(2, 12, 2026), -1000, "Strom"), fetched(Date(3, 12, 2026), -2000, "Gas")};

    // A read-only base makes every store fail. Read-only mode is switched off again right away so
    // that later steps and teardown can write.
    GetGlobalBase().setReadOnly(true);
    const TurnoverImport failed = TurnoverStore::ImportHbciResult(account, konto, result);
    GetGlobalBase().setReadOnly(false);
    EXPECT_EQ(failed.added, 0);
    EXPECT_EQ(failed.failed, 2);
    // With both entries failed, nothing is added and the fetch-from date keeps its earlier value,
    // so the next fetch asks for these days again.
    EXPECT_EQ(account.m_fetchFrom, Date(1, 12, 2026));
    // The message counts "2 von 2". The account name goes inside bold tags, but its '<' is not
    // passed through as a tag character; a different byte is expected in its place.
    const std::string text = TurnoverStore::FailedStoreText(failed, "Giro <1>");
    EXPECT_NE(text.find("2 von 2"), std::string::npos) << text;
    EXPECT_NE(text.find("<b>Giro \x8b" "1></b>"), std::string::npos) << text;
    // An outcome with no failures gives no text at all.
    EXPECT_EQ(TurnoverStore::FailedStoreText(TurnoverImport{}, "Giro"), "");

    // Retrying with the same result after the base is writable stores both entries, and only now
    // does the fetch-from date move on.
    const TurnoverImport stored = TurnoverStore::ImportHbciResult(account, konto, result);
    EXPECT_EQ(stored.added, 2);
    EXPECT_EQ(stored.failed, 0);
    EXPECT_EQ(account.m_fetchFrom, Date(15, 12, 2026));
}
