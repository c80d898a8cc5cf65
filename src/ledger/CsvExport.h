#pragma once

#include <string>
#include <string_view>
#include <vector>

// The CSV export of the list views: what a list shows (its column titles and its rows in
// their current order, cell texts as shown) written as a text file that a spreadsheet reads
// back cell for cell. A snapshot of the view, not a dump of the records.
//
// Two layouts exist: every cell in double quotes, separated by ";" (booking list, budget,
// cheque book), and cells separated by tabs (standing orders, turnovers), where a line break
// inside a cell becomes a blank.
//
// What it promises, whatever the cells hold:
// - Quotes inside a quoted cell are doubled; in the tab layout a cell holding a tab or a
//   quote is quoted that way too. Lines end in CR LF, the text is Windows-1252.
// - A text cell whose text starts with "=", "+", "-", "@", a tab or a carriage return (bank
//   purposes, payee names, notes from elsewhere) gets a leading apostrophe, whatever follows
//   ("+1 cmd", "-5 EUR" in a note), so a spreadsheet shows it as text and never evaluates it
//   as a formula. The number cells of a number column ("-1.234,56", "-12,50 EUR", "-5 %")
//   keep their sign and stay numbers. A table that names no number columns treats every cell
//   that reads as a number as one.
// - List markers at the front of a cell, and at the front of every line of a cell of several
//   lines ("<red>", "<b>", "<green>" ...), are removed. In the tab layout each line break
//   (CR LF, CR or LF) becomes one blank.
struct CsvTable
{
    std::vector<std::string> titles;
    std::vector<std::vector<std::string>> rows; // cell texts with their list markers
    std::vector<bool> numberColumns;            // per column: holds amounts (empty: not known)
};

enum class CsvLayout
{
    Quoted, // "a";"b"
    Tab,    // a<TAB>b
};

// A cell's text without the list markers at its front.
std::string_view csvPlainCell(std::string_view cell);
// A cell's text without the list markers at the front of any of its lines; with
// breaksToBlanks every line break (CR LF, CR or LF) becomes one blank.
std::string csvCellText(std::string_view cell, bool breaksToBlanks);
// Whether a cell is a plain number (a sign, digits with group and decimal separators, and
// optionally a blank and a unit such as the currency symbol or "%").
bool csvIsNumber(std::string_view text);
// The whole file as it is written.
std::string csvText(const CsvTable& table, CsvLayout layout);
// Writes csvText to path, replacing the file. On failure answers false with errno's number
// in errorNumber, and leaves no partial file behind.
bool writeCsvFile(const std::string& path, const CsvTable& table, CsvLayout layout, int& errorNumber);

// What can be exported, with its layout and default file name (string table).
enum class CsvExportKind
{
    Bookings,
    StandingOrders,
    Budget,
    Cheques,
    Turnovers,
};
CsvLayout csvLayoutOf(CsvExportKind kind);
// "zaldero.csv", "dauerauftrag.csv", "budget.csv", "schecks.csv", "bankumsaetze.csv".
std::string csvDefaultFileName(CsvExportKind kind);
// A file name typed without an extension gets ".csv".
std::string csvWithExtension(const std::string& path);
