/*
 * Copies the report model's lines with their keys and its column alignments into a fresh
 * ReportTable, along with the flexible column, font size and sideways scrolling; fillPercent keeps
 * its default.
 */
#include "output/ReportModelTable.h"

#include "ledger/ReportModel.h"

ReportTable reportTableOf(const ReportModel& model)
{
    ReportTable table;
    for (const ReportModel::Line& line : model.lines())
        table.addRow(line.text, line.key);
    for (int align : model.alignments())
        table.columns.push_back(ReportColumn{align, 0, ReportColors::Background});
    table.flexibleColumn = model.flexibleColumn();
    table.fontSize = model.fontSize();
    table.horizontalScroll = model.scrollsSideways();
    return table;
}
