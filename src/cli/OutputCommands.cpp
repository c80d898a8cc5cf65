// Output of any view without a window: "pdf" writes the print document the print preview
// shows for it, "export-csv" the file of the view's CSV export.

#include "base/TextFill.h"
#include "base/Cp1252.h"
#include "base/StringTable.h"
#include "cli/CliCommand.h"
#include "cli/CliView.h"
#include "ledger/CsvExport.h"
#include "output/ListPrinter.h"
#include "output/PdfExport.h"
#include "output/PrintDocument.h"
#include "output/ReportPrinter.h"
#include "store/Stammdaten.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Runs any registered view without a window and writes its output to a file. Both commands first
// take their own options out of a copy of the arguments. They then build the named view with what
// is left, so the view checks its own options. "pdf" lays a report, or a list derived by listOf,
// into a print document using the stored margins and minimum font size, then exports it as PDF.
// "export-csv" maps --what to a view and writes that view's CSV table in the layout of its export
// kind.
constexpr int ExitFailure = 1;
constexpr int ExitUsage = 2;
constexpr int PageTextId = 29000;
constexpr int FontHintId = 352;

// Prints the message to stderr with the command name and hands back the exit code, so callers can
// write return complain(...).
int complain(const std::string& command, int code, const std::string& message)
{
    std::fprintf(stderr, "zaldero-cli %s: %s\n", command.c_str(), message.c_str());
    return code;
}

// Takes "--name value" out of the arguments; false when it is missing or has no value.
bool takeOption(std::vector<std::string>& args, const std::string& name, std::string& value)
{
    // Only the first occurrence counts, and whatever follows it, even another option, becomes the
    // value. Example: {"bookings", "--out", "a.pdf"} gives value "a.pdf" and leaves {"bookings"};
    // a trailing "--out" with nothing after it answers false and leaves the arguments as they
    // were.
    const auto at = std::find(args.begin(), args.end(), name);
    if (at == args.end() || at + 1 == args.end())
        return false;
    value = *(at + 1);
    args.erase(at, at + 2);
    return true;
}

// The list as the print command lays it out: the header line as title, the shown columns,
// the widest left-aligned column as the one that gives and takes room.
ListTable listOf(const CliViewTable& table, const std::string& viewName)
{
    ListTable list;
    list.title = withoutMarkup(table.header);
    // The title falls back from the header without markup, to the document name, to the view name.
    if (list.title.empty())
        list.title = table.documentName.empty() ? viewName : table.documentName;
    for (const std::string& title : table.titles)
        list.headers.push_back(withoutMarkup(title));
    list.align = table.align;
    // Padding with 0 keeps one alignment per header even when the view gave fewer alignments.
    list.align.resize(list.headers.size(), 0);
    list.rows.reserve(table.rows.size());
    for (const CliViewTable::Row& row : table.rows) {
        // With no shown-column list a row is taken whole. Otherwise its cells are picked by index,
        // and an index past the row's end becomes an empty cell.
        if (table.shownColumns.empty()) {
            list.rows.push_back(row.cells);
            continue;
        }
        std::vector<std::string>& cells = list.rows.emplace_back();
        for (size_t column : table.shownColumns)
            cells.push_back(column < row.cells.size() ? row.cells[column] : std::string());
    }
    // Only left-aligned columns (align 0) compete, measured by the length of their longest cell.
    // The strict comparison keeps the earlier column on a tie. When no left-aligned column has a
    // non-empty cell, flexibleColumn keeps the value ListTable starts with. Example: left-aligned
    // columns whose longest cells are 12 and 30 long pick the second.
    size_t longest = 0;
    for (size_t c = 0; c < list.align.size(); ++c) {
        if (list.align[c] != 0)
            continue;
        size_t length = 0;
        for (const auto& cells : list.rows)
            length = std::max(length, c < cells.size() ? cells[c].size() : 0);
        if (length > longest) {
            longest = length;
            list.flexibleColumn = static_cast<int>(c);
        }
    }
    return list;
}

int pdfCommand(CliContext& context)
{
    const std::string command = "pdf";
    std::vector<std::string> args = context.args;
    std::string out;
    if (!takeOption(args, "--out", out) || out.empty())
        return complain(command, ExitUsage, "--out FILE is required");
    // --out is already removed, so the first remaining argument must be the view name and not an
    // option; the rest goes to the view as its options.
    if (args.empty() || args.front().rfind("--", 0) == 0)
        return complain(command, ExitUsage, "which view? (see \"zaldero-cli help\")");
    const std::string name = args.front();
    CliViewTable table;
    if (const int code = cliBuildView(name, {args.begin() + 1, args.end()}, command, table))
        return code;
    // A view that is neither a report nor has column titles cannot be laid out here.
    if (!table.report && table.titles.empty())
        return complain(command, ExitUsage, "the view \"" + name + "\" is a chart, which only the program prints");

    CStammdaten settings;
    // The four stored margins go into PrintMargins in the order the settings return them.
    const std::array<int, 4> m = settings.GetDruckenRand();
    const PrintMargins margins{m[0], m[1], m[2], m[3]};
    PrintDocument document;
    bool adjusted = false;
    if (table.report) {
        document.setName(table.documentName);
        printReport(table.printTitle, *table.report, document, table.landscape, margins);
    } else {
        const ListTable list = listOf(table, name);
        document.setName(list.title);
        // Only the list path reports whether the layout had to adjust, for instance to respect the
        // minimum font size; printReport gives no such answer.
        adjusted = printList(list, document, false, margins, settings.GetMinFontsize(), LoadCheckedText(PageTextId)).adjusted;
    }
    std::string error;
    if (!ExportPdf(document, out, error))
        return complain(command, ExitFailure, "could not write " + out + (error.empty() ? "" : ": " + error));
    // The hint goes to stderr, after a successful write only, so stdout holds just the page-count
    // line.
    if (adjusted)
        std::fprintf(stderr, "%s\n", cp1252ToUtf8(withoutMarkup(LoadText(FontHintId))).c_str());
    std::printf("%s: %d page(s)\n", out.c_str(), document.pageCount());
    return 0;
}

struct ExportChoice
{
    const char* what;
    const char* view;
};
// Maps each --what value to the view whose CSV export it writes. The names are distinct, so at
// most one entry matches.
constexpr ExportChoice ExportChoices[] = {{"bookings", "bookings"},
                                          {"standing-orders", "standing-orders"},
                                          {"budget", "budget"},
                                          {"cheques", "cheques"},
                                          {"turnovers", "turnovers"}};

int exportCsvCommand(CliContext& context)
{
    const std::string command = "export-csv";
    std::vector<std::string> args = context.args;
    std::string what, out;
    if (!takeOption(args, "--what", what))
        return complain(command, ExitUsage, "--what bookings|standing-orders|budget|cheques|turnovers is required");
    if (!takeOption(args, "--out", out) || out.empty())
        return complain(command, ExitUsage, "--out FILE is required");
    const ExportChoice* choice = nullptr;
    for (const ExportChoice& candidate : ExportChoices) {
        if (what == candidate.what)
            choice = &candidate;
    }
    if (!choice)
        return complain(command, ExitUsage, "--what is bookings, standing-orders, budget, cheques or turnovers");
    CliViewTable table;
    // The arguments left after removing --what and --out go to the view as its own options.
    if (const int code = cliBuildView(choice->view, args, command, table))
        return code;
    if (!table.csv)
        return complain(command, ExitFailure, "the view has no CSV export");
    // The path written and reported may differ from --out, since csvWithExtension may add an
    // extension; errno from the failed write becomes the message.
    const std::string path = csvWithExtension(out);
    int errorNumber = 0;
    if (!writeCsvFile(path, *table.csv, csvLayoutOf(table.csvKind), errorNumber))
        return complain(command, ExitFailure, "could not write " + path + ": " + std::strerror(errorNumber));
    std::printf("%s: %zu row(s)\n", path.c_str(), table.csv->rows.size());
    return 0;
}

} // namespace

const CliCommand pdfEntry("pdf", "pdf VIEW [the view's options] --out FILE",
                          "writes the print document of a list or report view (what the print preview shows) as a "
                          "PDF file",
                          pdfCommand);
const CliCommand exportCsvEntry("export-csv",
                                "export-csv --what bookings|standing-orders|budget|cheques|turnovers [the view's "
                                "options] --out FILE",
                                "writes the list as the view's CSV export does (\".csv\" added to a name without "
                                "extension)",
                                exportCsvCommand);
