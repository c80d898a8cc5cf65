// Posting standing orders: the dates a long absence left due, end dates, month ends, and
// a process killed at any write while posting.

#include "ledger/StandingOrderPosting.h"

#include "LedgerFixture.h"
#include "base/DateFormat.h"
#include "base/Folders.h"
#include "store/VarBase.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class StandingOrderPostingTest : public LedgerBook
{
protected:
    // The posted bookings of every order, by note (each order here has its own note),
    // as "dd.mm.yyyy" texts in the order they are stored.
    static std::map<std::string, std::vector<std::string>> postedByNote()
    {
        std::map<std::string, std::vector<std::string>> posted;
        CBuchung booking;
        while (booking.Next()) {
            if (!booking.m_standingOrder)
                posted[booking.m_note].push_back(FormatDate(booking.m_date));
        }
        return posted;
    }
    static CBuchung read(uint32_t id)
    {
        CBuchung record;
        EXPECT_TRUE(record.Read(id));
        return record;
    }
};

// Today is Friday 15.03.2024 (2024 is a leap year).
TEST_F(StandingOrderPostingTest, PostsWhatALongAbsenceLeftDue)
{
    const uint32_t giro = addAccount("Giro");
    struct Case
    {
        const char* note;
        Date next;
        int interval;
        Date end;
        std::vector<std::string> posted;
        std::string nextAfter;
        bool expiredAfter;
    };
    const std::vector<Case> cases = {
        // Three weeks overdue: three bookings, the next date is the first after today.
        {"weekly",
         Date(23, 2, 2024),
         0,
         Date(),
         {"23.02.2024", "01.03.2024", "08.03.2024", "15.03.2024"},
         "22.03.2024",
         false},
        {"weekly-off", Date(24, 2, 2024), 0, Date(), {"24.02.2024", "02.03.2024", "09.03.2024"}, "16.03.2024", false},
        // The end date passed while away: posted up to it, then expired.
        {"ended", Date(10, 1, 2024), 3, Date(10, 2, 2024), {"10.01.2024", "10.02.2024"}, "10.03.2024", true},
        // An end date equal to a due date still posts that date.
        {"ends-today",
         Date(15, 1, 2024),
         3,
         Date(15, 3, 2024),
         {"15.01.2024", "15.02.2024", "15.03.2024"},
         "15.04.2024",
         true},
        // The 31st falls on the last day of short months and comes back.
        {"month-end",
         Date(31, 10, 2023),
         3,
         Date(),
         {"31.10.2023", "30.11.2023", "31.12.2023", "31.01.2024", "29.02.2024"},
         "31.03.2024",
         false},
        {"fortnight",
         Date(31, 1, 2024),
         1,
         Date(),
         {"31.01.2024", "14.02.2024", "28.02.2024", "13.03.2024"},
         "27.03.2024",
         false},
        {"yearly-leap",
         Date(29, 2, 2020),
         7,
         Date(),
         {"29.02.2020", "28.02.2021", "28.02.2022", "28.02.2023", "29.02.2024"},
         "28.02.2025",
         false},
        // Nothing due: in the future, already expired, or without a next date.
        {"future", Date(16, 3, 2024), 0, Date(), {}, "16.03.2024", false},
        {"expired", Date(10, 3, 2024), 3, Date(1, 3, 2024), {}, "10.03.2024", true},
        {"no-date", Date(), 3, Date(), {}, "", false},
    };
    std::map<std::string, uint32_t> ids;
    for (const Case& c : cases)
        ids[c.note] = addStandingOrder(c.next, c.interval, 2, giro, 1000, c.note, c.end);

    const std::vector<uint32_t> booked = StandingOrderPosting::postAllDue(Date::today());

    const auto posted = postedByNote();
    size_t expectedCount = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        expectedCount += c.posted.size();
        const auto found = posted.find(c.note);
        EXPECT_EQ(found == posted.end() ? std::vector<std::string>() : found->second, c.posted);
        const CBuchung order = read(ids[c.note]);
        EXPECT_EQ(FormatDate(order.m_nextDue), c.nextAfter);
        EXPECT_EQ(StandingOrderPosting::isExpired(order), c.expiredAfter);
        EXPECT_TRUE(order.m_standingOrder);
    }
    ASSERT_EQ(booked.size(), expectedCount);
    // A posted booking is the order's copy with the flag off, dated at its due date.
    const CBuchung first = read(booked.front());
    EXPECT_FALSE(first.m_standingOrder);
    EXPECT_EQ(first.m_account, giro);
    EXPECT_EQ(first.m_kind, 2);
    EXPECT_EQ(first.m_amount, 1000);
    EXPECT_FALSE(std::filesystem::exists(StandingOrderPosting::journalPath()));

    // Once posted, nothing is due any more.
    EXPECT_TRUE(StandingOrderPosting::postAllDue(Date::today()).empty());
    EXPECT_EQ(postedByNote(), posted);
}

// A killed posting leaves a journal; the next run finishes it without posting twice.
TEST_F(StandingOrderPostingTest, AJournalLeftBehindIsFinishedNotRepeated)
{
    const uint32_t giro = addAccount("Giro");
    const uint32_t id = addStandingOrder(Date(1, 1, 2024), 3, 2, giro, 500, "rent");
    CBuchung order = read(id);
    // As a process killed after its second booking would leave it: the journal, two of the
    // three bookings, the order not yet advanced.
    {
        std::ofstream journal(StandingOrderPosting::journalPath());
        journal << id << ' ' << order.m_nextDue.toDisk() << ' ' << GetGlobalBase().PeekNextId() << '\n';
    }
    for (const Date& date : {Date(1, 1, 2024), Date(1, 2, 2024)}) {
        CBuchung booking(order);
        booking.m_standingOrder = 0;
        booking.m_date = date;
        booking.m_id = 0;
        ASSERT_TRUE(booking.Add());
    }
    // A booking the user typed by hand with the same fields is not taken for the order's.
    addBooking(Date(1, 3, 2024), 2, giro, 500, "rent");

    const std::vector<uint32_t> booked = StandingOrderPosting::postAllDue(Date::today());
    ASSERT_EQ(booked.size(), 1u);
    EXPECT_EQ(FormatDate(read(booked[0]).m_date), "01.03.2024");
    EXPECT_EQ(postedByNote()["rent"],
              (std::vector<std::string>{"01.01.2024", "01.02.2024", "01.03.2024", "01.03.2024"}));
    EXPECT_EQ(FormatDate(read(id).m_nextDue), "01.04.2024");
    EXPECT_FALSE(std::filesystem::exists(StandingOrderPosting::journalPath()));

    // A journal of an order that was already advanced (killed before the journal went) is
    // only removed.
    {
        std::ofstream journal(StandingOrderPosting::journalPath());
        journal << id << ' ' << Date(1, 1, 2024).toDisk() << ' ' << 1 << '\n';
    }
    EXPECT_TRUE(StandingOrderPosting::postAllDue(Date::today()).empty());
    EXPECT_FALSE(std::filesystem::exists(StandingOrderPosting::journalPath()));
}

// A process killed at any write while posting: the next start ends with every due date
// booked exactly once.
TEST_F(StandingOrderPostingTest, KilledAtAnyWriteNeverLosesNorDoublesABooking)
{
    const uint32_t giro = addAccount("Giro");
    const uint32_t cash = addAccount("Bar");
    addStandingOrder(Date(23, 2, 2024), 0, 2, giro, 700, "weekly");
    addStandingOrder(Date(31, 12, 2023), 3, 1, giro, 250000, "salary");
    addStandingOrder(Date(1, 3, 2024), 3, 3, giro, 5000, "transfer");
    for (int i = 0; i < 3; ++i)
        addBooking(Date(1 + i, 3, 2024), 2, cash, 100 + i, "by hand");
    const std::map<std::string, std::vector<std::string>> expected = {
        {"by hand", {"01.03.2024", "02.03.2024", "03.03.2024"}},
        {"weekly", {"23.02.2024", "01.03.2024", "08.03.2024", "15.03.2024"}},
        {"salary", {"31.12.2023", "31.01.2024", "29.02.2024"}},
        {"transfer", {"01.03.2024"}},
    };
    const std::string book = GetGlobalBase().GetFileName();
    GetGlobalBase().Close();
    std::ifstream in(book, std::ios::binary);
    const std::string initial((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    bool completed = false;
    long pieces = 0;
    for (; pieces < 400 && !completed; ++pieces) {
        SCOPED_TRACE("killed after " + std::to_string(pieces) + " pieces");
        {
            std::ofstream out(book, std::ios::binary | std::ios::trunc);
            out << initial;
        }
        std::filesystem::remove(StandingOrderPosting::journalPath());
        GetGlobalBase().SetFileName(book);
        const pid_t pid = ::fork();
        if (pid == 0) {
            setMessageSink(nullptr);
            CVarBase::setCrashAfterWritePieces(pieces);
            StandingOrderPosting::postAllDue(Date::today());
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        if (WIFEXITED(status)) {
            ASSERT_EQ(WEXITSTATUS(status), 0);
            completed = true;
        } else {
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        }
        // The next start, in a store that knows nothing of the killed one.
        GetGlobalBase().SetFileName(book);
        const std::vector<uint32_t> booked = StandingOrderPosting::postAllDue(Date::today());
        if (completed) {
            EXPECT_TRUE(booked.empty());
        }
        EXPECT_EQ(postedByNote(), expected);
        EXPECT_TRUE(StandingOrderPosting::postAllDue(Date::today()).empty());
        if (HasFailure())
            break;
    }
    EXPECT_TRUE(completed);
    EXPECT_GT(pieces, 8); // every write of the eight bookings and three orders was cut once
}

// Two processes starting at once (two program starts, two post-due runs) used to both see
// the same dates as due and post each twice: what is due is now decided and posted under
// the book's write lock.
TEST_F(StandingOrderPostingTest, TwoProcessesPostingAtOncePostEachDateOnce)
{
    const uint32_t giro = addAccount("Giro");
    // Weekly for four years: about 200 bookings, long enough for the two to overlap.
    addStandingOrder(Date(15, 3, 2020), 0, 2, giro, 700, "weekly");
    addStandingOrder(Date(15, 3, 2021), 3, 2, giro, 9000, "monthly");
    GetGlobalBase().Close();
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    std::vector<pid_t> children;
    for (int i = 0; i < 2; ++i) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            setMessageSink(nullptr);
            char start = 0;
            (void)!::read(go[0], &start, 1);
            StandingOrderPosting::postAllDue(Date::today());
            ::_exit(0);
        }
        children.push_back(pid);
    }
    // Both wait on the pipe, so they start posting at the same moment.
    (void)!::write(go[1], "xx", 2);
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    ::close(go[0]);
    ::close(go[1]);
    const auto posted = postedByNote();
    // 15.03.2020 to 15.03.2024 weekly: 1462 days, 208 weeks and the first date.
    EXPECT_EQ(posted.at("weekly").size(), 209u);
    EXPECT_EQ(posted.at("monthly").size(), 37u);
    EXPECT_TRUE(StandingOrderPosting::postAllDue(Date::today()).empty());
}

} // namespace
