#pragma once

#include "ui/controls/ListRowModel.h"

// A role of the list models: true draws the whole row in the disabled text colour (a
// planned date of a standing order, not yet booked), while it stays selectable.
constexpr int MutedRowRole = ListRowModel::RowKindRole + 32;
