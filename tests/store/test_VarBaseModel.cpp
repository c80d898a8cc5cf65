// Long random sequences of record operations against an in-memory model, and damaged
// files that must neither crash nor hang the engine.

#include "test_VarBaseFixture.h"

#include <map>
#include <random>
#include <set>

using namespace enginetest;

namespace {

// Expected state of one record: which class holds it, and its number and text, taken from value
// and name for an OtherRecord.
struct ModelEntry
{
    int type;
    int32_t number;
    std::string text;
};

std::string textOf(int32_t number, size_t length)
{
    // The letter depends only on the number, so a text that belongs to another record shows up as
    // a mismatch. For example, number 27 gives a run of 'b'.
    return std::string(length, char('a' + number % 26));
}

class EngineModelTest : public EngineTest
{
protected:
    // Compares the whole file with the model through Next and Read.
    void compareWithModel(const std::map<uint32_t, ModelEntry>& model, const std::string& when)
    {
        // Both loops fill one map, so an id returned twice fails the emplace, even when one class
        // returns it and the other class returns it again.
        std::map<uint32_t, ModelEntry> found;
        TestRecord t;
        while (t.Next()) {
            ASSERT_TRUE(found.emplace(t.m_id, ModelEntry{TestRecord::TypeCode, t.number, t.text}).second)
                << when << ": id " << t.m_id << " twice";
        }
        OtherRecord o;
        while (o.Next()) {
            ASSERT_TRUE(found.emplace(o.m_id, ModelEntry{OtherRecord::TypeCode, o.value, o.name}).second)
                << when << ": id " << o.m_id << " twice";
        }
        // Equal sizes plus finding every model id means the file holds exactly the model's ids, no
        // more and no fewer.
        ASSERT_EQ(found.size(), model.size()) << when;
        for (const auto& [id, entry] : model) {
            auto it = found.find(id);
            ASSERT_NE(it, found.end()) << when << ": id " << id << " missing";
            EXPECT_EQ(it->second.type, entry.type) << when << " id " << id;
            EXPECT_EQ(it->second.number, entry.number) << when << " id " << id;
            EXPECT_EQ(it->second.text, entry.text) << when << " id " << id;
        }
        // After the two walks, the store must not be left holding the file open.
        EXPECT_FALSE(base->IsOpen()) << when;
    }
};

} // namespace

TEST_F(EngineModelTest, RandomOperationsMatchTheModelAcrossReopens)
{
    // Each seed starts from an empty file and a fixed generator, so a failing run can be repeated
    // exactly.
    for (uint32_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        base->DeleteFile();
        std::mt19937 random(seed);
        std::map<uint32_t, ModelEntry> model;
        // Every id ever handed out, including deleted ones. It is used to check that ids are never
        // handed out twice and that deleted ids stay gone.
        std::set<uint32_t> everUsed;
        // Objects kept across operations remember blocks that may be stale by now.
        std::map<uint32_t, TestRecord> kept;
        // A second store on the same file, as another instance of the program.
        CVarBase other(path);
        auto randomLength = [&] {
            // The value is a serialized length. Kinds 0 to 5 give 9 to 248, kinds 6 to 8 give 249
            // to 1248, and kind 9 gives 2000 to 7999. The minimum of 9 keeps length - 9 from going
            // below zero.
            const int kind = int(random() % 10);
            return kind < 6 ? 9 + random() % 240 : kind < 9 ? 249 + random() % 1000 : 2000 + random() % 6000;
        };
        auto pickId = [&]() -> uint32_t {
            // 0 stands for no record; the branch below then adds a record instead.
            if (model.empty())
                return 0;
            auto it = model.begin();
            std::advance(it, random() % model.size());
            return it->first;
        };
        for (int step = 0; step < 1500; ++step) {
            // Values 0 to 34 add, 35 to 49 delete, and 50 to 99 rewrite.
            const int op = int(random() % 100);
            const uint32_t id = pickId();
            if (op < 35 || id == 0) {
                const int32_t number = int32_t(random() % 100000);
                const size_t length = randomLength();
                // One add in four goes through the second store, so both store objects change the
                // same file.
                CVarBase* store = random() % 4 == 0 ? &other : base.get();
                if (random() % 5 == 0) {
                    OtherRecord o;
                    o.value = number;
                    o.name = textOf(number, length - 9);
                    ASSERT_TRUE(o.Add(store));
                    ASSERT_TRUE(everUsed.insert(o.m_id).second) << "id handed out twice";
                    model[o.m_id] = {OtherRecord::TypeCode, number, o.name};
                } else {
                    TestRecord t;
                    t.number = number;
                    t.text = textOf(number, length - 9);
                    ASSERT_TRUE(t.Add(store));
                    ASSERT_TRUE(everUsed.insert(t.m_id).second) << "id handed out twice";
                    model[t.m_id] = {TestRecord::TypeCode, number, t.text};
                    kept[t.m_id] = t;
                }
            } else if (model[id].type == OtherRecord::TypeCode) {
                OtherRecord o;
                ASSERT_TRUE(o.Read(id, random() % 2 ? &other : base.get()));
                if (op < 50) {
                    // A used value of 0 makes the following Write delete the record.
                    o.m_used = 0;
                    ASSERT_TRUE(o.Write());
                    model.erase(id);
                } else {
                    o.value += 1;
                    o.name = textOf(o.value, randomLength() - 9);
                    ASSERT_TRUE(o.Write());
                    model[id] = {OtherRecord::TypeCode, o.value, o.name};
                }
            } else {
                TestRecord t;
                // Half the time the write goes through the copy saved at the last add or write,
                // instead of a fresh Read.
                const bool useKept = kept.count(id) && random() % 2;
                if (useKept)
                    t = kept[id];
                else
                    ASSERT_TRUE(t.Read(id, random() % 2 ? &other : base.get()));
                if (op < 50) {
                    t.m_used = 0;
                    ASSERT_TRUE(t.Write(random() % 2 ? &other : base.get()));
                    model.erase(id);
                    kept.erase(id);
                } else {
                    // The serialized length is the text plus 9. For a 30-byte text that is 39: a
                    // larger write gives 40 to 738, a smaller one 9 to 38, and a same-size write
                    // 39.
                    const size_t oldLength = t.text.size() + 9;
                    size_t length = op < 70   ? oldLength + 1 + random() % 700 // larger
                                    : op < 90 ? 9 + random() % oldLength       // smaller
                                              : oldLength;                     // same
                    t.number += 1;
                    t.text = textOf(t.number, length - 9);
                    ASSERT_TRUE(t.Write(random() % 2 ? &other : base.get()));
                    model[id] = {TestRecord::TypeCode, t.number, t.text};
                    kept[id] = t;
                }
            }
            // Compares at steps 0, 97, 194 and so on.
            if (step % 97 == 0)
                compareWithModel(model, "step " + std::to_string(step));
            // A fresh store at steps 399, 799 and 1199 must see the same records as the old one
            // did.
            if (step % 400 == 399)
                reopen();
            // An ASSERT inside compareWithModel returns only from that helper, so the test stops
            // here.
            if (HasFatalFailure())
                return;
        }
        reopen();
        compareWithModel(model, "reopened");
        // Read by id checks the same records along a second path, independent of Next.
        for (const auto& [id, entry] : model) {
            if (entry.type == TestRecord::TypeCode) {
                TestRecord t;
                ASSERT_TRUE(t.Read(id));
                EXPECT_EQ(t.text, entry.text);
            }
        }
        // A deleted id must not read back under either class.
        for (uint32_t gone : everUsed) {
            if (!model.count(gone)) {
                TestRecord t;
                OtherRecord o;
                EXPECT_FALSE(t.Read(gone) || o.Read(gone)) << gone;
            }
        }
        // No operation on a healthy file may show a message.
        EXPECT_TRUE(sink.messages.empty());
    }
}

TEST_F(EngineModelTest, DamagedFilesNeitherCrashNorHang)
{
    // A healthy file to damage in different ways.
    std::map<uint32_t, ModelEntry> model;
    // The record lies whole in the file only if the file reaches this block.
    std::map<uint32_t, uint32_t> runEnd; // first block after each record's run
    std::mt19937 random(11);
    for (int i = 0; i < 60; ++i) {
        TestRecord t;
        t.number = i;
        // Every seventh record (i = 0, 7, 14 and so on) gets a 900-byte text, so that it spans
        // several blocks.
        t.text = textOf(i, i % 7 == 0 ? 900 : 30);
        ASSERT_TRUE(t.Add());
        model[t.m_id] = {TestRecord::TypeCode, t.number, t.text};
        runEnd[t.m_id] = t.firstBlock() + t.blockCount();
        OtherRecord o;
        o.value = i;
        o.name = textOf(i, 12);
        ASSERT_TRUE(o.Add());
    }
    const std::vector<uint8_t> healthy = fileBytes();

    // Walks the damaged file with every operation; answers the TestRecords found.
    auto exercise = [&](const std::string& what, bool idsUnique, std::map<uint32_t, TestRecord>& seen) {
        // A fresh store, so that nothing the old one remembered hides the damage.
        reopen();
        seen.clear();
        TestRecord t;
        // A damaged chain could make Next go round forever. The guard turns that into a failure
        // after 100000 records.
        int guard = 0;
        while (t.Next()) {
            EXPECT_TRUE(seen.emplace(t.m_id, t).second || !idsUnique) << what;
            ASSERT_LT(++guard, 100000) << what;
        }
        OtherRecord o;
        guard = 0;
        while (o.Next())
            ASSERT_LT(++guard, 100000) << what;
        // The results are ignored: reading ids 0 to 129, which covers all 120 added and some
        // beyond, only has to neither crash nor hang.
        for (uint32_t id = 0; id < 130; ++id)
            t.Read(id);
        TestRecord added;
        added.number = 4242;
        added.text = textOf(4242, 400);
        // An add may fail on a damaged file. If it succeeds, the record must read back and must
        // not reuse an id seen in the walk. The rewrite to 1200 bytes makes it grow.
        if (added.Add()) {
            TestRecord back;
            EXPECT_TRUE(back.Read(added.m_id)) << what;
            EXPECT_EQ(back.text, added.text) << what;
            EXPECT_EQ(seen.count(added.m_id), 0u) << what << ": new record took an existing id";
            back.text = textOf(4242, 1200);
            EXPECT_TRUE(back.Write()) << what;
        }
    };
    std::map<uint32_t, TestRecord> seen;

    // Cut anywhere: every record whose blocks all survive is still there.
    for (int i = 0; i < 40; ++i) {
        // Any length from 0 to one byte short of the healthy file.
        const size_t length = random() % healthy.size();
        writeFile(std::vector<uint8_t>(healthy.begin(), healthy.begin() + long(length)));
        exercise("truncated to " + std::to_string(length), true, seen);
        ASSERT_FALSE(HasFatalFailure());
        for (const auto& [id, entry] : model) {
            auto it = seen.find(id);
            // Only whole 256-byte blocks count. For example, a length of 1000 keeps 3 blocks, so a
            // record whose run ends at block 3 or below must come back intact, and any record with
            // a later run end must not come back at all.
            if (runEnd[id] <= length / 256) {
                ASSERT_NE(it, seen.end()) << "truncated to " << length << ": lost " << id;
                EXPECT_EQ(it->second.text, entry.text) << "truncated to " << length;
            } else {
                EXPECT_EQ(it, seen.end()) << "truncated to " << length << ": cut record " << id << " returned";
            }
        }
    }

    // Bogus headers: used bytes, counts, sequence numbers and ids.
    for (int i = 0; i < 60; ++i) {
        std::vector<uint8_t> bytes = healthy;
        std::set<size_t> hit;
        for (int k = 0; k < 1 + int(random() % 6); ++k) {
            // Block 0 is never hit. Each hit changes one of the first 8 bytes of a later block.
            const size_t block = 1 + random() % (bytes.size() / 256 - 1);
            hit.insert(block);
            bytes[block * 256 + random() % 8] = uint8_t(random());
        }
        if (i % 10 == 0)
            bytes[4 + random() % 4] = uint8_t(random()); // the next id too
        writeFile(bytes);
        exercise("bogus headers " + std::to_string(i), false, seen);
        ASSERT_FALSE(HasFatalFailure());
        // Ids may repeat and numbers may be wrong here, so a text is checked only where the number
        // still matches the model.
        for (const auto& [id, t] : seen) {
            auto it = model.find(id);
            if (it != model.end() && t.number == it->second.number) {
                EXPECT_EQ(t.text, it->second.text);
            }
        }
    }

    // Random bytes of any length.
    for (int i = 0; i < 40; ++i) {
        // Up to 69999 bytes. For even i every byte is 0 to 3.
        std::vector<uint8_t> bytes(random() % 70000);
        for (uint8_t& b : bytes)
            b = uint8_t(random() % (i % 2 ? 256 : 4)); // small values hit the used/count rules more often
        writeFile(bytes);
        exercise("random bytes " + std::to_string(i), false, seen);
        ASSERT_FALSE(HasFatalFailure());
    }
    // Even after all the damaged files, the store must not be left open.
    EXPECT_FALSE(base->IsOpen());
}
