/*
 * Keeps the values the views share in one function-local SessionState, reached only through
 * state(). state() fills both periods with the current month on its first call. Setters write
 * straight into the state, and reset replaces it whole and also clears the program-wide search
 * criteria.
 */
#include "ledger/LedgerSession.h"

#include "ledger/SearchCriteria.h"

namespace {

struct SessionState
{
    uint32_t account = 0;
    Period current;
    Period report;
    bool periodsSet = false;
    uint32_t copiedId = 0;
    int32_t splitRemainder = 0;
};

SessionState& state()
{
    static SessionState s;
    // The periods are filled only on the first call, so later calls keep any period a view has
    // changed.
    if (!s.periodsSet) {
        s.current = Period::currentMonth();
        s.report = s.current;
        s.periodsSet = true;
    }
    return s;
}

} // namespace

uint32_t LedgerSession::currentAccount()
{
    return state().account;
}

void LedgerSession::setCurrentAccount(uint32_t accountId)
{
    state().account = accountId;
}

Period& LedgerSession::currentPeriod()
{
    return state().current;
}

Period& LedgerSession::reportPeriod()
{
    return state().report;
}

uint32_t LedgerSession::copiedId()
{
    return state().copiedId;
}

void LedgerSession::setCopiedId(uint32_t id)
{
    state().copiedId = id;
}

int32_t LedgerSession::splitRemainder()
{
    return state().splitRemainder;
}

void LedgerSession::setSplitRemainder(int32_t cents)
{
    // A negative amount is stored as 0; -50 becomes 0, the same as no split.
    state().splitRemainder = cents < 0 ? 0 : cents;
}

void LedgerSession::reset()
{
    SessionState& s = state();
    // SessionState{} leaves periodsSet false, so the periods are set here at once rather than on
    // the next state() call.
    s = SessionState{};
    s.current = Period::currentMonth();
    s.report = s.current;
    s.periodsSet = true;
    SearchCriteria::programWide() = SearchCriteria();
}
