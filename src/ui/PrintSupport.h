#pragma once

#include "output/ListPrinter.h"
#include "output/PrintDocument.h"

#include <QRectF>
#include <functional>
#include <string>

class QPainter;
class QRect;
class QWidget;
#include <QString>

class QAbstractItemModel;
class QPainter;
class QPrinter;
class QWidget;

// Puts print documents on paper, on the screen and into PDF files through Qt, and turns
// any list view's model into printed pages. The document stays the toolkit-free model of
// src/output; everything here only paints it.
namespace PrintSupport {

// Draws page `page` (from 0) of the document into `target` on the painter, fitted and
// centred as a whole page. With `preview`, items without colour show grey; otherwise
// they are left out.
void paintPage(QPainter& painter, const PrintDocument& document, int page, const QRectF& target, bool preview);

// The desktop's print dialog (orientation preset from the document, page range for
// documents of several pages), then printing. Answers false when the user cancelled or
// printing failed; a failure is told to the user.
bool printWithDialog(const PrintDocument& document, QWidget* parent);

// Prints every page through Qt's own PDF output (the print system's "print to file").
bool printToPdf(const PrintDocument& document, const QString& path);

// Prints on a printer that is already set up (pages fromPage..toPage, 1-based, 0 = all).
bool printOn(QPrinter& printer, const PrintDocument& document, int fromPage = 0, int toPage = 0);

// The rows and column titles of a list view's model as a printable list: the raw cell
// texts (the list markers of the screen, when the model offers them in the role
// rawTextRole) or the display texts, the column titles and alignments of the header.
ListTable listFromModel(const QAbstractItemModel& model, const QString& title, int rawTextRole = -1);

// The one line a list view needs for its print command: the list in portrait with the
// margins of "DruckenRand", the print dialog, and string 352 when the font had to shrink.
bool printListModel(const QAbstractItemModel& model, const QString& title, QWidget* parent, int rawTextRole = -1);

// The print margins of the setting "DruckenRand".
PrintMargins storedMargins();

// A chart for the document: paint draws it into a white picture of width × height document
// units (tenths of a millimetre, one pixel each, so fonts keep their printed size), in
// black text whatever the screen's palette; the picture goes to the base folder's "tmp"
// as "<name>.jpg" and into the document's rectangle from (left, top). False when the
// picture could not be saved.
bool addChartPicture(PrintDocument& document, const std::string& name, int left, int top, int width, int height,
                     QWidget& chart, const std::function<void(QPainter&, const QRect&)>& paint);

} // namespace PrintSupport

// A view that can print offers its pages through this interface; the main window's print
// command asks the view shown for them.
class PrintableView
{
public:
    virtual ~PrintableView() = default;
    // Fills the (reset) document; answers false when there is nothing to print.
    virtual bool fillPrintDocument(PrintDocument& document) = 0;
    // Fills the (reset) document laid out across the page, for the preview's "Querformat";
    // false when the view has no such layout (the command then stays disabled).
    virtual bool fillLandscapeDocument(PrintDocument& /*document*/) { return false; }
    // Whether the preview first shows the layout across the page (a report too wide for an
    // upright one).
    virtual bool opensAcross() const { return false; }
};
