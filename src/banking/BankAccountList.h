#pragma once

#include "banking/BankingKonto.h"

#include <array>
#include <string>
#include <vector>

// Whether a bank account can be fetched without synchronising first: PayPal and CSV
// accounts always; an HBCI account when its access parameters read and it has a customer
// system id.
bool IsSynchronised(const CBankingKonto& account);

// One row of the bank accounts list: name, kind, fetch-from date, first balance with its
// currency. An HBCI account that is not synchronised shows name and kind in gray.
struct BankAccountRow
{
    uint32_t id = 0;
    int symbol = -1;
    std::array<std::string, 4> cells;
};
BankAccountRow MakeBankAccountRow(const CBankingKonto& account);
std::vector<BankAccountRow> BankAccountRows();
// Column titles (4224 to 4227).
std::array<std::string, 4> BankAccountColumnTitles();
