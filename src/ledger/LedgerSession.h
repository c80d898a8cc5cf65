#pragma once

#include "ledger/Period.h"

#include <cstdint>

// What the bookkeeping views share for the rest of a run and never store: the current
// account (0 = all accounts), the two shared periods, the internal clipboard of the
// booking and standing-order lists, and the split remainder of booking entry.
//
// One user-interface thread uses these values; nothing guards them.
class LedgerSession
{
public:
    // Booking list, standing orders, budget, cheque book, reports: 0 = all accounts.
    static uint32_t currentAccount();
    static void setCurrentAccount(uint32_t accountId);

    // Period of the booking list, budget and cheque book. Starts as the current month
    // (Period::currentMonth) on first use after reset().
    static Period& currentPeriod();
    // Period of the reports and the distribution; starts as the current month too.
    static Period& reportPeriod();

    // Record id remembered by "Kopieren" (0 = nothing remembered); lost at exit.
    static uint32_t copiedId();
    static void setCopiedId(uint32_t id);

    // Amount still to be split in booking entry (cents, 0 = no split in progress).
    static int32_t splitRemainder();
    static void setSplitRemainder(int32_t cents);

    // Back to the start of a run: account 0, both periods the month of Date::today(), no search,
    // nothing copied, no split. Called at start-up and by tests.
    static void reset();
};
