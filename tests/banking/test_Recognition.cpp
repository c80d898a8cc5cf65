// Recognition rules: the matching of a rule against a turnover, the search expressions,
// the recognition pass (first rule in order wins, cheques), and booking by rule.

#include "BankingFixture.h"
#include "banking/Recognition.h"
#include "banking/RuleList.h"
#include "store/Buchung.h"

namespace {

// Builds an unsaved turnover for the matching tests. The bank account is fixed at 7 so that the
// bank-account check further down has a known value to compare against. The counterparty name
// defaults to empty.
CBankingItem item(int32_t amount, const std::string& purpose, const std::string& currency = "EUR",
                  const std::string& name = {})
{
    CBankingItem i;
    i.m_amount = amount;
    i.m_purpose = purpose;
    i.m_currency = currency;
    i.m_counterName = name;
    i.m_bankAccount = 7;
    return i;
}

} // namespace

// The rule's amount of 1250 is compared with the turnover's absolute amount. The turnover's sign
// decides which scope accepts it: -1250 passes Expense and +1250 passes Income. The currency is
// compared without regard to case, so "eur" matches the rule's "EUR".
TEST(RuleMatching, AmountScopeAndCurrency)
{
    CRegel rule;
    rule.m_useAmount = 1;
    rule.m_amount = 1250;
    rule.m_currency = "EUR";
    const struct
    {
        int scope;
        int32_t amount;
        const char* currency;
        bool matches;
    } cases[] = {
        {RuleScope::Expense, -1250, "EUR", true}, {RuleScope::Expense, 1250, "EUR", false},
        {RuleScope::Both, -1250, "EUR", true},    {RuleScope::Both, 1250, "eur", true},
        {RuleScope::Both, 1250, "USD", false},    {RuleScope::Expense, -1250, "USD", false},
        {RuleScope::Income, 1250, "EUR", true},   {RuleScope::Income, -1250, "EUR", false},
        {RuleScope::Both, 1251, "EUR", false},
    };
    for (const auto& c : cases) {
        rule.m_scope = c.scope;
        // One rule is reused for every row with only its scope changed, so the streamed text names
        // the row that failed.
        EXPECT_EQ(Matches(rule, item(c.amount, "", c.currency)), c.matches)
            << "scope " << c.scope << " amount " << c.amount << " " << c.currency;
    }
    // A turnover of 0 passes both scopes.
    CRegel scoped;
    // This default rule has no amount, currency or other box set, so its scope is the only
    // condition tested against the zero amount.
    for (int scope : {RuleScope::Income, RuleScope::Expense}) {
        scoped.m_scope = scope;
        EXPECT_TRUE(Matches(scoped, item(0, "")));
    }
}

// The table shows how an expression is read. "&" splits it into groups that must all hold, and "|"
// splits a group into alternatives of which one must be found. Each "#" needs one digit. Line
// breaks in the purpose are removed before comparing. For example, "strom &
// abschlag|vorauszahlung" needs "strom" and one of the other two words, so "Strom Juli" fails.
TEST(RuleMatching, PurposeExpressions)
{
    const struct
    {
        const char* expression;
        const char* purpose;
        bool matches;
    } cases[] = {
        {"strom & abschlag|vorauszahlung", "Stromabschlag Juli", true},
        {"strom & abschlag|vorauszahlung", "Strom Juli", false},
        {"strom & abschlag|vorauszahlung", "STROM Vorauszahlung", true},
        {"kd-nr ####", "KD-NR 4711 REF", true},
        {"kd-nr ####", "KD-NR 471", false},
        {"mietemai", "MIETE\r\nMAI", true},   // the lines run together
        {"miete mai", "MIETE\r\nMAI", false}, // without a separator
        {"miete&mai|juni", "Miete Juni", true},
        {"miete&mai|juni", "Miete Juli", false},
        {"miete|", "Strom", false}, // an empty alternative never holds
        {"|miete", "Miete", true},
        {"miete&", "Miete", false},       // an empty group fails
        {"  MIETE  ", "die miete", true}, // alternatives are trimmed and lower-cased
        {"#", "abc", false},
        {"re-####", "RE-12 RE-1234", true}, // the pattern slides past an early miss
    };
    for (const auto& c : cases) {
        CRegel rule;
        rule.m_usePurpose = 1;
        rule.m_purposeExpression = c.expression;
        // The amount of -100 and the absent amount box leave the purpose as the only thing that
        // decides each case.
        EXPECT_EQ(Matches(rule, item(-100, c.purpose)), c.matches) << c.expression << " / " << c.purpose;
    }
    // Called directly, an empty term list matches anything. A rule whose purpose box is on with an
    // empty expression still fails, as the next test shows.
    EXPECT_TRUE(MatchTerms("", "anything"));
    // The four "#" need four digits in a row after "rechnung ", so "2023" passes and "20" does
    // not.
    EXPECT_TRUE(MatchDigitPattern("rechnung ####", "ihre rechnung 2023 vom"));
    EXPECT_FALSE(MatchDigitPattern("rechnung ####", "ihre rechnung 20"));
}

// The counterparty text is searched as one plain substring, not as an expression. The name's
// lines, the counter account and the bank code are joined without separators and lower-cased. So
// "gmbh998877100" spans the end of the name, the whole account and the start of the bank code.
TEST(RuleMatching, CounterpartyExclusionAndBankAccount)
{
    CRegel rule;
    rule.m_useCounter = 1;
    rule.m_counterText = "mueller gmbh|";
    CBankingItem i = item(-4550, "Miete Dezember\r\nWohnung 3", "EUR", "HAUSVERWALTUNG MUELLER\r\nGMBH");
    EXPECT_FALSE(Matches(rule, i)) << "\"|\" has no meaning in the counterparty text";
    rule.m_counterText = "MUELLERGMBH"; // the name's lines run together, compared in lower case
    EXPECT_TRUE(Matches(rule, i));
    i.m_counterAccount = "998877";
    i.m_counterBankCode = "10020030";
    rule.m_counterText = "gmbh998877100";
    EXPECT_TRUE(Matches(rule, i)) << "name, account and bank code run together";

    // The exclusion uses the purpose syntax. "wohnung #" is found in the purpose's second line, so
    // the rule is rejected even though the counterparty still matches.
    rule.m_useExclusion = 1;
    rule.m_exclusionExpression = "wohnung #";
    EXPECT_FALSE(Matches(rule, i));
    rule.m_exclusionExpression = "";
    EXPECT_TRUE(Matches(rule, i)) << "an empty exclusion passes";

    rule.m_usePurpose = 1;
    rule.m_purposeExpression = "";
    EXPECT_FALSE(Matches(rule, i)) << "a purpose box with an empty expression never matches";

    // This rule has only the bank-account box set, so it matches solely on the turnover's bank
    // account, which item() set to 7.
    CRegel bank;
    bank.m_onlyBankAccount = 1;
    bank.m_bankAccount = 7;
    EXPECT_TRUE(Matches(bank, i));
    bank.m_bankAccount = 8;
    EXPECT_FALSE(Matches(bank, i));
}

// A number is taken only after a "chq" marker, in any case and also in the "chq-nr.:" form. The
// result is the digit run that follows, with leading zeros kept. A marker without digits, or
// "Scheck" without the marker, yields an empty string.
TEST(RuleMatching, ChequeNumberFromPurpose)
{
    EXPECT_EQ(ExtractChequeNumber("CHQ 001234"), "001234");
    EXPECT_EQ(ExtractChequeNumber("Scheck\r\nchq-nr.: 77 ab"), "77");
    EXPECT_EQ(ExtractChequeNumber("CHQ ohne Nummer"), "");
    EXPECT_EQ(ExtractChequeNumber("Scheck 1234"), "");
}

// Gives these book-based tests their own suite name on the shared BankingBook setup, which
// supplies the accounts, categories and helpers used below.
class RecognitionBook : public BankingBook
{
};

// Both rules match the same turnover, so only their order decides which one marks it. A pass that
// changes no mark returns false. MoveRule(second, first) places the second rule ahead of the
// first, and the next pass then marks the turnover with the second rule.
TEST_F(RecognitionBook, FirstRuleInOrderWinsAndTheRulesListReordersIt)
{
    const uint32_t bank = addBankAccount();
    const uint32_t t = addTurnover(bank, Date(2, 12, 2026), -4550, "Miete Dezember");
    CRegel first = bookingRule("Miete", rent);
    first.m_usePurpose = 1;
    first.m_purposeExpression = "miete";
    ASSERT_TRUE(first.Add());
    CRegel second = bookingRule("Dezember", rent);
    second.m_usePurpose = 1;
    second.m_purposeExpression = "dezember";
    ASSERT_TRUE(second.Add());

    EXPECT_TRUE(RecognizeTurnovers(0));
    EXPECT_EQ(turnover(t).m_recognisedBy, first.m_id);
    EXPECT_FALSE(RecognizeTurnovers(0)) << "a second pass changes nothing";

    ASSERT_TRUE(MoveRule(second.m_id, first.m_id));
    const auto rows = RuleRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].id, second.m_id);
    // cells[2] reads "Miete" although this rule is named "Dezember", so that column is not the
    // rule's own name.
    EXPECT_EQ(rows[0].cells[1], "Umsatz buchen");
    EXPECT_EQ(rows[0].cells[2], "Miete");
    EXPECT_TRUE(RecognizeTurnovers(0));
    EXPECT_EQ(turnover(t).m_recognisedBy, second.m_id);
    // A rule added later comes after the placed ones.
    CRegel third = bookingRule("Alles", rent);
    // The third rule would also match this turnover by its amount. Because it is added last, it
    // sits after the two placed rules in the order.
    third.m_useAmount = 1;
    third.m_amount = 4550;
    ASSERT_TRUE(third.Add());
    EXPECT_EQ(RuleRows().back().id, third.m_id);
}

// With the cheque book setting on, a recorded cheque is matched by a turnover of the same amount
// whose purpose carries its number. "001234" finds the booking stored as "1234". Of two identical
// turnovers, only the first takes the cheque.
TEST_F(RecognitionBook, ChequeIsPaidOnceByNumberAndAmount)
{
    CStammdaten().SetScheckbuch(true);
    CBuchung cheque;
    cheque.m_date = Date(20, 11, 2026);
    cheque.m_kind = BookingKind::Expense;
    cheque.m_account = giro;
    cheque.m_category = rent;
    cheque.m_amount = 5000;
    cheque.m_cheque = 1;
    cheque.m_chequeNumber = "1234";
    ASSERT_TRUE(cheque.Add());
    const uint32_t bank = addBankAccount();
    const uint32_t a = addTurnover(bank, Date(3, 12, 2026), -5000, "CHQ 001234");
    const uint32_t b = addTurnover(bank, Date(4, 12, 2026), -5000, "CHQ 001234");

    // Through lookups the pass reports what it matched; chequeNumbers is keyed by the cheque
    // booking's id and holds the number as stored in that booking.
    RecognitionLookups lookups;
    EXPECT_TRUE(RecognizeTurnovers(0, &lookups));
    EXPECT_TRUE(turnover(a).m_chequeMark);
    EXPECT_EQ(turnover(a).m_recognisedBy, cheque.m_id);
    EXPECT_FALSE(turnover(b).m_chequeMark) << "the cheque is used up in this pass";
    EXPECT_EQ(lookups.chequeNumbers[cheque.m_id], "1234");

    // Booking the cheque turnover updates the existing cheque booking instead of adding a second
    // one. The booking is marked cleared, takes the turnover's date, and its number is replaced by
    // the form found in the purpose. The turnover is marked as booked to the cheque's category.
    const AutoBookResult result = AutoBook(0);
    EXPECT_EQ(result.count, 1);
    const CBuchung debited = load(cheque.m_id);
    EXPECT_TRUE(debited.m_chequeCleared);
    EXPECT_EQ(debited.m_date, Date(3, 12, 2026));
    EXPECT_EQ(debited.m_chequeNumber, "001234");
    EXPECT_TRUE(turnover(a).m_booked);
    EXPECT_EQ(turnover(a).m_bookedCategory, rent);
}

TEST_F(RecognitionBook, BookingMethods)
{
    const uint32_t bank = addBankAccount();
    // Method 1: turnover -20.00 with fee -0.35, both categories of kind expense.
    CRegel withFee = bookingRule("Karte", rent);
    // The fee becomes a second booking after the main one. Both amounts are positive because the
    // expense kind carries the sign. The main note is the counterparty name followed by only the
    // first line of the purpose, giving "SHOP Karte", and it is not flagged as an automatic note.
    withFee.m_method = RuleMethod::BookWithFee;
    withFee.m_feeCategory = fees;
    withFee.m_useFeeNote = 1;
    withFee.m_feeNote = "Gebühr";
    CBankingItem card = turnover(addTurnover(bank, Date(5, 12, 2026), -2000, "Karte\r\nLinie 2", "SHOP", -35));
    std::vector<uint32_t> ids;
    ASSERT_TRUE(BookByRule(card, withFee, &ids));
    ASSERT_EQ(ids.size(), 2u);
    const CBuchung main = load(ids[0]);
    const CBuchung fee = load(ids[1]);
    EXPECT_EQ(main.m_kind, BookingKind::Expense);
    EXPECT_EQ(main.m_amount, 2000);
    EXPECT_EQ(main.m_note, "SHOP Karte");
    EXPECT_EQ(main.m_autoNote, 0);
    EXPECT_EQ(fee.m_kind, BookingKind::Expense);
    EXPECT_EQ(fee.m_amount, 35);
    EXPECT_EQ(fee.m_category, fees);
    EXPECT_EQ(fee.m_note, "Gebühr");
    // BookByRule writes the booked category back into the turnover object it is given, which is
    // why card is a non-const copy.
    EXPECT_EQ(card.m_bookedCategory, rent);

    // Method 2: a turnover of +100.00 runs from the transfer account to the rule's account.
    CRegel transfer = bookingRule("Einzahlung", salary);
    // For the incoming +100.00, the transfer runs from the rule's transfer account into the
    // booking account, giro here, with a positive amount.
    transfer.m_method = RuleMethod::Transfer;
    transfer.m_transferAccount = cash;
    CBankingItem in = turnover(addTurnover(bank, Date(6, 12, 2026), 10000, "Einzahlung"));
    ids.clear();
    ASSERT_TRUE(BookByRule(in, transfer, &ids));
    const CBuchung moved = load(ids.at(0));
    EXPECT_EQ(moved.m_kind, BookingKind::Transfer);
    EXPECT_EQ(moved.m_account, cash);
    EXPECT_EQ(moved.m_targetAccount, giro);
    EXPECT_EQ(moved.m_amount, 10000);

    // Method 0: a refund to an expense category is an expense with a negative amount.
    CBankingItem refund = turnover(addTurnover(bank, Date(7, 12, 2026), 1500, "Erstattung"));
    ids.clear();
    // With method 0 the booking keeps the expense kind of its category, so the incoming +15.00 is
    // stored as -1500.
    ASSERT_TRUE(BookByRule(refund, bookingRule("Miete", rent), &ids));
    EXPECT_EQ(load(ids.at(0)).m_kind, BookingKind::Expense);
    EXPECT_EQ(load(ids.at(0)).m_amount, -1500);

    // Method 3 books nothing.
    CRegel remove = bookingRule("Weg", rent);
    remove.m_method = RuleMethod::Remove;
    // Remove writes no booking, so BookByRule reports false.
    EXPECT_FALSE(BookByRule(refund, remove));
}

// Amount plus fee can pass the book's 32-bit cents; such a booking is refused, never
// wrapped, and the turnover stays new.
TEST_F(RecognitionBook, TotalBeyondTheBooksRangeIsNotBooked)
{
    const uint32_t bank = addBankAccount();
    // The amount of -2147483600 cents plus the fee of -100 gives -2147483700. That is 52 below the
    // int32 minimum of -2147483648.
    const uint32_t t = addTurnover(bank, Date(5, 12, 2026), -2147483600, "Riesig", "X", -100);
    CRegel rule = bookingRule("Alles", rent);
    rule.m_usePurpose = 1;
    rule.m_purposeExpression = "riesig";
    ASSERT_TRUE(rule.Add());
    // The result is not checked here. The rule only needs to mark the turnover so that AutoBook
    // reaches the total and refuses it.
    RecognizeTurnovers(0);
    const AutoBookResult result = AutoBook(0);
    EXPECT_EQ(result.count, 0);
    EXPECT_TRUE(result.bookings.empty());
    EXPECT_FALSE(turnover(t).m_booked);
    EXPECT_TRUE(allBookings().empty());
}

TEST_F(RecognitionBook, AutoBookWithNothingRecognisedSaysSoAndChangesNothing)
{
    const uint32_t bank = addBankAccount();
    const uint32_t t = addTurnover(bank, Date(2, 12, 2026), -4550, "Miete");
    // No rule exists, so nothing is marked and AutoBook books nothing.
    const AutoBookResult result = AutoBook(0);
    EXPECT_EQ(result.count, 0);
    EXPECT_EQ(AutoBookMessage(result), LoadText(263));
    EXPECT_FALSE(turnover(t).m_booked);
    EXPECT_TRUE(allBookings().empty());
}

// PrepareRule copies the turnover's features into the rule. The scope comes from the sign, and the
// amount is taken without its sign. The currency is copied, and the person comes from the
// settings. The counterparty's lines are joined without a gap. The purpose's lines are joined with
// a space and cut to 54 characters. Every use box stays off.
TEST_F(RecognitionBook, RuleFromTurnoverTakesItsFeatures)
{
    CStammdaten settings;
    settings.SetKontoId(cash);
    settings.SetPersonId(person);
    const uint32_t bank = addBankAccount();
    CBankingKonto account;
    ASSERT_TRUE(account.Read(bank));
    // Linking the bank account to giro makes PrepareRule take giro, not the cash account set in
    // the settings.
    account.m_bookingAccount = giro;
    ASSERT_TRUE(account.Write());
    CBankingItem t = turnover(addTurnover(
        bank, Date(2, 12, 2026), -4550, "Miete Dezember\r\nWohnung 3 und eine sehr lange Zeile, die abgeschnitten wird",
        "HAUS\r\nVERWALTUNG", 0, "USD"));
    CRegel rule;
    PrepareRule(rule, &t);
    EXPECT_EQ(rule.m_scope, RuleScope::Expense);
    EXPECT_EQ(rule.m_amount, 4550);
    EXPECT_EQ(rule.m_currency, "USD");
    EXPECT_EQ(rule.m_account, giro);
    EXPECT_EQ(rule.m_person, person);
    EXPECT_EQ(rule.m_counterText, "HAUSVERWALTUNG");
    EXPECT_EQ(rule.m_purposeExpression,
              std::string("Miete Dezember Wohnung 3 und eine sehr lange Zeile, die abgeschnitten wird").substr(0, 54));
    EXPECT_FALSE(rule.m_useAmount || rule.m_usePurpose || rule.m_useCounter || rule.m_onlyBankAccount);
    // With the counterparty box set, the rule made from a two-line name matches its turnover.
    rule.m_useCounter = 1;
    // Matching joins the name's two lines, so "HAUSVERWALTUNG" is found in the very turnover the
    // rule was made from.
    EXPECT_TRUE(Matches(rule, t));
}

// A turnover flagged as pending is passed over by recognition. Even when it carries a rule's mark,
// AutoBook leaves it and BookByRule refuses it.
TEST_F(RecognitionBook, PendingTurnoversAreNeverBookedByRules)
{
    const uint32_t bank = addBankAccount();
    const uint32_t booked = addTurnover(bank, Date(2, 12, 2026), -4550, "Miete Dezember");
    CBankingItem pending = turnover(addTurnover(bank, Date(3, 12, 2026), -4550, "Miete Dezember"));
    pending.m_pending = 1;
    ASSERT_TRUE(pending.Write());
    CRegel rule = bookingRule("Miete", rent);
    rule.m_usePurpose = 1;
    rule.m_purposeExpression = "miete";
    ASSERT_TRUE(rule.Add());

    EXPECT_TRUE(RecognizeTurnovers(0));
    EXPECT_EQ(turnover(booked).m_recognisedBy, rule.m_id);
    EXPECT_EQ(turnover(pending.m_id).m_recognisedBy, 0u);
    // Even when an earlier pass marked it, the automatic booking leaves it.
    pending = turnover(pending.m_id);
    // The mark is set by hand so that the pending turnover looks as if an earlier pass had
    // recognised it.
    pending.m_recognisedBy = rule.m_id;
    ASSERT_TRUE(pending.Write());
    const AutoBookResult result = AutoBook(0);
    EXPECT_EQ(result.count, 1);
    EXPECT_EQ(turnover(booked).m_booked, 1);
    EXPECT_EQ(turnover(pending.m_id).m_booked, 0);
    CBankingItem direct = turnover(pending.m_id);
    EXPECT_FALSE(BookByRule(direct, rule));
}
