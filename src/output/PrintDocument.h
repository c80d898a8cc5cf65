#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The one target of all printing, preview and PDF output: A4 pages in tenths of a
// millimetre holding a display list of drawing items, free of any toolkit.
//
// What it owns: the items in drawing order (a page break item separates the pages), the
// image list (id and file name; the image itself is loaded by whoever draws it), the
// drawing state that new items take (text colour, line colour, line width, face), the page
// orientation, and three flags of the document as a whole (several pages, printing in
// progress, clip texts to their boxes) plus the document's name and a PDF target.
//
// What it promises:
// - Coordinates are tenths of a millimetre from the top-left corner of the page: a portrait
//   page is 2100 × 2970, a landscape page 2970 × 2100. Items are stored as given; nothing
//   is clipped or reordered.
// - Page n (from 0) is the run of items after the n-th page break up to the next one; the
//   page count is 1 + the number of page breaks, so an empty document has one empty page.
// - Colours are 0xRRGGBB. NoColor (RGB 1,1,1) marks an item that is not printed (a preview
//   shows it grey).
// - Text is Windows-1252 bytes, as every text of the program. measureText() gives the size
//   a text takes when drawn in the document's face, from the Helvetica-Bold widths of the
//   standard PDF fonts (which Arial and Liberation Sans share), so a layout made here fits
//   the same on paper, on the screen and in a PDF.
// - A reset() gives an empty portrait document with the state below.
class PrintDocument
{
public:
    static constexpr int A4Short = 2100; // tenths of a millimetre
    static constexpr int A4Long = 2970;
    static constexpr uint32_t NoColor = 0x010101;
    static constexpr const char* DefaultFace = "Arial";

    enum class ItemKind
    {
        Line = 1,       // from (x1, y1) to (x2, y2)
        Rect = 2,       // outline of the rectangle x1,y1 - x2,y2
        FilledRect = 3, // the rectangle filled with the colour
        FramedRect = 4, // a black outline, the inside filled with the colour
        Text = 5,       // text in the box x1,y1 - x2,y2 with format, face, size, bold ...
        Image = 6,      // image `image` of the image list stretched into the rectangle
        PageBreak = 7,
    };

    // Format flags of a text item. The horizontal alignment is the low two bits.
    enum Format : int
    {
        AlignLeft = 0,
        AlignCenter = 1,
        AlignRight = 2,
        VCenter = 4,
        SingleLine = 0x20,
    };
    static constexpr int AlignMask = 3;

    struct Item
    {
        ItemKind kind = ItemKind::Line;
        int x1 = 0;
        int y1 = 0;
        int x2 = 0;
        int y2 = 0;
        uint32_t color = 0;
        std::string text;
        std::string face;
        int size = 10; // points
        bool bold = false;
        bool underline = false;
        int angle = 0; // degrees, counter-clockwise
        int format = 0;
        int image = 0;     // image id, 1 and up
        int lineWidth = 1; // device units; only a printer honours it
    };

    struct Image
    {
        int id = 0;
        std::string path; // the file the image is loaded from
    };

    // [first, last) indices into items() of one page, page breaks excluded.
    struct PageSpan
    {
        size_t first = 0;
        size_t last = 0;
    };

    struct TextSize
    {
        int width = 0;
        int height = 0;
    };

    // Where a page lands on a device: point (x, y) of the page maps to
    // (left + x × scale, top + y × scale).
    struct PageFit
    {
        double scale = 1.0;
        double left = 0.0;
        double top = 0.0;
    };

    PrintDocument();

    // Empties items and images; portrait; text and line colour black, line width 1, face
    // "Arial"; flags off, name and PDF target empty.
    void reset();

    void setLandscape(bool landscape) { m_landscape = landscape; }
    bool isLandscape() const { return m_landscape; }
    int pageWidth() const { return m_landscape ? A4Long : A4Short; }
    int pageHeight() const { return m_landscape ? A4Short : A4Long; }

    // State that new items take.
    void setTextColor(uint32_t color) { m_textColor = color; }
    void setLineColor(uint32_t color) { m_lineColor = color; }
    void setLineWidth(int width) { m_lineWidth = width; }
    void setFace(std::string face) { m_face = std::move(face); }
    uint32_t textColor() const { return m_textColor; }
    uint32_t lineColor() const { return m_lineColor; }
    const std::string& face() const { return m_face; }

    // Items. Lines and outlines take the line colour and width, texts the text colour and
    // face; filled rectangles name their colour. Every add answers the item's index.
    size_t addLine(int x1, int y1, int x2, int y2);
    size_t addRect(int left, int top, int right, int bottom);
    size_t addFilledRect(int left, int top, int right, int bottom, uint32_t color);
    size_t addFramedRect(int left, int top, int right, int bottom, uint32_t color);
    size_t addText(int left, int top, int right, int bottom, std::string text, int size, bool bold,
                   int format = AlignLeft | VCenter | SingleLine, bool underline = false, int angle = 0);
    // Registers the image file (once per path) and adds an item drawing it into the
    // rectangle; answers the item's index.
    size_t addImage(int left, int top, int right, int bottom, const std::string& path);
    void addPageBreak();
    // Appends any item as it is (the PDF writer's tests and imports of other layouts).
    size_t addItem(Item item);

    const std::vector<Item>& items() const { return m_items; }
    const std::vector<Image>& images() const { return m_images; }
    // The file of image id, empty when there is none.
    std::string imagePath(int id) const;

    int pageCount() const;
    // The items of every page in order; always at least one span.
    std::vector<PageSpan> pageSpans() const;
    // Whether page n (from 0) holds an item that prints (a colour other than NoColor).
    bool pageHasPrintableItem(int page) const;

    // Several pages: a print dialog offers the page range.
    void setMultiPage(bool on) { m_multiPage = on; }
    bool isMultiPage() const { return m_multiPage || pageCount() > 1; }
    // Texts are cut to their box (list printing sets it; the PDF writer honours it).
    void setTextClipping(bool on) { m_textClipping = on; }
    bool textClipping() const { return m_textClipping; }
    void setPrinting(bool on) { m_printing = on; }
    bool isPrinting() const { return m_printing; }
    // Name of the print job and default PDF file name.
    void setName(std::string name) { m_name = std::move(name); }
    const std::string& name() const { return m_name; }
    void setPdfTarget(std::string path) { m_pdfTarget = std::move(path); }
    const std::string& pdfTarget() const { return m_pdfTarget; }

    // --- Measuring ---------------------------------------------------------------
    // Width of one byte in thousandths of the font size: the PDF writer's Helvetica-Bold
    // width for the bytes from blank to "z", 500 for every other byte.
    static int standardCharWidth(unsigned char c);
    // Size of a text at `size` points in tenths of a millimetre: width = sum of the byte
    // widths × size × 35.4 / 10000, height = (size + size / 5) × 35.4 / 10, both truncated.
    static TextSize measureText(std::string_view text, int size);
    // Width of "A…Z0…9" at `size` points divided by 36: the character unit of layouts.
    static int averageCharWidth(int size);

    // --- Devices -----------------------------------------------------------------
    // The largest scale at which a page of pageWidth × pageHeight fits the device rectangle,
    // centred in the direction with room to spare.
    static PageFit fitPage(int pageWidth, int pageHeight, double left, double top, double width, double height);
    PageFit fitPage(double left, double top, double width, double height) const
    {
        return fitPage(pageWidth(), pageHeight(), left, top, width, height);
    }
    // Height of a text item's font on the device (positive; the size's em height).
    static double fontHeight(int size, double scale) { return size * 254.0 / 72.0 * scale; }

private:
    std::vector<Item> m_items;
    std::vector<Image> m_images;
    uint32_t m_textColor = 0;
    uint32_t m_lineColor = 0;
    int m_lineWidth = 1;
    std::string m_face = DefaultFace;
    bool m_landscape = false;
    bool m_multiPage = false;
    bool m_textClipping = false;
    bool m_printing = false;
    std::string m_name;
    std::string m_pdfTarget;
};

// Print margins in millimetres: left, top, right, bottom.
struct PrintMargins
{
    int left = 10;
    int top = 10;
    int right = 10;
    int bottom = 10;
};
