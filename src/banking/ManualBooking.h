#pragma once

#include "banking/BankingItem.h"
#include "store/Buchung.h"

#include <cstdint>
#include <vector>

// Booking turnovers by hand: the proposal the booking entry dialog opens with, what a
// confirmed booking does to the turnover, and booking several turnovers at once. Records
// go to the global store, defaults to the settings; questions through the message sink.
namespace ManualBooking {

// The bank account's booking account (0 when none is set): the first proposal's account.
uint32_t ProposedAccount(const CBankingItem& item);

// The next booking of a turnover: what remains of amount minus booked sum (or the fee once
// the amount is booked), as income or expense, with the settings' person and category, the
// counterparty and first purpose line as note, and, for a turnover a rule recognised, the
// rule's person, category and account (a transfer for a transfer rule).
void Prepare(const CBankingItem& item, uint32_t proposedAccount, CBuchung& booking);

// The booking's effect on the turnover in cents (see the booking list's effect of a
// booking) and the account on the bank's side of it.
int64_t Effect(const CBankingItem& item, const CBuchung& booking, uint32_t& bankSide);

enum class Outcome
{
    NotBooked,    // declined (booked sum would pass the amount) or nothing to book
    PartlyBooked, // added; the turnover waits for the rest
    FullyBooked,  // added; the turnover is booked
};

// After OK in the booking entry dialog: asks 239 when the bookings would pass the
// turnover's amount; adds the booking, remembers person and category as defaults, adds the
// effect to the booked sum and marks the turnover booked once amount plus fee are booked.
// proposedAccount becomes the bank side for the next booking; a fully booked turnover
// remembers it as its bank account's booking account. item is written.
Outcome Apply(CBankingItem& item, CBuchung& booking, uint32_t& proposedAccount);

// A turnover that pays an open cheque: the cheque's booking, marked debited, for the entry
// dialog. False when the booking is gone.
bool PrepareCheque(const CBankingItem& item, CBuchung& booking);
// After OK on it: writes the booking and books the turnover with the booking's amount.
bool ApplyCheque(CBankingItem& item, CBuchung& booking);

// Several turnovers at once: one booking each with these account, category and person,
// over amount plus fee as the category's kind says, in the main currency, the note made of
// the counterparty and/or the first purpose line. Every turnover is then booked; pending ones
// are left out. Answers the ids of the bookings made.
std::vector<uint32_t> BookTogether(const std::vector<uint32_t>& turnoverIds, uint32_t account, uint32_t category,
                                   uint32_t person, bool noteWithName, bool noteWithPurpose);

} // namespace ManualBooking
