#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Report rows and their column layout, shared by the report control on the screen and by
// printing into a print document.
//
// A report is a list of rows; a row is a string whose cells are separated by tabs and
// carry markers ("<h1>", "<b>", "<red>", "<2>", "<line>", "<prozent>" ...). A row without
// a tab is one cell across the whole width; an empty row is a thin spacer. Each row has a
// key for the view (0: the row cannot be selected).
//
// ReportLayout::compute() turns rows into column widths and row heights in the units of
// the metrics handed in: pixels on the screen, tenths of a millimetre in print.

namespace ReportColors {
constexpr uint32_t Background = 0xFFFFFF;
constexpr uint32_t Text = 0x1E1E1E;         // RGB(30,30,30)
constexpr uint32_t Rule = 0xA0A0A0;         // RGB(160,160,160), screen rules
constexpr uint32_t PrintRule = 0x464646;    // RGB(70,70,70)
constexpr uint32_t CurrentFrame = 0xB4D2E1; // RGB(180,210,225)
constexpr uint32_t CurrentFill = 0xE6F0FF;  // RGB(230,240,255)
constexpr uint32_t Red = 0xC00000;          // RGB(192,0,0)
constexpr uint32_t Blue = 0x003399;         // RGB(0,51,153)
constexpr uint32_t Green = 0x008214;        // RGB(0,130,20)
constexpr uint32_t Gray = 0x464646;         // RGB(70,70,70)
constexpr uint32_t LightGray = 0x7F7F7F;    // RGB(127,127,127)
constexpr uint32_t BarOutline = 0x787878;   // RGB(120,120,120)
constexpr uint32_t BarRed = 0xFFC8C8;       // light palette red
constexpr uint32_t BarGreen = 0xC2FFCC;     // light palette green
} // namespace ReportColors

struct ReportColumn
{
    int align = 0;                                  // 0 left, 1 centre, 2 right
    int fixedChars = 0;                             // 0: the width follows the texts
    uint32_t background = ReportColors::Background; // screen only; white = none
};

struct ReportRow
{
    std::string text;
    uint32_t key = 0;
};

// The content of a report control: rows, column settings, font size.
class ReportTable
{
public:
    void addRow(std::string text, uint32_t key = 0) { m_rows.push_back({std::move(text), key}); }
    void clear() { m_rows.clear(); }
    // One row per line of a text file (read through the shared text-file reader, so a
    // UTF-8 file is converted), keys 0; the previous rows go first. False when the file
    // cannot be read (the rows are then empty).
    bool loadFromFile(const std::string& path);

    const std::vector<ReportRow>& rows() const { return m_rows; }
    std::vector<ReportRow>& rows() { return m_rows; }
    size_t rowCount() const { return m_rows.size(); }

    // Column settings by index; a column without settings is left-aligned and automatic.
    std::vector<ReportColumn> columns;
    int flexibleColumn = 0;
    int fillPercent = 75;
    int fontSize = 100; // tenths of a point
    bool horizontalScroll = false;

    ReportColumn column(size_t index) const { return index < columns.size() ? columns[index] : ReportColumn{}; }

private:
    std::vector<ReportRow> m_rows;
};

// How a cell looks after its markers were read.
struct ReportCell
{
    enum class Kind
    {
        Text,
        Line,    // "<line>"
        Dotted,  // "<dotted>"
        Percent, // "<prozent>": value is the bar
    };
    Kind kind = Kind::Text;
    std::string text; // markers removed
    bool heading = false;
    bool small = false; // never together with heading
    bool bold = false;
    bool span = false; // "<2>": covers the next column too, centred
    bool fill = false;
    bool hasColor = false;
    uint32_t color = ReportColors::Text;
    int value = 0; // the percentage of a bar
};

// Font metrics of one layout: c, the character unit; normal and heading text heights;
// the height of "0" in the large font (the spacer unit is a third of it).
struct ReportMetrics
{
    int charWidth = 1;
    int normalTextHeight = 1;
    int largeTextHeight = 1;
    int largeZeroHeight = 3;
};

struct ReportGeometry
{
    std::vector<int> columnWidths;
    std::vector<int> columnChars; // the longest cell per column, in characters
    std::vector<int> rowHeights;
    int totalWidth = 0;
    int normalHeight = 0;
    int headingHeight = 0;
    int spacer = 0;
    int charWidth = 0;
};

namespace ReportLayout {

// Splits a row at its tabs.
std::vector<std::string_view> splitCells(std::string_view row);
// Reads a cell's markers.
ReportCell parseCell(std::string_view cell);

enum class Target
{
    Screen,
    Print,
};

// Column widths and row heights of the report for the available width.
// printSize is the print font size in points (only for Target::Print: below 8 points an
// extra narrowing step applies). On the screen the flexible column grows to the fill
// share of the width; with horizontal scrolling the screen layout is not narrowed.
ReportGeometry compute(const ReportTable& table, const ReportMetrics& metrics, int availableWidth, Target target,
                       int printSize = 10);

// The print metrics at a font size in points, measured as the print document measures.
ReportMetrics printMetrics(int size);

} // namespace ReportLayout
