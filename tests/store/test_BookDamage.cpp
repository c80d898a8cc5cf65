// A damaged, unreadable or read-only book: the check at start, what the user is told, that
// reading never writes, and that a chosen repair keeps every intact record. The books are
// small generated ones, damaged the ways disks, crashes and copy mistakes damage files.

#include "../support/TestBook.h"
#include "base/Cp1252.h"
#include "base/StringTable.h"
#include "store/BookOpening.h"
#include "store/FirstRun.h"
#include "store/Gruppen.h"
#include "store/Konto.h"
#include "store/Person.h"
#include "store/RecordFileCheck.h"
#include "store/RecordFileRepair.h"

#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Bytes = std::vector<uint8_t>;

Bytes readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeBytes(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

uint32_t le32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// A sink that records every text and answers choices from a script (then the default).
class ChoiceSink : public testbook::RecordingSink
{
public:
    int showChoice(const std::string& text, unsigned style, const std::vector<int>& buttons, int def) override
    {
        texts.push_back(text);
        styles.push_back(style);
        offered.push_back(buttons);
        if (choices.empty())
            return def;
        const int answer = choices.front();
        choices.pop_front();
        return answer;
    }
    void reset()
    {
        clear();
        choices.clear();
        offered.clear();
    }
    std::deque<int> choices;
    std::vector<std::vector<int>> offered;
};

// A record of the healthy book, found by walking its blocks.
struct StoredRecord
{
    int type;
    uint32_t id;
    uint32_t first;
    uint32_t count;
};

// Every record of a healthy file, read straight from its block headers.
std::vector<StoredRecord> recordsOf(const Bytes& file)
{
    std::vector<StoredRecord> records;
    for (size_t block = 1; block * 256 < file.size();) {
        const uint8_t* b = &file[block * 256];
        if (b[0] == 1 && b[1] == 0 && b[2] > 0) {
            records.push_back(StoredRecord{b[3], le32(b + 4), uint32_t(block), b[2]});
            block += b[2];
        } else {
            ++block;
        }
    }
    return records;
}

class BookDamageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_dir = testbook::makeTempFolder("zaldero-damage");
        ASSERT_FALSE(m_dir.empty());
        ::chmod(m_dir.c_str(), 0755);
        testbook::openBook(m_dir, Date(15, 6, 2024), &sink, testbook::Formats::German);
        m_path = GetGlobalBase().GetFileName();
    }
    void TearDown() override
    {
        GetGlobalBase().setReadOnly(false);
        testbook::closeBook(m_dir);
    }

    // The first-run records and 60 bookings, every seventh with a note of two or three blocks.
    void makeBook()
    {
        ASSERT_TRUE(CreateFirstRunRecords(0));
        for (int i = 0; i < 60; ++i) {
            CBuchung b;
            b.m_date = Date(1 + i % 28, 1 + i % 12, 2024);
            b.m_kind = BookingKind::Expense;
            b.m_account = 29;
            b.m_amount = 100 + i;
            b.m_note = i % 7 == 0 ? std::string(300 + i * 3, char('a' + i % 26)) : "Buchung " + std::to_string(i);
            ASSERT_TRUE(b.Add());
        }
        GetGlobalBase().SetFileName(m_path); // forget the index: the next user reads the file
        m_healthy = readBytes(m_path);
    }

    // Walks every class the way the program does, and tries to change the book.
    std::map<int, uint32_t> readEverything()
    {
        std::map<int, uint32_t> seen;
        CBuchung b;
        while (b.Next())
            ++seen[CBuchung::TypeCode];
        CGruppen g;
        while (g.Next())
            ++seen[CGruppen::TypeCode];
        CKonto k;
        while (k.Next())
            ++seen[CKonto::TypeCode];
        CPerson p;
        while (p.Next())
            ++seen[CPerson::TypeCode];
        for (uint32_t id = 0; id < 200; ++id)
            b.Read(id);
        return seen;
    }

    ChoiceSink sink;
    std::string m_dir;
    std::string m_path;
    Bytes m_healthy;
};

struct Damage
{
    const char* name;
    std::function<void(Bytes&)> apply;
    // The byte range the damage touched: records overlapping it are not intact.
    size_t from;
    size_t to;
    bool header;     // the header is among the damage
    bool cut;        // the length is no whole number of blocks
    uint32_t badIds; // records with an id never handed out
};

std::vector<Damage> damages()
{
    auto randomBytes = [](size_t from, size_t count, unsigned seed) {
        return [=](Bytes& bytes) {
            std::mt19937 random(seed);
            for (size_t i = from; i < from + count && i < bytes.size(); ++i)
                bytes[i] = uint8_t(random());
        };
    };
    return {
        {"truncated", [](Bytes& bytes) { bytes.resize(6011); }, 6011 / 256 * 256, SIZE_MAX, false, true, 0},
        {"random middle", randomBytes(9000, 2000, 7), 9000, 11000, false, false, 0},
        {"random header", randomBytes(0, 512, 3), 0, 512, true, false, 0},
        // A block that survived from elsewhere: a complete category under an id this book
        // never handed out.
        {"foreign id",
         [](Bytes& bytes) {
             Bytes block(256, 0);
             block[0] = 1;
             block[2] = 1;
             block[3] = CGruppen::TypeCode;
             const uint32_t id = 1702987993;
             std::memcpy(&block[4], &id, 4);
             block[8] = 'x';
             bytes.insert(bytes.end(), block.begin(), block.end());
         },
         SIZE_MAX, SIZE_MAX, false, false, 1},
        // With the header gone, the last possible id still cannot be a record's: no header
        // could have handed it out, and the next id would have nowhere to go.
        {"random header and the last id",
         [randomBytes](Bytes& bytes) {
             randomBytes(0, 256, 9)(bytes);
             Bytes block(256, 0);
             block[0] = 1;
             block[2] = 1;
             block[3] = CGruppen::TypeCode;
             std::memset(&block[4], 0xFF, 4);
             bytes.insert(bytes.end(), block.begin(), block.end());
         },
         0, 256, true, false, 1},
    };
}

TEST_F(BookDamageTest, DamagedBookIsReportedReadWithoutWritingAndRepairedKeepingEveryIntactRecord)
{
    makeBook();
    for (const Damage& damage : damages()) {
        SCOPED_TRACE(damage.name);
        Bytes bytes = m_healthy;
        damage.apply(bytes);
        writeBytes(m_path, bytes);
        GetGlobalBase().SetFileName(m_path);

        // The records whose block headers the damage left whole, counted per class. The
        // format has no checksums: damage inside a payload leaves a record that still reads.
        std::map<int, uint32_t> intact;
        std::vector<StoredRecord> kept;
        uint32_t highest = 0;
        for (const StoredRecord& r : recordsOf(m_healthy)) {
            bool hit = false;
            for (uint32_t k = 0; k < r.count; ++k) {
                const size_t header = size_t(r.first + k) * 256;
                hit = hit || (header + 8 > damage.from && header < damage.to);
            }
            if (!hit && size_t(r.first + r.count) * 256 <= bytes.size()) {
                ++intact[r.type];
                kept.push_back(r);
                highest = std::max(highest, r.id);
            }
        }

        const RecordFileCheck check(m_path);
        ASSERT_EQ(check.state(), RecordFileCheck::State::Damaged) << check.problem();
        EXPECT_EQ(check.headerDamaged(), damage.header);
        EXPECT_EQ(check.trailingBytes() != 0, damage.cut);
        EXPECT_EQ(check.badIdRecords(), damage.badIds);
        EXPECT_EQ(check.recordsPerClass(), intact);
        EXPECT_EQ(check.highestId(), highest);

        // Opening read-only: one message naming the file and what could be read, the
        // data there, nothing written, and a change refused once.
        sink.reset();
        sink.choices = {BookOpening::OpenReadOnly};
        ASSERT_EQ(BookOpening::openAtStart(GetGlobalBase(), 1718445600), BookOpening::Outcome::ReadOnly);
        ASSERT_EQ(sink.texts.size(), 1u);
        const std::string& text = sink.texts[0];
        EXPECT_NE(text.find(utf8ToCp1252(m_path)), std::string::npos);
        EXPECT_NE(text.find(BookOpening::recordsText(check)), std::string::npos);
        EXPECT_NE(text.find(BookOpening::findingsText(check)), std::string::npos);
        EXPECT_NE(text.find(".damaged-2024061"), std::string::npos) << "the copy's name is announced";
        EXPECT_EQ(sink.offered[0], (std::vector<int>{91030, 91031, 91032}));
        const std::map<int, uint32_t> seen = readEverything();
        for (int type : {CBuchung::TypeCode, CGruppen::TypeCode, CKonto::TypeCode, CPerson::TypeCode})
            EXPECT_EQ(seen.count(type) ? seen.at(type) : 0u, intact.count(type) ? intact.at(type) : 0u) << type;
        CBuchung added;
        EXPECT_FALSE(added.Add());
        EXPECT_FALSE(added.Add());
        ASSERT_EQ(sink.texts.size(), 2u) << "one refusal, not one per change";
        EXPECT_TRUE(sink.shown(91055));
        EXPECT_EQ(readBytes(m_path), bytes) << "reading wrote to the damaged file";

        // Repair: the unchanged file is copied aside first, every intact record stays where
        // it was, byte for byte, and new ids continue above the highest one found.
        sink.reset();
        sink.choices = {BookOpening::Repair};
        ASSERT_EQ(BookOpening::openAtStart(GetGlobalBase(), 1718445600), BookOpening::Outcome::ReadWrite);
        EXPECT_FALSE(GetGlobalBase().isReadOnly());
        ASSERT_EQ(sink.texts.size(), 2u);
        const std::string copy = damagedCopyPath(m_path, 1718445600);
        EXPECT_NE(sink.texts[1].find(utf8ToCp1252(copy)), std::string::npos) << sink.texts[1];
        EXPECT_EQ(readBytes(copy), bytes);
        std::filesystem::remove(copy);
        const Bytes repaired = readBytes(m_path);
        ASSERT_EQ(repaired.size() % 256, 0u);
        for (const StoredRecord& r : kept) {
            ASSERT_TRUE(std::equal(bytes.begin() + long(r.first) * 256, bytes.begin() + long(r.first + r.count) * 256,
                                   repaired.begin() + long(r.first) * 256))
                << "record " << r.id << " changed";
        }
        const RecordFileCheck after(m_path);
        EXPECT_EQ(after.state(), RecordFileCheck::State::Valid) << after.problem();
        EXPECT_EQ(after.recordsPerClass(), intact);
        const uint32_t expectedNext = damage.header ? highest + 1 : le32(&m_healthy[4]);
        EXPECT_EQ(le32(&repaired[4]), expectedNext);
        CBuchung next;
        next.m_note = "nach der Reparatur";
        ASSERT_TRUE(next.Add());
        EXPECT_EQ(next.m_id, expectedNext);
        CBuchung back;
        EXPECT_TRUE(back.Read(next.m_id));
    }
}

TEST_F(BookDamageTest, EmptyFileAsksBeforeANewBookIsStarted)
{
    std::filesystem::create_directories(m_dir + "/daten");
    writeBytes(m_path, {});
    sink.choices = {1}; // quit
    EXPECT_EQ(BookOpening::openAtStart(GetGlobalBase(), 0), BookOpening::Outcome::Quit);
    ASSERT_EQ(sink.texts.size(), 1u);
    EXPECT_NE(sink.texts[0].find(utf8ToCp1252(m_path)), std::string::npos);
    EXPECT_EQ(sink.offered[0], (std::vector<int>{91033, 91032}));
    EXPECT_TRUE(readBytes(m_path).empty());

    // With a restore hook, the question offers it; the new book stays the default.
    BookOpening::setRestoreHook([] { return false; });
    sink.reset();
    EXPECT_EQ(BookOpening::openAtStart(GetGlobalBase(), 0), BookOpening::Outcome::ReadWrite);
    BookOpening::setRestoreHook({});
    EXPECT_EQ(sink.offered.back(), (std::vector<int>{91033, 91034, 91032}));
}

TEST_F(BookDamageTest, DataFolderThatCannotBeMadeGetsOneMessageWithItsCause)
{
    // The base folder holds a file where the data folder should be.
    std::filesystem::remove_all(m_dir + "/daten");
    writeBytes(m_dir + "/daten", {'x'});
    EXPECT_EQ(BookOpening::openAtStart(GetGlobalBase(), 0), BookOpening::Outcome::ReadOnly);
    ASSERT_EQ(sink.texts.size(), 1u);
    EXPECT_EQ(sink.texts[0], BookOpening::folderText(m_dir + "/daten", ENOTDIR));
    EXPECT_NE(sink.texts[0].find(LoadText(91085)), std::string::npos);
    // Whatever the program then does, no further file error shows.
    readEverything();
    CKonto k;
    EXPECT_FALSE(k.Add());
    EXPECT_FALSE(k.Add());
    ASSERT_EQ(sink.texts.size(), 2u);
    EXPECT_TRUE(sink.shown(91055));
    std::filesystem::remove(m_dir + "/daten");
}

// Runs body as an ordinary user: root may write any file, so a test run as root drops to
// "nobody" in a child process. Answers body's result (0 = all well).
int asOrdinaryUser(const std::function<int()>& body)
{
    if (::geteuid() != 0)
        return body();
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(100);
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 101;
}

TEST_F(BookDamageTest, BookThatCannotBeWrittenOpensReadOnlyWithOneMessage)
{
    makeBook();
    ::chmod((m_dir + "/daten").c_str(), 0555);
    ::chmod(m_path.c_str(), 0444);
    const int result = asOrdinaryUser([this] {
        int failures = 0;
        if (BookOpening::openAtStart(GetGlobalBase(), 0) != BookOpening::Outcome::ReadOnly)
            failures |= 1;
        if (sink.texts.size() != 1 || sink.texts[0] != BookOpening::readOnlyText(m_path, EACCES) ||
            sink.texts[0].find(LoadText(91080)) == std::string::npos)
            failures |= 2;
        const std::map<int, uint32_t> seen = readEverything();
        if (seen.count(CBuchung::TypeCode) == 0 || seen.at(CBuchung::TypeCode) != 60 || seen.at(CKonto::TypeCode) != 3)
            failures |= 4;
        CBuchung b;
        b.m_note = "geht nicht";
        if (b.Add() || b.Add() || sink.texts.size() != 2 || !sink.shown(91055))
            failures |= 8;
        return failures;
    });
    ::chmod((m_dir + "/daten").c_str(), 0755);
    ::chmod(m_path.c_str(), 0644);
    EXPECT_EQ(result, 0) << "1 outcome, 2 message, 4 data not shown, 8 refusal";
    EXPECT_EQ(readBytes(m_path), m_healthy);
}

TEST_F(BookDamageTest, ACheckOfAHealthyBookChangesNothingAndSaysNothing)
{
    makeBook();
    EXPECT_EQ(BookOpening::openAtStart(GetGlobalBase(), 0), BookOpening::Outcome::ReadWrite);
    EXPECT_TRUE(sink.texts.empty());
    const RecordFileCheck check(m_path);
    EXPECT_EQ(check.state(), RecordFileCheck::State::Valid);
    EXPECT_EQ(check.recordCount(), 28u + 3u + 1u + 60u);
    // Repairing a healthy book is no repair: no copy, nothing touched.
    const RecordFileRepairResult result = RepairRecordFile(m_path, m_path + ".copy");
    EXPECT_TRUE(result.ok);
    EXPECT_FALSE(std::filesystem::exists(m_path + ".copy"));
    EXPECT_EQ(readBytes(m_path), m_healthy);
}

} // namespace
