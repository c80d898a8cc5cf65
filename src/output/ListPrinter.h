#pragma once

#include "output/PrintDocument.h"

#include <string>
#include <vector>

// Prints a list view's rows into a print document, page by page.
//
// The cells carry the list markers of the screen: a first cell "<group>" or "<subgroup>"
// makes a header row (bold, on a band, across all columns), "<line>" a thin separator row;
// in ordinary cells "<b>" is bold, "<tab>" indents, "<green>", "<red>" and "<gray>" colour
// the text, "<proz>" followed by a number draws a bar of that percentage of the cell
// (red below 0), "<icon>" and a number draws nothing (pictures stay on the screen).
//
// Every page starts with the title (14 points bold), "Seite n von m" right-aligned on the
// title line, and the column headers in bold on a band with a line under it. The font
// starts at 12 points (or the minimum size when that is larger) and shrinks by whole points
// down to the minimum until the columns fit; if they still do not fit, the flexible column
// is narrowed, and after that every column is scaled to the printable width; a list
// narrower than the page gives the room left to its flexible column. A row never splits
// across pages.
struct ListTable
{
    std::string title;
    std::vector<std::string> headers;
    std::vector<int> align; // per column: 0 left, 1 centre, 2 right
    std::vector<std::vector<std::string>> rows;
    int flexibleColumn = 0;
};

struct ListPrintResult
{
    int fontSize = 0;
    int pages = 0;
    // The font had to shrink or the columns had to be cut: the user is told how the
    // minimum font size is chosen.
    bool adjusted = false;
};

// pageText is "Seite %d von %d" in the program's language.
ListPrintResult printList(const ListTable& list, PrintDocument& document, bool landscape, const PrintMargins& margins,
                          int minFontSize, const std::string& pageText);
