/*
 * Prints a ListTable on a PrintDocument. parseCell and kindOf read the leading markers of each
 * cell and row. measureColumns sizes the columns from the headers and the plain rows. printList
 * first shrinks the font, then cuts or scales the widths until they fit, and gives any room left
 * to the flexible column. It then makes one pass to find the page breaks and a second pass to draw
 * each page's title, page number, header band and rows. The result reports the final font size,
 * the page count and whether anything had to shrink.
 */
#include "output/ListPrinter.h"

#include "base/TextNumber.h"
#include "base/TextFill.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr uint32_t TextColor = 0x1E1E1E;
constexpr uint32_t GreenText = 0x008100;
constexpr uint32_t RedText = 0xC00000;
constexpr uint32_t GrayText = 0x6E6E6E;
constexpr uint32_t HeaderBand = 0xE6E6E6;
constexpr uint32_t GroupBand = 0xD2DCEB;
constexpr uint32_t SubgroupBand = 0xEEEEEE;
constexpr uint32_t BarRed = 0xE05050;
constexpr uint32_t BarGreen = 0x32E064;
constexpr uint32_t RuleColor = 0x808080;

// One cell's text after its markers are removed, with the flags they set; value is the bar
// percentage read after "<proz>".
struct Cell
{
    std::string text;
    bool bold = false;
    bool indent = false;
    bool bar = false;
    bool icon = false;
    int value = 0;
    uint32_t color = TextColor;
};

// Removes the marker only when the text starts with it, and reports whether it did.
bool takePrefix(std::string& text, const char* marker)
{
    const size_t n = std::char_traits<char>::length(marker);
    if (text.compare(0, n, marker) != 0)
        return false;
    text.erase(0, n);
    return true;
}

// Markers are taken in a fixed order: "<b>", then "<tab>", then at most one of the colours or
// "<icon>", then "<proz>". So "<tab><b>x" is indented but not bold, and its text stays "<b>x".
Cell parseCell(const std::string& raw)
{
    Cell cell;
    cell.text = raw;
    cell.bold = takePrefix(cell.text, "<b>");
    cell.indent = takePrefix(cell.text, "<tab>");
    if (takePrefix(cell.text, "<green>"))
        cell.color = GreenText;
    else if (takePrefix(cell.text, "<red>"))
        cell.color = RedText;
    else if (takePrefix(cell.text, "<gray>"))
        cell.color = GrayText;
    else if (takePrefix(cell.text, "<icon>"))
        cell.icon = true;
    if (takePrefix(cell.text, "<proz>")) {
        cell.bar = true;
        cell.value = static_cast<int>(LeadingNumber(cell.text));
    }
    return cell;
}

enum class RowKind
{
    Plain,
    Group,
    Subgroup,
    Line,
};

// Only the first cell decides the row kind. The group and subgroup markers are stripped so that
// text holds the band title; "<line>" is detected but not stripped, and an empty row counts as
// plain.
RowKind kindOf(const std::vector<std::string>& row, std::string& text)
{
    text = row.empty() ? std::string() : row.front();
    if (takePrefix(text, "<group>"))
        return RowKind::Group;
    if (takePrefix(text, "<subgroup>"))
        return RowKind::Subgroup;
    if (text.rfind("<line>", 0) == 0)
        return RowKind::Line;
    return RowKind::Plain;
}

// A cell's text is drawn inset by half a character on either side; a PDF page moves each box
// edge to a whole point (3.5 tenths) and measuring truncates to a tenth. A column is as wide
// as its widest text plus all of that, so no cell of a column that fits is ever clipped.
constexpr int RoundingSlack = 5;

int cellInset(int size)
{
    return PrintDocument::averageCharWidth(size) / 2;
}

int paddedWidth(const std::string& text, int size)
{
    return PrintDocument::measureText(text, size).width + 2 * cellInset(size) + RoundingSlack;
}

// Bars and icons take a fixed six average characters. An indent adds two characters, the same 2 *
// c that drawing shifts the text by.
int cellWidth(const std::string& raw, int size)
{
    const Cell cell = parseCell(raw);
    if (cell.bar || cell.icon)
        return PrintDocument::averageCharWidth(size) * 6;
    const int indent = cell.indent ? PrintDocument::averageCharWidth(size) * 2 : 0;
    return paddedWidth(cell.text, size) + indent;
}

// Header texts set the starting widths; group, subgroup and line rows are skipped because they run
// across all columns.
std::vector<int> measureColumns(const ListTable& list, size_t columns, int size)
{
    std::vector<int> widths(columns, 0);
    for (size_t c = 0; c < columns; ++c) {
        if (c < list.headers.size())
            widths[c] = paddedWidth(list.headers[c], size);
    }
    for (const auto& row : list.rows) {
        std::string first;
        if (kindOf(row, first) != RowKind::Plain)
            continue;
        for (size_t c = 0; c < row.size() && c < columns; ++c)
            widths[c] = std::max(widths[c], cellWidth(row[c], size));
    }
    return widths;
}

int sum(const std::vector<int>& widths)
{
    int total = 0;
    for (int w : widths)
        total += w;
    return total;
}

} // namespace

ListPrintResult printList(const ListTable& list, PrintDocument& doc, bool landscape, const PrintMargins& margins,
                          int minFontSize, const std::string& pageText)
{
    ListPrintResult result;
    doc.setLandscape(landscape);
    doc.setFace(PrintDocument::DefaultFace);
    doc.setTextClipping(true);

    // The column count is the largest of the header count and every row's length.
    size_t columns = list.headers.size();
    for (const auto& row : list.rows)
        columns = std::max(columns, row.size());
    // With no columns, nothing is drawn, and fontSize and pages stay 0.
    if (columns == 0)
        return result;

    // Margins are multiplied by ten to get the document's units.
    const int left = margins.left * 10;
    const int top = margins.top * 10;
    const int right = doc.pageWidth() - margins.right * 10;
    const int bottom = doc.pageHeight() - margins.bottom * 10;
    const int printable = right - left;
    const int minSize = std::max(1, minFontSize);

    // The font starts at 12 or at the minimum if that is larger, and shrinks one point at a time
    // with fresh measuring until the widths fit or the minimum is reached.
    int size = std::max(12, minSize);
    std::vector<int> widths = measureColumns(list, columns, size);
    while (sum(widths) > printable && size > minSize) {
        --size;
        widths = measureColumns(list, columns, size);
        result.adjusted = true;
    }
    // Still too wide at the minimum size: the flexible column gives up the excess, but not below
    // six characters. Example: printable 1000 with widths {300, 500, 400} and flexible column 1
    // gives {300, 300, 400}. If the floor blocks this, every width is scaled, so {600, 600}
    // becomes {500, 500}.
    if (sum(widths) > printable) {
        result.adjusted = true;
        // The flexible index is clamped into the column range, so a bad value still names an
        // existing column.
        const auto flexible = static_cast<size_t>(std::clamp(list.flexibleColumn, 0, static_cast<int>(columns) - 1));
        const int floor = PrintDocument::averageCharWidth(size) * 6;
        widths[flexible] = std::max(floor, widths[flexible] - (sum(widths) - printable));
        if (sum(widths) > printable) {
            const int total = sum(widths);
            for (int& w : widths)
                w = static_cast<int>(static_cast<long long>(w) * printable / total);
        }
    }

    // A list narrower than the page spreads over it through its flexible column.
    if (sum(widths) < printable) {
        const auto flexible = static_cast<size_t>(std::clamp(list.flexibleColumn, 0, static_cast<int>(columns) - 1));
        widths[flexible] += printable - sum(widths);
    }

    // All heights derive from the height of "0" at the chosen size; a row is 1.25 times that
    // height.
    const int textHeight = PrintDocument::measureText("0", size).height;
    const int rowHeight = textHeight + textHeight / 4;
    const int titleHeight = PrintDocument::measureText("0", 14).height + textHeight / 2;
    const int headerHeight = rowHeight + textHeight / 4;
    const int bodyTop = top + titleHeight + headerHeight + textHeight / 4;
    const int c = PrintDocument::averageCharWidth(size);
    const int inset = cellInset(size);

    // A line row is three times an eighth of the text height, and at least 3 units; every other
    // row is one row high.
    auto heightOf = [&](const std::vector<std::string>& row) {
        std::string text;
        return kindOf(row, text) == RowKind::Line ? std::max(1, textHeight / 8) * 3 : rowHeight;
    };
    // First pass: where the pages break, so every page can say how many there are.
    std::vector<size_t> pageStarts{0};
    int y = bodyTop;
    for (size_t r = 0; r < list.rows.size(); ++r) {
        const int h = heightOf(list.rows[r]);
        if (y + h > bottom && r != pageStarts.back()) {
            pageStarts.push_back(r);
            y = bodyTop;
        }
        y += h;
    }
    const int pages = static_cast<int>(pageStarts.size());

    for (int page = 0; page < pages; ++page) {
        if (page > 0)
            doc.addPageBreak();
        doc.setTextColor(0);
        doc.addText(left, top, right, top + titleHeight, list.title, 14, true);
        // pageText is filled with the page number, counted from 1, and the total that the first
        // pass found.
        const std::string number = FillText(pageText, {page + 1, pages});
        doc.addText(left, top, right, top + titleHeight, number, size, false,
                    PrintDocument::AlignRight | PrintDocument::VCenter | PrintDocument::SingleLine);
        const int bandTop = top + titleHeight;
        doc.addFilledRect(left, bandTop, left + sum(widths), bandTop + headerHeight, HeaderBand);
        int x = left;
        for (size_t col = 0; col < columns; ++col) {
            const std::string header = col < list.headers.size() ? list.headers[col] : std::string();
            const int align = col < list.align.size() ? list.align[col] : 0;
            doc.addText(x + inset, bandTop, x + widths[col] - inset, bandTop + headerHeight, header, size, true,
                        align | PrintDocument::VCenter | PrintDocument::SingleLine);
            x += widths[col];
        }
        doc.setLineColor(0);
        doc.setLineWidth(2);
        doc.addLine(left, bandTop + headerHeight, left + sum(widths), bandTop + headerHeight);
        doc.setLineWidth(1);

        y = bodyTop;
        // The last page runs to the end of the rows, and every other page stops at the next page's
        // first row.
        const size_t end = page + 1 < pages ? pageStarts[static_cast<size_t>(page) + 1] : list.rows.size();
        for (size_t r = pageStarts[static_cast<size_t>(page)]; r < end; ++r) {
            const auto& row = list.rows[r];
            const int h = heightOf(row);
            std::string first;
            const RowKind kind = kindOf(row, first);
            if (kind == RowKind::Line) {
                doc.setLineColor(RuleColor);
                doc.addLine(left, y + h / 2, left + sum(widths), y + h / 2);
            } else if (kind != RowKind::Plain) {
                doc.addFilledRect(left, y, left + sum(widths), y + h,
                                  kind == RowKind::Group ? GroupBand : SubgroupBand);
                doc.setTextColor(0);
                // Group and subgroup titles are drawn in bold across all columns, padded with a
                // blank on each side.
                doc.addText(left + c / 2, y, left + sum(widths), y + h, " " + first + " ", size, true);
            } else {
                x = left;
                for (size_t col = 0; col < row.size() && col < columns; ++col) {
                    const Cell cell = parseCell(row[col]);
                    const int w = widths[col];
                    if (cell.bar) {
                        // A bar is |value| percent of the cell width, at least half a character
                        // and at most the width less half a character. With w 600, the value 50
                        // gives 300, and -250 is capped at 600 - c / 2.
                        const int bar = std::min(w - c / 2, std::max(c / 2, w * std::abs(cell.value) / 100));
                        doc.addFilledRect(x + c / 4, y + h / 8, x + c / 4 + bar, y + h - h / 8,
                                          cell.value < 0 ? BarRed : BarGreen);
                    } else if (!cell.icon && !cell.text.empty()) {
                        const int indent = cell.indent ? 2 * c : 0;
                        const int align = col < list.align.size() ? list.align[col] : 0;
                        doc.setTextColor(cell.color);
                        doc.addText(x + inset + indent, y, x + w - inset, y + h, cell.text, size, cell.bold,
                                    align | PrintDocument::VCenter | PrintDocument::SingleLine);
                    }
                    x += w;
                }
            }
            y += h;
        }
    }
    // Colours are reset to black so that whatever the caller adds to the document next starts from
    // a known state.
    doc.setTextColor(0);
    doc.setLineColor(0);
    if (pages > 1)
        doc.setMultiPage(true);
    result.fontSize = size;
    result.pages = pages;
    return result;
}
