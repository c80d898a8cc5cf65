#pragma once

#include <string>

// Writes a made-up book of generations 2 and 3 (record file, text lists, settings) into
// an old program folder, so that the transfer can be tried and measured without data of
// a real earlier installation: a household of several years with bookings, standing
// orders, bank accounts, turnovers and rules of every kind the transfer knows.
namespace OldBookWriter {

// folder: the old program folder (its "daten" folder is made). Answers false when a file
// could not be written.
bool write(const std::string& folder, int bookings);

} // namespace OldBookWriter
