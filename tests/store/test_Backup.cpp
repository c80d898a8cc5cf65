// Backup files and restoring them: the byte layout built independently here, damaged
// backups refused without touching the book, and a restore that fails at any step
// leaving the book exactly as it was. (A restore that wrote file after file straight
// into the data folder left half a book behind when it stopped part-way; restoring is
// now all or nothing.)

#include "store/AutoBackup.h"
#include "store/Backup.h"
#include "store/BackupIo.h"
#include "store/FirstRun.h"
#include "test_StoreSupport.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// Reads the whole file as raw bytes. A file that cannot be opened gives an empty string, so
// comparing against a missing file fails instead of throwing.
std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeAll(const std::string& path, const std::string& bytes)
{
    // Binary mode keeps the "\r\n" line ends exactly as given, and trunc replaces any earlier
    // contents.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string le32(uint32_t v)
{
    // Builds a four-byte little-endian field. The cast keeps only the low byte of each shift, so 2
    // becomes the bytes 02 00 00 00.
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i)
        s[static_cast<size_t>(i)] = static_cast<char>(v >> (8 * i));
    return s;
}

// An entry header is 96 bytes long. It holds the format, then an 80-byte name field padded with
// NUL bytes (a longer name is cut to 80), then the contents length, the entry count and the folder
// number, each a little-endian 32-bit field.
std::string header(uint32_t format, const std::string& name, uint32_t length, uint32_t count, uint32_t folder)
{
    std::string nameField = name;
    nameField.resize(80, '\0');
    return le32(format) + nameField + le32(length) + le32(count) + le32(folder);
}

// Builds one complete format-2 entry: the header carrying the contents' length, followed by the
// contents. Count is the total number of entries the backup claims and is repeated in every
// header. Folder 0 is the default, and Backup::PictureFolder marks a picture.
std::string entry(const std::string& name, const std::string& contents, uint32_t count, uint32_t folder = 0)
{
    return header(2, name, static_cast<uint32_t>(contents.size()), count, folder) + contents;
}

// Whatever a restore left in the base folder besides its folders and the tests' backups.
std::vector<std::string> strayEntries(const std::string& dir)
{
    std::vector<std::string> stray;
    for (const auto& item : std::filesystem::directory_iterator(dir)) {
        const std::string name = item.path().filename().string();
        // The length check means a file named just ".bk3" still counts as a stray entry.
        const bool backup = name.size() > 4 && name.compare(name.size() - 4, 4, ".bk3") == 0;
        if (name != "daten" && name != "bilder" && name != "backup" && !backup)
            stray.push_back(name);
    }
    return stray;
}

// Fixture with a book holding only the first-run records and a one-line settings file. The bytes
// of both files are kept, so each test can check that nothing changed them.
class BackupTest : public BookTest
{
protected:
    void SetUp() override
    {
        BookTest::SetUp();
        ASSERT_TRUE(CreateFirstRunRecords(0));
        writeAll(GetDataPath("data.ini"), "[GLOBAL]\r\nWaehrung=EUR\r\n");
        m_book = readAll(bookPath());
        m_ini = readAll(GetDataPath("data.ini"));
        ASSERT_GT(m_book.size(), 256u);
    }

    void expectBookUnchanged()
    {
        EXPECT_EQ(readAll(bookPath()), m_book);
        EXPECT_EQ(readAll(GetDataPath("data.ini")), m_ini);
        // The streamed front() is evaluated only when the expectation fails, that is when the list
        // is not empty, so it names the first leftover.
        EXPECT_TRUE(strayEntries(m_dir).empty()) << strayEntries(m_dir).front();
    }

    std::string m_book;
    std::string m_ini;
};

TEST_F(BackupTest, BackupHoldsTheBookFilesInTheDocumentedLayout)
{
    const std::string target = path("book.bk3");
    ASSERT_TRUE(Backup::WriteBackup(Backup::fileList(), target));
    // The book comes first and data.ini second, and each header counts two entries.
    EXPECT_EQ(readAll(target), entry("kelvor4.vdt", m_book, 2) + entry("data.ini", m_ini, 2));
    GetGlobalBase().Close();
}

TEST_F(BackupTest, RoundTripRestoresEveryByteWhateverTheFileSize)
{
    // Pieces are 30000 bytes: files at and around that size, and an empty one.
    for (size_t size : {size_t(0), size_t(1), size_t(29999), size_t(30000), size_t(30001), size_t(90007)}) {
        SCOPED_TRACE(size);
        // The contents depend on both position and size, so runs of different sizes hold different
        // bytes. For size 1, the single byte is (0*131+1)&0xFF = 1. The size 90007 is three full
        // pieces plus 7 bytes.
        std::string ini(size, '\0');
        for (size_t i = 0; i < size; ++i)
            ini[i] = static_cast<char>((i * 131 + size) & 0xFF);
        writeAll(GetDataPath("data.ini"), ini);
        const std::string target = path("round.bk3");
        ASSERT_TRUE(Backup::WriteBackup(Backup::fileList(), target));

        // The book changes after the backup; restoring brings back exactly the saved bytes.
        CPerson p;
        // The added person and the rewritten settings make both files differ from the backup, so
        // the equality checks below prove that the restore rewrote them.
        p.m_name = "Später";
        ASSERT_TRUE(p.Add());
        GetGlobalBase().Close();
        writeAll(GetDataPath("data.ini"), "[GLOBAL]\r\nEingabe=x\r\n");
        size_t restored = 0;
        // restored receives the number of entries written back, which is two here.
        ASSERT_TRUE(Backup::RestoreBackup(target, &restored));
        EXPECT_EQ(restored, 2u);
        EXPECT_EQ(readAll(bookPath()), m_book);
        EXPECT_EQ(readAll(GetDataPath("data.ini")), ini);
        EXPECT_TRUE(strayEntries(m_dir).empty());
    }
}

TEST_F(BackupTest, BookWithoutSettingsFileGivesOneEntryThatRestores)
{
    std::filesystem::remove(GetDataPath("data.ini"));
    const std::string target = path("one.bk3");
    ASSERT_TRUE(Backup::WriteBackup(Backup::fileList(), target));
    // With data.ini gone, the backup holds only the book and its count field reads 1.
    EXPECT_EQ(readAll(target), entry("kelvor4.vdt", m_book, 1));
    std::filesystem::remove(bookPath());
    // Restores into a data folder where the book file no longer exists.
    ASSERT_TRUE(Backup::RestoreBackup(target));
    EXPECT_EQ(readAll(bookPath()), m_book);
}

TEST_F(BackupTest, FailedBackupKeepsAnEarlierFileOfThatName)
{
    const std::string target = path("kept.bk3");
    writeAll(target, "an earlier backup");
    std::filesystem::remove(bookPath());
    std::filesystem::remove(GetDataPath("data.ini"));
    // With neither book file present there is nothing to back up. The call fails, and the earlier
    // file with the target's name keeps its bytes.
    EXPECT_FALSE(Backup::WriteBackup(Backup::fileList(), target));
    EXPECT_EQ(readAll(target), "an earlier backup");
    // A target inside a folder that does not exist also fails.
    EXPECT_FALSE(Backup::WriteBackup({"daten/data.ini"}, path("no/such/folder.bk3")));
    // Each of the two failures shows exactly one message.
    EXPECT_EQ(m_sink.texts.size(), 2u);
    m_sink.clear();
}

// One damaged backup: a label for the trace, its bytes, and the problem readDirectory must report
// for them.
struct Damage
{
    const char* what;
    std::string bytes;
    Backup::Problem problem;
};

TEST_F(BackupTest, DamagedBackupsAreRefusedAndTheBookStaysAsItWas)
{
    // A valid two-entry backup: 96 + 7 bytes for the book entry and 96 + 8 bytes for the settings
    // entry.
    const std::string good = entry("kelvor4.vdt", "NEWBOOK", 2) + entry("data.ini", "[GLOBAL]", 2);
    std::string noTerminator = good;
    // Overwrites the whole 80-byte name field of the first header with 'a', so the name has no
    // terminating NUL.
    noTerminator.replace(4, 80, std::string(80, 'a'));
    // "Cut inside a header" stops at 50 of the 96 header bytes. "Second entry missing" keeps
    // exactly the first entry, ending on an entry boundary, so it is a count mismatch and not a
    // cut. The last case is well formed as a backup, so readDirectory finds no problem, yet its
    // 300-byte book is still refused on restore.
    const std::vector<Damage> cases = {
        {"empty file", "", Backup::Problem::Empty},
        {"cut inside a header", good.substr(0, 50), Backup::Problem::Truncated},
        {"cut inside the contents", good.substr(0, good.size() - 3), Backup::Problem::Truncated},
        {"second entry missing", good.substr(0, 96 + 7), Backup::Problem::CountMismatch},
        {"format 1", header(1, "kelvor4.vdt", 0, 1, 0), Backup::Problem::ForeignFormat},
        {"parent folder", entry("..", "x", 1), Backup::Problem::BadName},
        {"dots in name", entry("a..b", "x", 1), Backup::Problem::BadName},
        {"slash", entry("../../etc/passwd", "x", 1), Backup::Problem::BadName},
        {"backslash", entry("a\\b", "x", 1), Backup::Problem::BadName},
        {"colon", entry("c:x", "x", 1), Backup::Problem::BadName},
        {"empty name", entry("", "x", 1), Backup::Problem::BadName},
        {"name without end", noTerminator, Backup::Problem::BadName},
        {"folder 2", entry("x.txt", "x", 1, 2), Backup::Problem::BadFolder},
        {"counts disagree", entry("a", "x", 2) + entry("b", "y", 3), Backup::Problem::CountMismatch},
        {"count 0", entry("a", "x", 0), Backup::Problem::CountMismatch},
        {"bytes after the end", good + "junk", Backup::Problem::TrailingData},
        {"same file twice", entry("data.ini", "x", 2) + entry("data.ini", "y", 2), Backup::Problem::DuplicateName},
        {"damaged record file", entry("kelvor4.vdt", std::string(300, 'z'), 1), Backup::Problem::None},
    };
    for (const Damage& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = path("damaged.bk3");
        writeAll(file, c.bytes);
        // readDirectory only reads and reports. The restore call that follows must refuse every
        // case, including the one with Problem::None, and show one message.
        EXPECT_EQ(Backup::readDirectory(file).problem, c.problem);
        m_sink.clear();
        EXPECT_FALSE(Backup::RestoreBackup(file));
        ASSERT_EQ(m_sink.texts.size(), 1u);
        // Format 1 gets its own text, 328. Every other refusal must start with the first 40
        // characters of text 98001, checked as a prefix by rfind at position 0.
        if (c.problem == Backup::Problem::ForeignFormat)
            EXPECT_TRUE(m_sink.shown(328));
        else
            EXPECT_EQ(m_sink.texts.front().rfind(LoadText(98001).substr(0, 40), 0), 0u) << m_sink.texts.front();
        expectBookUnchanged();
        // The slash case must not have written outside the data folder.
        EXPECT_FALSE(std::filesystem::exists(m_dir + "/etc/passwd"));
    }
    m_sink.clear();
}

TEST_F(BackupTest, RestoreFailingAtAnyStepLeavesTheBookAsItWas)
{
    // The backup brings both files and a picture that the book does not have yet.
    const std::string file = path("full.bk3");
    // A shortened book, whose bytes must be in place after the one successful restore below.
    const std::string newBook = m_book.substr(0, 512);
    writeAll(file, entry("kelvor4.vdt", newBook, 3) + entry("data.ini", "[GLOBAL]\r\n", 3) +
                       entry("foto.png", "PNG", 3, Backup::PictureFolder));
    // Three staged writes, two files moved aside, three moved in.
    for (int step = 1; step <= 8; ++step) {
        SCOPED_TRACE(step);
        m_sink.clear();
        // Makes the restore fail at the given step. Each of steps 1 to 8 must end with one
        // message, both files unchanged, no stray entries and no picture.
        Backup::failRestoreAtStep(step);
        EXPECT_FALSE(Backup::RestoreBackup(file));
        EXPECT_EQ(m_sink.texts.size(), 1u);
        expectBookUnchanged();
        EXPECT_FALSE(std::filesystem::exists(GetPicturePath("foto.png")));
    }
    // Step 9 lies past the eighth and last step, so this restore completes with no message and
    // brings in the shortened book and the picture.
    Backup::failRestoreAtStep(9);
    m_sink.clear();
    EXPECT_TRUE(Backup::RestoreBackup(file));
    Backup::failRestoreAtStep(0);
    EXPECT_EQ(readAll(bookPath()), newBook);
    EXPECT_EQ(readAll(GetPicturePath("foto.png")), "PNG");
    EXPECT_TRUE(m_sink.texts.empty());
}

TEST(BackupNames, OnlyPlainNamesInsideTheirFolderAreSafe)
{
    // Non-ASCII letters, spaces and a leading dot are all accepted.
    for (const char* name : {"kelvor4.vdt", "data.ini", "Bank Umsätze.csv", ".hidden"})
        EXPECT_TRUE(Backup::isSafeName(name)) << name;
    // Refused are the empty name, "." and "..", either path separator, a drive colon, a double dot
    // anywhere in the name, and a control character such as tab.
    for (const char* name : {"", ".", "..", "a/b", "/etc", "a\\b", "C:", "x..y", "tab\there"})
        EXPECT_FALSE(Backup::isSafeName(name)) << name;
}

} // namespace

namespace {

TEST_F(BackupTest, AutomaticBackupWritesOneADayAndKeepsTheNewestTen)
{
    const std::string dir = m_dir + "/backup";
    std::filesystem::create_directories(dir);
    // Twelve older versions and a file of the user's that must stay.
    for (int day = 1; day <= 12; ++day)
        writeAll(dir + "/" + AutoBackup::fileNameFor(Date(day, 5, 2024)), "old");
    // "mine.bk3" is not a dated name, so pruning must leave it in place.
    writeAll(dir + "/mine.bk3", "keep me");

    std::string written;
    // Date takes day, month and year in that order, as the expected name Zaldero-2024-06-15.bk3
    // shows.
    ASSERT_TRUE(AutoBackup::runOnExit(Date(15, 6, 2024), &written));
    EXPECT_EQ(written, dir + "/Zaldero-2024-06-15.bk3");
    EXPECT_TRUE(Backup::readDirectory(written).complete());
    std::vector<std::string> names;
    for (const auto& item : std::filesystem::directory_iterator(dir))
        names.push_back(item.path().filename().string());
    std::sort(names.begin(), names.end());
    // After the run there are thirteen dated backups. Keeping the newest ten drops 1 to 3 May,
    // leaving days 4 to 12 and the new one. The list is built in the order the sorted names take.
    std::vector<std::string> expected;
    for (int day = 4; day <= 12; ++day)
        expected.push_back(AutoBackup::fileNameFor(Date(day, 5, 2024)));
    expected.push_back("Zaldero-2024-06-15.bk3");
    expected.push_back("mine.bk3");
    EXPECT_EQ(names, expected);

    // A second exit on the same day keeps the first backup of the day.
    ASSERT_TRUE(AutoBackup::runOnExit(Date(15, 6, 2024), &written));
    // When a backup of that day already exists, the call still returns true but leaves written
    // empty.
    EXPECT_TRUE(written.empty());

    // Switched off, and to a folder of the workplace's choice.
    AutoBackup::setEnabled(false);
    // Switched off, the run still succeeds but writes nothing.
    EXPECT_TRUE(AutoBackup::runOnExit(Date(16, 6, 2024), &written));
    EXPECT_TRUE(written.empty());
    AutoBackup::setEnabled(true);
    AutoBackup::setFolder(m_dir + "/elsewhere/");
    ASSERT_TRUE(AutoBackup::runOnExit(Date(16, 6, 2024), &written));
    // The test never created this folder, yet the backup lands in it, and the trailing slash given
    // to setFolder is not doubled in the path.
    EXPECT_EQ(written, m_dir + "/elsewhere/Zaldero-2024-06-16.bk3");
    GetGlobalBase().Close();
}

} // namespace

// The entry checksum is the standard CRC-32 whatever the length and split of the input
// (it is computed eight bytes at a time, the tail byte by byte).
TEST(BackupCrcTest, StandardCrc32ForEveryLengthAndSplit)
{
    // Checks the standard CRC-32 check value for the nine digits. A start value of 0 begins a new
    // checksum.
    EXPECT_EQ(Backup::io::crc32(0, "123456789", 9), 0xCBF43926u);
    std::string text;
    for (int i = 0; i < 100; ++i)
        text += static_cast<char>(i * 37 + 11);
    // Reference CRC-32 computed one bit at a time: reflected polynomial 0xEDB88320, register
    // started at all ones and inverted at the end.
    auto bytewise = [](const std::string& s) {
        uint32_t crc = 0xFFFFFFFFu;
        for (unsigned char c : s) {
            crc ^= c;
            for (int k = 0; k < 8; ++k)
                crc = (crc & 1) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
        }
        return ~crc;
    };
    // Lengths 0 to 100 cover every tail of fewer than eight bytes, as well as inputs shorter than
    // one eight-byte step.
    for (size_t length = 0; length <= text.size(); ++length) {
        const std::string part = text.substr(0, length);
        EXPECT_EQ(Backup::io::crc32(0, part.data(), part.size()), bytewise(part)) << length;
        // Splits the input at a third. For length 100, the first call takes 33 bytes, and its
        // result, passed in as the start value, carries on over the other 67. The chained result
        // must equal a single pass.
        const size_t half = length / 3;
        EXPECT_EQ(Backup::io::crc32(Backup::io::crc32(0, part.data(), half), part.data() + half, length - half),
                  bytewise(part))
            << length;
    }
}
