#pragma once

#include "output/ReportLayout.h"

class ReportModel;

// The report control's content for the report model's current tab: its rows with their
// keys, the column alignments, the flexible column, the font size and sideways scrolling.
// The screen, the print document and the cli lay out the same table.
ReportTable reportTableOf(const ReportModel& model);
