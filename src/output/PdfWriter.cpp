/*
 * Turns drawing calls into a PDF 1.4 file. Each drawing method appends content-stream operators to
 * the page under construction, turning the caller's downward y into PDF's upward y by subtracting
 * it from pageHeight(). endPage() moves a non-empty stream into the finished pages and forgets the
 * known colours, so the next stream sets its own. document() then numbers and writes the objects
 * in a fixed order: catalog 1, outlines 2, page tree 3, a page and its content stream per page
 * from 4, one shared resource dictionary, two fonts, the images and the palettes of indexed
 * images. It ends with the cross-reference table and trailer, whose offsets it records as each
 * object starts.
 */
#include "output/PdfWriter.h"

#include "output/Ascii85.h"
#include "output/PdfFontMetrics.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// Formats into a fixed 128-byte buffer and appends what snprintf wrote: output longer than 127
// characters is cut, and a negative result (an encoding error) appends nothing.
void appendf(std::string& out, const char* format, auto... values)
{
    char buffer[128];
    const int length = std::snprintf(buffer, sizeof buffer, format, values...);
    out.append(buffer, static_cast<size_t>(std::clamp(length, 0, static_cast<int>(sizeof buffer) - 1)));
}

// A PDF literal string: the parentheses and the backslash are escaped, and so are control
// bytes (a tab or a line break would otherwise be taken apart by readers and show as
// missing glyphs); every other byte stands for itself in WinAnsi.
void appendLiteral(std::string& out, std::string_view text)
{
    out.push_back('(');
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '(' || c == ')' || c == '\\') {
            out.push_back('\\');
            out.push_back(c);
        } else if (byte < 0x20) {
            // A control byte becomes a three-digit octal escape; a tab (9), for example, is
            // written as \011.
            appendf(out, "\\%03o", static_cast<unsigned>(byte));
        } else {
            out.push_back(c);
        }
    }
    out.push_back(')');
}

// Lines of a multi-line text: a line feed ends a line, carriage returns are dropped, and
// with word breaking a line also ends before the word that would make it too wide.
std::vector<std::string> breakLines(std::string_view text, bool wordBreak, bool bold, int size, int width)
{
    std::vector<std::string> lines;
    std::string current;
    bool hasWord = false;
    size_t at = 0;
    // Runs while at <= size so the piece after the last separator is handled too: an empty text
    // yields one empty line, and a text ending in a line feed gets an empty last line. Spaces and
    // line feeds separate words; two spaces in a row give an empty word, so the doubled space is
    // kept.
    while (at <= text.size()) {
        const size_t end = std::min(text.find_first_of(" \n", at), text.size());
        std::string word;
        for (size_t i = at; i < end; ++i) {
            if (text[i] != '\r') {
                word.push_back(text[i]);
            }
        }
        // A break happens only between words, measured on the line as it would be with the word
        // added; a single word wider than the box stays alone on its line.
        if (hasWord && wordBreak && PdfWriter::textWidth(current + " " + word, bold, size) > width) {
            lines.push_back(std::move(current));
            current.clear();
            hasWord = false;
        }
        if (hasWord) {
            current.push_back(' ');
        }
        current += word;
        hasWord = true;
        // A line feed ends the line after its word, so the next word starts a fresh line.
        if (end < text.size() && text[end] == '\n') {
            lines.push_back(std::move(current));
            current.clear();
            hasWord = false;
        }
        at = end + 1;
    }
    if (hasWord) {
        lines.push_back(std::move(current));
    }
    return lines;
}

} // namespace

PdfWriter::PdfWriter(bool landscape) : m_landscape(landscape) {}

std::string PdfWriter::colorComponent(unsigned value)
{
    // The component rounded to two decimals by way of thousandths: 255 -> 1.00, 128 -> 0.50.
    const unsigned hundredths = (std::min(value, 255u) * 1000 / 256 + 5) / 10;
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%u.%02u", hundredths / 100, hundredths % 100);
    return buffer;
}

std::string PdfWriter::colorOperator(uint32_t rgb, const char* op) const
{
    return colorComponent((rgb >> 16) & 0xFF) + " " + colorComponent((rgb >> 8) & 0xFF) + " " +
           colorComponent(rgb & 0xFF) + " " + op + "\r\n";
}

// Emits rg only when the colour differs from the one last set in this page's stream; the top byte
// is masked off first, so only the RGB part is compared.
void PdfWriter::setFillColor(uint32_t rgb)
{
    rgb &= 0xFFFFFF;
    if (m_fillKnown && m_fillColor == rgb) {
        return;
    }
    m_page += colorOperator(rgb, "rg");
    m_fillColor = rgb;
    m_fillKnown = true;
}

void PdfWriter::setStrokeColor(uint32_t rgb)
{
    rgb &= 0xFFFFFF;
    if (m_strokeKnown && m_strokeColor == rgb) {
        return;
    }
    m_page += colorOperator(rgb, "RG");
    m_strokeColor = rgb;
    m_strokeKnown = true;
}

// Each y becomes pageHeight() - y, held at 0, so a point below the page's bottom edge lands on it;
// x is written as given.
void PdfWriter::line(int x1, int y1, int x2, int y2)
{
    const int h = pageHeight();
    appendf(m_page, "%d %d m\r\n%d %d l\r\nS\r\n", x1, std::max(0, h - y1), x2, std::max(0, h - y2));
}

void PdfWriter::rectangle(const Box& box)
{
    // re takes the lower-left corner, which in the caller's downward y is box.bottom, hence y =
    // pageHeight() - bottom; the height is positive when bottom > top.
    appendf(m_page, "%d %d %d %d re\r\nS\r\n", box.left, pageHeight() - box.bottom, box.width(), box.height());
}

void PdfWriter::filledRectangle(const Box& box, uint32_t rgb)
{
    // Only a colour already emitted in this stream is restored; with none known, rgb stays the
    // current and known fill colour.
    const bool restore = m_fillKnown;
    const uint32_t previous = m_fillColor;
    setFillColor(rgb);
    appendf(m_page, "%d %d %d %d re\r\nf\r\n", box.left, pageHeight() - box.bottom, box.width(), box.height());
    if (restore) {
        setFillColor(previous);
    }
}

void PdfWriter::selectFont(bool bold, int size)
{
    m_bold = bold;
    m_size = std::max(1, size);
}

int PdfWriter::textWidth(std::string_view text, bool bold, int size)
{
    return pdfTextWidth(text, bold, size);
}

void PdfWriter::emitText(std::string_view text, int x, int baseline)
{
    // F0 and F1 are the names the resource dictionary gives Helvetica and Helvetica-Bold; Td moves
    // to x and the baseline in PDF coordinates.
    appendf(m_page, "BT\r\n/F%d %d Tf\r\n%d %d Td\r\n", m_bold ? 1 : 0, m_size, x, baseline);
    appendLiteral(m_page, text);
    m_page += " Tj\r\nET\r\n";
}

// One line of text on a baseline (PDF coordinates), placed and clipped within left..right.
void PdfWriter::placeLine(std::string_view text, int left, int right, int baseline, int format)
{
    // Clipping drops bytes from the end until the text fits or one byte is left.
    if (m_textClipping) {
        while (text.size() > 1 && textWidth(text, m_bold, m_size) > right - left) {
            text.remove_suffix(1);
        }
    }
    if (text.empty()) {
        return;
    }
    const int width = textWidth(text, m_bold, m_size);
    int x = left;
    // A line never starts left of the box: centred with left 100, right 200 and width 40 gives x =
    // 100 + 60 / 2 = 130, while a 150-wide text gives 100.
    if ((format & AlignMask) == AlignRight) {
        x = std::max(left, right - width);
    } else if ((format & AlignMask) == AlignCenter) {
        x = std::max(left, left + (right - left - width) / 2);
    }
    emitText(text, x, baseline);
}

PdfWriter::Box PdfWriter::text(std::string_view text, const Box& box, int format)
{
    // The box edges in PDF's upward y; the first baseline lies m_size points below boxTop.
    const int boxBottom = pageHeight() - box.bottom;
    int boxTop = pageHeight() - box.top;
    Box taken = box;
    const bool draw = (format & CalcRect) == 0;

    if (format & SingleLine) {
        // VCenter moves the line down by half the spare room: a box 30 high at size 10 leaves free
        // = 20, so the baseline lands 20 below the top instead of 10. Room of 1 or less is
        // ignored.
        if (format & VCenter) {
            const int free = boxTop - m_size - boxBottom;
            if (free > 1) {
                boxTop -= free / 2;
            }
        }
        if (draw) {
            placeLine(text, box.left, box.right, boxTop - m_size, format);
        }
        // The answer is in the caller's downward y and measures the whole text even when clipping
        // shortened what was drawn; it is computed with CalcRect as well.
        taken.right = box.left + textWidth(text, m_bold, m_size);
        taken.bottom = box.top + m_size;
        return taken;
    }

    // Line height is 1.2 × size, truncated: 12 at size 10, 13 at size 11.
    const int lineHeight = m_size + m_size * 200 / 1000;
    std::vector<std::string> lines = breakLines(text, (format & WordBreak) != 0, m_bold, m_size, box.width());
    if (m_textClipping) {
        // Only whole lines that fit stay, and at least one: a box 50 high at size 10 keeps 50 / 12
        // = 4 lines.
        const size_t fit = static_cast<size_t>(std::max(1, (boxTop - boxBottom) / lineHeight));
        if (lines.size() > fit) {
            lines.resize(fit);
        }
    }
    int widest = 0;
    int baseline = boxTop - m_size;
    for (const std::string& line : lines) {
        widest = std::max(widest, textWidth(line, m_bold, m_size));
        if (draw) {
            placeLine(line, box.left, box.right, baseline, format);
        }
        baseline -= lineHeight;
    }
    taken.right = box.left + widest;
    // The bottom counts only the lines kept after clipping, each lineHeight tall, below box.top.
    taken.bottom = box.top + static_cast<int>(lines.size()) * lineHeight;
    return taken;
}

// Numbers run from 1 in order of adding; document() names image k /Imk, so image() refers to the
// same position in m_images.
int PdfWriter::addImage(PdfImage image)
{
    m_images.push_back(std::move(image));
    return static_cast<int>(m_images.size());
}

void PdfWriter::image(int number, const Box& box)
{
    if (number < 1 || number > static_cast<int>(m_images.size())) {
        return;
    }
    // q and Q confine the transform to this image; the cm matrix scales the unit square an image
    // fills to the box's width and height and moves it to the box's lower-left corner,
    // pageHeight() - top - height.
    appendf(m_page, "q\r\n%d 0 0 %d %d %d cm\r\n/Im%d Do\r\nQ\r\n", box.width(), box.height(), box.left,
            pageHeight() - box.top - box.height(), number);
}

void PdfWriter::endPage()
{
    if (!m_page.empty()) {
        m_pages.push_back(std::move(m_page));
    }
    m_page.clear();
    // A new content stream starts from the default graphics state.
    m_fillKnown = false;
    m_strokeKnown = false;
}

std::string PdfWriter::document()
{
    endPage();
    if (m_pages.empty()) {
        // A PDF without pages is refused by most readers; an empty document is one blank page.
        m_pages.emplace_back();
    }

    const int pages = static_cast<int>(m_pages.size());
    // Objects from 4 come in pairs per page (page i is 4 + 2i, its content 5 + 2i), so resources
    // follow at 2 × pages + 4, the fonts at +1 and +2, and image k at resources + 2 + k. One page
    // with one indexed image gives resources 6, fonts 7 and 8, image 9 and colour space 10.
    const int resources = 2 * pages + 4;
    const int images = static_cast<int>(m_images.size());
    // Palette images point to a colour space object each, numbered after the images.
    std::vector<int> colorSpaceOf(m_images.size(), 0);
    int nextObject = resources + 3 + images;
    for (size_t k = 0; k < m_images.size(); ++k) {
        if (m_images[k].kind == PdfImage::Kind::Indexed) {
            colorSpaceOf[k] = nextObject++;
        }
    }
    const int objectCount = nextObject - 1;

    std::string out;
    // A size estimate only: ASCII85 turns four bytes into five, plus room for each object's
    // dictionary.
    size_t reserve = 4096;
    for (const std::string& page : m_pages) {
        reserve += page.size() * 5 / 4 + 200;
    }
    for (const PdfImage& image : m_images) {
        reserve += image.data.size() * 5 / 4 + 400;
    }
    out.reserve(reserve);
    // Indexed by object number; entry 0 stays unused because object 0 is the free head of the
    // cross-reference table.
    std::vector<size_t> offsets(static_cast<size_t>(objectCount) + 1, 0);
    const auto startObject = [&](int number) {
        offsets[static_cast<size_t>(number)] = out.size();
        appendf(out, "%d 0 obj\r\n", number);
    };

    // The second line marks the file as binary for programs that guess.
    out += "%PDF-1.4\r\n%\xE2\xE3\xCF\xD3\r\n";
    startObject(1);
    out += "<< /Type /Catalog\r\n/Outlines 2 0 R\r\n/Pages 3 0 R\r\n>>\r\nendobj\r\n";
    startObject(2);
    out += "<< /Type /Outlines\r\n/Count 0\r\n>>\r\nendobj\r\n";
    startObject(3);
    out += "<< /Type /Pages\r\n/Kids [";
    for (int i = 0; i < pages; ++i) {
        appendf(out, "%d 0 R\r\n", 4 + 2 * i);
    }
    appendf(out, "]\r\n/Count %d\r\n>>\r\nendobj\r\n", pages);

    std::string encoded;
    for (int i = 0; i < pages; ++i) {
        startObject(4 + 2 * i);
        appendf(out,
                "<< /Type /Page\r\n/Parent 3 0 R\r\n/MediaBox [0 0 %d %d]\r\n/Contents %d 0 R\r\n/Resources %d 0 "
                "R\r\n>>\r\nendobj\r\n",
                pageWidth(), pageHeight(), 5 + 2 * i, resources);
        startObject(5 + 2 * i);
        const std::string& page = m_pages[static_cast<size_t>(i)];
        // /Length is the byte count of the stream as stored, the encoded size when ASCII85 is on.
        if (m_ascii85) {
            encoded.clear();
            appendAscii85(encoded, page);
            appendf(out, "<< /Length %zu\r\n/Filter /ASCII85Decode >>\r\nstream\r\n", encoded.size());
            out += encoded;
        } else {
            appendf(out, "<< /Length %zu >>\r\nstream\r\n", page.size());
            out += page;
        }
        out += "\r\nendstream\r\nendobj\r\n";
    }

    startObject(resources);
    out += "<< /ProcSet [/PDF /Text /ImageB /ImageC /ImageI]\r\n/Font <<\r\n";
    appendf(out, "/F0 %d 0 R\r\n/F1 %d 0 R\r\n>>\r\n", resources + 1, resources + 2);
    // The names /Im1 to /ImN match image(); colour spaces are named /Cs after their object number,
    // while each image dictionary refers to its palette object directly.
    if (images > 0) {
        out += "/XObject <<\r\n";
        for (int k = 1; k <= images; ++k) {
            appendf(out, "/Im%d %d 0 R\r\n", k, resources + 2 + k);
        }
        out += ">>\r\n";
        std::string spaces;
        for (const int space : colorSpaceOf) {
            if (space != 0) {
                appendf(spaces, "/Cs%d %d 0 R\r\n", space, space);
            }
        }
        if (!spaces.empty()) {
            out += "/ColorSpace <<\r\n" + spaces + ">>\r\n";
        }
    }
    out += ">>\r\nendobj\r\n";

    const char* fontNames[2] = {"Helvetica", "Helvetica-Bold"};
    for (int f = 0; f < 2; ++f) {
        startObject(resources + 1 + f);
        appendf(out,
                "<< /Type /Font\r\n/Subtype /Type1\r\n/Name /F%d\r\n/BaseFont /%s\r\n/Encoding "
                "/WinAnsiEncoding\r\n>>\r\nendobj\r\n",
                f, fontNames[f]);
    }

    // JPEG bytes go out unchanged under /DCTDecode, with a colour space from their component count
    // (1 grey, 4 CMYK, any other RGB); RGB and palette data are ASCII85-encoded, so every kind
    // declares 8 bits per component.
    for (int k = 1; k <= images; ++k) {
        const PdfImage& image = m_images[static_cast<size_t>(k - 1)];
        std::string colorSpace = "/DeviceRGB";
        std::string filter = "/ASCII85Decode";
        std::string extra;
        encoded.clear();
        const std::string* data = &encoded;
        switch (image.kind) {
        case PdfImage::Kind::Jpeg:
            colorSpace = image.components == 1 ? "/DeviceGray" : image.components == 4 ? "/DeviceCMYK" : "/DeviceRGB";
            filter = "/DCTDecode";
            data = &image.data;
            break;
        case PdfImage::Kind::Indexed:
            colorSpace = std::to_string(colorSpaceOf[static_cast<size_t>(k - 1)]) + " 0 R";
            appendAscii85(encoded, image.data);
            break;
        case PdfImage::Kind::Rgb:
            appendAscii85(encoded, image.data);
            break;
        }
        startObject(resources + 2 + k);
        appendf(out, "<< /Type /XObject\r\n/Subtype /Image\r\n/Name /Im%d\r\n/Width %d\r\n/Height %d\r\n", k,
                image.width, image.height);
        out += "/ColorSpace " + colorSpace + "\r\n/BitsPerComponent 8\r\n/Filter " + filter + "\r\n";
        appendf(out, "/Length %zu\r\n>>\r\nstream\r\n", data->size());
        out += *data;
        out += "\r\nendstream\r\nendobj\r\n";
    }

    for (size_t k = 0; k < m_images.size(); ++k) {
        if (colorSpaceOf[k] == 0) {
            continue;
        }
        const PdfImage& image = m_images[k];
        startObject(colorSpaceOf[k]);
        // The indexed space is [/Indexed /DeviceRGB hival <hex>], hival being the highest index
        // (15 for 16 entries), followed by six hex digits per entry.
        appendf(out, "[ /Indexed /DeviceRGB %zu <", image.palette.size() - 1);
        for (size_t i = 0; i < image.palette.size(); ++i) {
            const uint32_t rgb = image.palette[i];
            appendf(out, i == 0 ? "%02X%02X%02X" : " %02X%02X%02X", (rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
        }
        out += ">]\r\nendobj\r\n";
    }

    // Each xref entry holds the object's byte offset in ten digits and generation 0, 20 bytes with
    // the CR LF; entry 0 is the free-list head with generation 65535. startxref gives the offset
    // of the xref keyword, and %%%% prints as %%.
    const size_t xref = out.size();
    appendf(out, "xref\r\n0 %d\r\n0000000000 65535 f\r\n", objectCount + 1);
    for (int number = 1; number <= objectCount; ++number) {
        appendf(out, "%010zu 00000 n\r\n", offsets[static_cast<size_t>(number)]);
    }
    appendf(out, "trailer\r\n<< /Size %d\r\n/Root 1 0 R\r\n>>\r\nstartxref\r\n%zu\r\n%%%%EOF\r\n", objectCount + 1,
            xref);
    return out;
}

bool PdfWriter::save(const std::string& path, std::string& error)
{
    const std::string bytes = document();
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // errno is saved before fclose can change it; when the write succeeded but closing failed,
    // fclose's errno is reported. Either failure removes the partial file.
    const int writeErrno = errno;
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        error = path + ": " + std::strerror(written ? errno : writeErrno);
        std::remove(path.c_str());
        return false;
    }
    return true;
}
