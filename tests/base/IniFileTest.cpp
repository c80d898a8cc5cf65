/*
 * Checks IniFile, a reader and writer of settings files in the style of the Windows profile calls.
 * A later call sees changes made by another object or process. Writes change only the affected
 * line and keep the file's line endings, byte-order mark and permissions. Text that would add
 * lines or sections is refused, and concurrent writers in threads and processes lose nothing. The
 * shared sample covers comments, a key before any section, quoting, duplicates, empty values and a
 * padded section name.
 */
#include "base/IniFile.h"

#include "BaseTestSupport.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// Keys before the first section, lines without "=" and lines starting with ";" belong to no
// section key. A ";" after a value is part of the value.
const char* const sample = "; settings of the book\r\n"
                           "orphan=before any section\r\n"
                           "[GLOBAL]\r\n"
                           "Waehrung = EUR \r\n"
                           "Komma=,\r\n"
                           "  Quoted = \"  padded  \"\r\n"
                           "Single='x'\r\n"
                           "Half=\"open\r\n"
                           "Dup=first\r\n"
                           "dup=second\r\n"
                           "Empty=\r\n"
                           "Number=  -42abc\r\n"
                           "Text=abc\r\n"
                           "Inline=1 ; not a comment\r\n"
                           "; Commented=1\r\n"
                           "no equals sign\r\n"
                           "\r\n"
                           "[ Rechner1 ]\r\n"
                           "LastChild=4\r\n";

TEST(IniFile, ReadsLikeTheWindowsProfileCalls)
{
    TempDir dir;
    const std::string path = dir.file("data.ini");
    writeBytes(path, sample);
    const IniFile ini(path);

    struct Case
    {
        const char* section;
        const char* key;
        const char* expected;
    };
    // Names match without regard to case, and section names are trimmed. Values lose surrounding
    // blanks and one matching pair of quotes, while an unpaired quote stays. The first of
    // duplicate keys wins, and an empty value comes back as empty rather than the default. A key
    // after the blank line belongs to the following section.
    const Case cases[] = {
        {"GLOBAL", "Waehrung", "EUR"},
        {"global", "WAEHRUNG", "EUR"},
        {"GLOBAL", "Komma", ","},
        {"GLOBAL", "Quoted", "  padded  "},
        {"GLOBAL", "Single", "x"},
        {"GLOBAL", "Half", "\"open"},
        {"GLOBAL", "Dup", "first"},
        {"GLOBAL", "Empty", ""},
        {"GLOBAL", "Inline", "1 ; not a comment"},
        {"GLOBAL", "Commented", "<default>"},
        {"GLOBAL", "orphan", "<default>"},
        {"GLOBAL", "LastChild", "<default>"},
        {"Rechner1", "lastchild", "4"},
        {"Missing", "Komma", "<default>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ini.GetProfileString(c.section, c.key, "<default>"), c.expected) << c.section << "/" << c.key;

    // Integers take the leading number and ignore the rest, so "-42abc" is -42 and "abc" is 0. An
    // empty or missing value gives the default.
    EXPECT_EQ(ini.GetProfileInt("GLOBAL", "Number", 7), -42);
    EXPECT_EQ(ini.GetProfileInt("GLOBAL", "Text", 7), 0);
    EXPECT_EQ(ini.GetProfileInt("GLOBAL", "Empty", 7), 7);
    EXPECT_EQ(ini.GetProfileInt("GLOBAL", "Missing", 7), 7);
    EXPECT_TRUE(ini.hasKey("GLOBAL", "empty"));
    EXPECT_FALSE(ini.hasKey("GLOBAL", "Commented"));
    EXPECT_EQ(ini.sections(), (std::vector<std::string>{"GLOBAL", "Rechner1"}));

    const IniFile missing(dir.file("none.ini"));
    EXPECT_EQ(missing.GetProfileString("GLOBAL", "Komma", "d"), "d");
    EXPECT_EQ(missing.GetProfileInt("GLOBAL", "Komma", 3), 3);
}

TEST(IniFile, WritesInPlaceAndKeepsEverythingElse)
{
    TempDir dir;
    const std::string path = dir.file("data.ini");
    writeBytes(path, sample);
    IniFile ini(path);

    // A replaced line takes the written key's spelling. A new key goes after the section's last
    // non-blank line, before the blank line, and a new section goes to the end of the file.
    ASSERT_TRUE(ini.WriteProfileString("global", "KOMMA", ".")); // replaced in place, key keeps new spelling
    ASSERT_TRUE(ini.WriteProfileString("GLOBAL", "Neu",
                                       "Gr\xFC\xDF"
                                       "e"));                      // appended to the section
    ASSERT_TRUE(ini.WriteProfileInt("Rechner2", "FontSize", 90));  // new section at the end
    ASSERT_TRUE(ini.WriteProfileString("GLOBAL", "dup", "third")); // the first duplicate is the one

    const std::string expected = "; settings of the book\r\n"
                                 "orphan=before any section\r\n"
                                 "[GLOBAL]\r\n"
                                 "Waehrung = EUR \r\n"
                                 "KOMMA=.\r\n"
                                 "  Quoted = \"  padded  \"\r\n"
                                 "Single='x'\r\n"
                                 "Half=\"open\r\n"
                                 "dup=third\r\n"
                                 "dup=second\r\n"
                                 "Empty=\r\n"
                                 "Number=  -42abc\r\n"
                                 "Text=abc\r\n"
                                 "Inline=1 ; not a comment\r\n"
                                 "; Commented=1\r\n"
                                 "no equals sign\r\n"
                                 "Neu=Gr\xFC\xDF"
                                 "e\r\n"
                                 "\r\n"
                                 "[ Rechner1 ]\r\n"
                                 "LastChild=4\r\n"
                                 "[Rechner2]\r\n"
                                 "FontSize=90\r\n";
    EXPECT_EQ(readBytes(path), expected);
    EXPECT_EQ(ini.GetProfileString("GLOBAL", "neu"), "Gr\xFC\xDF"
                                                     "e");

    // Deleting removes only the first matching key, so the second duplicate becomes visible. A
    // section is deleted by a name in any case.
    ASSERT_TRUE(ini.deleteKey("GLOBAL", "Dup"));
    EXPECT_EQ(ini.GetProfileString("GLOBAL", "Dup"), "second");
    ASSERT_TRUE(ini.deleteSection("rechner1"));
    EXPECT_FALSE(ini.hasKey("Rechner1", "LastChild"));
    EXPECT_EQ(ini.GetProfileInt("Rechner2", "FontSize", 0), 90);
}

TEST(IniFile, NewFileAndLongValues)
{
    TempDir dir;
    const std::string path = dir.file("new.ini");
    // A file that does not exist yet is created by the first write, with just the section header
    // and the key.
    IniFile ini(path);
    const std::string longValue(9000, 'v');
    ASSERT_TRUE(ini.WriteProfileString("GLOBAL", "Long", longValue));
    EXPECT_EQ(readBytes(path).size(), std::string("[GLOBAL]\r\nLong=\r\n").size() + 9000); // written whole
    EXPECT_EQ(ini.GetProfileString("GLOBAL", "Long").size(), IniFile::MaxValueLength);     // read into the buffer
    EXPECT_EQ(ini.GetProfileString("GLOBAL", "Long"), longValue.substr(0, IniFile::MaxValueLength));
}

TEST(IniFile, RefusesWhatWouldCorruptTheFile)
{
    TempDir dir;
    const std::string path = dir.file("data.ini");
    writeBytes(path, "[GLOBAL]\nA=1\n");
    IniFile ini(path);
    // A newline in a value, "=" in a key, "]" in a section name or an empty key would change how
    // the file parses. Each is refused with a message, and the file stays as it was.
    EXPECT_FALSE(ini.WriteProfileString("GLOBAL", "A", "1\n[Evil]\nB=2"));
    EXPECT_FALSE(ini.WriteProfileString("GLOBAL", "A=B", "1"));
    EXPECT_FALSE(ini.WriteProfileString("GLO]BAL", "A", "1"));
    EXPECT_FALSE(ini.WriteProfileString("GLOBAL", "", "1"));
    EXPECT_FALSE(ini.errorString().empty());
    EXPECT_EQ(readBytes(path), "[GLOBAL]\nA=1\n"); // untouched; "\n" files stay "\n" files

    ASSERT_TRUE(ini.WriteProfileString("GLOBAL", "A", "2"));
    EXPECT_EQ(readBytes(path), "[GLOBAL]\nA=2\n");

    // A folder that does not exist makes the write fail, and the message names the path.
    IniFile unwritable(dir.file("no/such/folder/data.ini"));
    EXPECT_FALSE(unwritable.WriteProfileString("GLOBAL", "A", "1"));
    EXPECT_NE(unwritable.errorString().find("no/such/folder"), std::string::npos);
}

TEST(IniFile, FileSavedAsUtf8WithMarkStaysUtf8)
{
    TempDir dir;
    const std::string path = dir.file("data.ini");
    writeBytes(path, "\xEF\xBB\xBF[GLOBAL]\r\nName=Müller\r\n");
    IniFile ini(path);
    // A value read from a UTF-8 file with the mark arrives converted. A written value goes back as
    // UTF-8, with the mark kept in front.
    EXPECT_EQ(ini.GetProfileString("GLOBAL", "Name"), "M\xFCller");
    ASSERT_TRUE(ini.WriteProfileString("GLOBAL", "Ort", "K\xF6ln"));
    EXPECT_EQ(readBytes(path), "\xEF\xBB\xBF[GLOBAL]\r\nName=Müller\r\nOrt=Köln\r\n");
}

TEST(IniFile, SeesChangesMadeByOthers)
{
    TempDir dir;
    const std::string path = dir.file("data.ini");
    writeBytes(path, "[GLOBAL]\nA=1\n");
    IniFile reader(path);
    EXPECT_EQ(reader.GetProfileInt("GLOBAL", "A", 0), 1);
    IniFile writer(path);
    ASSERT_TRUE(writer.WriteProfileInt("GLOBAL", "A", 2));
    // The reader sees the other object's write without being reopened. Once the file is removed,
    // it falls back to the default.
    EXPECT_EQ(reader.GetProfileInt("GLOBAL", "A", 0), 2);
    ::unlink(path.c_str());
    EXPECT_EQ(reader.GetProfileInt("GLOBAL", "A", 0), 0);
}

TEST(IniFile, WritePreservesPermissionsAndLeavesNoTemporaryFile)
{
    TempDir dir;
    const std::string path = dir.file("data.ini");
    writeBytes(path, "[GLOBAL]\n");
    ::chmod(path.c_str(), 0600);
    IniFile ini(path);
    ASSERT_TRUE(ini.WriteProfileInt("GLOBAL", "A", 1));
    struct stat st
    {
    };
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The write keeps the file's permission bits and leaves no other file behind except the lock
    // file beside the data.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        EXPECT_TRUE(entry.path().filename() == "data.ini" || entry.path().filename() == "data.ini.lock")
            << entry.path();
}

TEST(IniFile, ConcurrentWritersInTwoProcessesLoseNothing)
{
    TempDir dir;
    const std::string path = dir.file("data.ini");
    constexpr int perWriter = 30;
    pid_t children[2];
    for (int w = 0; w < 2; ++w) {
        // Each forked child writes its own section and leaves through _exit, which skips the test
        // framework's teardown and the exit handlers inherited from the parent.
        children[w] = ::fork();
        ASSERT_GE(children[w], 0);
        if (children[w] == 0) {
            IniFile ini(path);
            bool ok = true;
            for (int i = 0; i < perWriter; ++i)
                ok = ini.WriteProfileInt("W" + std::to_string(w), "K" + std::to_string(i), i) && ok;
            ::_exit(ok ? 0 : 1);
        }
    }
    // The parent writes as well, from two threads sharing one object.
    IniFile shared(path);
    std::thread t1([&] {
        for (int i = 0; i < perWriter; ++i)
            shared.WriteProfileInt("T1", "K" + std::to_string(i), i);
    });
    std::thread t2([&] {
        for (int i = 0; i < perWriter; ++i)
            shared.WriteProfileInt("T2", "K" + std::to_string(i), i);
    });
    t1.join();
    t2.join();
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const IniFile check(path);
    for (const char* section : {"W0", "W1", "T1", "T2"}) {
        // Exactly 30 keys with the right values in each of the four sections show that no writer's
        // change was overwritten by another's.
        EXPECT_EQ(check.keys(section).size(), static_cast<size_t>(perWriter)) << section;
        for (int i = 0; i < perWriter; ++i)
            EXPECT_EQ(check.GetProfileInt(section, "K" + std::to_string(i), -1), i) << section << i;
    }
}

} // namespace
