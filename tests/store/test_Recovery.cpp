// Restores that cannot lose the book: a process killed at any step of a restore leaves,
// after the next start's recovery, either the whole old book or the whole backup, and a
// notice saying which (the swap used to leave a missing record file, or a new record file
// with the old settings, and the next start made a new empty book). Also: what a restore
// refuses (a backup without a usable book, names the program never writes), symlinked
// books, the book's write lock, the marker facility and files readable by the owner only.

#include "base/Cp1252.h"
#include "base/Folders.h"
#include "store/Backup.h"
#include "store/BackupIo.h"
#include "store/BookLock.h"
#include "store/FirstRun.h"
#include "store/Interrupted.h"
#include "store/Person.h"
#include "store/UniStammdaten.h"
#include "test_StoreSupport.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Reads the whole file as bytes; a file that cannot be opened reads as an empty string.
std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces the file's contents completely, because trunc drops any longer old contents.
void writeAll(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Writes the value as 4 bytes, least significant first.
std::string le32(uint32_t v)
{
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i)
        s[static_cast<size_t>(i)] = static_cast<char>(v >> (8 * i));
    return s;
}

// Builds one backup entry: a 32-bit 2, the name padded with zeros to 80 bytes, the content length,
// the count and a 32-bit 0, then the contents. The header before the contents is 4 + 80 + 4 + 4 +
// 4 = 96 bytes.
std::string entry(const std::string& name, const std::string& contents, uint32_t count)
{
    std::string nameField = name;
    nameField.resize(80, '\0');
    return le32(2) + nameField + le32(static_cast<uint32_t>(contents.size())) + le32(count) + le32(0) + contents;
}

// The text of a string-table entry up to its first "%s": what every filled-in copy starts with.
std::string stem(int id)
{
    const std::string text = LoadText(id);
    // With no "%s" in the text, find gives npos and the whole text is returned.
    return text.substr(0, text.find("%s"));
}

bool startsWith(const std::string& text, const std::string& prefix)
{
    return text.rfind(prefix, 0) == 0;
}

// Names in the data folder that neither the book nor the tests put there.
std::vector<std::string> leftovers(const std::string& dataFolder)
{
    std::vector<std::string> found;
    for (const auto& item : std::filesystem::directory_iterator(dataFolder)) {
        const std::string name = item.path().filename().string();
        // Only the record file, the settings and their two lock files are expected, so any staging
        // or marker file a restore leaves behind shows up here.
        if (name != "kelvor4.vdt" && name != "data.ini" && name != "kelvor4.lock" && name != "data.ini.lock")
            found.push_back(name);
    }
    return found;
}

template <class F> pid_t forkChild(F body)
{
    // The child runs body without the test's message sink and ends with _exit, so it never returns
    // into the test runner. The parent gets the child's pid.
    const pid_t pid = ::fork();
    if (pid == 0) {
        setMessageSink(nullptr);
        body();
        ::_exit(0);
    }
    return pid;
}

class RecoveryTest : public BookTest
{
protected:
    void SetUp() override
    {
        // The old book is first-run records with settings set to EUR. The backup's book adds one
        // person and carries settings set to CHF. The old book is then written back so each test
        // starts from it.
        BookTest::SetUp();
        ASSERT_TRUE(CreateFirstRunRecords(0));
        writeAll(GetDataPath("data.ini"), "[GLOBAL]\r\nWaehrung=EUR\r\n");
        // The book is closed before its file is read, so the bytes captured are the ones on disk.
        GetGlobalBase().Close();
        m_oldBook = readAll(bookPath());
        m_oldIni = readAll(GetDataPath("data.ini"));
        // The backup's book: the same book with one more person, and other settings.
        CPerson p;
        p.m_name = "Neu";
        ASSERT_TRUE(p.Add());
        GetGlobalBase().Close();
        m_newBook = readAll(bookPath());
        m_newIni = "[GLOBAL]\r\nWaehrung=CHF\r\n";
        m_backup = path("new.bk3");
        // The backup holds the new book and the new settings as two entries.
        writeAll(m_backup, entry("kelvor4.vdt", m_newBook, 2) + entry("data.ini", m_newIni, 2));
        writeAll(bookPath(), m_oldBook);
        ASSERT_NE(m_oldBook, m_newBook);
    }

    bool isOldBook() { return readAll(bookPath()) == m_oldBook && readAll(GetDataPath("data.ini")) == m_oldIni; }
    bool isNewBook() { return readAll(bookPath()) == m_newBook && readAll(GetDataPath("data.ini")) == m_newIni; }

    std::string m_oldBook, m_oldIni, m_newBook, m_newIni, m_backup;
};

TEST_F(RecoveryTest, KillAtAnyStepOfARestoreLeavesTheOldOrTheNewBookAndSaysWhich)
{
    bool completed = false;
    // Each run kills the restore at a later step, until a run reaches the end without being
    // killed; 39 steps at most.
    for (int step = 1; step < 40 && !completed; ++step) {
        SCOPED_TRACE("killed at step " + std::to_string(step));
        // Every run starts again from the old book and old settings.
        writeAll(bookPath(), m_oldBook);
        writeAll(GetDataPath("data.ini"), m_oldIni);
        const pid_t pid = forkChild([&] {
            Interrupted::crashAtStep(step);
            // A refused restore exits with 3, which the status check below turns into a failure.
            if (!Backup::RestoreBackup(m_backup))
                ::_exit(3);
        });
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        if (WIFEXITED(status)) {
            ASSERT_EQ(WEXITSTATUS(status), 0);
            completed = true;
        } else {
            // A run that did not exit normally must have been ended by SIGKILL at the chosen step.
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        }

        // Recovery runs as the next start would, after the killed process.
        const std::vector<Interrupted::Notice> notices = Interrupted::recoverAtStart();
        if (completed) {
            EXPECT_TRUE(notices.empty());
            EXPECT_TRUE(isNewBook());
        } else {
            ASSERT_EQ(notices.size(), 1u);
            // The notice is matched by the text before its "%s". Text 99408 means the restore was
            // finished and the new book is in place; text 99407 means the old book is back.
            const bool finished = startsWith(notices[0].text, stem(99408));
            EXPECT_TRUE(finished || startsWith(notices[0].text, stem(99407))) << notices[0].text;
            EXPECT_FALSE(notices[0].warning);
            EXPECT_TRUE(finished ? isNewBook() : isOldBook());
        }
        EXPECT_TRUE(leftovers(GetDataPath()).empty()) << leftovers(GetDataPath()).front();
        // A second start finds nothing left to do.
        EXPECT_TRUE(Interrupted::recoverAtStart().empty());
    }
    EXPECT_TRUE(completed);
}

TEST_F(RecoveryTest, BackupsWithoutAUsableBookOrWithForeignNamesAreRefused)
{
    const std::string garbage(512, 'z');
    struct Case
    {
        const char* what;
        std::string bytes;
        int reason; // string id the message quotes, 0 for the damaged-book text
    };
    // reason is the string id whose text the one refusal message must contain.
    const std::vector<Case> cases = {
        {"settings only", entry("data.ini", m_newIni, 1), 99401},
        {"empty record file", entry("kelvor4.vdt", "", 2) + entry("data.ini", m_newIni, 2), 99402},
        {"random record file", entry("kelvor4.vdt", garbage, 1), 98012},
        {"bank directory", entry("kelvor4.vdt", m_newBook, 2) + entry("fints_institute.csv", "x;y", 2), 99403},
        {"language file", entry("kelvor4.vdt", m_newBook, 2) + entry("lang_kelvor4_de.ini", "[x]", 2), 99403},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeAll(m_backup, c.bytes);
        m_sink.clear();
        EXPECT_FALSE(Backup::RestoreBackup(m_backup));
        ASSERT_EQ(m_sink.texts.size(), 1u);
        EXPECT_NE(m_sink.texts[0].find(stem(c.reason)), std::string::npos) << m_sink.texts[0];
        // checkBookInBackup gives a non-empty text for every refused backup and an empty one for a
        // usable backup.
        EXPECT_NE(Backup::checkBookInBackup(m_backup), "") << "the check agrees with the restore";
        EXPECT_TRUE(isOldBook());
        EXPECT_TRUE(leftovers(GetDataPath()).empty()) << leftovers(GetDataPath()).front();
    }
    m_sink.clear();
    // Every file of the book's data goes into a backup, and comes back.
    writeAll(GetDataPath("csvprofile.ini"), "[Profil]\r\n");
    writeAll(GetDataPath("kelvor4.jnl"), "journal");
    ASSERT_TRUE(Backup::WriteBackup(Backup::fileList(), m_backup));
    EXPECT_EQ(Backup::checkBookInBackup(m_backup), "");
    EXPECT_EQ(Backup::readDirectory(m_backup).entries.size(), 4u);
    std::filesystem::remove(GetDataPath("csvprofile.ini"));
    std::filesystem::remove(GetDataPath("kelvor4.jnl"));
    ASSERT_TRUE(Backup::RestoreBackup(m_backup));
    EXPECT_EQ(readAll(GetDataPath("csvprofile.ini")), "[Profil]\r\n");
    EXPECT_EQ(readAll(GetDataPath("kelvor4.jnl")), "journal");
}

TEST_F(RecoveryTest, SymlinkedBookStaysALinkAndItsFolderMayLieOnAnotherDisk)
{
    // Another file system where there is one (a RAM disk), else another folder.
    std::string elsewhere = testbook::makeTempFolder("zaldero-elsewhere");
    if (std::filesystem::is_directory("/dev/shm")) {
        std::string pattern = "/dev/shm/zaldero-elsewhere-XXXXXX";
        if (::mkdtemp(pattern.data())) {
            std::filesystem::remove_all(elsewhere);
            elsewhere = pattern;
        }
    }
    ASSERT_FALSE(elsewhere.empty());
    struct Layout
    {
        const char* what;
        bool linkFolder; // the data folder is a link; else only the record file
    };
    // The first layout links only the record file; the second links the whole data folder.
    for (const Layout layout : {Layout{"linked record file", false}, Layout{"linked data folder", true}}) {
        SCOPED_TRACE(layout.what);
        std::filesystem::remove_all(elsewhere + "/daten");
        std::filesystem::create_directories(elsewhere + "/daten");
        std::filesystem::remove_all(m_dir + "/daten");
        if (layout.linkFolder) {
            writeAll(elsewhere + "/daten/kelvor4.vdt", m_oldBook);
            writeAll(elsewhere + "/daten/data.ini", m_oldIni);
            std::filesystem::create_directory_symlink(elsewhere + "/daten", m_dir + "/daten");
        } else {
            std::filesystem::create_directories(m_dir + "/daten");
            writeAll(elsewhere + "/daten/book.vdt", m_oldBook);
            writeAll(GetDataPath("data.ini"), m_oldIni);
            std::filesystem::create_symlink(elsewhere + "/daten/book.vdt", bookPath());
        }
        ASSERT_TRUE(Backup::RestoreBackup(m_backup)) << (m_sink.texts.empty() ? "" : m_sink.texts.back());
        EXPECT_TRUE(isNewBook());
        // After the restore, the link must still be a link, with the new book written to its
        // target.
        if (layout.linkFolder)
            EXPECT_TRUE(std::filesystem::is_symlink(m_dir + "/daten"));
        else
            EXPECT_TRUE(std::filesystem::is_symlink(bookPath()));
        EXPECT_TRUE(Interrupted::recoverAtStart().empty());
    }
    // The linked folder is removed and a plain data folder put back for the tests that follow.
    std::filesystem::remove(m_dir + "/daten");
    std::filesystem::remove_all(elsewhere);
    std::filesystem::create_directories(m_dir + "/daten");
}

TEST_F(RecoveryTest, RestoreWaitsForAnotherWriterOrRefuses)
{
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    // The child takes the book's write lock, reports through the pipe whether it holds it, and
    // keeps it for 1.5 seconds.
    const pid_t holder = forkChild([&] {
        BookLock lock;
        const char held = lock.held() ? 'y' : 'n';
        (void)!::write(ready[1], &held, 1);
        ::usleep(1500 * 1000);
    });
    char held = 0;
    // The parent goes on only once the child holds the lock.
    ASSERT_EQ(::read(ready[0], &held, 1), 1);
    ASSERT_EQ(held, 'y');
    {
        // Given little time, the restore refuses and changes nothing.
        BookLock::setWaitForTests(std::chrono::milliseconds(200));
        m_sink.clear();
        EXPECT_FALSE(Backup::RestoreBackup(m_backup));
        ASSERT_EQ(m_sink.texts.size(), 1u);
        EXPECT_NE(m_sink.texts[0].find(LoadText(99400).substr(0, 40)), std::string::npos);
        EXPECT_TRUE(isOldBook());
        // Given time, it waits until the other process is done.
        BookLock::setWaitForTests(std::chrono::milliseconds(10000));
        m_sink.clear();
        EXPECT_TRUE(Backup::RestoreBackup(m_backup));
        EXPECT_TRUE(isNewBook());
        // A wait of 0 is set again after the two restores.
        BookLock::setWaitForTests(std::chrono::milliseconds(0));
    }
    int status = 0;
    ::waitpid(holder, &status, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    m_sink.clear();
}

TEST_F(RecoveryTest, MarkersKeepAnyValueAndRegisteredRecoverersJoinTheStartCheck)
{
    Interrupted::Marker marker;
    marker.kind = "test-kind";
    // The value holds a space, a percent sequence and line breaks, and a second empty value
    // follows under the same key; all must read back unchanged and in order.
    marker.add("path", "/a b/%0A\nzwei\r\n");
    marker.add("path", "");
    ASSERT_TRUE(Interrupted::write(marker));
    Interrupted::Marker back;
    ASSERT_TRUE(Interrupted::read("test-kind", back));
    EXPECT_EQ(back.all("path"), (std::vector<std::string>{"/a b/%0A\nzwei\r\n", ""}));

    int runs = 0;
    // The recoverer counts its runs, turns a test-kind marker into one notice and removes the
    // marker. The first start check therefore gives one notice and the second gives none, with two
    // runs in all.
    Interrupted::addRecoverer("test", [&] {
        ++runs;
        std::vector<Interrupted::Notice> notices;
        Interrupted::Marker found;
        if (Interrupted::read("test-kind", found)) {
            notices.push_back({"rolled back " + found.get("path"), false});
            Interrupted::remove("test-kind");
        }
        return notices;
    });
    const auto notices = Interrupted::recoverAtStart();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].text, "rolled back /a b/%0A\nzwei\r\n");
    EXPECT_TRUE(Interrupted::recoverAtStart().empty());
    EXPECT_EQ(runs, 2);
    // A recoverer that does nothing is registered again under the same name before the test ends.
    Interrupted::addRecoverer("test", [] { return std::vector<Interrupted::Notice>(); });
}

TEST_F(RecoveryTest, BookBackupsAndStagingAreReadableByTheOwnerOnly)
{
    // With umask 022, files would be readable by group and others unless the code sets tighter
    // modes itself; the check below expects none of those bits.
    const mode_t saved = ::umask(022);
    std::filesystem::remove_all(m_dir + "/daten");
    ASSERT_TRUE(ensureFolder(m_dir + "/daten"));
    ASSERT_TRUE(CreateFirstRunRecords(0));
    GetGlobalBase().Close();
    CUniStammdaten().WriteString("Waehrung", "EUR");
    const std::string backup = m_dir + "/backup/b.bk3";
    ensureFolder(m_dir + "/backup");
    ASSERT_TRUE(Backup::WriteBackup(Backup::fileList(), backup));
    ASSERT_TRUE(Backup::RestoreBackup(backup));
    // WriteAutoBackup returns the path of the backup it wrote, which is checked with the other
    // files.
    const std::string safety = Backup::WriteAutoBackup();
    ::umask(saved);
    for (const std::string& file :
         {bookPath(), GetDataPath("data.ini"), backup, safety, GetDataPath(), m_dir + "/backup"}) {
        struct stat st = {};
        ASSERT_EQ(::stat(file.c_str(), &st), 0) << file;
        EXPECT_EQ(st.st_mode & 077, 0u) << file;
    }
}

TEST_F(RecoveryTest, SafetyBackupsAreNeverOverwritten)
{
    // Two safety backups are written, one of the old book and one of the new. Each must get its
    // own path and keep its own book.
    const std::string first = Backup::WriteAutoBackup();
    writeAll(bookPath(), m_newBook);
    const std::string second = Backup::WriteAutoBackup();
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    EXPECT_NE(first, second);
    EXPECT_EQ(Backup::readDirectory(first).entries.at(0).length, m_oldBook.size());
    // The book's bytes start after the 96-byte header of the first entry.
    EXPECT_EQ(readAll(first).substr(96, m_oldBook.size()), m_oldBook);
    EXPECT_EQ(readAll(second).substr(96, m_newBook.size()), m_newBook);
}

} // namespace
