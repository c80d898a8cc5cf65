// A transfer that cannot lose the book: damaged old books are refused before anything
// changes (a cut or garbled old record file used to come over in part, reported as
// complete), a transfer killed at any moment is rolled back at the next start, safety
// backups are never overwritten, and a rollback that fails says where the book's data are.

#include "../support/TestBook.h"
#include "banking/transfer/DataTransfer.h"
#include "banking/transfer/OldBookWriter.h"
#include "base/Cp1252.h"
#include "store/Backup.h"
#include "store/Buchung.h"
#include "store/FirstRun.h"
#include "store/Interrupted.h"
#include "store/RecordFileCheck.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Reads the whole file as raw bytes for byte-for-byte comparisons. A file that cannot be opened
// yields an empty string.
std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Overwrites the file with exactly the given bytes; an empty string leaves an empty file.
void writeAll(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Cuts a message text at its first "%s", so a message with an inserted name or path can be matched
// by its fixed start. A text without "%s" is returned whole.
std::string stem(int id)
{
    const std::string text = LoadText(id);
    return text.substr(0, text.find("%s"));
}

// Counts every booking record in the book by walking them with Next.
int bookings()
{
    int n = 0;
    CBuchung record;
    while (record.Next())
        ++n;
    return n;
}

class TransferSafetyTest : public ::testing::Test
{
protected:
    // The book gets its first-run records and is then closed, and its file bytes are kept in
    // m_book for every comparison. The old installation is written with 3000 bookings.
    void SetUp() override
    {
        m_dir = testbook::makeTempFolder("zaldero-transfersafety");
        ASSERT_FALSE(m_dir.empty());
        testbook::openBook(m_dir, Date(15, 6, 2024), &m_sink, testbook::Formats::German);
        ASSERT_TRUE(CreateFirstRunRecords(0));
        GetGlobalBase().Close();
        m_old = m_dir + "/alt/";
        ASSERT_TRUE(OldBookWriter::write(m_old, Bookings));
        m_book = readAll(GetGlobalBase().GetFileName());
    }
    // Resets both failure injections so none carries over into the next test.
    void TearDown() override
    {
        DataTransfer::failAtRecord(0);
        Backup::failRestoreAtStep(0);
        testbook::closeBook(m_dir);
    }

    // Enough bookings that a whole transfer lasts long enough for the kills to land inside it.
    static constexpr int Bookings = 3000;
    std::string m_dir, m_old, m_book;
    testbook::RecordingSink m_sink;
};

TEST_F(TransferSafetyTest, DamagedEmptyOrCutOldBooksAreRefusedWithTheCheck)
{
    const std::string oldFile = m_old + "daten/kelvor.vdt";
    const std::string good = readAll(oldFile);
    std::string flipped = good;
    flipped[256] = 7; // the used byte of the first record block: neither free nor in use
    struct Case
    {
        const char* what;
        std::string bytes;
        int message;
    };
    const std::vector<Case> cases = {
        {"empty", "", 99416},
        {"garbage", std::string(4096, '\x7f'), 99415},
        {"cut inside a block", good.substr(0, good.size() - 100), 99415},
        {"garbled block", flipped, 99415},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeAll(oldFile, c.bytes);
        DataTransfer::Control control;
        const DataTransfer::Result result = DataTransfer::run(m_old, DataTransfer::Generation23, control);
        EXPECT_EQ(result.outcome, DataTransfer::Result::Outcome::NotStarted);
        // A match at position 0 means the message starts with the text of the expected message id.
        EXPECT_EQ(result.message.rfind(stem(c.message), 0), 0u) << result.message;
        EXPECT_TRUE(readAll(GetGlobalBase().GetFileName()) == m_book) << "the book changed";
        EXPECT_FALSE(fs::exists(GetAutoBackupPath()));
    }
}

TEST_F(TransferSafetyTest, KilledAtRandomMomentsTheNextStartHasTheOldOrTheWholeNewBook)
{
    // How long a whole transfer takes here, so the kills fall inside it.
    const auto start = std::chrono::steady_clock::now();
    {
        // The first run happens in a child process, which leaves the test process's book state
        // alone. _exit ends the child without running the test framework's exit handling, and the
        // exit code reports whether the run completed.
        const pid_t pid = ::fork();
        if (pid == 0) {
            setMessageSink(nullptr);
            DataTransfer::Control control;
            ::_exit(DataTransfer::run(m_old, DataTransfer::Generation23, control).outcome ==
                            DataTransfer::Result::Outcome::Completed
                        ? 0
                        : 3);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const auto whole = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
    std::mt19937 random(20241);
    int rolledBack = 0;
    for (int round = 0; round < 12; ++round) {
        // Back to the book before the transfer, without safety backups.
        writeAll(GetGlobalBase().GetFileName(), m_book);
        fs::remove_all(m_dir + "/backup");
        std::filesystem::remove(GetDataPath("data.ini"));
        // The delay is drawn from 0 up to the measured length of a whole transfer, both ends
        // included. The fixed seed repeats the same delays on every run.
        const auto delay = std::chrono::microseconds(random() % static_cast<unsigned>(whole.count() + 1));
        SCOPED_TRACE("killed after " + std::to_string(delay.count()) + " us");
        const pid_t pid = ::fork();
        if (pid == 0) {
            setMessageSink(nullptr);
            DataTransfer::Control control;
            DataTransfer::run(m_old, DataTransfer::Generation23, control);
            ::_exit(0);
        }
        std::this_thread::sleep_for(delay);
        ::kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);

        // Recovery at start rolls back an interrupted transfer and returns the notices it has to
        // show.
        const std::vector<Interrupted::Notice> notices = Interrupted::recoverAtStart();
        const std::string now = readAll(GetGlobalBase().GetFileName());
        // An unchanged book with no notice means the kill came before anything changed.
        if (now == m_book) {
            // Rolled back, or killed before anything changed.
            if (!notices.empty()) {
                EXPECT_EQ(notices.back().text, LoadText(99413));
                ++rolledBack;
            }
        } else {
            // Finished before the kill: the whole new book, and nothing to tell.
            EXPECT_TRUE(notices.empty()) << notices.front().text;
            EXPECT_EQ(RecordFileCheck(GetGlobalBase().GetFileName()).state(), RecordFileCheck::State::Valid);
            EXPECT_EQ(bookings(), Bookings);
            GetGlobalBase().Close();
        }
        // A second start after recovery must find nothing left to recover.
        EXPECT_TRUE(Interrupted::recoverAtStart().empty());
    }
    EXPECT_GT(rolledBack, 0) << "no kill fell inside a transfer";
}

// The first transfer completes and leaves its safety backup. The second fails at record 20, and
// its rollback fails at its first step.
TEST_F(TransferSafetyTest, FailedRollbackSaysWhereTheSafetyCopyIsAndTheNextStartFinishesIt)
{
    DataTransfer::Control control;
    // The first transfer's safety backup stays; the second gets a name of its own.
    ASSERT_EQ(DataTransfer::run(m_old, DataTransfer::Generation23, control).outcome,
              DataTransfer::Result::Outcome::Completed);
    const std::string firstCopy = GetAutoBackupPath();
    ASSERT_TRUE(fs::exists(firstCopy));
    const std::string firstCopyBytes = readAll(firstCopy);
    const std::string transferred = readAll(GetGlobalBase().GetFileName());

    DataTransfer::failAtRecord(20);
    Backup::failRestoreAtStep(1); // the disk is full when the rollback starts
    const DataTransfer::Result result = DataTransfer::run(m_old, DataTransfer::Generation23, control);
    // Reset so the recovery below can restore the book.
    Backup::failRestoreAtStep(0);
    EXPECT_EQ(result.outcome, DataTransfer::Result::Outcome::Failed);
    EXPECT_FALSE(result.rolledBack);
    ASSERT_FALSE(result.safetyBackup.empty());
    EXPECT_NE(result.safetyBackup, firstCopy);
    EXPECT_TRUE(readAll(firstCopy) == firstCopyBytes) << "an earlier safety backup is never overwritten";
    EXPECT_EQ(result.message.rfind(stem(99414), 0), 0u) << result.message;
    // The message is held in CP1252, so the path is converted before it is searched for.
    EXPECT_NE(result.message.find(utf8ToCp1252(result.safetyBackup)), std::string::npos);

    // The next start puts the book back as it was before the failed transfer.
    const std::vector<Interrupted::Notice> notices = Interrupted::recoverAtStart();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].text, LoadText(99413));
    EXPECT_TRUE(readAll(GetGlobalBase().GetFileName()) == transferred) << "not the book before the failed transfer";
    EXPECT_TRUE(Interrupted::recoverAtStart().empty());
}

// Generation-1 data alone are detected but cannot be carried over, so nothing is offered.
// Generation-2/3 data added beside them are offered.
TEST_F(TransferSafetyTest, TheStartOffersOnlyWhatCanBeCarriedOver)
{
    const std::string prefix = m_dir + "/wine/";
    DataTransfer::Environment environment;
    environment.home = m_dir;
    environment.winePrefixes = {prefix};
    const std::string generation1 = prefix + "drive_c/Programme/Zaldero/daten/";
    fs::create_directories(generation1);
    writeAll(generation1 + "buchung.dat", "x");
    EXPECT_EQ(DataTransfer::DetectEarlierGeneration(environment), DataTransfer::Generation1);
    EXPECT_EQ(DataTransfer::transferableGeneration(environment), 0);
    const std::string generation2 = prefix + "drive_c/Programme/Zaldero2/daten/";
    fs::create_directories(generation2);
    writeAll(generation2 + "kelvor.vdt", "x");
    EXPECT_EQ(DataTransfer::transferableGeneration(environment), DataTransfer::Generation23);
}

} // namespace
