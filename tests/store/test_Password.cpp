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
#include <sodium.h>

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

TEST_F(PasswordTest, LettersCompareWithoutRegardToCaseInEveryScript)
{
    // Passwords are UTF-8. Characters outside Windows-1252 used to become "?" before
    // hashing, so "??????" opened a book protected by "пароль".
    struct Case
    {
        const char* set;
        const char* typed;
        bool accepted;
    } cases[] = {
        {"Geheim K\xC3\xA4se", "Geheim K\xC3\xA4se", true},
        {"Geheim K\xC3\xA4se", "GEHEIM K\xC3\x84SE", true},
        {"Geheim K\xC3\xA4se", "Geheim Kase", false},
        {"Geheim K\xC3\xA4se", "Geheim K\xC3\xA4se ", false},
        {"Geheim K\xC3\xA4se", "", false},
        {"\xD0\xBF\xD0\xB0\xD1\x80\xD0\xBE\xD0\xBB\xD1\x8C", "\xD0\x9F\xD0\x90\xD0\xA0\xD0\x9E\xD0\x9B\xD0\xAC", true}, // пароль / ПАРОЛЬ
        {"\xD0\xBF\xD0\xB0\xD1\x80\xD0\xBE\xD0\xBB\xD1\x8C", "??????", false},
        {"\xD0\xBF\xD0\xB0\xD1\x80\xD0\xBE\xD0\xBB\xD1\x8C", "\xD0\xBF\xD0\xB0\xD1\x80\xD0\xBE\xD0\xBB\xD1\x8F", false}, // паролья
        {"\xCE\xBA\xCF\x89\xCE\xB4\xCE\xB9\xCE\xBA\xCF\x8C\xCF\x82", "\xCE\x9A\xCE\xA9\xCE\x94\xCE\x99\xCE\x9A\xCE\x8C\xCE\xA3", true}, // κωδικός / ΚΩΔΙΚΌΣ
        {"Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87", "ZA\xC5\xBB\xC3\x93\xC5\x81\xC4\x86", true}, // zażółć / ZAŻÓŁĆ
        {"Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87", "Za?\xC3\xB3??", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.set) + " / " + c.typed);
        ASSERT_TRUE(Password::SetPassword(c.set));
        EXPECT_TRUE(Password::IsPasswordSet());
        EXPECT_EQ(Password::CheckPassword(c.typed), c.accepted);
    }
}

TEST_F(PasswordTest, FirstHashFormIsAcceptedAndReplacedOnFirstCorrectEntry)
{
    // "$zp1$": the Argon2id hash of the small-letter Windows-1252 form ("K\xE4se" for Käse).
    char hash[crypto_pwhash_STRBYTES] = {};
    ASSERT_EQ(sodium_init() >= 0, true);
    const std::string folded = "geheim k\xE4se";
    ASSERT_EQ(crypto_pwhash_str(hash, folded.data(), folded.size(), crypto_pwhash_OPSLIMIT_MIN,
                                crypto_pwhash_MEMLIMIT_MIN),
              0);
    store(std::string("$zp1$") + hash);
    EXPECT_FALSE(Password::CheckPassword("Geheim Kase"));
    EXPECT_EQ(stored().rfind("$zp1$", 0), 0u) << "a wrong password changes nothing";
    EXPECT_TRUE(Password::CheckPassword("GEHEIM K\xC3\x84SE"));
    EXPECT_EQ(stored().rfind("$zp2$$argon2id$", 0), 0u) << stored();
    EXPECT_TRUE(Password::CheckPassword("geheim k\xC3\xA4se"));
}

TEST_F(PasswordTest, StoredFormIsASaltedHashBehindItsMarker)
{
    ASSERT_TRUE(Password::SetPassword("Geheim"));
    const std::string first = stored();
    EXPECT_EQ(first.rfind("$zp2$$argon2id$", 0), 0u) << first;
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
    EXPECT_TRUE(Password::isCurrentForm(stored()));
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
