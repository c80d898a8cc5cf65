/*
 * Answers whether any booking exists by reading at most the first record.
 */
#include "ledger/FirstSteps.h"

#include "store/Buchung.h"

namespace FirstSteps {

bool bookHasBookings()
{
    CBuchung booking;
    if (!booking.Next())
        return false;
    booking.StopIteration();
    return true;
}

} // namespace FirstSteps
