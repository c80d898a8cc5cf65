#pragma once

// The first-steps page greets a new book: the start shows it in place of the last view
// while the book holds no booking (nor standing order) yet.
namespace FirstSteps {

// Whether the book of the global record store holds at least one booking or standing
// order. Reads up to the first one found.
bool bookHasBookings();

} // namespace FirstSteps
