/*
 * Builds the manual view: a tab strip over a stacked widget whose first page is a scroll area of
 * PDF pages rendered with Poppler and whose second is the read-only update notes. The constructor
 * loads both pages once, then restores the tab and scroll position kept in file-level variables.
 * The destructor writes them back, so they last across views for the whole run until
 * resetRemembered clears them. The lookup of both files goes through findWithFallback and
 * findShipped, which the static openManualPdf also uses when it hands the PDF to the desktop's
 * program.
 */
#include "ui/dialogs/HandbuchDlg.h"

#include "base/Folders.h"
#include "base/Language.h"
#include "base/MessageSink.h"
#include "base/StringTable.h"
#include "ui/UiText.h"
#include "ui/controls/EAStatCtrl.h"
#include "ui/controls/MyTabCtrl.h"
#include "ui/dialogs/UniBoxDlg.h"

#include <QDesktopServices>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTextStream>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <memory>
#include <poppler-qt6.h>

namespace {

// Shared by every instance for the run: read in the constructor, written in the destructor, set to
// zero by resetRemembered.
int g_rememberedTab = 0;
int g_rememberedScroll = 0;

// Returns the first path that exists: under the base folder's "manual/" first, then under the
// resource path's "/manual/". Returns an empty string when neither holds the file.
QString findShipped(const QString& name)
{
    const QString inBase = QString::fromStdString(GetBaseFolder()) + QStringLiteral("manual/") + name;
    if (QFile::exists(inBase)) {
        return inBase;
    }
    const QString shipped = QString::fromStdString(GetResourcePath()) + QStringLiteral("/manual/") + name;
    return QFile::exists(shipped) ? shipped : QString();
}

constexpr int ManualMissingId = 58003;
constexpr int NoPdfProgramId = 92000;

// Whether the desktop names a program for PDF files. Opening a file without one starts
// the opener, which then fails where the user cannot see it.
bool hasPdfProgram()
{
    // Asks xdg-mime for the default application of application/pdf. Not finishing within three
    // seconds, an abnormal exit, a non-zero exit code or empty output all count as no program.
    QProcess query;
    query.start(QStringLiteral("xdg-mime"),
                {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("application/pdf")});
    if (!query.waitForFinished(3000) || query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0)
        return false;
    return !query.readAllStandardOutput().trimmed().isEmpty();
}

// pattern holds one %1 for the language code. For example, "manual_%1.pdf" with "en" tries
// manual_en.pdf and then manual_de.pdf; with "de" there is only the one lookup.
QString findWithFallback(const QString& pattern, const QString& code)
{
    QString path = findShipped(pattern.arg(code));
    if (path.isEmpty() && code != QLatin1String("de")) {
        path = findShipped(pattern.arg(QStringLiteral("de")));
    }
    return path;
}

} // namespace

CHandbuchDlg::CHandbuchDlg(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("manualView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 6, 0, 0);
    layout->setSpacing(0);

    m_tabs = new CMyTabCtrl(this);
    m_tabs->setText(fromAnsi(Translate("Handbuch")) + QLatin1Char('|') + fromAnsi(Translate("Updates")));
    m_tabs->setDialogColours(palette().color(QPalette::Window), palette().color(QPalette::WindowText));
    layout->addWidget(m_tabs);

    m_stack = new QStackedWidget(this);
    m_pdfArea = new QScrollArea(m_stack);
    m_pdfArea->setObjectName(QStringLiteral("manualPages"));
    m_pdfArea->setWidgetResizable(true);
    m_pdfArea->setAlignment(Qt::AlignHCenter);
    m_pdfArea->setFrameShape(QFrame::NoFrame);
    m_pdfArea->setBackgroundRole(QPalette::Dark);
    m_notes = new QPlainTextEdit(m_stack);
    m_notes->setObjectName(QStringLiteral("updateNotesEdit"));
    m_notes->setReadOnly(true);
    m_notes->setFrameShape(QFrame::NoFrame);
    m_stack->addWidget(m_pdfArea);
    m_stack->addWidget(m_notes);
    layout->addWidget(m_stack, 1);

    loadManual();
    loadUpdateNotes();
    // The selection is read when the click arrives, so the stack follows whatever the tab control
    // has selected.
    connect(m_tabs, &CMyTabCtrl::clicked, this, [this] { showTab(m_tabs->selectedIndex()); });
    m_tabs->setSelectedIndex(g_rememberedTab);
    showTab(g_rememberedTab);
    // The scroll range exists only after the first layout.
    QTimer::singleShot(0, this, [this] { m_pdfArea->verticalScrollBar()->setValue(g_rememberedScroll); });

    // Without a navigation panel the texts are simply not set.
    if (CEAStatCtrl* panel = GetNavigationPanel()) {
        panel->setTextPanel(fromAnsi(LoadText(57344)), fromAnsi(LoadText(334)), fromAnsi(LoadText(335)));
    }
}

CHandbuchDlg::~CHandbuchDlg()
{
    // The scroll value is taken from the PDF area even when the notes tab is showing, so the
    // manual position survives a visit to the notes.
    g_rememberedTab = currentTab();
    g_rememberedScroll = m_pdfArea->verticalScrollBar()->value();
}

void CHandbuchDlg::resetRemembered()
{
    g_rememberedTab = 0;
    g_rememberedScroll = 0;
}

QString CHandbuchDlg::manualPath(const QString& languageCode)
{
    return findWithFallback(QStringLiteral("manual_%1.pdf"), languageCode);
}

QString CHandbuchDlg::updateNotesPath(const QString& languageCode)
{
    return findWithFallback(QStringLiteral("update_%1.txt"), languageCode);
}

int CHandbuchDlg::currentTab() const
{
    return m_tabs->selectedIndex();
}

void CHandbuchDlg::setCurrentTab(int index)
{
    m_tabs->setSelectedIndex(index);
    showTab(m_tabs->selectedIndex());
}

void CHandbuchDlg::showTab(int index)
{
    // Any index other than 1 shows the PDF page, so an out-of-range index falls back to the
    // manual.
    m_stack->setCurrentIndex(index == 1 ? 1 : 0);
}

void CHandbuchDlg::loadManual()
{
    // The column is built before the document is loaded, so the missing-manual label and the
    // rendered pages end up in the same place. setWidget hands the column to the scroll area.
    auto* pages = new QWidget;
    pages->setObjectName(QStringLiteral("manualPageColumn"));
    auto* column = new QVBoxLayout(pages);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(16);
    column->setAlignment(Qt::AlignHCenter | Qt::AlignTop);

    const QString path = manualPath(QString::fromStdString(GetLanguageCode(GetLanguage())));
    std::unique_ptr<Poppler::Document> doc;
    if (!path.isEmpty()) {
        doc = Poppler::Document::load(path);
    }
    // A missing file, a failed load and a locked document all lead to the same result: only string
    // 58003 is shown, and m_pageCount stays 0.
    if (!doc || doc->isLocked()) {
        auto* missing = new QLabel(fromAnsi(LoadText(58003)), pages);
        missing->setObjectName(QStringLiteral("manualMissingLabel"));
        column->addWidget(missing);
        m_pdfArea->setWidget(pages);
        return;
    }
    doc->setRenderHint(Poppler::Document::Antialiasing);
    doc->setRenderHint(Poppler::Document::TextAntialiasing);
    // Rendering at the device pixel ratio keeps pages sharp. For example, at a ratio of 2 the page
    // renders at 192 dpi, and setDevicePixelRatio makes the pixmap show at the same logical size
    // as 96 dpi does at a ratio of 1.
    const qreal dpr = devicePixelRatioF();
    m_pageCount = doc->numPages();
    // Every page is rendered up front, during construction, so the time this takes grows with the
    // page count.
    for (int i = 0; i < m_pageCount; ++i) {
        std::unique_ptr<Poppler::Page> page = doc->page(i);
        // A page Poppler cannot give is skipped, so there can be fewer labels than m_pageCount.
        if (!page) {
            continue;
        }
        // 96 dpi shows an A4 page about 794 pixels wide, a comfortable reading size.
        const double dpi = 96.0 * dpr;
        QImage image = page->renderToImage(dpi, dpi);
        image.setDevicePixelRatio(dpr);
        auto* label = new QLabel(pages);
        label->setObjectName(QStringLiteral("manualPageLabel"));
        label->setPixmap(QPixmap::fromImage(image));
        label->setFrameShape(QFrame::Box);
        label->setStyleSheet(QStringLiteral("QLabel { background: white; border: 1px solid #b0b0b0; }"));
        column->addWidget(label, 0, Qt::AlignHCenter);
    }
    m_pdfArea->setWidget(pages);
}

void CHandbuchDlg::loadUpdateNotes()
{
    const QString path = updateNotesPath(QString::fromStdString(GetLanguageCode(GetLanguage())));
    QFile file(path);
    // Both a missing notes file and one that cannot be opened show string 58004 instead of notes.
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        m_notes->setPlainText(fromAnsi(LoadText(58004)));
        return;
    }
    QTextStream in(&file);
    // The notes are read as UTF-8 whatever the locale is.
    in.setEncoding(QStringConverter::Utf8);
    m_notes->setPlainText(in.readAll());
    // The font size and margin are set only on the path where the file was read.
    QFont f = m_notes->font();
    f.setPointSize(10);
    m_notes->setFont(f);
    m_notes->document()->setDocumentMargin(16);
}

bool CHandbuchDlg::openManualPdf(const QString& languageCode, QWidget* parent)
{
    const QString path = manualPath(languageCode);
    if (path.isEmpty()) {
        CUniBoxDlg::ShowMessageId(ManualMissingId, MessageStyle::IconWarning, parent);
        return false;
    }
    // Both failures lead to one message: string NoPdfProgramId with its first "%s" replaced by the
    // manual's path, converted with toAnsi. A text without "%s" is shown unchanged.
    if (!hasPdfProgram() || !QDesktopServices::openUrl(QUrl::fromLocalFile(path))) {
        std::string text = LoadText(NoPdfProgramId);
        const size_t at = text.find("%s");
        if (at != std::string::npos)
            text.replace(at, 2, toAnsi(path));
        CUniBoxDlg::ShowMessage(text, MessageStyle::IconInformation, parent);
        return false;
    }
    return true;
}
