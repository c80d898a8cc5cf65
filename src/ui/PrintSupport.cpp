/*
 * Paints a PrintDocument's items with QPainter and drives printing, PDF output and list printing
 * through Qt. paintPageOn does the shared work: it looks up the items that belong to a page, fits
 * the document's page into a target rectangle and hands each item to paintItem, which maps
 * document coordinates through that fit. paintPage uses it for the screen, and printOn uses it
 * page by page on a QPrinter that is already set up; printWithDialog and printToPdf prepare a
 * printer before calling printOn. listFromModel turns a Qt item model into a ListTable, which
 * printListModel lays out with printList and prints. addChartPicture renders a chart to a JPEG
 * file that the document then refers to as an image.
 */
#include "ui/PrintSupport.h"

#include "base/TextFill.h"
#include "base/Folders.h"
#include "base/MessageSink.h"
#include "base/StringTable.h"
#include "store/Stammdaten.h"
#include "ui/Theme.h"
#include "ui/UiText.h"

#include <QAbstractItemModel>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QWidget>
#include <algorithm>
#include <filesystem>
#include <system_error>

namespace {

constexpr int PageTextId = 29000;
constexpr int FontHintId = 352;
constexpr int PrintFailedId = 95021;

// Turns a PrintDocument format into Qt flags, always single-line. For example, AlignRight with
// VCenter gives TextSingleLine | AlignRight | AlignVCenter, and a format with no alignment bits
// becomes left and top.
int qtAlignment(int format)
{
    int flags = Qt::TextSingleLine;
    switch (format & PrintDocument::AlignMask) {
    case PrintDocument::AlignCenter:
        flags |= Qt::AlignHCenter;
        break;
    case PrintDocument::AlignRight:
        flags |= Qt::AlignRight;
        break;
    default:
        flags |= Qt::AlignLeft;
        break;
    }
    flags |= (format & PrintDocument::VCenter) ? Qt::AlignVCenter : Qt::AlignTop;
    return flags;
}

// preview and printer change only the colourless items and the line widths. Every position goes
// through fit, so with fit.left 10 and fit.scale 0.5 a document x of 100 lands at 60.
void paintItem(QPainter& p, const PrintDocument& doc, const PrintDocument::Item& item,
               const PrintDocument::PageFit& fit, bool preview, bool printer)
{
    // Items without a colour are dropped on paper, except filled and framed rectangles, which
    // still need their fill. Such items, and every colourless item in the preview, are drawn in
    // light grey.
    if (item.color == PrintDocument::NoColor && !preview && item.kind != PrintDocument::ItemKind::FilledRect &&
        item.kind != PrintDocument::ItemKind::FramedRect)
        return;
    const QColor colour = item.color == PrintDocument::NoColor ? QColor(224, 224, 224) : Theme::fromRgb(item.color);
    auto at = [&](int x, int y) { return QPointF(fit.left + x * fit.scale, fit.top + y * fit.scale); };
    const QRectF rect(at(item.x1, item.y1), at(item.x2, item.y2));
    // Widths are given in device units for printers; on a screen a line is one pixel.
    const double lineWidth = printer ? std::max(1, item.lineWidth) : 1.0;
    switch (item.kind) {
    case PrintDocument::ItemKind::Line:
        p.setPen(QPen(colour, lineWidth));
        p.drawLine(at(item.x1, item.y1), at(item.x2, item.y2));
        break;
    case PrintDocument::ItemKind::Rect:
        p.setPen(QPen(colour, lineWidth));
        p.setBrush(Qt::NoBrush);
        p.drawRect(rect.normalized());
        break;
    case PrintDocument::ItemKind::FilledRect:
        p.fillRect(rect.normalized(), colour);
        break;
    case PrintDocument::ItemKind::FramedRect:
        p.setPen(QPen(Qt::black, 1.0));
        p.setBrush(colour);
        p.drawRect(rect.normalized());
        break;
    case PrintDocument::ItemKind::Text: {
        // An empty face falls back to the document's default face.
        QFont font(fromAnsi(item.face.empty() ? std::string(PrintDocument::DefaultFace) : item.face));
        // The scaled height is rounded to the nearest pixel and kept at 1 or more, because a pixel
        // size must be positive.
        font.setPixelSize(std::max(1, static_cast<int>(PrintDocument::fontHeight(item.size, fit.scale) + 0.5)));
        font.setBold(item.bold);
        font.setUnderline(item.underline);
        font.setStyleStrategy(QFont::PreferAntialias);
        p.setFont(font);
        p.setPen(colour);
        const QString text = fromAnsi(item.text);
        // Rotated text is drawn from the box's top-left corner, with its baseline one ascent below
        // it. Because the y axis points down, negating the angle turns the text counter-clockwise
        // for a positive angle. Alignment and clipping do not apply to rotated text.
        if (item.angle != 0) {
            p.save();
            p.translate(rect.topLeft());
            p.rotate(-item.angle);
            p.drawText(QPointF(0, p.fontMetrics().ascent()), text);
            p.restore();
        } else {
            QRectF box = rect.normalized();
            // A text wider than its box keeps its start: right and centred texts begin at the
            // box's left edge instead of running out to the left.
            int flags = qtAlignment(item.format);
            if (p.fontMetrics().horizontalAdvance(text) > box.width())
                flags = (flags & ~Qt::AlignHorizontal_Mask) | Qt::AlignLeft;
            // TextDontClip lets text run past its box unless the document asks for clipping; then
            // the painter's clip rectangle cuts the text at the box. Save and restore keep that
            // clip from reaching later items.
            if (doc.textClipping()) {
                p.save();
                p.setClipRect(box);
                p.drawText(box, flags | Qt::TextDontClip, text);
                p.restore();
            } else {
                p.drawText(box, flags | Qt::TextDontClip, text);
            }
        }
        break;
    }
    case PrintDocument::ItemKind::Image: {
        // The image is loaded from its path on every paint, and a file that cannot be read leaves
        // its rectangle empty.
        const QImage image(QString::fromStdString(doc.imagePath(item.image)));
        if (!image.isNull())
            p.drawImage(rect.normalized(), image);
        break;
    }
    case PrintDocument::ItemKind::PageBreak:
        break;
    }
}

} // namespace

namespace PrintSupport {

// The four stored values are passed to PrintMargins in the order they come.
PrintMargins storedMargins()
{
    const std::array<int, 4> m = CStammdaten().GetDruckenRand();
    return PrintMargins{m[0], m[1], m[2], m[3]};
}

// The painter's state is saved and restored, so the render hints and pens set for items do not
// reach the caller. A page index outside the document's spans draws nothing; otherwise the
// half-open range first..last of that page's span is painted.
static void paintPageOn(QPainter& painter, const PrintDocument& document, int page, const QRectF& target, bool preview,
                        bool printer)
{
    const auto spans = document.pageSpans();
    if (page < 0 || page >= static_cast<int>(spans.size()))
        return;
    const PrintDocument::PageFit fit = document.fitPage(target.left(), target.top(), target.width(), target.height());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    const auto& span = spans[static_cast<size_t>(page)];
    for (size_t i = span.first; i < span.last; ++i)
        paintItem(painter, document, document.items()[i], fit, preview, printer);
    painter.restore();
}

void paintPage(QPainter& painter, const PrintDocument& document, int page, const QRectF& target, bool preview)
{
    paintPageOn(painter, document, page, target, preview, false);
}

// fromPage and toPage are 1-based, and 0 leaves that end open; with fromPage 2, toPage 3 and five
// pages, only indexes 1 and 2 print. The painter begins on the first page that gets a sheet, and
// each later page opens with newPage. A run with nothing printable therefore starts no job and
// answers true.
bool printOn(QPrinter& printer, const PrintDocument& document, int fromPage, int toPage)
{
    printer.setPageOrientation(document.isLandscape() ? QPageLayout::Landscape : QPageLayout::Portrait);
    // Full-page mode puts the origin at the paper's corner, which matches the paper rectangle used
    // as the target below.
    printer.setFullPage(true);
    printer.setDocName(document.name().empty() ? QStringLiteral("Zaldero") : fromAnsi(document.name()));
    QPainter painter;
    bool started = false;
    const int pages = document.pageCount();
    for (int page = 0; page < pages; ++page) {
        if ((fromPage > 0 && page + 1 < fromPage) || (toPage > 0 && page + 1 > toPage))
            continue;
        // Pages without anything printable give no sheet.
        if (!document.pageHasPrintableItem(page))
            continue;
        if (!started) {
            if (!painter.begin(&printer))
                return false;
            started = true;
        } else if (!printer.newPage()) {
            painter.end();
            return false;
        }
        // The paper's whole sheet in device units: tenths of a millimetre land where they belong.
        const QRectF paper = printer.paperRect(QPrinter::DevicePixel);
        paintPageOn(painter, document, page, QRectF(0, 0, paper.width(), paper.height()), false, true);
    }
    if (started)
        return painter.end();
    return true;
}

bool printWithDialog(const PrintDocument& document, QWidget* parent)
{
    // High resolution, the orientation and A4 are preset here; the dialog may still change them.
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(document.isLandscape() ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setPageSize(QPageSize(QPageSize::A4));
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(idText(95020));
    // The page range is offered only for documents of several pages. Any other choice leaves from
    // and to at 0, which printOn reads as all pages.
    if (document.isMultiPage()) {
        dialog.setMinMax(1, document.pageCount());
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    } else {
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    }
    if (dialog.exec() != QDialog::Accepted)
        return false;
    int from = 0;
    int to = 0;
    if (printer.printRange() == QPrinter::PageRange) {
        from = printer.fromPage();
        to = printer.toPage();
    }
    // Only a failure after the dialog was accepted shows the message; a cancel answers false
    // without one.
    if (!printOn(printer, document, from, to)) {
        ShowMessageId(PrintFailedId, 48);
        return false;
    }
    return true;
}

// Orientation, full-page mode and the document name are set by printOn, so only the format, the
// file and the paper size are set here.
bool printToPdf(const PrintDocument& document, const QString& path)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPageSize(QPageSize(QPageSize::A4));
    return printOn(printer, document);
}

// Alignment codes are 0 for left, 1 for centred and 2 for right. The header's alignment decides. A
// column the header leaves at 0 can still become right-aligned when its first row's cell says so,
// but it never becomes centred.
ListTable listFromModel(const QAbstractItemModel& model, const QString& title, int rawTextRole)
{
    ListTable list;
    list.title = toAnsi(title);
    const int columns = model.columnCount();
    for (int c = 0; c < columns; ++c) {
        list.headers.push_back(toAnsi(model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString()));
        const QVariant align = model.headerData(c, Qt::Horizontal, Qt::TextAlignmentRole);
        int a = 0;
        if (align.isValid()) {
            const int flags = align.toInt();
            a = (flags & Qt::AlignRight) ? 2 : (flags & Qt::AlignHCenter) ? 1 : 0;
        }
        list.align.push_back(a);
    }
    const int rows = model.rowCount();
    list.rows.reserve(static_cast<size_t>(rows));
    for (int r = 0; r < rows; ++r) {
        std::vector<std::string> cells;
        for (int c = 0; c < columns; ++c) {
            const QModelIndex index = model.index(r, c);
            // A model without the raw role, or a cell with no value in it, falls back to the
            // display text.
            QVariant value = rawTextRole >= 0 ? model.data(index, rawTextRole) : QVariant();
            if (!value.isValid())
                value = model.data(index, Qt::DisplayRole);
            cells.push_back(toAnsi(value.toString()));
            if (r == 0 && list.align[static_cast<size_t>(c)] == 0) {
                const QVariant cellAlign = model.data(index, Qt::TextAlignmentRole);
                if (cellAlign.isValid() && (cellAlign.toInt() & Qt::AlignRight))
                    list.align[static_cast<size_t>(c)] = 2;
            }
        }
        list.rows.push_back(std::move(cells));
    }
    // The widest left-aligned column (usually a note) gives and takes the room left over.
    size_t longest = 0;
    // Length is counted in bytes of the converted text, and a later column must be strictly longer
    // to win, so ties keep the first. With lengths 12 and 40 in left columns 0 and 3, column 3
    // wins. If no left-aligned column has any text, flexibleColumn keeps the ListTable's own
    // value.
    for (size_t c = 0; c < list.align.size(); ++c) {
        if (list.align[c] != 0)
            continue;
        size_t length = 0;
        for (const auto& row : list.rows)
            length = std::max(length, c < row.size() ? row[c].size() : 0);
        if (length > longest) {
            longest = length;
            list.flexibleColumn = static_cast<int>(c);
        }
    }
    return list;
}

// The margins and the minimum font size come from the stored settings. The hint appears before the
// dialog when printList reports that it adjusted the layout.
bool printListModel(const QAbstractItemModel& model, const QString& title, QWidget* parent, int rawTextRole)
{
    PrintDocument document;
    document.setName(toAnsi(title));
    const ListPrintResult result = printList(listFromModel(model, title, rawTextRole), document, false, storedMargins(),
                                             CStammdaten().GetMinFontsize(), LoadCheckedText(PageTextId));
    if (result.adjusted)
        ShowMessageId(FontHintId, 64);
    return printWithDialog(document, parent);
}

// Nothing is written for a size of zero or less. The folder's creation error is ignored, so a
// folder that cannot be made shows up only as a failed save. A picture of the same name is
// overwritten.
bool addChartPicture(PrintDocument& document, const std::string& name, int left, int top, int width, int height,
                     QWidget& chart, const std::function<void(QPainter&, const QRect&)>& paint)
{
    if (width <= 0 || height <= 0)
        return false;
    const std::string folder = GetBaseFolder() + "tmp";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    const std::string path = folder + "/" + name + ".jpg";
    // 254 dots per inch: one pixel per tenth of a millimetre.
    QImage image(width, height, QImage::Format_RGB32);
    // 10000 dots per metre is 254 dots per inch, which is one pixel per tenth of a millimetre.
    image.setDotsPerMeterX(10000);
    image.setDotsPerMeterY(10000);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        QFont font(QStringLiteral("Arial"));
        font.setPointSizeF(9);
        painter.setFont(font);
        // Paper is white whatever the screen's palette: texts and grid print dark.
        const Theme::PaperLook paperLook;
        const QPalette screen = chart.palette();
        QPalette paper = screen;
        paper.setColor(QPalette::Text, Qt::black);
        paper.setColor(QPalette::Base, Qt::white);
        paper.setColor(QPalette::Window, Qt::white);
        // The chart's palette is swapped only around the paint call, so the widget on screen keeps
        // its own colours afterwards.
        chart.setPalette(paper);
        paint(painter, QRect(0, 0, width, height));
        chart.setPalette(screen);
    }
    // The document stores only the path and loads the file when painting, so the JPEG must still
    // exist when the page is printed or shown.
    if (!image.save(QString::fromStdString(path), "JPG", 92))
        return false;
    document.addImage(left, top, left + width, top + height, path);
    return true;
}

} // namespace PrintSupport
