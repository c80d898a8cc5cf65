#pragma once

#include "banking/BankingItem.h"
#include "banking/BankingKonto.h"
#include "banking/csvimport/CsvImport.h"

#include <string>
#include <string_view>
#include <vector>

// The activity files PayPal lets its users download, in their German and English forms:
// reading them into turnovers of a PayPal account and importing those without duplicates.

struct PaypalFileResult
{
    bool ok = false;
    int messageId = 0;          // 29127 empty or not a PayPal file, 29128 columns missing
    std::string missingColumns; // for 29128: "- Name<br>" per column not found
    std::vector<CBankingItem> candidates;
    std::vector<int> tooLargeLines;
    std::vector<int> unreadableLines; // a gross or fee that is there but no amount
    bool hasBalance = false;
    int32_t balance = 0;
    std::string balanceCurrency;
};

// Reads the file's bytes (UTF-8 with or without mark, or Windows-1252; "," or ";"
// separated). Lines marked "Memo" in the balance impact column and lines without a date are
// left out; amounts that do not fit the book, and gross or fee values that are no amount,
// are listed by line (those lines are left out, never taken as 0).
PaypalFileResult ReadPaypalFile(std::string_view bytes);

// The message naming the lines whose amount could not be read (at most ten of them).
std::string UnreadableAmountLinesText(const std::vector<int>& lines);

// Reads the file at path and imports it into the account; shows the outcome through the
// message sink unless quiet.
FileImportResult ImportPaypalFile(CBankingKonto& account, const std::string& path, bool quiet = false);
