/*
 * Prints a report table page by page. printReport builds a working table from the header lines and
 * the report rows, and lays it out with ReportLayout::compute at shrinking font sizes until it
 * fits. It then walks the rows, breaking pages by the computed row heights, and hands each parsed
 * cell with its left and right edges to addCell. addCell turns one cell into a line, a bar or a
 * text item. The document's text and line colours are saved before drawing and put back
 * afterwards.
 */
#include "output/ReportPrinter.h"

#include <algorithm>
#include <cstdlib>

namespace {

void addCell(PrintDocument& doc, const ReportCell& cell, int left, int right, int top, int height, int rowRight,
             int align, int size, const ReportGeometry& g, int textHeight)
{
    const int c = g.charWidth;
    switch (cell.kind) {
    case ReportCell::Kind::Line:
    case ReportCell::Kind::Dotted: {
        // Both rule kinds draw the same straight line through the middle of the row, inset by half
        // a character on each side and never past the row's right end.
        const int y = top + height / 2;
        const int x2 = std::min(right - c / 2, rowRight);
        doc.addLine(left + c / 2, y, x2, y);
        return;
    }
    case ReportCell::Kind::Percent: {
        // The bar length is the given percentage of the cell width less 10, but at least one
        // character. Example: -40 in a 300-wide cell gives 40*290/100 = 116 in light red; positive
        // values are drawn in green.
        const int width = std::max(c, std::abs(cell.value) * (right - left - 10) / 100);
        const int x = left + c;
        doc.addFramedRect(x, top + textHeight / 8, x + width, top + height - textHeight / 8,
                          cell.value < 0 ? ReportColors::BarRed : ReportColors::BarGreen);
        return;
    }
    case ReportCell::Kind::Text:
        break;
    }
    if (cell.text.empty())
        return;
    // Headings print two points larger and small cells two points smaller than the row's size.
    int textSize = size;
    if (cell.heading)
        textSize += 2;
    else if (cell.small)
        textSize -= 2;
    doc.setTextColor(cell.hasColor ? cell.color : ReportColors::Text);
    doc.addText(left, top, right, top + height, cell.text, textSize, cell.bold,
                align | PrintDocument::SingleLine | PrintDocument::VCenter);
}

} // namespace

ReportPrintResult printReport(const std::string& header, const ReportTable& report, PrintDocument& doc, bool landscape,
                              const PrintMargins& margins)
{
    ReportPrintResult result;
    doc.setLandscape(landscape);
    if (report.rowCount() == 0)
        return result;

    ReportTable table;
    table.columns = report.columns;
    table.flexibleColumn = report.flexibleColumn;
    table.fillPercent = report.fillPercent;
    table.fontSize = report.fontSize;
    if (!header.empty()) {
        size_t start = 0;
        for (;;) {
            const size_t end = header.find('\n', start);
            // Each header line becomes its own row with key 0; the last line runs to the end of
            // the text.
            table.addRow(header.substr(start, end == std::string::npos ? std::string::npos : end - start));
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
        table.addRow("");
    }
    table.rows().insert(table.rows().end(), report.rows().begin(), report.rows().end());

    // Margins are scaled by 10 into the layout's units, tenths of a millimetre.
    const int pageLeft = margins.left * 10;
    const int pageTop = margins.top * 10;
    const int pageRight = doc.pageWidth() - margins.right * 10;
    const int pageBottom = doc.pageHeight() - margins.bottom * 10;
    const int printable = pageRight - pageLeft;

    // fontSize is in tenths of a point, so 100 gives 10 points; the loop then tries 9, 8 and 7
    // while the width does not fit.
    int size = std::max(1, report.fontSize / 10);
    ReportGeometry g =
        ReportLayout::compute(table, ReportLayout::printMetrics(size), printable, ReportLayout::Target::Print, size);
    while (g.totalWidth > printable && size > 7) {
        --size;
        g = ReportLayout::compute(table, ReportLayout::printMetrics(size), printable, ReportLayout::Target::Print,
                                  size);
    }
    const int textHeight = PrintDocument::measureText("0", size).height;

    const uint32_t textColor = doc.textColor();
    const uint32_t lineColor = doc.lineColor();
    doc.setLineColor(ReportColors::PrintRule);
    doc.setLineWidth(3);

    int y = pageTop;
    int page = 0;
    bool pageEmpty = true;
    const auto& rows = table.rows();
    for (size_t r = 0; r < rows.size(); ++r) {
        const int height = g.rowHeights[r];
        // A heading goes to the next page with the row under it rather than end a page alone.
        const bool heading = rows[r].text.find("<h1>") != std::string::npos && r + 1 < rows.size();
        const int kept = heading ? g.rowHeights[r + 1] : 0;
        // A fresh page always takes its first row, so a row taller than a page cannot push page
        // breaks forever.
        if (y + height + kept > pageBottom && !pageEmpty) {
            doc.addPageBreak();
            ++page;
            y = pageTop;
        }
        pageEmpty = false;
        // On the first page rows end at the laid-out width; on later pages they may reach the
        // right margin.
        const int rowRight = page == 0 ? pageLeft + g.totalWidth : pageRight;
        if (!rows[r].text.empty()) {
            const std::vector<std::string_view> cells = ReportLayout::splitCells(rows[r].text);
            int x = pageLeft;
            for (size_t i = 0; i < cells.size() && x <= rowRight; ++i) {
                const ReportCell cell = ReportLayout::parseCell(cells[i]);
                const int width = i < g.columnWidths.size() ? g.columnWidths[i] : 0;
                int left = x;
                int right = x + width;
                int align = table.column(i).align;
                if (cells.size() == 1) {
                    right = rowRight;
                    align = table.column(0).align;
                } else if (cell.span && i + 1 < g.columnWidths.size()) {
                    right += g.columnWidths[i + 1];
                    align = PrintDocument::AlignCenter;
                }
                // Right-aligned text keeps one character clear of its right edge and may spill
                // left over an empty cell before it.
                if (align == PrintDocument::AlignRight && cell.kind == ReportCell::Kind::Text) {
                    right -= g.charWidth;
                    if (i > 0 && cells[i - 1].empty())
                        left -= g.columnWidths[i - 1];
                }
                addCell(doc, cell, left, right, y, height, rowRight, align, size, g, textHeight);
                x += width;
            }
        }
        y += height;
    }
    doc.setTextColor(textColor);
    doc.setLineColor(lineColor);
    // The line width goes back to 1, not to a saved value.
    doc.setLineWidth(1);
    if (page > 0)
        doc.setMultiPage(true);
    result.fontSize = size;
    result.pages = page + 1;
    return result;
}
