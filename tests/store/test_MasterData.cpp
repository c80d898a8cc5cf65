/*
 * Checks the MasterData caches of accounts, persons, categories, standard bookings and currencies.
 * They hold records in file order with shown names, and give empty entries for ids that are
 * unknown or deleted. Currency conversion adds a record for a code that is missing. The file also
 * checks CUniqueStringArray, the completion list of notes, which holds distinct texts without
 * regard to case and groups them by first character.
 */
#include "base/Cp1252.h"
#include "store/FirstRun.h"
#include "store/Konto.h"
#include "store/Person.h"
#include "store/StandardBuchung.h"
#include "store/Waehrung.h"
#include "test_StoreSupport.h"

TEST_F(BookTest, CachesHoldTheRecordsInFileOrderWithShownNames)
{
    ASSERT_TRUE(CreateFirstRunRecords(Language::German));
    CKonto giro;
    giro.m_name = "Giro";
    giro.m_symbol = 9;
    giro.m_openingBalance = 10050;
    ASSERT_TRUE(giro.Add());
    CStandardBuchung standard;
    standard.m_note = "Wocheneinkauf";
    standard.m_kind = 2;
    standard.m_account = giro.m_id;
    standard.m_category = 25;
    standard.m_person = 32;
    standard.m_amount = 8000;
    ASSERT_TRUE(standard.Add());

    MasterData& data = GetMasterData();
    // reload reads all caches again after records were added, so the new account and the standard
    // booking are in them.
    data.reload();
    // The three first-run accounts plus Giro make four.
    ASSERT_EQ(data.accounts.size(), 4u);
    EXPECT_EQ(data.accounts.entries()[0].name, "Bar");
    EXPECT_EQ(data.accounts.entries()[1].name, "Bank");
    EXPECT_EQ(data.accounts.entries()[1].symbol, 9);
    EXPECT_EQ(data.accounts.entries()[2].name, "Kreditkarte");
    EXPECT_EQ(data.accounts.find(giro.m_id).openingBalance, 10050);
    EXPECT_EQ(data.persons.find(32).name, "Ich");
    EXPECT_EQ(data.categories.size(), 28u);
    const StandardBookingEntry& s = data.standardBookings.find(standard.m_id);
    EXPECT_EQ(s.note, "Wocheneinkauf");
    EXPECT_EQ(s.kind, 2);
    EXPECT_EQ(s.account, giro.m_id);
    EXPECT_EQ(s.category, 25u);
    EXPECT_EQ(s.amount, 8000);

    // Deleted or never existing ids give empty entries.
    CKonto gone;
    ASSERT_TRUE(gone.Read(29));
    // Clearing m_used and writing the record deletes the account. The cache is rebuilt because the
    // write alone does not change it.
    gone.m_used = 0;
    ASSERT_TRUE(gone.Write());
    data.accounts.rebuild();
    // Id 29 was deleted, 0 is never handed out and 4711 was never used, and all three must give
    // the same empty entry.
    for (uint32_t id : {29u, 0u, 4711u}) {
        const AccountEntry& e = data.accounts.find(id);
        EXPECT_EQ(e.id, 0u);
        EXPECT_EQ(e.symbol, -1);
        EXPECT_TRUE(e.name.empty());
        EXPECT_EQ(e.openingBalance, 0);
    }
    EXPECT_EQ(data.persons.find(30).id, 0u);
    // An unknown currency gives rate 0, not the record default of 10000.
    EXPECT_EQ(data.currencies.find(1).rate, 0);
}

TEST_F(BookTest, CachePutReplacesOrAppends)
{
    AccountCache cache;
    CKonto account;
    account.m_name = "Bar";
    ASSERT_TRUE(account.Add());
    // A second put with the same id replaces the cached entry instead of adding another.
    cache.put(account);
    account.m_name = "Portemonnaie";
    cache.put(account);
    ASSERT_EQ(cache.size(), 1u);
    EXPECT_EQ(cache.find(account.m_id).name, "Portemonnaie");
    cache.remove(account.m_id);
    EXPECT_TRUE(cache.empty());
}

TEST_F(BookTest, ConvertingAnAmountCreatesAMissingCurrency)
{
    CWaehrung usd;
    usd.m_code = "USD";
    usd.m_rate = 20000;
    ASSERT_TRUE(usd.Add());
    CurrencyCache& currencies = GetMasterData().currencies;
    currencies.rebuild();

    // Codes match without regard to case, and rate 20000 converts 10000 to 10000 * 10000 / 20000 =
    // 5000.
    EXPECT_EQ(currencies.ConvertAmount(10000, "usd", "EUR"), 5000);
    // -333 * 10000 / 20000 is -166.5, which becomes -166.
    EXPECT_EQ(currencies.ConvertAmount(-333, "USD", "EUR"), -166); // truncated toward zero
    // An empty source code and a code equal to the main currency both leave the amount unchanged.
    EXPECT_EQ(currencies.ConvertAmount(10000, "", "EUR"), 10000);
    EXPECT_EQ(currencies.ConvertAmount(10000, "eur", "EUR"), 10000);
    EXPECT_EQ(currencies.size(), 1u); // the main currency needs no record

    // An unknown code is stored with rate 10000, which leaves the amount unchanged, and it is
    // added to the cache and to the book.
    EXPECT_EQ(currencies.ConvertAmount(10000, "chf", "EUR"), 10000);
    ASSERT_EQ(currencies.size(), 2u);
    const CurrencyEntry& chf = currencies.findCode("CHF");
    EXPECT_EQ(chf.code, "CHF");
    EXPECT_EQ(chf.rate, 10000);
    CWaehrung stored;
    ASSERT_TRUE(stored.Read(chf.id));
    EXPECT_EQ(stored.m_code, "CHF");
    // Asked again, the currency exists now: no second record.
    EXPECT_EQ(currencies.ConvertAmount(10000, "Chf", "EUR"), 10000);
    currencies.rebuild();
    EXPECT_EQ(currencies.size(), 2u);
}

TEST(CompletionList, DistinctNotesWithoutRegardToCase)
{
    CUniqueStringArray notes;
    EXPECT_TRUE(notes.Add("miete"));
    EXPECT_FALSE(notes.Add("Miete"));
    // Empty text is never added.
    EXPECT_FALSE(notes.Add(""));
    EXPECT_TRUE(notes.Add(utf8ToCp1252("Ärztin")));
    EXPECT_FALSE(notes.Add(utf8ToCp1252("ärztin")));
    EXPECT_TRUE(notes.Add("Mietkaution"));
    EXPECT_TRUE(notes.Add("7 Zwerge"));
    EXPECT_TRUE(notes.Add("zoo"));
    // Texts stay in the order they were added: miete, Ärztin, Mietkaution, 7 Zwerge, zoo.
    ASSERT_EQ(notes.GetSize(), 5);
    EXPECT_EQ(notes.GetAt(0), "miete");
    EXPECT_EQ(notes.GetAt(4), "zoo");

    EXPECT_TRUE(notes.Remove("MIETE"));
    EXPECT_FALSE(notes.Contains("miete"));
    EXPECT_TRUE(notes.Contains("mietkaution"));
    // After Remove, entries must still be found through their rebuilt groups.
    EXPECT_TRUE(notes.Contains("ZOO")); // found again after the groups were rebuilt
    EXPECT_TRUE(notes.Add("Miete"));
    notes.RemoveAll();
    EXPECT_EQ(notes.GetSize(), 0);
    EXPECT_FALSE(notes.Contains("zoo"));
}

TEST(CompletionList, GroupsByFirstCharacter)
{
    struct Case
    {
        const char* text;
        int group;
    } cases[] = {{"0815", 0}, {"9 Euro", 9}, {"Aldi", 25},     {"aldi", 25},      {"Zoo", 0},
                 {"zoo", 0},  {"Bus", 24},   {"(privat)", 36}, {"\xC4rztin", 36}, {"", 36}};
    for (const Case& c : cases)
        EXPECT_EQ(CUniqueStringArray::groupOf(c.text), c.group) << c.text;

    // Digits and the last letters share groups; the duplicate test still compares texts.
    CUniqueStringArray notes;
    EXPECT_TRUE(notes.Add("0815"));
    EXPECT_TRUE(notes.Add("Zoo"));
    EXPECT_TRUE(notes.Contains("zoo"));
    EXPECT_FALSE(notes.Contains("0816"));
}
