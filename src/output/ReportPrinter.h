#pragma once

#include "output/PrintDocument.h"
#include "output/ReportLayout.h"

#include <string>

// Lays report rows out page by page into a print document.
//
// The header text (lines separated by "\n", usually the report's title block) is set in
// front of the rows, followed by one empty row. The font starts at the report's size and
// shrinks by whole points, down to 7, until the columns fit the printable width; at 7
// points a report is printed even if it still does not fit, its columns cut to their
// floors. A row never splits: one whose bottom would pass the bottom margin starts the
// next page, except as the first row of a page (a row taller than a page stays where it
// is); a heading row ("<h1>") moves on with the row under it, so no page ends with a
// heading. A report without rows adds nothing.
//
// Items are appended to the document, which is not reset; its orientation is set from
// `landscape`. Texts take the document's face.
struct ReportPrintResult
{
    int fontSize = 0; // points, 0 when nothing was printed
    int pages = 0;    // pages the report filled
};

ReportPrintResult printReport(const std::string& header, const ReportTable& report, PrintDocument& document,
                              bool landscape, const PrintMargins& margins);
