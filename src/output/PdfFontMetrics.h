#pragma once

#include <string_view>

// Text widths in the two fonts every PDF reader carries, Helvetica and Helvetica-Bold, for
// Windows-1252 text written in their WinAnsi encoding (the two encodings agree byte for byte
// on every printable character, so umlauts and the euro sign measure as they print).

// Width of one byte in thousandths of the font size.
int pdfCharWidth(unsigned char byte, bool bold);
// Sum of the byte widths in thousandths of the font size.
int pdfTextWidthThousandths(std::string_view text, bool bold);
// Width of a text at `size` points in whole points, truncated.
int pdfTextWidth(std::string_view text, bool bold, int size);
