// The record file engine: layout on disk, ids, free runs, the index, iteration and the
// serializer's limits.

#include "base/StringTable.h"
#include "test_VarBaseFixture.h"

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

using namespace enginetest;

namespace {

// A version of TestRecord with two more trailing fields, as a later program would have.
class TestRecordV2 : public TestRecord
{
public:
    TestRecordV2() { TestRecordV2::Init(); }
    void Init() override
    {
        TestRecord::Init();
        extra = 77;
        extraText = "default";
        extraDate = Date(1, 1, 2020);
    }
    void Serialize(CVarBuffer& buffer) override
    {
        TestRecord::Serialize(buffer);
        buffer.integer(extra);
        buffer.string(extraText);
        buffer.date(extraDate);
    }
    int32_t extra = 0;
    std::string extraText;
    Date extraDate;
};

TestRecord makeRecord(int number, size_t length)
{
    TestRecord r;
    r.number = number;
    r.text = TestRecord::textForLength(length);
    r.date = Date(3, 4, 2021);
    return r;
}

} // namespace

TEST_F(EngineTest, FirstAddCreatesFileWithHeaderAndRecordAtBlockOne)
{
    TestRecord r = makeRecord(42, 20);
    ASSERT_TRUE(r.Add());
    EXPECT_EQ(r.m_id, 1u);
    EXPECT_EQ(r.firstBlock(), 1u);
    EXPECT_EQ(r.blockCount(), 1u);
    EXPECT_FALSE(base->IsOpen());

    const std::vector<uint8_t> bytes = fileBytes();
    ASSERT_EQ(bytes.size(), 512u);
    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(le32(&bytes[4]), 2u);
    for (size_t i = 8; i < 256; ++i)
        ASSERT_EQ(bytes[i], 0) << i;
    const uint8_t* block = &bytes[256];
    EXPECT_EQ(block[0], 1); // used
    EXPECT_EQ(block[1], 0); // sequence
    EXPECT_EQ(block[2], 1); // count
    EXPECT_EQ(block[3], TestRecord::TypeCode);
    EXPECT_EQ(le32(block + 4), 1u);
    EXPECT_EQ(le32(block + 8), 42u);                                     // first field
    EXPECT_EQ(le32(block + 8 + 4 + 12), (2021u << 16) | (4u << 8) | 3u); // the date after the string
    EXPECT_EQ(base->PeekNextId(), 2u);
    EXPECT_TRUE(sink.messages.empty());
}

TEST_F(EngineTest, BlockCountFollowsSerializedLength)
{
    const struct
    {
        size_t length;
        uint32_t blocks;
    } cases[] = {{9, 1}, {248, 1}, {249, 2}, {496, 2}, {497, 3}, {241 * 248, 241}};
    for (const auto& c : cases) {
        TestRecord r = makeRecord(int(c.length), c.length);
        ASSERT_TRUE(r.Add()) << c.length;
        EXPECT_EQ(r.blockCount(), c.blocks) << c.length;
        TestRecord back;
        ASSERT_TRUE(back.Read(r.m_id)) << c.length;
        EXPECT_EQ(back.text, r.text) << c.length;
        EXPECT_EQ(back.number, int(c.length));
        EXPECT_EQ(back.date, r.date) << c.length;
    }
    EXPECT_TRUE(sink.messages.empty());
}

// The reader joins the payloads of 241 blocks at most (59768 bytes). A longer record used
// to be written whole and reported as stored, and read back cut, with the fields after its
// text at 0. The writer refuses it now, says so, and writes nothing.
TEST_F(EngineTest, RecordLongerThanTheReaderReadsBackIsRefused)
{
    TestRecord kept = makeRecord(1, 30);
    ASSERT_TRUE(kept.Add());
    const std::vector<uint8_t> before = fileBytes();
    for (size_t length : {size_t(241 * 248 + 1), size_t(60000), size_t(60001), size_t(90000)}) {
        sink.messages.clear();
        TestRecord r = makeRecord(7, length);
        EXPECT_FALSE(r.Add()) << length;
        EXPECT_EQ(r.m_id, 0u);
        ASSERT_EQ(sink.messages.size(), 1u) << length;
        EXPECT_NE(sink.messages[0].find(std::to_string(length)), std::string::npos) << sink.messages[0];
        EXPECT_NE(sink.messages[0].find("59768"), std::string::npos) << sink.messages[0];
        EXPECT_EQ(fileBytes(), before) << length;

        // Growing a stored record past the limit leaves the stored one as it was.
        TestRecord grown = kept;
        grown.text = TestRecord::textForLength(length);
        EXPECT_FALSE(grown.Write()) << length;
        EXPECT_EQ(fileBytes(), before) << length;
    }
    TestRecord back;
    ASSERT_TRUE(back.Read(kept.m_id));
    EXPECT_EQ(back.text, kept.text);
}

TEST_F(EngineTest, DeletedRecordIsZeroedAndItsIdNeverReturns)
{
    TestRecord a = makeRecord(1, 300), b = makeRecord(2, 20);
    ASSERT_TRUE(a.Add());
    ASSERT_TRUE(b.Add());
    a.m_used = 0;
    ASSERT_TRUE(a.Write());
    std::vector<uint8_t> bytes = fileBytes();
    for (size_t i = 256; i < 3 * 256; ++i)
        ASSERT_EQ(bytes[i], 0) << i;
    TestRecord probe;
    EXPECT_FALSE(probe.Read(1));

    TestRecord c = makeRecord(3, 20);
    ASSERT_TRUE(c.Add());
    EXPECT_EQ(c.m_id, 3u);
    EXPECT_EQ(c.firstBlock(), 1u); // first fit reuses the freed blocks
    reopen();
    TestRecord d = makeRecord(4, 20);
    ASSERT_TRUE(d.Add());
    EXPECT_EQ(d.m_id, 4u);
    EXPECT_EQ(d.firstBlock(), 2u);
}

TEST_F(EngineTest, FreeRunScanLeavesTheRunAtTheEndOfTheIndex)
{
    // The scan only looks at blocks i with i + n below the block count, so a free block
    // that is the last block of the file is not reused: the new record is appended.
    TestRecord a = makeRecord(1, 20), b = makeRecord(2, 20);
    ASSERT_TRUE(a.Add());
    ASSERT_TRUE(b.Add());
    b.m_used = 0;
    ASSERT_TRUE(b.Write());
    TestRecord c = makeRecord(3, 20);
    ASSERT_TRUE(c.Add());
    EXPECT_EQ(c.firstBlock(), 3u);
}

TEST_F(EngineTest, GrownRecordMovesAndFreesItsOldBlocks)
{
    TestRecord a = makeRecord(1, 100), b = makeRecord(2, 100);
    ASSERT_TRUE(a.Add());
    ASSERT_TRUE(b.Add());
    a.text = TestRecord::textForLength(400);
    ASSERT_TRUE(a.Write());
    EXPECT_EQ(a.m_id, 1u);
    EXPECT_EQ(a.firstBlock(), 3u);
    EXPECT_EQ(a.blockCount(), 2u);
    EXPECT_EQ(fileBytes()[256], 0);

    TestRecord back;
    ASSERT_TRUE(back.Read(1));
    EXPECT_EQ(back.text, a.text);
    EXPECT_EQ(back.firstBlock(), 3u);

    TestRecord c = makeRecord(3, 100);
    ASSERT_TRUE(c.Add());
    EXPECT_EQ(c.firstBlock(), 1u);
    EXPECT_EQ(base->PeekNextId(), 4u);
}

TEST_F(EngineTest, ShrunkRecordStaysAndLaterRewritesLeaveTheFreedTailAlone)
{
    TestRecord a = makeRecord(1, 700); // 3 blocks at 1..3
    TestRecord end = makeRecord(9, 20);
    ASSERT_TRUE(a.Add());
    ASSERT_TRUE(end.Add());
    a.text = TestRecord::textForLength(30);
    ASSERT_TRUE(a.Write());
    EXPECT_EQ(a.firstBlock(), 1u);
    EXPECT_EQ(a.blockCount(), 1u);
    const std::vector<uint8_t> bytes = fileBytes();
    for (size_t i = 2 * 256; i < 4 * 256; ++i)
        ASSERT_EQ(bytes[i], 0) << i;

    TestRecord tenant = makeRecord(5, 20);
    ASSERT_TRUE(tenant.Add());
    EXPECT_EQ(tenant.firstBlock(), 2u);
    a.number = 11;
    ASSERT_TRUE(a.Write());
    TestRecord back;
    ASSERT_TRUE(back.Read(tenant.m_id));
    EXPECT_EQ(back.number, 5);
    ASSERT_TRUE(back.Read(a.m_id));
    EXPECT_EQ(back.number, 11);
}

TEST_F(EngineTest, NextWalksOneClassInBlockOrderAndReleasesTheFile)
{
    TestRecord probe;
    EXPECT_FALSE(probe.Next()); // no file
    ASSERT_EQ(base->PeekNextId(), 1u);
    uint8_t header[256] = {1, 0, 0, 0, 1};
    writeFile(std::vector<uint8_t>(header, header + 256));
    EXPECT_FALSE(probe.Next()); // header only
    EXPECT_FALSE(base->IsOpen());

    TestRecord a = makeRecord(1, 20), b = makeRecord(2, 600), c = makeRecord(3, 20);
    OtherRecord o;
    o.name = "other";
    ASSERT_TRUE(a.Add());
    ASSERT_TRUE(o.Add());
    ASSERT_TRUE(b.Add());
    ASSERT_TRUE(c.Add());
    a.m_used = 0;
    ASSERT_TRUE(a.Write());
    ASSERT_TRUE(a.Add()); // lands in block 1 again under a new id

    std::vector<int> numbers;
    TestRecord it;
    while (it.Next()) {
        numbers.push_back(it.number);
        EXPECT_TRUE(base->IsOpen());
    }
    EXPECT_EQ(numbers, (std::vector<int>{1, 2, 3}));
    EXPECT_FALSE(base->IsOpen());

    OtherRecord other;
    ASSERT_TRUE(other.Next());
    EXPECT_EQ(other.name, "other");
    other.StopIteration();
    EXPECT_FALSE(base->IsOpen());
    ASSERT_TRUE(other.Next()); // a new iteration starts from the beginning
    EXPECT_FALSE(other.Next());
}

TEST_F(EngineTest, WritesAndAddsDuringAnIteration)
{
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(makeRecord(i, 20).Add());
    TestRecord it;
    int seen = 0;
    while (it.Next()) {
        ++seen;
        it.number += 100;
        if (it.number == 102)
            it.text = TestRecord::textForLength(500); // moves to the end of the file
        ASSERT_TRUE(it.Write());
    }
    EXPECT_EQ(seen, 5);
    std::vector<int> numbers;
    for (const TestRecord& r : readAll<TestRecord>())
        numbers.push_back(r.number);
    EXPECT_EQ(numbers, (std::vector<int>{100, 101, 103, 104, 102}));
}

TEST_F(EngineTest, ReadFindsRecordsOtherStoresMovedAndMissesUnknownIds)
{
    TestRecord a = makeRecord(1, 20), b = makeRecord(2, 20);
    ASSERT_TRUE(a.Add());
    ASSERT_TRUE(b.Add());
    TestRecord probe;
    ASSERT_TRUE(probe.Read(1)); // the index is loaded now

    CVarBase other(path);
    TestRecord moved = makeRecord(1, 20);
    ASSERT_TRUE(moved.Read(1, &other));
    moved.text = TestRecord::textForLength(600);
    ASSERT_TRUE(moved.Write(&other));
    TestRecord c = makeRecord(3, 20);
    ASSERT_TRUE(c.Add(&other)); // takes block 1, where this store's index still has id 1

    ASSERT_TRUE(probe.Read(1));
    EXPECT_EQ(probe.text, moved.text);
    ASSERT_TRUE(probe.Read(c.m_id));
    EXPECT_EQ(probe.number, 3);
    EXPECT_FALSE(probe.Read(999));
    EXPECT_FALSE(probe.Read(0));
    OtherRecord wrongClass;
    EXPECT_FALSE(wrongClass.Read(1));
    EXPECT_FALSE(base->IsOpen());
    EXPECT_TRUE(sink.messages.empty());
}

TEST_F(EngineTest, RecordWithFewerTrailingFieldsLoadsThemEmpty)
{
    TestRecord old = makeRecord(5, 20);
    ASSERT_TRUE(old.Add());
    TestRecordV2 now;
    ASSERT_TRUE(now.Read(old.m_id));
    EXPECT_EQ(now.number, 5);
    EXPECT_EQ(now.extra, 0);
    EXPECT_EQ(now.extraText, "");
    EXPECT_FALSE(now.extraDate.isSet());
}

// Iterating used to zero a block whose header could not belong to a record, in the file,
// without a word: reading destroyed what a repair might still have saved. Reading never
// writes now; such a block is passed over, and only a repair the user chose clears it.
TEST_F(EngineTest, IterationPassesOverADamagedBlockWithoutWritingIt)
{
    TestRecord a = makeRecord(1, 20);
    ASSERT_TRUE(a.Add());
    std::vector<uint8_t> bytes = fileBytes();
    bytes.resize(5 * 256, 0);
    uint8_t* bad = &bytes[2 * 256];
    bad[0] = 3;
    bad[1] = 2;
    bad[2] = 4;
    bad[3] = TestRecord::TypeCode;
    bad[4] = 0x00;
    bad[5] = 0xC2;
    bad[6] = 0xEB;
    bad[7] = 0x0B; // 200 000 000
    bad[100] = 0x55;
    std::copy(bad, bad + 256, &bytes[3 * 256]);
    std::copy(bad, bad + 256, &bytes[4 * 256]);
    bytes[4 * 256 + 1] = 3;
    writeFile(bytes);

    OtherRecord anyClass;
    EXPECT_FALSE(anyClass.Next());
    EXPECT_EQ(readAll<TestRecord>().size(), 1u);
    EXPECT_EQ(fileBytes(), bytes);
    EXPECT_TRUE(sink.messages.empty());
}

TEST_F(EngineTest, FileErrorsShowTheFileErrorMessage)
{
    const std::string missing = folder.file("no-such-folder/x.vdt");
    CVarBase store(missing);
    TestRecord r = makeRecord(1, 20);
    EXPECT_FALSE(r.Add(&store));
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_NE(sink.messages[0].find(missing), std::string::npos);
    // The system's reason in the program's language.
    EXPECT_NE(sink.messages[0].find(LoadText(91082)), std::string::npos) << sink.messages[0];
    EXPECT_EQ(sink.styles[0] & MessageStyle::IconMask, MessageStyle::IconWarning);
    EXPECT_FALSE(r.Read(1, &store));
    EXPECT_EQ(store.GetBlockCount(), 0u);
    // The same cause again is not shown again: a start used to show it seven times.
    EXPECT_FALSE(r.Add(&store));
    EXPECT_FALSE(r.Read(1, &store));
    EXPECT_EQ(sink.messages.size(), 1u);
}

TEST_F(EngineTest, DeleteFileStartsANewBook)
{
    ASSERT_TRUE(makeRecord(1, 20).Add());
    ASSERT_TRUE(base->Open());
    ASSERT_TRUE(base->Open());
    EXPECT_TRUE(base->DeleteFile());
    EXPECT_FALSE(base->IsOpen());
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_TRUE(base->DeleteFile());
    TestRecord r = makeRecord(2, 20);
    ASSERT_TRUE(r.Add());
    EXPECT_EQ(r.m_id, 1u);
    EXPECT_EQ(base->GetBlockCount(), 2u);
}

TEST_F(EngineTest, CopiesInMemoryAndInArrays)
{
    TestRecordV2 a;
    a.number = 7;
    a.text = "Miete";
    a.extra = -5;
    a.extraText = "x";
    a.m_id = 31;
    TestRecordV2 b;
    a.CopyTo(b);
    EXPECT_EQ(b.number, 7);
    EXPECT_EQ(b.text, "Miete");
    EXPECT_EQ(b.extra, -5);
    EXPECT_EQ(b.m_id, 0u);

    CVarData::Array list;
    EXPECT_EQ(a.StoreInArray(list), 0);
    a.m_id = 32;
    a.number = 8;
    EXPECT_EQ(a.StoreInArray(list), 1);
    TestRecordV2 c;
    ASSERT_TRUE(CVarData::FindInArray(list, 32, c));
    EXPECT_EQ(c.number, 8);
    EXPECT_EQ(c.m_id, 32u);
    ASSERT_TRUE(CVarData::LoadFromArray(list, 0, c));
    EXPECT_EQ(c.number, 7);
    EXPECT_EQ(c.m_id, 31u);
    EXPECT_FALSE(CVarData::FindInArray(list, 33, c));
    EXPECT_FALSE(CVarData::LoadFromArray(list, 2, c));
    EXPECT_FALSE(CVarData::LoadFromArray(list, -1, c));

    // A damaged entry: a length beyond its bytes loads what is there.
    list.push_back({5, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F, 9, 0, 0, 0});
    ASSERT_TRUE(CVarData::LoadFromArray(list, 2, c));
    EXPECT_EQ(c.number, 9);
    EXPECT_EQ(c.text, "");
    list.push_back({1, 2});
    EXPECT_FALSE(CVarData::LoadFromArray(list, 3, c));
}

TEST_F(EngineTest, LockHeldByAnotherOpenFileIsWaitedForThenTheOperationFailsSilently)
{
    ASSERT_TRUE(makeRecord(1, 20).Add());
    const int fd = ::open(path.c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    struct flock fl = {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 256;
    ASSERT_EQ(::fcntl(fd, F_OFD_SETLK, &fl), 0);

    // Released after one second: the add waits for it.
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        struct flock un = fl;
        un.l_type = F_UNLCK;
        ::fcntl(fd, F_OFD_SETLK, &un);
    });
    TestRecord r = makeRecord(2, 20);
    EXPECT_TRUE(r.Add());
    releaser.join();

    // Held throughout: the add gives up after five seconds, without a message.
    ASSERT_EQ(::fcntl(fd, F_OFD_SETLK, &fl), 0);
    const auto start = std::chrono::steady_clock::now();
    TestRecord s = makeRecord(3, 20);
    EXPECT_FALSE(s.Add());
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(4900));
    EXPECT_LT(waited, std::chrono::milliseconds(6500));
    EXPECT_TRUE(sink.messages.empty());
    EXPECT_FALSE(base->IsOpen());
    ::close(fd);
    TestRecord t = makeRecord(4, 20);
    EXPECT_TRUE(t.Add());
    EXPECT_EQ(t.m_id, 3u);
}

// Whether some other open file holds a lock on this block (asked without waiting).
static bool blockLockedElsewhere(const std::string& path, uint32_t block)
{
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0)
        return false;
    struct flock fl = {};
    fl.l_type = F_RDLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = off_t(block) * 256;
    fl.l_len = 256;
    const bool locked = ::fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
    ::close(fd);
    return locked;
}

TEST_F(EngineTest, BatchKeepsTheHeaderLockAndEndsWithTheFileSingleOperationsWouldLeave)
{
    TestRecord moved = makeRecord(1, 20);
    ASSERT_TRUE(moved.Add());
    TestRecord gone = makeRecord(2, 20);
    ASSERT_TRUE(gone.Add());
    std::vector<uint32_t> added;
    {
        StoreBatch batch(*base);
        ASSERT_TRUE(batch.active());
        // The header, and with nobody reading, every record and what is appended.
        EXPECT_TRUE(blockLockedElsewhere(path, 0));
        EXPECT_TRUE(blockLockedElsewhere(path, 1));
        EXPECT_TRUE(blockLockedElsewhere(path, 100));
        {
            StoreBatch inner(*base);
            EXPECT_TRUE(inner.active());
        }
        EXPECT_TRUE(base->inBatch());
        for (int i = 0; i < 3; ++i) {
            TestRecord r = makeRecord(10 + i, 100);
            ASSERT_TRUE(r.Add());
            added.push_back(r.m_id);
        }
        moved.text = TestRecord::textForLength(700);
        ASSERT_TRUE(moved.Write());
        gone.m_used = 0;
        ASSERT_TRUE(gone.Write());
        // The header on disk is ahead of every id handed out, so a crash now leaves no record
        // with an id the header never gave.
        EXPECT_GT(le32(fileBytes().data() + 4), added.back());
        EXPECT_EQ(base->PeekNextId(), added.back() + 1);
    }
    EXPECT_FALSE(base->inBatch());
    EXPECT_FALSE(base->IsOpen());
    EXPECT_FALSE(blockLockedElsewhere(path, 0));
    EXPECT_FALSE(blockLockedElsewhere(path, 1));
    EXPECT_EQ(le32(fileBytes().data() + 4), added.back() + 1) << "the reservation is given back";
    EXPECT_EQ(added, (std::vector<uint32_t>{3, 4, 5}));

    reopen();
    std::vector<int32_t> numbers;
    for (const TestRecord& r : readAll<TestRecord>())
        numbers.push_back(r.number);
    std::sort(numbers.begin(), numbers.end());
    EXPECT_EQ(numbers, (std::vector<int32_t>{1, 10, 11, 12}));
    TestRecord back;
    ASSERT_TRUE(back.Read(moved.m_id));
    EXPECT_EQ(back.text.size(), moved.text.size());
    TestRecord next = makeRecord(20, 20);
    ASSERT_TRUE(next.Add());
    EXPECT_EQ(next.m_id, 6u);
    EXPECT_TRUE(sink.messages.empty());

    // A reader in another process as the batch begins keeps its records readable: the batch
    // then locks only the end of the file, and records elsewhere one by one.
    {
        const int reader = ::open(path.c_str(), O_RDONLY);
        ASSERT_GE(reader, 0);
        struct flock fl = {};
        fl.l_type = F_RDLCK;
        fl.l_whence = SEEK_SET;
        fl.l_start = 256;
        fl.l_len = 256;
        ASSERT_EQ(::fcntl(reader, F_OFD_SETLK, &fl), 0);
        {
            StoreBatch batch(*base);
            ASSERT_TRUE(batch.active());
            EXPECT_FALSE(blockLockedElsewhere(path, 1));
            EXPECT_TRUE(blockLockedElsewhere(path, 100));
            TestRecord more = makeRecord(21, 20);
            ASSERT_TRUE(more.Add());
            back.text = TestRecord::textForLength(30);
            EXPECT_TRUE(back.Write());
        }
        ::close(reader);
        EXPECT_EQ(readAll<TestRecord>().size(), 6u);
    }

    // A read-only book takes no batch and says nothing about it; reads go on.
    base->setReadOnly(true);
    StoreBatch readOnly(*base);
    EXPECT_FALSE(readOnly.active());
    EXPECT_TRUE(back.Read(next.m_id));
    EXPECT_TRUE(sink.messages.empty());
}
