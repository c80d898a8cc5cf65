#pragma once

#include "base/Date.h"

#include <cstdint>
#include <string>

class CBuchung;

// The criteria of a search shown in the booking list ("search mode"). While a search is
// set, it replaces the current account and period as the list's filter: no opening
// balance, the header shows the description, planned standing-order rows are generated
// up to the end of the search's date range (or today + 10 years without one).
class BookingSearch
{
public:
    virtual ~BookingSearch() = default;

    // Whether the booking (or a planned date of a standing order, passed as the booking
    // it would produce) is part of the result.
    virtual bool matches(const CBuchung& booking) const = 0;
    // The search's description for the header line (Windows-1252, cut there to 39
    // characters plus "...").
    virtual std::string description() const = 0;
    // The end of the search's date range; a date without day when it has none.
    virtual Date rangeEnd() const = 0;
    // The account whose effects the list shows in search mode (0 = all accounts).
    virtual uint32_t account() const { return 0; }
    // Title of the chart in search mode: the search's period text or description.
    virtual std::string chartTitle() const { return description(); }
};
