/*
 * Collects the values shared by a set of bookings, lets the dialog overwrite them, then writes the
 * non-empty ones back. The constructor reads each booking by id and zeroes every field that
 * differs. apply reads the bookings again and changes each where a non-empty field differs. It
 * writes them, under one UndoStep, only after every booking has passed the self-transfer check.
 */
#include "ledger/MultiEdit.h"

#include "base/MessageSink.h"
#include "base/TextFill.h"
#include "base/StringTable.h"
#include "store/Buchung.h"
#include "store/UndoHistory.h"

#include <cstdio>

namespace {
constexpr int TitleId = 172;
constexpr int SameAccountId = 183;
} // namespace

MultiEdit::MultiEdit(const std::vector<uint32_t>& bookingIds)
{
    bool first = true;
    bool sameKind = true, sameDate = true, sameAccount = true, sameTarget = true, sameCategory = true,
         samePerson = true;
    for (uint32_t id : bookingIds) {
        CBuchung b;
        // Unreadable ids are dropped and not counted, so count() may be below the number of ids
        // given; the first readable booking seeds the common values.
        if (!b.Read(id))
            continue;
        m_ids.push_back(id);
        if (first) {
            kind = b.m_kind;
            date = b.m_date;
            account = b.m_account;
            target = b.m_targetAccount;
            category = b.m_category;
            person = b.m_person;
            first = false;
            continue;
        }
        sameKind = sameKind && b.m_kind == kind;
        sameDate = sameDate && b.m_date.isSet() == date.isSet() && b.m_date == date;
        sameAccount = sameAccount && b.m_account == account;
        sameTarget = sameTarget && b.m_targetAccount == target;
        sameCategory = sameCategory && b.m_category == category;
        samePerson = samePerson && b.m_person == person;
    }
    if (!sameKind)
        kind = 0;
    if (!sameDate)
        date = Date();
    if (!sameAccount)
        account = 0;
    // The target stays only when all bookings share kind 3 and the same target; with mixed kinds,
    // kind is already 0 here.
    if (!sameTarget || kind != 3)
        target = 0;
    if (!sameCategory)
        category = 0;
    if (!samePerson)
        person = 0;
}

std::string MultiEdit::title() const
{
    return LoadTextFilled(TitleId, {count()});
}

bool MultiEdit::apply()
{
    m_refused = false;
    // Changes are gathered before any write, so a refusal leaves every booking as it was.
    std::vector<CBuchung> changedBookings;
    for (uint32_t id : m_ids) {
        CBuchung b;
        if (!b.Read(id))
            continue;
        bool changed = false;
        if (date.isSet() && (b.m_date != date || b.m_date.day != date.day)) {
            b.m_date = date;
            changed = true;
        }
        if (account && b.m_account != account) {
            b.m_account = account;
            changed = true;
        }
        if (category && b.m_category != category) {
            b.m_category = category;
            changed = true;
        }
        if (person && b.m_person != person) {
            b.m_person = person;
            changed = true;
        }
        // The target goes only into bookings of kind 3, and only when the common kind is 3.
        if (target && kind == 3 && b.m_kind == 3 && b.m_targetAccount != target) {
            b.m_targetAccount = target;
            changed = true;
        }
        // A transfer from an account to itself takes money out of it twice in its own
        // list while the book as a whole shows nothing: refuse it, as the entry dialog does.
        if (changed && b.m_kind == 3 && b.m_account == b.m_targetAccount) {
            m_refused = true;
            ShowMessageId(SameAccountId, MessageStyle::Ok | MessageStyle::IconInformation);
            return false;
        }
        if (changed)
            changedBookings.push_back(b);
    }
    bool anyChanged = false;
    // Created after the checks, so a refused apply creates no undo step; the number of changed
    // bookings is passed as text.
    UndoStep step(99631, std::to_string(changedBookings.size()));
    for (CBuchung& b : changedBookings) {
        // Answers true when at least one write succeeded, even if others failed.
        if (b.Write())
            anyChanged = true;
    }
    return anyChanged;
}
