#include "ledger/StandingOrderPosting.h"

#include "store/BookLock.h"

#include "base/Folders.h"
#include "ledger/DueDates.h"
#include "store/Buchung.h"
#include "store/VarBase.h"
#include "store/UndoHistory.h"

#include <cstdio>
#include <sys/stat.h>
#include <fstream>
#include <set>
#include <sstream>

namespace {

struct Journal
{
    uint32_t orderId = 0;
    Date nextBefore;
    uint32_t firstId = 0;
};

bool writeJournal(const Journal& journal)
{
    const std::string path = StandingOrderPosting::journalPath();
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << journal.orderId << ' ' << journal.nextBefore.toDisk() << ' ' << journal.firstId << '\n';
        out.flush();
        if (!out)
            return false;
    }
    ::chmod(temporary.c_str(), 0600);
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}

// Answers false when there is no journal or it cannot be read.
bool readJournal(Journal& journal)
{
    std::ifstream in(StandingOrderPosting::journalPath(), std::ios::binary);
    if (!in)
        return false;
    uint32_t next = 0;
    if (!(in >> journal.orderId >> next >> journal.firstId))
        return false;
    return journal.nextBefore.fromDisk(next) && journal.orderId != 0;
}

void removeJournal()
{
    std::remove(StandingOrderPosting::journalPath().c_str());
}

// A booking the order made while its next date was nextBefore: all copied fields agree.
bool isCopyOf(const CBuchung& booking, const CBuchung& order, const Date& nextBefore)
{
    return !booking.m_standingOrder && booking.m_kind == order.m_kind && booking.m_account == order.m_account &&
           booking.m_targetAccount == order.m_targetAccount && booking.m_category == order.m_category &&
           booking.m_person == order.m_person && booking.m_amount == order.m_amount && booking.m_note == order.m_note &&
           booking.m_interval == order.m_interval && booking.m_endDate == order.m_endDate &&
           booking.m_nextDue.toDisk() == nextBefore.toDisk();
}

// Adds the bookings of the dates not yet done, then advances and writes the order.
bool postDates(CBuchung& order, const std::vector<Date>& dates, const std::set<uint32_t>& done,
               std::vector<uint32_t>* booked)
{
    for (const Date& date : dates) {
        if (done.count(date.toDisk()))
            continue;
        CBuchung booking = DueDates::makeBooking(order, date);
        booking.m_id = 0;
        if (!booking.Add())
            return false;
        if (booked)
            booked->push_back(booking.m_id);
    }
    Date next = dates.back();
    DueDates::advance(next, order.m_interval);
    order.m_nextDue = next;
    return order.Write();
}

std::vector<Date> dueDates(const CBuchung& order, const Date& today)
{
    if (!order.m_standingOrder || !order.m_nextDue.isSet() || order.m_nextDue > today)
        return {};
    return DueDates(order, today).all();
}

} // namespace

std::string StandingOrderPosting::journalPath()
{
    return GetDataPath("dauerauftrag.jnl");
}

bool StandingOrderPosting::isExpired(const CBuchung& order)
{
    return order.m_endDate.isSet() && order.m_nextDue.isSet() && order.m_nextDue > order.m_endDate;
}

bool StandingOrderPosting::postDue(CBuchung& order, const Date& today, std::vector<uint32_t>* booked)
{
    const std::vector<Date> dates = dueDates(order, today);
    if (dates.empty())
        return true;
    Journal journal{order.m_id, order.m_nextDue, GetGlobalBase().PeekNextId()};
    // Without a journal a kill could post these dates twice: better not to post now.
    if (journal.firstId == 0 || !writeJournal(journal))
        return false;
    if (!postDates(order, dates, {}, booked))
        return false;
    removeJournal();
    return true;
}

bool StandingOrderPosting::finishInterrupted(const Date& today, std::vector<uint32_t>* booked)
{
    Journal journal;
    if (!readJournal(journal)) {
        removeJournal(); // none, or not one this program wrote whole
        return true;
    }
    CBuchung order;
    if (!order.Read(journal.orderId) || !order.m_standingOrder || order.m_nextDue != journal.nextBefore) {
        removeJournal();
        return true;
    }
    const std::vector<Date> dates = dueDates(order, today);
    if (dates.empty()) {
        removeJournal();
        return true;
    }
    std::set<uint32_t> done;
    CBuchung booking;
    while (booking.Next()) {
        if (booking.m_id >= journal.firstId && isCopyOf(booking, order, journal.nextBefore))
            done.insert(booking.m_date.toDisk());
    }
    if (!postDates(order, dates, done, booked))
        return false;
    removeJournal();
    return true;
}

std::vector<uint32_t> StandingOrderPosting::postAllDue(const Date& today)
{
    UndoStep step(99633);
    std::vector<uint32_t> booked;
    // What is due is decided and posted under the book's write lock: two processes starting
    // at once would otherwise both see the same dates as due and post them twice.
    BookLock lock;
    if (!lock.held())
        return booked;
    if (!finishInterrupted(today, &booked))
        return booked;
    // Collected first: posting adds records while a scan would still be running.
    std::vector<CBuchung> due;
    CBuchung record;
    while (record.Next()) {
        if (record.m_standingOrder && record.m_nextDue.isSet() && record.m_nextDue <= today && !isExpired(record))
            due.push_back(record);
    }
    for (CBuchung& order : due)
        postDue(order, today, &booked);
    return booked;
}
