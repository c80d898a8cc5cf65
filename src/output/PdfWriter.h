#pragma once

#include "output/PdfImage.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Our own PDF 1.4 writer: pages of lines, rectangles, texts and images in the two standard
// fonts Helvetica and Helvetica-Bold, with the page content ASCII85-encoded and pictures
// embedded. It knows nothing of print documents; PdfExport feeds it one.
//
// What it owns: the content stream of the page under construction, the finished pages, the
// images added so far and the drawing state (fill and stroke colour, font, size).
//
// Coordinates are whole points on an A4 page (595 × 842, or 842 × 595 in landscape) with y
// running down from the top edge, as the print document has it; the writer turns them into
// PDF's upward y. Colours are 0xRRGGBB. Texts are Windows-1252 bytes, written in the fonts'
// WinAnsi encoding, which agrees with Windows-1252 on every printable character.
//
// What it promises: every file it writes is a complete PDF 1.4 file with a correct
// cross-reference table; a document without any drawing still has one (empty) page.
class PdfWriter
{
public:
    // Text format flags (the print document's, plus two of the drawing routine).
    enum Format : int
    {
        AlignLeft = 0,
        AlignCenter = 1,
        AlignRight = 2,
        VCenter = 4,
        WordBreak = 0x10,
        SingleLine = 0x20,
        CalcRect = 0x400,
    };
    static constexpr int AlignMask = 3;

    struct Box
    {
        int left = 0;
        int top = 0;
        int right = 0;
        int bottom = 0;
        int width() const { return right - left; }
        int height() const { return bottom - top; }
    };

    explicit PdfWriter(bool landscape = false);

    bool isLandscape() const { return m_landscape; }
    int pageWidth() const { return m_landscape ? 842 : 595; }
    int pageHeight() const { return m_landscape ? 595 : 842; }

    // Content streams ASCII85-encoded (the default) or as plain operators.
    void setAscii85(bool on) { m_ascii85 = on; }
    // Texts cut at the right edge of their box (characters taken off the end, one stays).
    void setTextClipping(bool on) { m_textClipping = on; }

    // --- Drawing on the current page ----------------------------------------------
    void setFillColor(uint32_t rgb);
    void setStrokeColor(uint32_t rgb);
    // A line of the default width (1 point) in the stroke colour. End points above the
    // page's bottom edge are kept on the page.
    void line(int x1, int y1, int x2, int y2);
    // The outline of a rectangle in the stroke colour.
    void rectangle(const Box& box);
    // A rectangle filled with rgb; the fill colour is what it was before afterwards.
    void filledRectangle(const Box& box, uint32_t rgb);
    // Font of the following texts: Helvetica or Helvetica-Bold at a size in points (at
    // least 1).
    void selectFont(bool bold, int size);
    // A text in its box in the fill colour. Single-line texts are placed by the alignment
    // (a text wider than its box starts at the left edge) and, with VCenter, centred in the
    // box's height; others are broken into lines at line feeds and, with WordBreak, between
    // words. With CalcRect nothing is drawn. Answers the box the text takes: its left and top
    // as given, right at left + the widest line, bottom below the last line.
    Box text(std::string_view text, const Box& box, int format);
    // Adds an image to the document; answers its number (from 1) for image().
    int addImage(PdfImage image);
    // Draws image `number` stretched into the box; an unknown number draws nothing.
    void image(int number, const Box& box);
    // Ends the current page; a page without any drawing is left out.
    void endPage();

    // Finished pages so far (the page under construction not counted).
    int pageCount() const { return static_cast<int>(m_pages.size()); }

    // Ends the current page and assembles the whole file.
    std::string document();
    // Writes document() to path. On failure answers false with the reason (naming the path)
    // in error and leaves no partial file behind.
    bool save(const std::string& path, std::string& error);

    // Width of a text in whole points (truncated), from the font's own glyph widths.
    static int textWidth(std::string_view text, bool bold, int size);
    // "0.50" for 128: the colour component as the content stream writes it.
    static std::string colorComponent(unsigned value);

private:
    void placeLine(std::string_view text, int left, int right, int baseline, int format);
    void emitText(std::string_view text, int x, int baseline);
    std::string colorOperator(uint32_t rgb, const char* op) const;

    bool m_landscape = false;
    bool m_ascii85 = true;
    bool m_textClipping = false;
    std::string m_page;
    std::vector<std::string> m_pages;
    std::vector<PdfImage> m_images;
    uint32_t m_fillColor = 0;
    uint32_t m_strokeColor = 0;
    bool m_fillKnown = false;
    bool m_strokeKnown = false;
    bool m_bold = false;
    int m_size = 10;
};
