/*
 * Turns a table of displayed cell texts into CSV text and writes it to a file. csvText writes the
 * titles and then each row through appendLine. appendLine picks the separator for the layout and
 * passes each cell, with its column kind, to appendCell. appendCell strips list markers and
 * handles line breaks, then decides whether the cell is a number. It adds an apostrophe to text
 * that starts like a formula and quotes the cell where needed. The remaining functions choose the
 * layout, default file name and extension for each export kind.
 */
#include "ledger/CsvExport.h"

#include "base/StringTable.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>

namespace {

// String table ids of the default file names.
constexpr int BookingsFileTextId = 175;
constexpr int StandingOrdersFileTextId = 206;
constexpr int BudgetFileTextId = 213;
constexpr int TurnoversFileTextId = 252;
constexpr int ChequesFileTextId = 349;

// The markers the list controls take off the front of a cell before they draw its text.
constexpr std::string_view Markers[] = {"<b>",    "<tab>",    "<green>", "<red>",  "<gray>",  "<ltgray>",
                                        "<blue>", "<orange>", "<icon>",  "<proz>", "<group>", "<subgroup>",
                                        "<line>", "<x>",      "<n>",     "<fill>", "<small>", "<h1>"};

bool startsFormula(std::string_view text)
{
    if (text.empty()) {
        return false;
    }
    const char c = text.front();
    // Empty text never counts as a formula start; only the first character is checked.
    return c == '=' || c == '+' || c == '-' || c == '@' || c == '\t' || c == '\r';
}

// Appends a cell in double quotes with its quotes doubled.
void appendQuoted(std::string& out, std::string_view cell)
{
    out.push_back('"');
    for (const char c : cell) {
        if (c == '"') {
            out.push_back('"');
        }
        out.push_back(c);
    }
    out.push_back('"');
}

enum class ColumnKind
{
    Unknown,
    Text,
    Number,
};

void appendCell(std::string& out, std::string_view shown, CsvLayout layout, ColumnKind column)
{
    const std::string text = csvCellText(shown, layout == CsvLayout::Tab);
    const std::string_view cell = text;
    // A cell counts as a number only if its column isn't marked as text and its text reads as a
    // number. For example, "-5 EUR" in a text column is written as "'-5 EUR", while "-12,50 EUR"
    // in a number column stays as it is.
    const bool number = column != ColumnKind::Text && csvIsNumber(cell);
    const bool guard = startsFormula(cell) && !number;
    // The tab layout quotes a cell only when it holds a tab or a quote, and any apostrophe then
    // goes inside the quotes.
    if (layout == CsvLayout::Quoted || cell.find_first_of("\t\"") != std::string_view::npos) {
        if (guard) {
            std::string guarded = "'";
            guarded += cell;
            appendQuoted(out, guarded);
        } else {
            appendQuoted(out, cell);
        }
        return;
    }
    if (guard) {
        out.push_back('\'');
    }
    out.append(cell);
}

void appendLine(std::string& out, const std::vector<std::string>& cells, CsvLayout layout,
                const std::vector<bool>& numberColumns)
{
    const char separator = layout == CsvLayout::Quoted ? ';' : '\t';
    for (size_t i = 0; i < cells.size(); ++i) {
        if (i > 0) {
            out.push_back(separator);
        }
        ColumnKind column = ColumnKind::Unknown;
        // Without a column list, every cell is Unknown, so any cell that reads as a number is
        // treated as one. With a list, columns beyond its end count as text.
        if (!numberColumns.empty()) {
            column = i < numberColumns.size() && numberColumns[i] ? ColumnKind::Number : ColumnKind::Text;
        }
        appendCell(out, cells[i], layout, column);
    }
    out.append("\r\n");
}

} // namespace

std::string_view csvPlainCell(std::string_view cell)
{
    bool found = true;
    // Markers are removed repeatedly until the front no longer matches one, so "<red><b>-5" gives
    // "-5". A "<" that starts no known marker ends the loop.
    while (found && !cell.empty() && cell.front() == '<') {
        found = false;
        for (const std::string_view marker : Markers) {
            if (cell.substr(0, marker.size()) == marker) {
                cell.remove_prefix(marker.size());
                found = true;
                break;
            }
        }
    }
    return cell;
}

std::string csvCellText(std::string_view cell, bool breaksToBlanks)
{
    std::string out;
    out.reserve(cell.size());
    size_t at = 0;
    for (;;) {
        // Each line loses its own leading markers, so markers right after a line break are removed
        // as well.
        const size_t end = cell.find_first_of("\r\n", at);
        out.append(csvPlainCell(cell.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at)));
        if (end == std::string_view::npos) {
            break;
        }
        // CR LF is one break.
        const size_t breakLength = cell.compare(end, 2, "\r\n") == 0 ? 2 : 1;
        if (breaksToBlanks) {
            out.push_back(' ');
        } else {
            out.append(cell.substr(end, breakLength));
        }
        at = end + breakLength;
    }
    return out;
}

bool csvIsNumber(std::string_view text)
{
    size_t at = 0;
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) {
        ++at;
    }
    bool digits = false;
    // A sign followed only by separators, such as "-," or "+.", fails, because at least one digit
    // is required.
    while (at < text.size() && ((text[at] >= '0' && text[at] <= '9') || text[at] == '.' || text[at] == ',')) {
        digits = digits || (text[at] >= '0' && text[at] <= '9');
        ++at;
    }
    if (!digits) {
        return false;
    }
    if (at < text.size() && text[at] == ' ') {
        ++at;
    }
    // A unit of up to four letters or signs: "EUR", "€" (0x80), "%", "$".
    const size_t unit = text.size() - at;
    // The count covers every byte left after the optional blank, so "12 Euro" (4) passes and "12
    // Euros" (5) fails. Digits or a second blank in that tail fail in the loop below.
    if (unit > 4) {
        return false;
    }
    for (; at < text.size(); ++at) {
        const auto c = static_cast<unsigned char>(text[at]);
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        // Besides ASCII letters, "%" and "$", the three listed high byte values are accepted.
        if (!letter && c != '%' && c != '$' && c != 0x80 && c != 0xA3 && c != 0xA5) {
            return false;
        }
    }
    return true;
}

std::string csvText(const CsvTable& table, CsvLayout layout)
{
    std::string out;
    // Capacity is estimated from the first row's cell lengths plus quotes and separator,
    // multiplied by the row count including the title line, plus a quarter.
    size_t estimate = 64;
    if (!table.rows.empty()) {
        for (const std::string& cell : table.rows.front()) {
            estimate += cell.size() + 3;
        }
    }
    out.reserve(estimate * (table.rows.size() + 1) * 5 / 4);
    // Titles get no column list, so each title is treated as an Unknown cell.
    appendLine(out, table.titles, layout, {});
    for (const std::vector<std::string>& row : table.rows) {
        appendLine(out, row, layout, table.numberColumns);
    }
    return out;
}

bool writeCsvFile(const std::string& path, const CsvTable& table, CsvLayout layout, int& errorNumber)
{
    const std::string text = csvText(table, layout);
    // errno is cleared first so that a failed open reports its own error.
    errno = 0;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        errorNumber = errno;
        return false;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // The write's errno is saved because fclose may change errno. When the write succeeded but
    // closing failed, closing's errno is reported instead.
    const int writeErrno = errno;
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        errorNumber = written ? errno : writeErrno;
        // The result of removing the file is ignored, so the reported error remains the write or
        // close error.
        std::remove(path.c_str());
        return false;
    }
    return true;
}

CsvLayout csvLayoutOf(CsvExportKind kind)
{
    // Only standing orders and turnovers use the tab layout; every other kind is quoted.
    return kind == CsvExportKind::StandingOrders || kind == CsvExportKind::Turnovers ? CsvLayout::Tab
                                                                                     : CsvLayout::Quoted;
}

std::string csvDefaultFileName(CsvExportKind kind)
{
    switch (kind) {
    case CsvExportKind::Bookings:
        return LoadText(BookingsFileTextId);
    case CsvExportKind::StandingOrders:
        return LoadText(StandingOrdersFileTextId);
    case CsvExportKind::Budget:
        return LoadText(BudgetFileTextId);
    case CsvExportKind::Cheques:
        return LoadText(ChequesFileTextId);
    case CsvExportKind::Turnovers:
        return LoadText(TurnoversFileTextId);
    }
    // A value outside the listed kinds gives an empty name.
    return {};
}

std::string csvWithExtension(const std::string& path)
{
    // Any extension is kept as typed: "out" becomes "out.csv", while "out.txt" stays as it is.
    return std::filesystem::path(path).has_extension() ? path : path + ".csv";
}
