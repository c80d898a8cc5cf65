#pragma once

#include "ledger/Period.h"

#include <cstdint>
#include <functional>
#include <map>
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
    std::map<std::string, std::string> options; // the view's own options that were given ("--text" -> value)
    std::vector<std::string> flags;             // the view's own flags that were given

    const std::string* option(const std::string& name) const;
    bool flag(const std::string& name) const;
};

// A printer answers the exit code: 0, or what cliViewUsage/cliViewFailure answer.
using CliViewPrinter = std::function<int(const CliViewRequest&)>;

class CliView
{
public:
    // ownOptions take a value, ownFlags do not (both spelled "--name"). usage: the
    // view's own part, e.g. "[--text T] [--amount A]"; summary: what the view lists.
    CliView(std::string name, std::string usage, std::string summary, std::vector<std::string> ownOptions,
            std::vector<std::string> ownFlags, CliViewPrinter printer);

    static const std::vector<const CliView*>& all();
    static const CliView* find(const std::string& name);

    std::string name;
    std::string usage;
    std::string summary;
    std::vector<std::string> ownOptions;
    std::vector<std::string> ownFlags;
    CliViewPrinter printer;
};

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
