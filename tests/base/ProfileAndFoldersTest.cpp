#include "BaseTestSupport.h"
#include "base/FileError.h"
#include "base/Folders.h"
#include "base/MessageSink.h"
#include "base/RegistryProfile.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool isFolder(const std::string& path)
{
    struct stat st
    {
    };
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

TEST(RegistryProfile, LivesUnderConfigHome)
{
    TempDir dir;
    ScopedEnv xdg("XDG_CONFIG_HOME", dir.path());
    RegistryProfile& profile = RegistryProfile::program();
    EXPECT_EQ(profile.filePath(), dir.path() + "/brelmor/Zaldero.ini");
    EXPECT_FALSE(profile.has("Language"));
    EXPECT_EQ(profile.getInt("Language", -1), -1);

    ASSERT_TRUE(profile.writeInt("Language", 2));
    ASSERT_TRUE(profile.writeString("Path", "/home/user/Zaldero/"));
    EXPECT_EQ(profile.getInt("language", -1), 2);
    EXPECT_EQ(profile.getString("Path"), "/home/user/Zaldero/");
    EXPECT_EQ(readBytes(dir.path() + "/brelmor/Zaldero.ini"),
              "[Settings]\r\nLanguage=2\r\nPath=/home/user/Zaldero/\r\n");

    // An earlier generation's profile is a file of its own beside it.
    const RegistryProfile older("Kelvor3");
    EXPECT_EQ(older.filePath(), dir.path() + "/brelmor/Kelvor3.ini");
    EXPECT_FALSE(older.has("Language"));
}

TEST(RegistryProfile, FallsBackToHomeConfig)
{
    TempDir dir;
    ScopedEnv xdg("XDG_CONFIG_HOME", std::nullopt);
    ScopedEnv home("HOME", dir.path());
    EXPECT_EQ(RegistryProfile::program().filePath(), dir.path() + "/.config/brelmor/Zaldero.ini");
    ScopedEnv relative("XDG_CONFIG_HOME", "relative/path"); // not absolute: ignored
    EXPECT_EQ(RegistryProfile::configHome(), dir.path() + "/.config");
}

TEST(Folders, PathsBelowBaseFolderAreCreatedOnDemand)
{
    TempDir dir;
    SetBaseFolder(dir.path());
    EXPECT_EQ(GetBaseFolder(), dir.path() + "/");
    EXPECT_EQ(GetDataPath("kelvor4.vdt"), dir.path() + "/daten/kelvor4.vdt");
    EXPECT_TRUE(isFolder(dir.path() + "/daten"));
    EXPECT_EQ(GetPicturePath("a.png"), dir.path() + "/bilder/a.png");
    EXPECT_TRUE(isFolder(dir.path() + "/bilder"));
    EXPECT_EQ(GetTmpPath(), dir.path() + "/tmp");
    EXPECT_EQ(GetTmpPath("mail.pdf"), dir.path() + "/tmp/mail.pdf");
    EXPECT_TRUE(isFolder(dir.path() + "/tmp"));
    EXPECT_EQ(GetAutoBackupPath(), dir.path() + "/backup/AutoBackup1.bk3");
    EXPECT_TRUE(isFolder(dir.path() + "/backup"));
    EXPECT_EQ(getBasePath("protokoll.txt"), dir.path() + "/protokoll.txt");

    SetBaseFolder(dir.path() + "/"); // no second slash
    EXPECT_EQ(GetBaseFolder(), dir.path() + "/");
    EXPECT_TRUE(ensureFolder(dir.path() + "/deep/er/folder"));
    EXPECT_TRUE(isFolder(dir.path() + "/deep/er/folder"));
    resetBaseFolder();
}

TEST(Folders, BaseFolderIsTheWorkingDirectoryUnlessSet)
{
    TempDir dir;
    char old[4096];
    ASSERT_NE(::getcwd(old, sizeof old), nullptr);
    ASSERT_EQ(::chdir(dir.path().c_str()), 0);
    resetBaseFolder();
    const std::string base = GetBaseFolder();
    ASSERT_EQ(::chdir(old), 0);
    EXPECT_EQ(std::filesystem::canonical(base), std::filesystem::canonical(dir.path()));
    EXPECT_EQ(base.back(), '/');
    EXPECT_EQ(GetBaseFolder(), base); // kept for the run, even after the directory changed
    resetBaseFolder();
}

class RecordingSink : public MessageSink
{
public:
    int showMessage(const std::string& text, unsigned style) override
    {
        texts.push_back(text);
        styles.push_back(style);
        return MessageResult::Ok;
    }
    std::vector<std::string> texts;
    std::vector<unsigned> styles;
};

TEST(FileError, ShowsStringWithSystemTextAndPath)
{
    RecordingSink sink;
    setMessageSink(&sink);
    EXPECT_FALSE(ShowFileError(ENOENT, "/tmp/50%s/kelvor4.vdt"));
    setMessageSink(nullptr);
    ASSERT_EQ(sink.texts.size(), 1u);
    // The system's reason comes in the program's language.
    EXPECT_EQ(sink.texts[0], "<h1>Dateifehler</h1><br><br>Beim Dateizugriff ist ein Fehler aufgetreten:<br>"
                             "Datei oder Ordner nicht vorhanden<br><br>/tmp/50%s/kelvor4.vdt");
    EXPECT_EQ(sink.styles[0] & MessageStyle::IconMask, MessageStyle::IconWarning);
}

} // namespace
