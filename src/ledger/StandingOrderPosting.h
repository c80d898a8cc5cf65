#pragma once

#include "base/Date.h"

#include <cstdint>
#include <string>
#include <vector>

class CBuchung;

// Posting of standing orders: every due date up to today becomes an ordinary booking
// (a copy of the order with the standing-order flag off, dated at the due date), and
// the order's next date moves to the first date after the last one posted.
//
// A process killed in the middle of posting never loses a booking and never posts one
// twice. The writes of one order go in this order:
//   1. a journal file next to the book names the order, its next date before posting
//      and the first record id the new bookings can receive (the store hands out
//      increasing ids);
//   2. the bookings are added, in date order;
//   3. the order is written back with its new next date;
//   4. the journal is removed.
// Booking first and advancing afterwards means a kill can only leave bookings too many,
// never too few; the journal makes them recognisable: before anything else is posted, a
// journal left behind is finished. When the order still has the journal's next date, the
// bookings it already made are those from the journal's first id on that are copies of
// it (same fields, same copied next date); only the missing dates are added, then the
// order is advanced. When the order was already advanced (a kill between 3 and 4) or no
// longer exists, the journal is simply removed. The journal is replaced by renaming, so
// it is never seen half-written.
//
// Records are read from and written to the global record store; a write the store
// refuses stops the posting of that order (the store shows its own message).
class StandingOrderPosting
{
public:
    // Posts the due dates of one standing order whose next date is not after today and
    // writes it back (nothing happens otherwise, e.g. for an expired order). The ids of
    // the new bookings are appended to booked. Answers false when a write failed.
    static bool postDue(CBuchung& order, const Date& today, std::vector<uint32_t>* booked = nullptr);

    // The start-up step: finishes an interrupted posting, then posts every standing
    // order whose next date is not after today and that is not expired. Answers the ids
    // of the bookings made, in the order they were made.
    static std::vector<uint32_t> postAllDue(const Date& today);

    // Finishes a posting a killed process left behind (see the class comment). Appends
    // the ids it booked. Answers false when a write failed; the journal then stays.
    static bool finishInterrupted(const Date& today, std::vector<uint32_t>* booked = nullptr);

    // The journal's file name: "dauerauftrag.jnl" in the data folder.
    static std::string journalPath();

    // A standing order is expired when it has an end date and its next date lies after it.
    static bool isExpired(const CBuchung& order);
};
