/*
 * Turns report rows into drawable geometry. Rows are loaded or added as tab-separated strings,
 * splitCells cuts a row into cells, and parseCell reads a cell's markers into a ReportCell.
 * compute measures every row against the metrics to produce column widths and row heights. It
 * first counts the longest visible text per column in characters, then turns counts into widths
 * with the character unit, and narrows columns in stages with narrow when the total is wider than
 * the available width. printMetrics supplies the metrics for print by measuring through the print
 * document, so screen and print layouts share one algorithm.
 */
#include "output/ReportLayout.h"

#include "base/TextNumber.h"
#include "base/UniStdioFile.h"
#include "output/PrintDocument.h"

#include <algorithm>
#include <array>

bool ReportTable::loadFromFile(const std::string& path)
{
    // Clearing first means a failed read leaves the table empty rather than holding the old rows.
    m_rows.clear();
    std::vector<std::string> lines;
    if (!CUniStdioFile::readAllLines(path, lines))
        return false;
    // Any carriage return or line feed left inside a line is removed, so a file with CRLF endings
    // gives the same rows as one with LF; every row gets key 0.
    for (std::string& line : lines) {
        std::erase(line, '\r');
        std::erase(line, '\n');
        m_rows.push_back({std::move(line), 0});
    }
    return true;
}

namespace {

bool removeAll(std::string& text, std::string_view marker)
{
    bool found = false;
    // The search resumes at the erase position because the text after it has moved left. The
    // answer says whether at least one marker was found; for "a<b>b<b>" with marker "<b>" both go,
    // leaving "ab".
    for (size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at)) {
        text.erase(at, marker.size());
        found = true;
    }
    return found;
}

// Length of a cell in characters once the markers that take no room are gone.
int visibleLength(std::string_view cell)
{
    static constexpr std::array<std::string_view, 10> Markers = {"<h1>",   "<b>",      "<red>", "<blue>",  "<green>",
                                                                 "<gray>", "<ltgray>", "<2>",   "<small>", "<fill>"};
    std::string text(cell);
    for (std::string_view marker : Markers)
        removeAll(text, marker);
    return static_cast<int>(text.size());
}

// Rule and fill cells take no text height, so compute skips them when sizing a row.
bool isRuleOrFill(std::string_view cell)
{
    return cell == "<line>" || cell == "<dotted>" || cell == "<fill>";
}

// Lowers widths towards their floors until the excess is gone; answers the excess left.
template <typename FloorOf>
int narrow(std::vector<int>& widths, int excess, const std::vector<size_t>& which, FloorOf floorOf)
{
    // Columns are lowered in the order of which until the excess is used up, and a column whose
    // floor is at or above its width is left alone. Example: widths 200 and 150, excess 120, floor
    // 100 each; the first drops to 100 (excess 20), the second to 130.
    for (size_t index : which) {
        if (excess <= 0)
            break;
        int& width = widths[index];
        const int lowered = std::max(floorOf(index), width - excess);
        if (lowered < width) {
            excess -= width - lowered;
            width = lowered;
        }
    }
    return excess;
}

} // namespace

namespace ReportLayout {

// Every tab starts a new cell, so "a\t\tb" gives three cells with an empty middle one, and a row
// without tabs gives one cell; the views point into row, which must outlive them.
std::vector<std::string_view> splitCells(std::string_view row)
{
    std::vector<std::string_view> cells;
    size_t start = 0;
    for (;;) {
        const size_t tab = row.find('\t', start);
        if (tab == std::string_view::npos) {
            cells.push_back(row.substr(start));
            return cells;
        }
        cells.push_back(row.substr(start, tab - start));
        start = tab + 1;
    }
}

ReportCell parseCell(std::string_view cellText)
{
    ReportCell cell;
    std::string text(cellText);
    cell.heading = removeAll(text, "<h1>");
    // The small marker is always removed, but a heading cell ignores it.
    cell.small = removeAll(text, "<small>") && !cell.heading;
    cell.bold = removeAll(text, "<b>");
    static constexpr std::array<std::pair<std::string_view, uint32_t>, 5> Colors = {{
        {"<red>", ReportColors::Red},
        {"<blue>", ReportColors::Blue},
        {"<green>", ReportColors::Green},
        {"<gray>", ReportColors::Gray},
        {"<ltgray>", ReportColors::LightGray},
    }};
    // Only the first colour of this list found in the text is applied, so red wins over blue and
    // so on down the list.
    for (const auto& [marker, color] : Colors) {
        if (removeAll(text, marker)) {
            cell.hasColor = true;
            cell.color = color;
            break;
        }
    }
    cell.span = removeAll(text, "<2>");
    cell.fill = removeAll(text, "<fill>");
    if (removeAll(text, "<line>")) {
        cell.kind = ReportCell::Kind::Line;
    } else if (removeAll(text, "<dotted>")) {
        cell.kind = ReportCell::Kind::Dotted;
    } else if (const size_t at = text.find("<prozent>"); at != std::string::npos) {
        cell.kind = ReportCell::Kind::Percent;
        cell.value = static_cast<int>(LeadingNumber(std::string_view(text).substr(at + 9)));
        text.erase(at);
    }
    cell.text = std::move(text);
    return cell;
}

ReportMetrics printMetrics(int size)
{
    ReportMetrics metrics;
    // The character unit is kept at least 1 so that widths built from it never collapse to zero.
    metrics.charWidth = std::max(1, PrintDocument::averageCharWidth(size));
    metrics.normalTextHeight = PrintDocument::measureText("0", size).height;
    metrics.largeTextHeight = PrintDocument::measureText("0", size + 2).height;
    metrics.largeZeroHeight = metrics.largeTextHeight;
    return metrics;
}

ReportGeometry compute(const ReportTable& table, const ReportMetrics& metrics, int availableWidth, Target target,
                       int printSize)
{
    const bool print = target == Target::Print;
    ReportGeometry g;
    g.charWidth = std::max(1, metrics.charWidth);
    // Example: a large zero 30 units high gives spacer 10, a normal height of text height plus 10,
    // and a heading height of 15 plus the large text height.
    g.spacer = metrics.largeZeroHeight / 3;
    g.normalHeight = metrics.normalTextHeight + g.spacer;
    g.headingHeight = g.spacer + g.spacer / 2 + metrics.largeTextHeight;

    std::vector<int> chars;
    // Rows without a tab only feed this value, a minimum of 10 raised to their raw length with
    // markers included; it becomes the width of the single column only when no row has two cells.
    int singleCellLength = 10;
    g.rowHeights.reserve(table.rowCount());
    for (const ReportRow& row : table.rows()) {
        // An empty row, or one whose cells are all empty, rules or fills, is one spacer high.
        if (row.text.empty()) {
            g.rowHeights.push_back(g.spacer);
            continue;
        }
        const std::vector<std::string_view> cells = splitCells(row.text);
        int height = g.spacer;
        for (std::string_view cell : cells) {
            if (cell.empty() || isRuleOrFill(cell))
                continue;
            height = std::max(height, g.normalHeight);
            if (cell.find("<h1>") != std::string_view::npos)
                height = std::max(height, g.headingHeight);
        }
        g.rowHeights.push_back(height);
        if (cells.size() < 2) {
            singleCellLength = std::max(singleCellLength, static_cast<int>(row.text.size()));
            continue;
        }
        // Rows may have different numbers of cells; the column count is the largest seen.
        if (chars.size() < cells.size())
            chars.resize(cells.size(), 0);
        for (size_t i = 0; i < cells.size(); ++i) {
            // A text followed by an empty cell may run over into it, so it does not widen
            // its own column.
            if (i + 1 < cells.size() && cells[i + 1].empty())
                continue;
            chars[i] = std::max(chars[i], visibleLength(cells[i]));
        }
    }
    if (chars.empty())
        chars.push_back(0);
    // A right-aligned column gets two extra characters.
    for (size_t i = 0; i < chars.size(); ++i) {
        if (table.column(i).align == 2)
            chars[i] += 2;
    }
    if (chars.size() == 1)
        chars[0] = singleCellLength;

    const int c = g.charWidth;
    // Example: a column of 12 characters at unit 20 is (12+2)*20 = 280 wide in print and (12+6)*20
    // = 360 on the screen.
    const int extra = print ? 2 : 6;
    std::vector<int>& widths = g.columnWidths;
    for (int n : chars)
        widths.push_back((n + extra) * c);

    auto total = [&] {
        int sum = 0;
        for (int w : widths)
            sum += w;
        return sum;
    };
    std::vector<size_t> all(widths.size());
    for (size_t i = 0; i < all.size(); ++i)
        all[i] = i;

    int excess = total() - availableWidth;
    // Narrowing always happens in print, and on the screen only without horizontal scrolling; each
    // stage passes on what is left of the excess.
    if (excess > 0 && (print || !table.horizontalScroll)) {
        std::vector<size_t> narrowOnes;
        for (size_t i : all) {
            if (chars[i] <= 3)
                narrowOnes.push_back(i);
        }
        // The stages run in order: columns of at most 3 characters drop to one unit, then every
        // column drops to its text plus one character, then the flexible column drops to 10 units.
        excess = narrow(widths, excess, narrowOnes, [&](size_t) { return c; });
        excess = narrow(widths, excess, all, [&](size_t i) { return (chars[i] + 1) * c; });
        const auto flexible = static_cast<size_t>(std::max(0, table.flexibleColumn));
        if (flexible < widths.size())
            excess = narrow(widths, excess, {flexible}, [&](size_t) { return 10 * c; });
        // Below 8 points in print, the remaining excess is spread in rounded-up equal shares over
        // every column but the first, none going below 3 units; for an excess of 100 over 4
        // columns each share is 25.
        if (print && printSize < 8 && widths.size() > 1 && excess > 0) {
            const int count = static_cast<int>(widths.size());
            const int share = (excess + count - 1) / count;
            for (size_t i = 1; i < widths.size() && excess > 0; ++i) {
                const int lowered = std::max(3 * c, widths[i] - std::min(share, excess));
                if (lowered < widths[i]) {
                    excess -= widths[i] - lowered;
                    widths[i] = lowered;
                }
            }
        }
        // A last pass lowers columns to 10 units; columns already narrower are untouched, and
        // whatever still overflows is left as it is.
        narrow(widths, excess, all, [&](size_t) { return 10 * c; });
    }
    // Fixed widths win over everything computed above, narrowing included.
    for (size_t i : all) {
        if (table.column(i).fixedChars > 0)
            widths[i] = table.column(i).fixedChars * c;
    }
    if (!print) {
        // The product is taken in 64 bits before dividing. Example: 1000 units at 75 percent wants
        // 750, so a total of 600 gives the flexible column 150 more.
        const int wanted = static_cast<int>(static_cast<long long>(availableWidth) * table.fillPercent / 100);
        const auto flexible = static_cast<size_t>(std::max(0, table.flexibleColumn));
        const int sum = total();
        if (sum < wanted && flexible < widths.size())
            widths[flexible] += wanted - sum;
    }
    g.columnChars = chars;
    g.totalWidth = total();
    return g;
}

} // namespace ReportLayout
