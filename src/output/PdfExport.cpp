/*
 * Converts a print document to PDF with PdfWriter in two passes. First every picture the document
 * lists is loaded and registered with the writer. Then the items are replayed in order, with page
 * breaks ending pages and coordinates scaled from tenths of a millimetre to points. buildPdf
 * returns the bytes and ExportPdf saves them, each with its own writer, while the remaining
 * helpers build the file name and choose the folder for a mail attachment.
 */
#include "output/PdfExport.h"

#include "base/Cp1252.h"
#include "base/TextFill.h"
#include "base/Folders.h"
#include "base/MessageSink.h"
#include "base/StringTable.h"
#include "output/PdfWriter.h"
#include "output/PrintDocument.h"

#include <cstdio>
#include <filesystem>
#include <map>

namespace {

constexpr int ImageNotLoadedTextId = 96000;
constexpr int DefaultNameTextId = 29125;

// Tenths of a millimetre to whole points: an A4 page's 2100 tenths are its 595 points.
int points(int tenths)
{
    return static_cast<int>(static_cast<long long>(tenths) * 595 / 2100);
}

PdfWriter::Box box(const PrintDocument::Item& item)
{
    return {points(item.x1), points(item.y1), points(item.x2), points(item.y2)};
}

// Loads every picture before any item is drawn, so a missing file stops the export with nothing
// drawn, names that file in failedImage and leaves loadPdfImage's reason in error.
bool fillWriter(const PrintDocument& document, PdfWriter& writer, std::string& error, std::string& failedImage)
{
    writer.setTextClipping(document.textClipping());
    std::map<int, int> pdfNumber; // image id -> the writer's image number
    for (const PrintDocument::Image& image : document.images()) {
        PdfImage loaded;
        if (!loadPdfImage(image.path, loaded, error)) {
            failedImage = image.path;
            return false;
        }
        pdfNumber[image.id] = writer.addImage(std::move(loaded));
    }

    for (const PrintDocument::Item& item : document.items()) {
        // A break ends the current page; the items after it go on the next page.
        if (item.kind == PrintDocument::ItemKind::PageBreak) {
            writer.endPage();
            continue;
        }
        // Pictures carry no colour of their own, so they are the only items kept when their colour
        // is NoColor.
        if (item.color == PrintDocument::NoColor && item.kind != PrintDocument::ItemKind::Image) {
            continue;
        }
        switch (item.kind) {
        case PrintDocument::ItemKind::Line:
            writer.setStrokeColor(item.color);
            writer.line(points(item.x1), points(item.y1), points(item.x2), points(item.y2));
            break;
        case PrintDocument::ItemKind::Rect:
            writer.setStrokeColor(item.color);
            writer.rectangle(box(item));
            break;
        // A black outline is drawn at the item's box, then the item's colour fills the area one
        // point inside each edge, so the fill does not cover the outline.
        case PrintDocument::ItemKind::FramedRect: {
            writer.setStrokeColor(0x000000);
            const PdfWriter::Box outline = box(item);
            writer.rectangle(outline);
            writer.filledRectangle({outline.left + 1, outline.top + 1, outline.right - 1, outline.bottom - 1},
                                   item.color);
            break;
        }
        case PrintDocument::ItemKind::FilledRect:
            writer.filledRectangle(box(item), item.color);
            break;
        case PrintDocument::ItemKind::Text:
            writer.selectFont(item.bold, item.size);
            writer.setFillColor(item.color);
            writer.text(item.text, box(item), item.format);
            break;
        case PrintDocument::ItemKind::Image: {
            // An item whose picture id the document did not list is skipped without a message.
            const auto number = pdfNumber.find(item.image);
            if (number != pdfNumber.end()) {
                writer.image(number->second, box(item));
            }
            break;
        }
        case PrintDocument::ItemKind::PageBreak:
            break;
        }
    }
    return true;
}

} // namespace

bool buildPdf(const PrintDocument& document, std::string& bytes, std::string& error)
{
    PdfWriter writer(document.isLandscape());
    std::string failedImage;
    // On failure bytes is left as it was.
    if (!fillWriter(document, writer, error, failedImage)) {
        return false;
    }
    bytes = writer.document();
    return true;
}

bool ExportPdf(const PrintDocument& document, const std::string& path, std::string& error)
{
    PdfWriter writer(document.isLandscape());
    std::string failedImage;
    if (!fillWriter(document, writer, error, failedImage)) {
        // The user sees the file name through text 96000, and error still holds the loader's
        // reason for the caller.
        ShowMessage(LoadTextFilled(ImageNotLoadedTextId, {failedImage}), MessageStyle::IconWarning);
        return false;
    }
    // Nothing reaches the file until every item is drawn; if saving fails, its reason is in error.
    return writer.save(path, error);
}

std::string pdfFileName(const std::string& documentName)
{
    std::string name = documentName.empty() ? LoadText(DefaultNameTextId) : documentName;
    // Slashes, backslashes and control bytes below 0x20 become "-", so "a/b" gives "a-b.pdf".
    for (char& c : name) {
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20) {
            c = '-';
        }
    }
    // A name made only of dots, such as "..", would name a folder itself; the underscore turns it
    // into "_..", which then becomes "_...pdf".
    if (name.find_first_not_of('.') == std::string::npos) {
        name = "_" + name;
    }
    // The ending is checked in lowercase Windows-1252, so "Bericht.PDF" keeps its ending; the
    // conversion to UTF-8 comes last because the edits above work byte by byte.
    const std::string lower = toLowerCp1252(name);
    if (lower.size() < 4 || lower.compare(lower.size() - 4, 4, ".pdf") != 0) {
        name += ".pdf";
    }
    return cp1252ToUtf8(name);
}

std::string pdfMailPath(const std::string& fileName)
{
    std::error_code error;
    // The error_code overload does not throw; a missing folder and a failed query both fall back
    // to the data folder.
    if (std::filesystem::is_directory(GetTmpPath(), error)) {
        return GetTmpPath(fileName);
    }
    return GetDataPath(fileName);
}
