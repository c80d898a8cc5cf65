/*
 * Shows one of two process-wide print documents, upright or across, a page at a time, and prints,
 * saves or mails the shown one as a PDF. A printing view fills the static documents, the document
 * name and the opens-across flag before the preview is built. The constructor reads them once,
 * hands each document to its own CNewDCPreview in a stacked widget and shows page 0. Every page
 * move, whether from the arrow buttons or from PageUp and PageDown, goes through showPage, which
 * clamps the page and then refreshes the buttons and action states through updateStates. Commands
 * from the actions or from outside go through handleCommand, which first checks isCommandEnabled.
 */
#include "ui/views/UniDruckenDlg.h"

#include "base/MessageSink.h"
#include "base/TextFill.h"
#include "base/StringTable.h"
#include "output/PdfExport.h"
#include "output/PrintDocument.h"
#include "ui/CommandIcons.h"
#include "ui/MailClient.h"
#include "ui/PrintSupport.h"
#include "ui/SavedFiles.h"
#include "ui/UiText.h"
#include "ui/controls/NewDCPreview.h"
#include "ui/dialogs/FileDialog.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <cstdio>

namespace {

namespace Command {
// Each action carries one of these ids in its data(), and updateStates and handleCommand map it
// back through isCommandEnabled. FramePrint has no action of its own, but handleCommand accepts
// it, so the frame's print command also prints the shown document.
constexpr int Print = 53288;
constexpr int Pdf = 53290;
constexpr int Mail = 53292;
constexpr int Zoom = 53294;
constexpr int Landscape = 53296;
constexpr int FramePrint = 32818;
} // namespace Command

// Ids into the text table, passed to LoadTextFilled, idText, LoadText and ShowMessageId.
constexpr int PageTextId = 29000;
constexpr int PdfFileTextId = 29021;
constexpr int PdfFailedTextId = 29126;
constexpr int NoMailProgramTextId = 96001;
constexpr int MailFailedTextId = 96002;

// A function-local static, so the name set by setDocumentName lasts from one preview to the next
// and is built on first use.
std::string& storedName()
{
    static std::string name;
    return name;
}

// The folder of the last PDF saved, proposed for the next one (for the run).
QString& lastPdfFolder()
{
    static QString folder;
    return folder;
}

} // namespace

// Index 0 holds the upright document and index 1 the across one. Both live for the whole process,
// so the previews only keep pointers to them, and each new preview shows what the printing view
// last filled.
PrintDocument& CUniDruckenDlg::document(bool landscape)
{
    static PrintDocument documents[2];
    return documents[landscape ? 1 : 0];
}

void CUniDruckenDlg::setDocumentName(const std::string& name)
{
    storedName() = name;
}

namespace {
// Only the constructor reads this flag. It stays set for later previews until setOpensAcross
// changes it.
bool& opensAcrossFlag()
{
    static bool across = false;
    return across;
}
} // namespace

void CUniDruckenDlg::setOpensAcross(bool across)
{
    opensAcrossFlag() = across;
}

const std::string& CUniDruckenDlg::documentName()
{
    return storedName();
}

CUniDruckenDlg::CUniDruckenDlg(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("printPreviewView"));
    buildControls();
    buildActions();
    // Opening across needs both the flag and a non-empty landscape document. Otherwise the upright
    // preview stays current, because it is the stack's first page.
    if (opensAcrossFlag() && !document(true).items().empty()) {
        m_landscape = true;
        m_stack->setCurrentWidget(preview());
    }
    // This must come after buildActions, because showPage ends in updateStates, which enables and
    // checks the actions.
    showPage(0);
}

void CUniDruckenDlg::buildControls()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(6);

    auto* top = new QHBoxLayout;
    m_pageLabel = new QLabel(this);
    m_pageLabel->setObjectName(QStringLiteral("pageLabel"));
    m_previous = new QToolButton(this);
    m_previous->setObjectName(QStringLiteral("previousPageButton"));
    m_previous->setArrowType(Qt::UpArrow);
    m_previous->setToolTip(uiText("Vorige Seite (Bild auf)"));
    m_next = new QToolButton(this);
    m_next->setObjectName(QStringLiteral("nextPageButton"));
    m_next->setArrowType(Qt::DownArrow);
    m_next->setToolTip(uiText("Nächste Seite (Bild ab)"));
    // Both arrows step by one and rely on showPage to clamp at either end.
    connect(m_previous, &QToolButton::clicked, this, [this] { showPage(m_page - 1); });
    connect(m_next, &QToolButton::clicked, this, [this] { showPage(m_page + 1); });
    top->addWidget(m_pageLabel);
    top->addSpacing(8);
    top->addWidget(m_previous);
    top->addWidget(m_next);
    top->addStretch(1);
    layout->addLayout(top);

    m_stack = new QStackedWidget(this);
    m_portrait = new CNewDCPreview(false, m_stack);
    m_portrait->setObjectName(QStringLiteral("portraitPreview"));
    m_landscapePreview = new CNewDCPreview(true, m_stack);
    m_landscapePreview->setObjectName(QStringLiteral("landscapePreview"));
    // The page count is read here, once, so the multi-page setting follows the documents' contents
    // at construction time.
    for (bool across : {false, true}) {
        PrintDocument& shown = document(across);
        // Several pages offer a page range when printing.
        shown.setMultiPage(shown.pageCount() > 1);
        (across ? m_landscapePreview : m_portrait)->setDocument(&shown);
    }
    m_stack->addWidget(m_portrait);
    m_stack->addWidget(m_landscapePreview);
    layout->addWidget(m_stack, 1);
    // Strong focus lets the widget receive the PageUp and PageDown keys that keyPressEvent
    // handles.
    setFocusPolicy(Qt::StrongFocus);
}

void CUniDruckenDlg::buildActions()
{
    struct Entry
    {
        int command;
        const char* text;
        const char* tip;
    };
    const Entry entries[] = {
        {Command::Print, "&Drucken", "Drucken"},
        {Command::Pdf, "&Pdf erstellen", "Pdf-Datei erstellen"},
        {Command::Mail, "&Pdf-Mail", "Als Pdf-Dokument per E-Mail versenden"},
        {Command::Zoom, "&Zoom", "Ansicht vergrössern"},
        {Command::Landscape, "&Querformat", "Querformat"},
    };
    // Each action keeps its command in data(), which updateStates reads back to enable the action
    // and, for the two checkable ones (Zoom and Landscape), to set their check state.
    for (const Entry& entry : entries) {
        auto* action = new QAction(CommandIcons::icon(entry.command), uiText(entry.text), this);
        action->setData(entry.command);
        action->setToolTip(uiText(entry.tip));
        action->setCheckable(entry.command == Command::Zoom || entry.command == Command::Landscape);
        const int command = entry.command;
        // The command is copied into the lambda so that each action triggers its own entry.
        // Because the call goes through handleCommand, a disabled command does nothing.
        connect(action, &QAction::triggered, this, [this, command] { handleCommand(command); });
        addAction(action);
    }
}

const PrintDocument& CUniDruckenDlg::shownDocument() const
{
    return document(m_landscape);
}

CNewDCPreview* CUniDruckenDlg::preview() const
{
    return m_landscape ? m_landscapePreview : m_portrait;
}

bool CUniDruckenDlg::isZoomed() const
{
    // Only the upright preview tracks zoom. toggleLandscape turns zoom off, and the Zoom command
    // is disabled while the across document is shown.
    return m_portrait->isZoomed();
}

void CUniDruckenDlg::showPage(int page)
{
    // An empty document still counts as one page, so the upper bound count - 1 never falls below
    // 0. Example: asking for page 5 of a 3-page document clamps to index 2, and the label is
    // filled with 3 and 3.
    const int count = std::max(1, shownDocument().pageCount());
    m_page = std::clamp(page, 0, count - 1);
    preview()->setPage(m_page);
    m_pageLabel->setText(markupToHtml("<big><b>" + LoadTextFilled(PageTextId, {m_page + 1, count})));
    updateStates();
}

void CUniDruckenDlg::updateStates()
{
    // With a single page, both arrows end up disabled.
    const int count = std::max(1, shownDocument().pageCount());
    m_previous->setEnabled(m_page > 0);
    m_next->setEnabled(m_page < count - 1);
    for (QAction* action : actions()) {
        const int command = action->data().toInt();
        action->setEnabled(isCommandEnabled(command));
        if (command == Command::Zoom) {
            action->setChecked(isZoomed());
        } else if (command == Command::Landscape) {
            action->setChecked(m_landscape);
        }
    }
}

bool CUniDruckenDlg::isCommandEnabled(int command) const
{
    switch (command) {
    case Command::Print:
    case Command::Pdf:
    case Command::Mail:
    case Command::FramePrint:
        return true;
    case Command::Zoom:
        return !m_landscape;
    case Command::Landscape:
        return !document(true).items().empty();
    default:
        return false;
    }
}

bool CUniDruckenDlg::handleCommand(int command)
{
    // Refusing disabled commands here also covers callers that reach handleCommand without going
    // through the actions.
    if (!isCommandEnabled(command)) {
        return false;
    }
    switch (command) {
    case Command::Print:
    case Command::FramePrint:
        print();
        return true;
    case Command::Pdf:
        savePdf();
        return true;
    case Command::Mail:
        mailPdf();
        return true;
    case Command::Zoom:
        toggleZoom();
        return true;
    case Command::Landscape:
        toggleLandscape();
        return true;
    default:
        return false;
    }
}

// PageDown and PageUp move one page. Any other key goes to QWidget so its default handling stays.
void CUniDruckenDlg::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_PageDown) {
        showPage(m_page + 1);
    } else if (event->key() == Qt::Key_PageUp) {
        showPage(m_page - 1);
    } else {
        QWidget::keyPressEvent(event);
    }
}

void CUniDruckenDlg::toggleLandscape()
{
    // Zoom is reset on every switch so the upright view comes back unzoomed. The page restarts at
    // 0 because the two documents can have different page counts.
    m_landscape = !m_landscape;
    m_portrait->setZoom(false);
    m_stack->setCurrentWidget(preview());
    showPage(0);
}

void CUniDruckenDlg::toggleZoom()
{
    // Calling updateStates instead of showPage keeps the current page while zoom toggles.
    m_portrait->setZoom(!m_portrait->isZoomed());
    updateStates();
}

void CUniDruckenDlg::print()
{
    PrintSupport::printWithDialog(shownDocument(), this);
}

bool CUniDruckenDlg::savePdf()
{
    return savePdfOf(shownDocument(), this);
}

bool CUniDruckenDlg::savePdfOf(const PrintDocument& document, QWidget* parent)
{
    // The proposed name comes from documentName through pdfFileName and is converted with
    // fromAnsi. The proposed folder is the one of the last successful save in this run, or else
    // the documents folder.
    const QString name = fromAnsi(pdfFileName(documentName()));
    const QString folder = lastPdfFolder().isEmpty() ? SavedFiles::documentsFolder() : lastPdfFolder();
    const QString path =
        FileDialog::getSaveFileName(parent, idText(PdfFileTextId), QDir(folder).filePath(name),
                                    idText(PdfFileTextId) + QStringLiteral(" (*.pdf)"), QStringLiteral("pdf"));
    // An empty path means the dialog was cancelled, so the function returns false without any
    // message.
    if (path.isEmpty()) {
        return false;
    }
    std::string error;
    // A failure that comes with an empty error text returns false silently. Otherwise the error
    // text is shown after the failure text, separated by two line breaks.
    if (!ExportPdf(document, QFile::encodeName(path).toStdString(), error)) {
        // A file that could not be made is said, not passed over in silence.
        if (!error.empty()) {
            ShowMessage(LoadText(PdfFailedTextId) + "<br><br>" + toAnsi(QString::fromStdString(error)),
                        MessageStyle::IconWarning);
        }
        return false;
    }
    // The folder is remembered only after a successful export, so a failed save does not change
    // the next proposal.
    lastPdfFolder() = QFileInfo(path).absolutePath();
    SavedFiles::offerToOpen(path, parent);
    return true;
}

void CUniDruckenDlg::mailPdf()
{
    // The mail path comes from pdfMailPath without asking the user. On a write failure only the
    // general failure text is shown, without the error detail that savePdfOf gives.
    const std::string name = pdfFileName(documentName());
    const std::string path = pdfMailPath(name);
    std::string error;
    if (!ExportPdf(shownDocument(), path, error)) {
        ShowMessage(LoadText(PdfFailedTextId), MessageStyle::IconInformation);
        return;
    }
    // QPointer guards the callback: if the preview is destroyed before the mail client answers,
    // self is null and the callback does nothing.
    QPointer<CUniDruckenDlg> self(this);
    MailClient::sendMail(
        {QString::fromStdString(path)}, QString(), QString::fromStdString(name), QString(),
        [self](MailClient::Result result) {
            if (!self || result == MailClient::Result::Opened) {
                return;
            }
            // When there is no mail program or sending failed, the user is asked whether to save
            // the PDF instead. Yes opens the normal save dialog through savePdf.
            const int text = result == MailClient::Result::NoMailProgram ? NoMailProgramTextId : MailFailedTextId;
            if (ShowMessageId(text, MessageStyle::YesNo | MessageStyle::IconInformation) == MessageResult::Yes) {
                self->savePdf();
            }
        });
}
