/*
 * Checks the account, person and currency records. It covers their type codes, default bytes and
 * field order, and the round trip through Add and Read. It also checks shown names, which come
 * from the string-table text of m_nameTextId until a name is stored, and which follow the current
 * language.
 */
#include "store/Konto.h"
#include "store/Person.h"
#include "store/Waehrung.h"
#include "test_StoreSupport.h"

TEST_F(BookTest, AccountPersonCurrencyDefaultsAndFieldOrder)
{
    CKonto account;
    EXPECT_EQ(account.typeCode(), 18);
    // The account layout is symbol (default -1), name, opening balance and name text id.
    EXPECT_EQ(serialize(account), Bytes().i32(-1).str("").i32(0).i32(0).data);
    account.m_symbol = 9;
    account.m_name = "Giro";
    account.m_openingBalance = -12345;
    account.m_nameTextId = 388;
    EXPECT_EQ(serialize(account), Bytes().i32(9).str("Giro").i32(-12345).i32(388).data);

    CPerson person;
    EXPECT_EQ(person.typeCode(), 19);
    // The person layout is name, symbol (default -1) and name text id.
    EXPECT_EQ(serialize(person), Bytes().str("").i32(-1).i32(0).data);
    person.m_name = "Anna";
    person.m_symbol = 3;
    person.m_nameTextId = 417;
    EXPECT_EQ(serialize(person), Bytes().str("Anna").i32(3).i32(417).data);

    CWaehrung currency;
    EXPECT_EQ(currency.typeCode(), 17);
    // A currency stores its code and its rate, and a fresh record starts at rate 10000.
    EXPECT_EQ(serialize(currency), Bytes().str("").i32(10000).data);
    currency.m_code = "USD";
    currency.m_rate = 10850;
    EXPECT_EQ(serialize(currency), Bytes().str("USD").i32(10850).data);
}

TEST_F(BookTest, AccountAndPersonRoundTrip)
{
    CKonto account;
    account.m_symbol = 6;
    account.m_name = "Kreditkarte Gold";
    account.m_openingBalance = 250000;
    ASSERT_TRUE(account.Add());
    CPerson person;
    person.m_name = "Mia";
    person.m_symbol = 2;
    ASSERT_TRUE(person.Add());

    CKonto readAccount;
    ASSERT_TRUE(readAccount.Read(account.m_id));
    EXPECT_EQ(serialize(readAccount), serialize(account));
    CPerson readPerson;
    ASSERT_TRUE(readPerson.Read(person.m_id));
    EXPECT_EQ(serialize(readPerson), serialize(person));
    // Ids are per file, not per class: a person is not an account.
    EXPECT_FALSE(readAccount.Read(person.m_id));
}

TEST_F(BookTest, DisplayNamesFollowTheStringTableUntilRenamed)
{
    struct Case
    {
        const char* name;
        int textId;
        const char* shown;
    } cases[] = {
        {"", 388, "Bank"},     // a default record: the text of its id
        {"Giro", 388, "Giro"}, // the user's name wins once stored
        {"", 0, ""},           // no name, no id
        {"", 417, "Ich"},
    };
    // Each case runs on an account and on a person, because both must resolve names the same way.
    for (const Case& c : cases) {
        CKonto account;
        account.m_name = c.name;
        account.m_nameTextId = c.textId;
        EXPECT_EQ(account.GetDisplayName(), c.shown) << c.name << " " << c.textId;
        CPerson person;
        person.m_name = c.name;
        person.m_nameTextId = c.textId;
        EXPECT_EQ(person.GetDisplayName(), c.shown) << c.name << " " << c.textId;
    }
}

TEST_F(BookTest, DisplayNameFollowsTheLanguage)
{
    addTranslation("Kreditkarte", Language::English, "Credit card");
    SetLanguage(Language::English);
    CKonto account;
    account.m_nameTextId = 389;
    // Text 389 shows as "Kreditkarte" in German and takes the added translation while English is
    // in force.
    EXPECT_EQ(account.GetDisplayName(), "Credit card");
    SetLanguage(Language::German);
    EXPECT_EQ(account.GetDisplayName(), "Kreditkarte");
    // The translation is removed so later tests see only the German texts.
    clearTranslations();
}
