#pragma once

#include "base/Date.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The text layer of the bank file imports: decoding a file's bytes, cutting the text into
// records and fields, and reading dates and amounts in the forms banks write them. Nothing
// here knows about accounts or the store.

namespace CsvText {

// A file's text in the program's code page (Windows-1252), and whether it came as UTF-8.
// A UTF-8 mark decides; without one, text that is valid UTF-8 and holds a multi-byte
// character is taken as UTF-8, anything else as Windows-1252. NUL bytes become blanks.
struct Decoded
{
    std::string text;
    bool utf8 = false;
};
Decoded decode(std::string_view bytes, int forcedEncoding = -1); // -1 detect, 0 ANSI, 1 UTF-8

// One record of a CSV file: its fields (quotes removed, "" inside quotes read as one ") and
// the 1-based line of the file it starts on. A quoted field may run across line breaks;
// an unmatched quote runs to the end of its line only, so a stray quote cannot swallow the
// rest of the file.
struct Record
{
    std::vector<std::string> fields;
    int line = 0;
};
std::vector<Record> splitRecords(std::string_view text, char separator);

// Fields trimmed of blanks, tabs and CR.
std::string trimmed(std::string_view text);
// A column name or mark lowered, blanks and punctuation dropped, umlauts spelled out, so
// that "Buchungstag", "Buchungs-Tag" and "BUCHUNGSTAG" compare equal.
std::string columnKey(const std::string& name);

// How amount texts write their decimals.
enum class DecimalMark : int32_t
{
    Auto = 0,  // whichever of "," and "." comes later is the decimal mark
    Comma = 1, // "1.234,56"; a lone "." groups thousands ("-1.001" is minus one thousand and one)
    Point = 2, // "1,234.56"
    Cents = 3, // whole numbers are cents ("12345" is 123,45)
};

// An amount read from a field: cents in 64 bits (callers check that they fit the book), the
// currency word found beside the number ("EUR 12,00"), and whether a number was there.
struct Amount
{
    int64_t cents = 0;
    std::string currency;
    bool valid = false;
};
// Reads "1.234,56 EUR", "EUR 1,234.56", "-0,50", "+12", "12,5", "(12.00)" and the like.
// Everything but digits, letters, signs, blanks, "." and "," is dropped first. Past
// 18 digits the text does not count as a number.
Amount readAmount(std::string_view field, DecimalMark mark);

// Date orders of the import settings.
enum class DateOrder : int32_t
{
    DayFirst = 0,   // 31.12.2024, 31.12.24, 31/12/2024, 31-12-2024
    YearFirst = 1,  // 20241231, 2024-12-31, 2024/12/31
    MonthFirst = 2, // 12/31/2024, 12/31/24
};
// Reads a date at the start of the field (a time after it is ignored). Two-digit years are
// completed by the book's common rule. Answers false for anything that is not a real date.
bool readDate(std::string_view field, DateOrder order, Date& date);

} // namespace CsvText
