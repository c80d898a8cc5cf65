#pragma once

#include "ledger/CsvExport.h"
#include "ledger/Period.h"
#include "output/ReportLayout.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

// `zaldero-cli view NAME` prints a list view's model as the screen shows it. Each view
// registers a printer with a static CliView object in its own source file; the command
// takes the options every view shares, opens the book, sets the session as the program
// would (current account and period) and calls the printer with the book open.
//
// The shared options: --account ID (0: all accounts), --from/--to DD.MM.YYYY (default
// the current month), --year YYYY (the whole year; not with --from/--to), --tab N.
struct CliViewRequest
{
    std::string name;
    uint32_t account = 0;
    bool hasAccount = false;
    Period period; // the current month, the --from/--to range or the whole --year
    bool hasPeriod = false;
    int year = 0; // --year, else the current year
    bool hasYear = false;
    int tab = 0;
    bool hasTab = false;
    std::map<std::string, std::string> options; // the view's own options that were given ("--text" -> value),
                                                // in Windows-1252 as the book's texts
    std::vector<std::string> flags;             // the view's own flags that were given

    const std::string* option(const std::string& name) const;
    bool flag(const std::string& name) const;
};

// A printer answers the exit code: 0, or what cliViewUsage/cliViewFailure answer.
using CliViewPrinter = std::function<int(const CliViewRequest&)>;

// What a view shows, taken from its model once, for the three outputs of the cli: the
// rows as text ("view"), the print document ("pdf") and the CSV file ("export-csv").
struct CliViewTable
{
    struct Row
    {
        uint32_t id = 0;
        std::vector<std::string> cells; // list row markup, as the view draws them
    };

    std::string header;              // the view's header line (markup)
    std::string titleLine;           // printed under the header when set
    std::vector<std::string> titles; // the column titles
    std::vector<int> align;          // per column: 0 left, 1 centre, 2 right
    std::vector<Row> rows;
    std::vector<size_t> shownColumns;  // the cells the titles belong to (empty: all)
    std::vector<std::string> foot;     // status bar and totals, one line each
    std::optional<ReportTable> report; // a report prints through the report layout
    std::string printTitle;            // a report's title block
    bool landscape = false;            // a report printed across
    std::optional<CsvTable> csv;       // the view's CSV export, when it has one
    CsvExportKind csvKind = CsvExportKind::Bookings;
    std::string documentName; // the print document's name
};

// A builder fills the table from the view's model; it answers the exit code like a printer.
using CliViewBuilder = std::function<int(const CliViewRequest&, CliViewTable&)>;

class CliView
{
public:
    // ownOptions take a value, ownFlags do not (both spelled "--name"). usage: the
    // view's own part, e.g. "[--text T] [--amount A]"; summary: what the view lists.
    CliView(std::string name, std::string usage, std::string summary, std::vector<std::string> ownOptions,
            std::vector<std::string> ownFlags, CliViewPrinter printer);

    // A view that hands its table to the printer, the PDF and the CSV export alike.
    CliView(std::string name, std::string usage, std::string summary, std::vector<std::string> ownOptions,
            std::vector<std::string> ownFlags, CliViewBuilder builder);

    static const std::vector<const CliView*>& all();
    static const CliView* find(const std::string& name);

    std::string name;
    std::string usage;
    std::string summary;
    std::vector<std::string> ownOptions;
    std::vector<std::string> ownFlags;
    CliViewPrinter printer;
    CliViewBuilder builder; // empty for a view that only prints
};

// Runs a view's builder with the book open and the session set as for "view": takes the
// shared and the view's own options from arguments. Answers 0 with table filled, or the
// exit code after telling the mistake (command names the caller in messages).
int cliBuildView(const std::string& name, const std::vector<std::string>& arguments, const std::string& command,
                 CliViewTable& table);
// Prints a table as "view" does: the header, the title line, the rows, the foot.
void cliPrintTable(const CliViewTable& table);

class BookingListModel;
// The booking list's table (also in search mode): its rows, the visible columns, the
// status bar and the income and expense totals, and its CSV export.
void cliBookingTable(const BookingListModel& model, CliViewTable& table);

// Output shared by the printers: Windows-1252 text printed as UTF-8, one line.
void cliPrintLine(const std::string& cp1252);
// A cell as one field of a line: a line break inside it becomes "\n", a tab "\t", a
// backslash "\\", so that every row stays one line of tab-separated fields.
std::string cliCellText(const std::string& cell);
// One row: its id, then its cells (any container of strings), tab-separated.
template <class Cells> void cliPrintRow(uint32_t id, const Cells& cells)
{
    std::string line = std::to_string(id);
    for (const std::string& cell : cells)
        line += "\t" + cliCellText(cell);
    cliPrintLine(line);
}
// "zaldero-cli view NAME: message" on standard error; answer 2 (bad arguments) or 1.
int cliViewUsage(const CliViewRequest& request, const std::string& message);
int cliViewFailure(const CliViewRequest& request, const std::string& message);

// Reading a DD.MM.YYYY date and an unsigned id as the commands take them.
bool cliReadDate(const std::string& text, Date& date);
bool cliReadId(const std::string& text, uint32_t& id);
