#pragma once

#include <cstdint>
#include <string>

// The online banking lists for "zaldero-cli view": each prints a header line, one row per
// line (its id, then its cells tab-separated with their markup; a line break inside a cell
// as "\n") and, for turnovers, the footer. The book must be open (OpenBankingBook).
bool OpenBankingBook(const std::string& command, int& exitCode);
void PrintBankAccounts();
// The new turnovers (after the recognition pass, as the view runs it) or the booked ones
// of the current month; bankAccount 0 = all.
void PrintTurnovers(uint32_t bankAccount, bool booked);
void PrintRules();
