#pragma once

#include "store/VarData.h"

#include <cstdint>
#include <string>

// Booking kinds, stored as integers in bookings, standard bookings and rules.
namespace BookingKind {
constexpr int Income = 1;
constexpr int Expense = 2;
constexpr int Transfer = 3;
} // namespace BookingKind

// A booking, or a standing order (the same record with its standing-order flag set; the
// bookings it posts are copies with the flag cleared). Type code 16.
//
// Fields are serialized in the order they are declared below; new fields may only be
// appended, so that records written by older programs still load (their missing
// trailing fields read as 0, empty or no date).
class CBuchung : public CVarData
{
public:
    static constexpr int TypeCode = 16;
    // The longest note and cheque number an entry takes, in characters: every way into the
    // book keeps to these, so a booking always fits its record.
    static constexpr int MaxNoteLength = 250;
    static constexpr int MaxChequeNumberLength = 40;

    CBuchung();

    void Init() override;
    void Serialize(CVarBuffer& buffer) override;

    // The entry dialog sets this on every booking the user types, so that its note is
    // offered for automatic completion.
    void markEnteredByHand() { m_autoNote = 1; }

    Date m_entryDate;   // the day the record was created; today by Init
    Date m_date;        // booking date
    std::string m_note; // "Notiz"
    int32_t m_kind = BookingKind::Income;
    uint32_t m_account = 0;       // CKonto id
    uint32_t m_targetAccount = 0; // CKonto id a transfer goes to; 0 unless kind 3
    uint32_t m_category = 0;      // CGruppen id
    uint32_t m_person = 0;        // CPerson id
    int32_t m_amount = 0;         // cents, as entered; the kind gives the direction

    // The flag set (8 flags, one byte on disk).
    int m_standingOrder = 0;            // bit 0
    int m_unusedFlag = 0;               // bit 1: never set by this program, kept when rewriting
    int m_autoNote = 0;                 // bit 2: the note is offered for automatic completion
    int m_cheque = 0;                   // bit 3: "Mit Scheck bezahlt"
    int m_chequeCleared = 0;            // bit 4: "Scheck wurde abgebucht"
    int m_reservedFlags[3] = {0, 0, 0}; // bits 5 to 7, kept when rewriting

    Date m_nextDue;             // standing order: the date of the next booking it posts
    Date m_endDate;             // standing order: nothing is posted after it; unset = no end
    int32_t m_interval = 0;     // standing order: 0 weekly ... 7 yearly
    std::string m_chequeNumber; // "Scheck-Nr."

    // Never stored: the bank turnover this booking is being made from, and the amount
    // as typed before a currency conversion (in the foreign currency's cents).
    uint32_t m_bankingItemId = 0;
    int32_t m_typedAmount = 0;
};
