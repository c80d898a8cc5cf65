/*
 * Keeps the print document's display list and measures text for it. Each add method builds an Item
 * from the current colour, line width and face, appends it through addItem() and answers its
 * index; addRect() and addFramedRect() reuse addLine() and addFilledRect() and then change only
 * the kind. Pages are not stored but derived on each call from the page-break items by
 * pageSpans(). addImage() hands out image ids in order of a path's first use.
 */
#include "output/PrintDocument.h"

#include "output/PdfFontMetrics.h"

#include <algorithm>

PrintDocument::PrintDocument() = default;

void PrintDocument::reset()
{
    m_items.clear();
    m_images.clear();
    m_textColor = 0;
    m_lineColor = 0;
    m_lineWidth = 1;
    m_face = DefaultFace;
    m_landscape = false;
    m_multiPage = false;
    m_textClipping = false;
    m_printing = false;
    m_name.clear();
    m_pdfTarget.clear();
}

size_t PrintDocument::addItem(Item item)
{
    m_items.push_back(std::move(item));
    return m_items.size() - 1;
}

size_t PrintDocument::addLine(int x1, int y1, int x2, int y2)
{
    Item item;
    item.kind = ItemKind::Line;
    item.x1 = x1;
    item.y1 = y1;
    item.x2 = x2;
    item.y2 = y2;
    item.color = m_lineColor;
    item.lineWidth = m_lineWidth;
    return addItem(std::move(item));
}

size_t PrintDocument::addRect(int left, int top, int right, int bottom)
{
    const size_t index = addLine(left, top, right, bottom);
    m_items[index].kind = ItemKind::Rect;
    return index;
}

size_t PrintDocument::addFilledRect(int left, int top, int right, int bottom, uint32_t color)
{
    Item item;
    item.kind = ItemKind::FilledRect;
    item.x1 = left;
    item.y1 = top;
    item.x2 = right;
    item.y2 = bottom;
    item.color = color;
    item.lineWidth = m_lineWidth;
    return addItem(std::move(item));
}

size_t PrintDocument::addFramedRect(int left, int top, int right, int bottom, uint32_t color)
{
    const size_t index = addFilledRect(left, top, right, bottom, color);
    m_items[index].kind = ItemKind::FramedRect;
    return index;
}

size_t PrintDocument::addText(int left, int top, int right, int bottom, std::string text, int size, bool bold,
                              int format, bool underline, int angle)
{
    Item item;
    item.kind = ItemKind::Text;
    item.x1 = left;
    item.y1 = top;
    item.x2 = right;
    item.y2 = bottom;
    item.color = m_textColor;
    item.text = std::move(text);
    item.face = m_face;
    item.size = size;
    item.bold = bold;
    item.underline = underline;
    item.angle = angle;
    item.format = format;
    return addItem(std::move(item));
}

size_t PrintDocument::addImage(int left, int top, int right, int bottom, const std::string& path)
{
    // A new path gets id size + 1, so ids run 1, 2, 3 in order of first use, and a repeated path
    // reuses its id.
    int id = 0;
    for (const Image& image : m_images) {
        if (image.path == path)
            id = image.id;
    }
    if (id == 0) {
        id = static_cast<int>(m_images.size()) + 1;
        m_images.push_back({id, path});
    }
    Item item;
    item.kind = ItemKind::Image;
    item.x1 = left;
    item.y1 = top;
    item.x2 = right;
    item.y2 = bottom;
    item.image = id;
    return addItem(std::move(item));
}

void PrintDocument::addPageBreak()
{
    Item item;
    item.kind = ItemKind::PageBreak;
    addItem(std::move(item));
}

std::string PrintDocument::imagePath(int id) const
{
    for (const Image& image : m_images) {
        if (image.id == id)
            return image.path;
    }
    return {};
}

int PrintDocument::pageCount() const
{
    return 1 + static_cast<int>(std::count_if(m_items.begin(), m_items.end(),
                                              [](const Item& item) { return item.kind == ItemKind::PageBreak; }));
}

std::vector<PrintDocument::PageSpan> PrintDocument::pageSpans() const
{
    std::vector<PageSpan> spans;
    PageSpan current;
    for (size_t i = 0; i < m_items.size(); ++i) {
        // A break closes the span before it and belongs to neither span; a document ending with a
        // break gets a trailing empty span, and an empty document one span {0, 0}.
        if (m_items[i].kind == ItemKind::PageBreak) {
            current.last = i;
            spans.push_back(current);
            current.first = i + 1;
        }
    }
    current.last = m_items.size();
    spans.push_back(current);
    return spans;
}

bool PrintDocument::pageHasPrintableItem(int page) const
{
    const std::vector<PageSpan> spans = pageSpans();
    if (page < 0 || page >= static_cast<int>(spans.size()))
        return false;
    const PageSpan& span = spans[static_cast<size_t>(page)];
    for (size_t i = span.first; i < span.last; ++i) {
        // Image items keep the default colour 0, so they count as printable.
        if (m_items[i].color != NoColor)
            return true;
    }
    return false;
}

int PrintDocument::standardCharWidth(unsigned char c)
{
    // Every byte outside blank to "z" gets 500, control bytes and non-ASCII bytes included.
    if (c < 32 || c > 122)
        return 500;
    return pdfCharWidth(c, true);
}

PrintDocument::TextSize PrintDocument::measureText(std::string_view text, int size)
{
    long long units = 0;
    for (char c : text)
        units += standardCharWidth(static_cast<unsigned char>(c));
    TextSize result;
    // 35.4 / 10000 turns thousandths of the point size into tenths of a millimetre at 3.54 per
    // point. One byte of width 500 at 10 points gives 500 × 10 × 35.4 / 10000 = 17.7, truncated to
    // 17; the height at 10 points is 12 × 3.54 = 42.48, so 42.
    result.width = static_cast<int>(static_cast<double>(units) * size * 35.4 / 10000.0);
    result.height = static_cast<int>((size + size / 5) * 35.4 / 10.0);
    return result;
}

int PrintDocument::averageCharWidth(int size)
{
    // Measures all 36 bytes at once and then divides, truncating at both steps.
    return measureText("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", size).width / 36;
}

PrintDocument::PageFit PrintDocument::fitPage(int pageWidth, int pageHeight, double left, double top, double width,
                                              double height)
{
    PageFit fit;
    // A zero or negative size on either side gives scale 0, with the page placed at the
    // rectangle's corner.
    if (pageWidth <= 0 || pageHeight <= 0 || width <= 0 || height <= 0) {
        fit.scale = 0;
        fit.left = left;
        fit.top = top;
        return fit;
    }
    // The smaller ratio keeps the whole page on the device, and the spare room is split evenly: a
    // 2100 × 2970 page in a 1000 × 1000 rectangle at 0,0 gets scale about 0.337, width about 707,
    // left about 146 and top 0.
    fit.scale = std::min(width / pageWidth, height / pageHeight);
    fit.left = left + (width - pageWidth * fit.scale) / 2.0;
    fit.top = top + (height - pageHeight * fit.scale) / 2.0;
    return fit;
}
