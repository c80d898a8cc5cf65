// The program password and the reset of the book: letters compare without regard to case,
// the stored form is a salted slow hash (never the password or a reversible form of it),
// the older scrambled form is accepted once and replaced, a settings file that cannot be
// written keeps the old password in force, and a reset brings back a new installation's
// records while the settings stay.

#include "base/Folders.h"
#include "base/IniFile.h"
#include "store/BookReset.h"
#include "store/Buchung.h"
#include "store/FirstRun.h"
#include "store/Konto.h"
#include "store/Password.h"
#include "store/Person.h"
#include "store/Scrambler.h"
#include "test_StoreSupport.h"

#include <filesystem>

namespace {

class PasswordTest : public BookTest
{
protected:
    std::string stored() const { return IniFile(GetDataPath("data.ini")).GetProfileString("GLOBAL", "Eingabe"); }
    void store(const std::string& value)
    {
        std::filesystem::create_directories(GetDataPath());
        ASSERT_TRUE(IniFile(GetDataPath("data.ini")).WriteProfileString("GLOBAL", "Eingabe", value));
    }
};

TEST_F(PasswordTest, LettersCompareWithoutRegardToCase)
{
    ASSERT_TRUE(Password::SetPassword("Geheim K\xE4se"));
    EXPECT_TRUE(Password::IsPasswordSet());
    struct Case
    {
        const char* typed;
        bool accepted;
    } cases[] = {
        {"Geheim K\xE4se", true}, {"GEHEIM K\xC4SE", true},   {"geheim k\xE4se", true},
        {"Geheim Kase", false},   {"Geheim K\xE4se ", false}, {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Password::CheckPassword(c.typed), c.accepted) << c.typed;
}

TEST_F(PasswordTest, StoredFormIsASaltedHashBehindItsMarker)
{
    ASSERT_TRUE(Password::SetPassword("Geheim"));
    const std::string first = stored();
    EXPECT_EQ(first.rfind("$zp1$$argon2id$", 0), 0u) << first;
    EXPECT_EQ(first.find("geheim"), std::string::npos);
    std::string unscrambled;
    EXPECT_FALSE(UnscrambleText(first, unscrambled));
    // The same password again gets a new salt.
    ASSERT_TRUE(Password::SetPassword("Geheim"));
    EXPECT_NE(stored(), first);
    EXPECT_TRUE(Password::CheckPassword("geheim"));
}

TEST_F(PasswordTest, OlderScrambledFormIsAcceptedAndReplacedOnFirstCorrectEntry)
{
    store(ScrambleTextWithOffset("Alt123", 7));
    const std::string old = stored();
    EXPECT_TRUE(Password::IsPasswordSet());
    EXPECT_FALSE(Password::CheckPassword("Alt124"));
    EXPECT_EQ(stored(), old) << "a wrong password changes nothing";
    EXPECT_TRUE(Password::CheckPassword("ALT123"));
    EXPECT_TRUE(Password::isHashForm(stored()));
    EXPECT_TRUE(Password::CheckPassword("alt123"));
}

TEST_F(PasswordTest, EmptyPasswordRemovesTheProtection)
{
    ASSERT_TRUE(Password::SetPassword("Geheim"));
    ASSERT_TRUE(Password::SetPassword(""));
    EXPECT_FALSE(Password::IsPasswordSet());
    EXPECT_EQ(stored(), "");
    EXPECT_FALSE(Password::CheckPassword(""));
    // An older stored form of the empty text is no password either.
    store(ScrambleTextWithOffset("", 3));
    EXPECT_FALSE(Password::IsPasswordSet());
}

TEST_F(PasswordTest, SettingsFileThatCannotBeWrittenKeepsTheOldPasswordAndSaysSo)
{
    ASSERT_TRUE(Password::SetPassword("Alt"));
    // The settings file takes its write lock on a sidecar file; a folder in its place
    // makes every write fail while reading goes on (also for root).
    std::filesystem::remove(GetDataPath("data.ini.lock"));
    std::filesystem::create_directory(GetDataPath("data.ini.lock"));
    EXPECT_FALSE(Password::SetPassword("Neu"));
    EXPECT_TRUE(m_sink.shown(93100));
    EXPECT_FALSE(Password::SetPassword(""));
    EXPECT_TRUE(Password::CheckPassword("alt"));
    EXPECT_FALSE(Password::CheckPassword("neu"));
    std::filesystem::remove(GetDataPath("data.ini.lock"));
    m_sink.clear();
}

TEST_F(PasswordTest, ResetBringsBackTheFirstRunRecordsAndKeepsTheSettings)
{
    ASSERT_TRUE(CreateFirstRunRecords(0));
    CKonto account;
    account.m_name = "Tagesgeld";
    ASSERT_TRUE(account.Add());
    CBuchung booking;
    booking.m_amount = 1234;
    booking.m_account = account.m_id;
    ASSERT_TRUE(booking.Add());
    ASSERT_TRUE(Password::SetPassword("Geheim"));
    IniFile(GetDataPath("data.ini")).WriteProfileString("GLOBAL", "Waehrung", "CHF");
    const std::string settingsBefore = IniFile(GetDataPath("data.ini")).GetProfileString("GLOBAL", "Eingabe");

    ASSERT_TRUE(BookReset::ResetBook(0));

    std::vector<int32_t> accountNames;
    CKonto konto;
    while (konto.Next())
        accountNames.push_back(konto.m_nameTextId);
    EXPECT_EQ(accountNames.size(), 3u) << "Bar, Bank and Kreditkarte only";
    CPerson person;
    int persons = 0;
    while (person.Next())
        ++persons;
    EXPECT_EQ(persons, 1);
    CBuchung any;
    EXPECT_FALSE(any.Next()) << "no booking survives";
    EXPECT_EQ(IniFile(GetDataPath("data.ini")).GetProfileString("GLOBAL", "Eingabe"), settingsBefore);
    EXPECT_EQ(IniFile(GetDataPath("data.ini")).GetProfileString("GLOBAL", "Waehrung"), "CHF");
    EXPECT_TRUE(Password::CheckPassword("GEHEIM"));
}

TEST_F(PasswordTest, ResetRefusesAReadOnlyBookAndChangesNothing)
{
    ASSERT_TRUE(CreateFirstRunRecords(0));
    const auto size = std::filesystem::file_size(bookPath());
    GetGlobalBase().setReadOnly(true);
    EXPECT_FALSE(BookReset::ResetBook(0));
    GetGlobalBase().setReadOnly(false);
    EXPECT_TRUE(m_sink.shown(93101));
    EXPECT_EQ(std::filesystem::file_size(bookPath()), size);
    m_sink.clear();
}

} // namespace
