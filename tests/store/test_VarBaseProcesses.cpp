// Several processes on one file, and processes killed in the middle of record operations.

#include "store/RecordFileCheck.h"
#include "test_VarBaseFixture.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <map>
#include <random>
#include <set>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace enginetest;

namespace {

std::string textOf(int32_t number, size_t length)
{
    return std::string(length, char('a' + number % 26));
}

TestRecord makeRecord(int32_t number, size_t textLength)
{
    TestRecord t;
    t.number = number;
    t.text = textOf(number, textLength);
    return t;
}

// Every record of the file by id; fails the test on an id seen twice or a text that
// doesn't belong to its number.
std::map<uint32_t, TestRecord> recordsOnDisk(const std::string& when)
{
    std::map<uint32_t, TestRecord> all;
    TestRecord t;
    while (t.Next()) {
        EXPECT_TRUE(all.emplace(t.m_id, t).second) << when << ": id " << t.m_id << " twice";
        EXPECT_EQ(t.text, textOf(t.number, t.text.size())) << when << ": garbled record " << t.m_id;
    }
    return all;
}

// The child's side of a test: never returns.
template <class F> pid_t forkChild(F body)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        setMessageSink(nullptr);
        body();
        ::_exit(0);
    }
    return pid;
}

} // namespace

TEST_F(EngineTest, TwoProcessesAddingAtOnceGetDistinctIdsAndAConsistentFile)
{
    constexpr int PerChild = 300;
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    auto work = [&](int child) {
        ::close(go[1]);
        char c;
        if (::read(go[0], &c, 1) != 0) // both start when the parent closes the pipe
            ::_exit(100);
        CVarBase store(path);
        int failures = 0;
        for (int i = 0; i < PerChild; ++i) {
            TestRecord t = makeRecord(child * 10000 + i, 20 + (i * 37) % 400);
            failures += !t.Add(&store);
            if (i % 4 == 0) {
                t.text = textOf(t.number, t.text.size() + 300);
                failures += !t.Write(&store);
            }
            if (i % 7 == 0) {
                t.m_used = 0;
                failures += !t.Write(&store);
            }
        }
        ::_exit(failures);
    };
    const pid_t a = forkChild([&] { work(1); });
    const pid_t b = forkChild([&] { work(2); });
    ::close(go[0]);
    ::close(go[1]);
    for (pid_t pid : {a, b}) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "operations that failed in a child";
    }
    const auto all = recordsOnDisk("after both");
    std::map<int32_t, const TestRecord*> byNumber;
    for (const auto& [id, t] : all)
        EXPECT_TRUE(byNumber.emplace(t.number, &t).second) << "number " << t.number << " twice";
    for (int child : {1, 2}) {
        for (int i = 0; i < PerChild; ++i) {
            const int32_t number = child * 10000 + i;
            auto it = byNumber.find(number);
            if (i % 7 == 0) {
                EXPECT_EQ(it, byNumber.end()) << number;
                continue;
            }
            ASSERT_NE(it, byNumber.end()) << number;
            EXPECT_EQ(it->second->text.size(), size_t(20 + (i * 37) % 400 + (i % 4 == 0 ? 300 : 0)));
        }
    }
    EXPECT_EQ(base->PeekNextId(), uint32_t(2 * PerChild + 1));
}

TEST_F(EngineTest, ThreadsWithTheirOwnStoresShareTheFileSafely)
{
    std::atomic<int> ready{0};
    auto work = [&](int thread, int* failures) {
        CVarBase store(path);
        ++ready;
        while (ready.load() < 2) {
        }
        for (int i = 0; i < 80; ++i) {
            TestRecord t = makeRecord(thread * 10000 + i, 30 + i * 5);
            *failures += !t.Add(&store);
            t.text = textOf(t.number, t.text.size() + 250);
            *failures += !t.Write(&store);
        }
    };
    int f1 = 0, f2 = 0;
    std::thread t1(work, 1, &f1), t2(work, 2, &f2);
    t1.join();
    t2.join();
    EXPECT_EQ(f1 + f2, 0);
    const auto all = recordsOnDisk("after both");
    EXPECT_EQ(all.size(), 160u);
    for (const auto& [id, t] : all)
        EXPECT_EQ(t.text.size(), size_t(30 + (t.number % 10000) * 5 + 250));
}

// Kills the process after each possible number of written pieces in turn, through a
// sequence that adds, moves, shrinks, rewrites and deletes records.
TEST_F(EngineTest, CrashAtAnyWriteLeavesEveryCompleteRecord)
{
    struct Expect
    {
        int32_t number;
        size_t oldLength; // 0: did not exist before the sequence
        size_t newLength; // 0: deleted by the sequence
    };
    // A: grows and moves; B: shrinks in place; C: rewritten in place; D: deleted;
    // E: crosses a page boundary, so even its same-size rewrite moves; F, G: added.
    const std::vector<Expect> expects = {
        {1, 20, 700}, {2, 600, 40}, {3, 50, 60}, {4, 30, 0}, {5, 4800, 4800}, {6, 0, 100}, {7, 0, 7000},
    };
    std::map<int32_t, uint32_t> ids;
    for (const Expect& e : expects) {
        if (e.oldLength == 0)
            continue;
        TestRecord t = makeRecord(e.number, e.oldLength);
        ASSERT_TRUE(t.Add());
        ids[e.number] = t.m_id;
    }
    const std::vector<uint8_t> initial = fileBytes();

    auto sequence = [&] {
        CVarBase store(path);
        for (const Expect& e : expects) {
            TestRecord t;
            if (e.oldLength == 0) {
                t = makeRecord(e.number, e.newLength);
                t.Add(&store);
                continue;
            }
            if (!t.Read(ids[e.number], &store))
                ::_exit(3);
            if (e.newLength == 0)
                t.m_used = 0;
            else
                t.text = textOf(e.number + 26, e.newLength); // a different letter
            t.number = e.number + (e.newLength ? 26 : 0);
            if (!t.Write(&store))
                ::_exit(4);
        }
    };

    bool completed = false;
    long pieces = 0;
    for (; pieces < 500 && !completed; ++pieces) {
        SCOPED_TRACE("crash after " + std::to_string(pieces) + " pieces");
        writeFile(initial);
        reopen();
        const pid_t pid = forkChild([&] {
            CVarBase::setCrashAfterWritePieces(pieces);
            sequence();
        });
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        if (WIFEXITED(status)) {
            ASSERT_EQ(WEXITSTATUS(status), 0);
            completed = true;
        } else {
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        }

        const auto all = recordsOnDisk("after the crash");
        std::map<int32_t, int> found;
        for (const auto& [id, t] : all) {
            const int32_t origin = (t.number - 1) % 26 + 1;
            ASSERT_LE(origin, 8);
            if (origin == 8)
                continue; // added by the previous check
            ++found[origin];
            const Expect& e = expects[size_t(origin - 1)];
            if (e.oldLength) {
                EXPECT_EQ(id, ids[origin]);
            }
            const bool isOld = t.number == origin && e.oldLength && t.text.size() == e.oldLength;
            const bool isNew = t.number == origin + (e.oldLength ? 26 : 0) && t.text.size() == e.newLength;
            EXPECT_TRUE(isOld || isNew) << "record " << t.number << " of length " << t.text.size();
        }
        for (const Expect& e : expects) {
            EXPECT_LE(found[e.number], 1) << e.number;
            if (e.oldLength && e.newLength) {
                EXPECT_EQ(found[e.number], 1) << "lost record " << e.number;
            }
            if (completed) {
                EXPECT_EQ(found[e.number], e.newLength ? 1 : 0) << e.number;
            }
        }
        // The file goes on working: a new record gets a new id and everything reads back.
        TestRecord added = makeRecord(8, 300);
        ASSERT_TRUE(added.Add());
        EXPECT_EQ(all.count(added.m_id), 0u);
        EXPECT_GT(added.m_id, 5u);
        for (const auto& [id, t] : all) {
            TestRecord back;
            EXPECT_TRUE(back.Read(id)) << id;
            EXPECT_EQ(back.text, t.text);
        }
        EXPECT_EQ(recordsOnDisk("after more work").size(), all.size() + 1);
        if (HasFailure())
            break;
    }
    EXPECT_TRUE(completed);
    // Seven operations write at least two pieces each: every gap between them was hit.
    EXPECT_GT(pieces, 14);
}

// A move cut short leaves the old run behind, marked. Deleting the record afterwards must
// take that run too, or the deleted record comes back at the next read. The record moves
// into a gap below it, so that the live copy is the one found first.
TEST_F(EngineTest, DeletedRecordStaysDeletedAfterAMoveWasCutShort)
{
    TestRecord gap = makeRecord(1, 900);
    ASSERT_TRUE(gap.Add());
    TestRecord moving = makeRecord(2, 20);
    ASSERT_TRUE(moving.Add());
    gap.m_used = 0;
    ASSERT_TRUE(gap.Write());
    const std::vector<uint8_t> initial = fileBytes();

    bool completed = false;
    for (long pieces = 0; pieces < 50 && !completed; ++pieces) {
        SCOPED_TRACE("crash after " + std::to_string(pieces) + " pieces");
        writeFile(initial);
        reopen();
        const pid_t pid = forkChild([&] {
            CVarBase::setCrashAfterWritePieces(pieces);
            TestRecord t;
            if (!t.Read(moving.m_id))
                ::_exit(3);
            t.text = textOf(2, 600);
            if (!t.Write())
                ::_exit(4);
        });
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        completed = WIFEXITED(status);
        ASSERT_TRUE(completed ? WEXITSTATUS(status) == 0 : WTERMSIG(status) == SIGKILL);

        reopen();
        TestRecord t;
        ASSERT_TRUE(t.Read(moving.m_id));
        t.m_used = 0;
        ASSERT_TRUE(t.Write());
        reopen();
        EXPECT_TRUE(recordsOnDisk("after the delete").empty());
        if (HasFailure())
            break;
    }
    EXPECT_TRUE(completed);
}

// A child doing random operations is killed at random moments; it reports each operation
// before it starts and after it ends, so the parent knows which record may be caught
// halfway. Rounds run on the file the last one left.
TEST_F(EngineTest, ProcessKilledAtRandomMomentsLosesNothingComplete)
{
    struct Report
    {
        char kind; // 'a' add, 'w' write, 'x' delete, 'e' end (id of an add)
        uint32_t id;
        int32_t number;
        uint32_t length;
    };
    std::map<uint32_t, TestRecord> model; // id -> record as last completed
    std::mt19937 random(5);
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        std::vector<uint32_t> known;
        for (const auto& [id, t] : model)
            known.push_back(id);
        const unsigned seed = random();
        const pid_t pid = forkChild([&] {
            ::close(fds[0]);
            CVarBase store(path);
            std::mt19937 r(seed);
            std::vector<uint32_t> ids = known;
            auto report = [&](Report rep) {
                if (::write(fds[1], &rep, sizeof rep) != sizeof rep)
                    ::_exit(2);
            };
            for (;;) {
                const int op = int(r() % 10);
                if (op < 4 || ids.empty()) {
                    const int32_t number = int32_t(r() % 100000);
                    const uint32_t length = 1 + r() % (r() % 4 ? 300 : 5000);
                    report({'a', 0, number, length});
                    TestRecord t = makeRecord(number, length);
                    if (!t.Add(&store))
                        ::_exit(3);
                    ids.push_back(t.m_id);
                    report({'e', t.m_id, 0, 0});
                    continue;
                }
                const size_t at = r() % ids.size();
                TestRecord t;
                if (!t.Read(ids[at], &store))
                    ::_exit(4);
                if (op < 8) {
                    const int32_t number = t.number + 1;
                    const uint32_t length = 1 + r() % (r() % 4 ? 600 : 5000);
                    report({'w', t.m_id, number, length});
                    t.number = number;
                    t.text = textOf(number, length);
                    if (!t.Write(&store))
                        ::_exit(5);
                } else {
                    report({'x', t.m_id, 0, 0});
                    t.m_used = 0;
                    if (!t.Write(&store))
                        ::_exit(6);
                    ids.erase(ids.begin() + long(at));
                }
                report({'e', t.m_id, 0, 0});
            }
        });
        ::close(fds[1]);
        std::this_thread::sleep_for(std::chrono::milliseconds(5 + random() % 60));
        ::kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status)) << "child ended on its own with " << WEXITSTATUS(status);

        // Replay the reports: completed operations go into the model; the last one may be
        // caught halfway.
        Report rep = {};
        Report pending = {};
        bool inFlight = false;
        const Report* open = nullptr;
        while (::read(fds[0], &rep, sizeof rep) == sizeof rep) {
            if (rep.kind != 'e') {
                pending = rep;
                inFlight = true;
                continue;
            }
            if (!inFlight)
                continue;
            open = &pending;
            if (open->kind == 'a') {
                TestRecord t = makeRecord(open->number, open->length);
                t.m_id = rep.id;
                model[rep.id] = t;
            } else if (open->kind == 'w') {
                model[rep.id].number = open->number;
                model[rep.id].text = textOf(open->number, open->length);
            } else {
                model.erase(rep.id);
            }
            inFlight = false;
        }
        open = inFlight ? &pending : nullptr;
        ::close(fds[0]);

        reopen();
        auto onDisk = recordsOnDisk("after the kill");
        if (open && open->kind == 'a') {
            // A half-done add may have landed whole: take it into the model.
            for (const auto& [id, t] : onDisk) {
                if (!model.count(id) && t.number == open->number && t.text.size() == open->length) {
                    model[id] = t;
                    break;
                }
            }
        }
        for (auto& [id, t] : onDisk) {
            auto it = model.find(id);
            if (open && open->kind != 'a' && id == open->id) {
                const bool isOld = it != model.end() && t.number == it->second.number && t.text == it->second.text;
                const bool isNew = open->kind == 'w' && t.number == open->number && t.text.size() == open->length;
                EXPECT_TRUE(isOld || isNew) << "record " << id << " caught halfway is neither old nor new";
                if (it != model.end())
                    it->second = t;
                continue;
            }
            ASSERT_NE(it, model.end()) << "record " << id << " that no completed operation left";
            EXPECT_EQ(t.number, it->second.number) << id;
            EXPECT_EQ(t.text, it->second.text) << id;
        }
        for (auto it = model.begin(); it != model.end();) {
            if (!onDisk.count(it->first)) {
                EXPECT_TRUE(open && open->kind == 'x' && open->id == it->first) << "lost record " << it->first;
                it = model.erase(it);
            } else {
                ++it;
            }
        }
        if (HasFailure())
            break;
    }
}

// A batch cut short by a crash leaves what the same operations one by one would have left:
// every add and rewrite that returned, the one running either whole or not at all, a file
// the check finds clean, and no id that is handed out again. The records are of one block,
// so that a crash can't tear one (a record across a page boundary can be torn with or
// without a batch). The batch crosses its id reservation once, so that the header rewrite
// in the middle of a batch is cut too.
TEST_F(EngineTest, BatchCutShortKeepsEveryCompletedOperationAndChecksClean)
{
    constexpr int Adds = 4100; // past the first reservation of 4096 ids
    TestRecord rewritten = makeRecord(1, 40);
    ASSERT_TRUE(rewritten.Add());
    const std::vector<uint8_t> initial = fileBytes();

    // Crashes early (header, first adds, the rewrite), around the reservation's end, and never.
    std::vector<long> crashes;
    for (long p = 0; p < 12; ++p)
        crashes.push_back(p);
    for (long p = Adds - 8; p < Adds + 4; ++p)
        crashes.push_back(p);
    crashes.push_back(-1);
    for (const long pieces : crashes) {
        SCOPED_TRACE("crash after " + std::to_string(pieces) + " pieces");
        writeFile(initial);
        reopen();
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t pid = forkChild([&] {
            ::close(fds[0]);
            CVarBase store(path);
            CVarBase::setCrashAfterWritePieces(pieces);
            StoreBatch batch(store);
            if (!batch.active())
                ::_exit(3);
            // Reports an operation once it returned: the id, and the record's number.
            auto report = [&](uint32_t id, int32_t number) {
                const int32_t message[2] = {int32_t(id), number};
                if (::write(fds[1], message, sizeof message) != sizeof message)
                    ::_exit(2);
            };
            TestRecord r;
            if (!r.Read(rewritten.m_id, &store))
                ::_exit(4);
            r.number = 2;
            r.text = textOf(2, 60);
            if (!r.Write(&store))
                ::_exit(5);
            report(r.m_id, r.number);
            for (int i = 0; i < Adds; ++i) {
                TestRecord t = makeRecord(100 + i, 30 + i % 150);
                if (!t.Add(&store))
                    ::_exit(6);
                report(t.m_id, t.number);
            }
        });
        ::close(fds[1]);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        const bool completed = WIFEXITED(status);
        ASSERT_TRUE(completed ? WEXITSTATUS(status) == 0 : WTERMSIG(status) == SIGKILL);
        std::map<uint32_t, int32_t> done;
        int32_t message[2];
        while (::read(fds[0], message, sizeof message) == sizeof message)
            done[uint32_t(message[0])] = message[1];
        ::close(fds[0]);
        EXPECT_EQ(completed, pieces < 0);

        const RecordFileCheck check(path);
        EXPECT_EQ(check.state(), RecordFileCheck::State::Valid) << check.problem();
        reopen();
        const auto onDisk = recordsOnDisk("after the crash");
        for (const auto& [id, number] : done) {
            const auto it = onDisk.find(id);
            ASSERT_NE(it, onDisk.end()) << "lost record " << id;
            EXPECT_EQ(it->second.number, number) << id;
        }
        // Beyond what returned: at most the add under way, complete, or the rewrite's old form.
        size_t extra = 0;
        uint32_t highest = 0;
        for (const auto& [id, t] : onDisk) {
            highest = std::max(highest, id);
            if (done.count(id))
                continue;
            ++extra;
            if (id == rewritten.m_id)
                EXPECT_EQ(t.number, 1);
            else
                EXPECT_EQ(t.number, 100 + int32_t(done.size()) - 1) << "only the add under way may be there";
        }
        EXPECT_LE(extra, 1u);
        if (completed) {
            EXPECT_EQ(done.size(), size_t(Adds) + 1);
            EXPECT_EQ(le32(fileBytes().data() + 4), highest + 1);
        }
        TestRecord next = makeRecord(9, 20);
        ASSERT_TRUE(next.Add());
        EXPECT_GT(next.m_id, highest);
        if (HasFailure())
            break;
    }
}
