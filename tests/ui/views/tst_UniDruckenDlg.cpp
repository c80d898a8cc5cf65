/*
 * Tests the print preview CUniDruckenDlg, which shows two static PrintDocument objects, one per
 * orientation. fillDocuments writes both documents and the document name before makeView opens the
 * view; to change a document, the test closes the view and reopens it. Commands go through
 * handleCommand, or through the view's actions, which are found by the command number in their
 * data. File names, message answers and the mail program are queued beforehand through FileDialog,
 * CUniBoxDlg and MailClient. cleanup empties all of them because they outlive each test.
 */
#include "../LedgerUiFixture.h"
#include "output/PdfExport.h"
#include "output/PrintDocument.h"
#include "ui/MailClient.h"
#include "ui/PrintSupport.h"
#include "ui/controls/NewDCPreview.h"
#include "ui/dialogs/FileDialog.h"
#include "ui/views/UniDruckenDlg.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QToolButton>
#include <poppler-qt6.h>

// The print preview: paging, landscape and zoom, saving the PDF through the file dialog,
// mailing it through a stand-in for xdg-email, and the PDF page against the screen's page.
class TestUniDruckenDlg : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void pagesAndTheirLabel();
    void landscapeAndZoom();
    void savePdfThroughTheFileDialog();
    void mailHandsThePdfToTheMailProgram();
    void withoutMailProgramTheUserMaySaveInstead();
    void pdfPageLooksLikeThePreview();
    void screenshots();

private:
    void fillDocuments(int pages, bool withLandscape);
    CUniDruckenDlg* makeView();
    QAction* action(int command) const;
    QString fakeMailProgram(int exitCode);
    QStringList mailArguments() const;

    std::unique_ptr<LedgerUiBook> m_book;
    std::unique_ptr<CUniDruckenDlg> m_view;
};

void TestUniDruckenDlg::init()
{
    m_book = std::make_unique<LedgerUiBook>();
    FileDialog::clearNextFileNames();
}

void TestUniDruckenDlg::cleanup()
{
    m_view.reset();
    MailClient::setProgram({});
    FileDialog::clearNextFileNames();
    for (bool landscape : {false, true}) {
        // The documents are static; without this reset, one test's pages would reach the next
        // test.
        CUniDruckenDlg::document(landscape).reset();
    }
    CUniDruckenDlg::setDocumentName({});
    const QString stuck = m_book->stuckDialog;
    m_book.reset();
    QVERIFY2(stuck.isEmpty(), qPrintable(QStringLiteral("a dialog stayed open: ") + stuck));
}

// A report of `pages` pages: a title, rows of a category and an amount, a rule.
void TestUniDruckenDlg::fillDocuments(int pages, bool withLandscape)
{
    for (bool landscape : {false, true}) {
        PrintDocument& document = CUniDruckenDlg::document(landscape);
        // Both documents are reset and given their orientation. With withLandscape false the
        // landscape document stays empty, and landscapeAndZoom expects the action checked there to
        // be disabled in that case.
        document.reset();
        document.setLandscape(landscape);
        if (landscape && !withLandscape) {
            continue;
        }
        // Margins of 150 on both sides: content runs from 150 to 150 short of the page width.
        const int right = document.pageWidth() - 150;
        for (int page = 0; page < pages; ++page) {
            if (page > 0) {
                document.addPageBreak();
            }
            document.setTextColor(0x003399);
            document.addText(150, 150, right, 250, "Kategorien 2024 - Seite " + std::to_string(page + 1), 14, true);
            document.setTextColor(0x1E1E1E);
            for (int row = 0; row < 12; ++row) {
                // Rows are 60 high starting at 350: row 0 spans 350 to 410, and row 11 ends at
                // 1070, above the rule at 1100.
                const int top = 350 + row * 60;
                document.addText(150, top, 1200, top + 60, "Lebensmittel M\xFCller " + std::to_string(row), 10, false);
                // Right-aligned on one line, and bold on rows 0, 3, 6 and 9.
                document.addText(1200, top, right, top + 60, "-1.234,56 \x80", 10, row % 3 == 0,
                                 PrintDocument::AlignRight | PrintDocument::VCenter | PrintDocument::SingleLine);
            }
            document.setLineColor(0x464646);
            document.addLine(150, 1100, right, 1100);
            document.addFilledRect(150, 1200, 900, 1300, 0x50E064);
        }
    }
    // This name becomes the mailed file's name and its subject, Kategorien 2024.pdf.
    CUniDruckenDlg::setDocumentName("Kategorien 2024");
}

CUniDruckenDlg* TestUniDruckenDlg::makeView()
{
    m_view = std::make_unique<CUniDruckenDlg>();
    m_view->resize(700, 800);
    m_view->show();
    return m_view.get();
}

QAction* TestUniDruckenDlg::action(int command) const
{
    // Matches the command number stored in each action's data. With no match the result is null,
    // and the callers use it without checking.
    for (QAction* a : m_view->actions()) {
        if (a->data().toInt() == command) {
            return a;
        }
    }
    return nullptr;
}

// A stand-in for xdg-email that writes its arguments, one a line, next to itself.
QString TestUniDruckenDlg::fakeMailProgram(int exitCode)
{
    const QString path = QString::fromStdString(m_book->m_dir) + QStringLiteral("/xdg-email");
    QFile script(path);
    script.open(QIODevice::WriteOnly);
    // arg fills %1 with the exit code and leaves %s alone, because arg only replaces numbered
    // markers. $0.args is the script path plus .args, the file mailArguments reads.
    script.write(QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.args\"\nexit %1\n")
                     .arg(exitCode)
                     .toUtf8());
    script.close();
    // The owner's execute bit lets the script be started.
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    MailClient::setProgram(path);
    return path;
}

QStringList TestUniDruckenDlg::mailArguments() const
{
    QFile file(QString::fromStdString(m_book->m_dir) + QStringLiteral("/xdg-email.args"));
    // The file only exists after the mail program has run, so an empty list means "not yet"; the
    // callers poll with QTRY.
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    // SkipEmptyParts drops the empty piece after the final newline.
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void TestUniDruckenDlg::pagesAndTheirLabel()
{
    fillDocuments(3, false);
    CUniDruckenDlg* view = makeView();
    auto* label = view->findChild<QLabel*>(QStringLiteral("pageLabel"));
    auto* next = view->findChild<QToolButton*>(QStringLiteral("nextPageButton"));
    auto* previous = view->findChild<QToolButton*>(QStringLiteral("previousPageButton"));
    QVERIFY(label && next && previous);
    QVERIFY(label->text().contains(QStringLiteral("Seite 1 von 3")));
    QVERIFY(!previous->isEnabled());
    next->click();
    next->click();
    // page() counts from zero: two clicks from the first page give 2, which the label shows as
    // Seite 3 von 3.
    QCOMPARE(view->page(), 2);
    QVERIFY(label->text().contains(QStringLiteral("Seite 3 von 3")));
    QVERIFY(!next->isEnabled());
    QTest::keyClick(view, Qt::Key_PageUp);
    QCOMPARE(view->page(), 1);
    // PageUp moves the view and its preview control to the same page.
    QCOMPARE(view->preview()->page(), 1);

    // One page: "Seite 1 von 1" and nowhere to go.
    m_view.reset();
    fillDocuments(1, false);
    view = makeView();
    label = view->findChild<QLabel*>(QStringLiteral("pageLabel"));
    QVERIFY(label->text().contains(QStringLiteral("Seite 1 von 1")));
    QVERIFY(!view->findChild<QToolButton*>(QStringLiteral("nextPageButton"))->isEnabled());
    QTest::keyClick(view, Qt::Key_PageDown);
    // With a single page, PageDown leaves the page at 0.
    QCOMPARE(view->page(), 0);
}

void TestUniDruckenDlg::landscapeAndZoom()
{
    fillDocuments(2, false);
    CUniDruckenDlg* view = makeView();
    QVERIFY(!action(53296)->isEnabled()); // no landscape document

    m_view.reset();
    fillDocuments(2, true);
    view = makeView();
    QVERIFY(action(53296)->isEnabled());
    action(53294)->trigger();
    QVERIFY(view->isZoomed());
    // Zoomed, the page is as wide as the control and taller than it: it scrolls.
    QCOMPARE(qRound(view->preview()->pageRect().width()), view->preview()->viewport()->width());
    QVERIFY(view->preview()->verticalScrollBar()->maximum() > 0);
    view->preview()->verticalScrollBar()->setValue(view->preview()->verticalScrollBar()->maximum() + 500);
    // A value above the maximum is clamped to the maximum.
    QCOMPARE(view->preview()->verticalScrollBar()->value(), view->preview()->verticalScrollBar()->maximum());

    // The view starts on the second page, so the later check of page 0 shows that switching
    // orientation returns to the first page and turns zoom off.
    view->showPage(1);
    action(53296)->trigger();
    QVERIFY(view->isLandscape());
    QCOMPARE(view->page(), 0);
    QVERIFY(!view->isZoomed());
    QVERIFY(!action(53294)->isEnabled());
    QCOMPARE(view->preview()->objectName(), QStringLiteral("landscapePreview"));
    QVERIFY(view->preview()->pageRect().width() > view->preview()->pageRect().height());
}

void TestUniDruckenDlg::savePdfThroughTheFileDialog()
{
    fillDocuments(2, false);
    CUniDruckenDlg* view = makeView();
    const QString target = QString::fromStdString(m_book->m_dir) + QStringLiteral("/bericht");
    FileDialog::setNextFileName(target);
    // Answers the message that names bericht.pdf and offers to open it.
    CUniBoxDlg::setNextAnswer(MessageResult::Ok); // the saved file is offered for opening
    QVERIFY(view->handleCommand(53290));
    // The name was given without an extension; the file is written with .pdf added.
    QVERIFY(QFile::exists(target + QStringLiteral(".pdf")));
    QVERIFY(m_book->sink.texts.back().find("bericht.pdf") != std::string::npos);
    // The document is released from its unique_ptr and deleted by hand after the page count has
    // been read.
    Poppler::Document* pdf = Poppler::Document::load(target + QStringLiteral(".pdf")).release();
    QVERIFY(pdf);
    QCOMPARE(pdf->numPages(), 2);
    delete pdf;

    // Cancel writes nothing; a folder that does not exist is said, not passed over.
    FileDialog::setNextFileName(QString());
    // An empty name acts as Cancel; handleCommand still reports the command as handled.
    QVERIFY(view->handleCommand(53290));
    CUniBoxDlg::setNextAnswer(MessageResult::Ok);
    FileDialog::setNextFileName(QString::fromStdString(m_book->m_dir) + QStringLiteral("/fehlt/bericht.pdf"));
    QVERIFY(view->handleCommand(53290));
    // The missing folder makes writing fail, and the failure is reported in a message box.
    QVERIFY(CUniBoxDlg::lastText().find("Pdf-Datei konnte nicht erstellt werden") != std::string::npos);
}

void TestUniDruckenDlg::mailHandsThePdfToTheMailProgram()
{
    fillDocuments(1, false);
    CUniDruckenDlg* view = makeView();
    fakeMailProgram(0);
    QVERIFY(view->handleCommand(53292));
    QTRY_VERIFY(!mailArguments().isEmpty());
    const QStringList args = mailArguments();
    // The PDF is written under the book's tmp folder with the document name; the subject is the
    // bare file name.
    const QString pdf = QString::fromStdString(m_book->m_dir) + QStringLiteral("/tmp/Kategorien 2024.pdf");
    QVERIFY2(args.contains(QStringLiteral("--attach")) && args.contains(pdf), qPrintable(args.join(QLatin1Char(' '))));
    QCOMPARE(args.at(args.indexOf(QStringLiteral("--subject")) + 1), QStringLiteral("Kategorien 2024.pdf"));
    QVERIFY(QFile::exists(pdf));
    // Success shows no message.
    QVERIFY(m_book->sink.texts.empty());
}

void TestUniDruckenDlg::withoutMailProgramTheUserMaySaveInstead()
{
    fillDocuments(1, false);
    CUniDruckenDlg* view = makeView();
    fakeMailProgram(3); // xdg-email's answer when no mail program is set up
    const QString target = QString::fromStdString(m_book->m_dir) + QStringLiteral("/gespeichert.pdf");
    // Answers are used in order: Yes to saving instead of mailing, then Ok to opening the saved
    // file.
    CUniBoxDlg::setNextAnswer(MessageResult::Yes);
    CUniBoxDlg::setNextAnswer(MessageResult::Ok); // the saved file is offered for opening
    FileDialog::setNextFileName(target);
    QVERIFY(view->handleCommand(53292));
    QTRY_VERIFY(QFile::exists(target));
    QTRY_COMPARE(m_book->sink.texts.size(), size_t(2));
    QVERIFY(m_book->sink.texts[0].find("Kein E-Mail-Programm gefunden") != std::string::npos);
    // The first message offers Yes and No; the second names the saved file.
    QCOMPARE(m_book->sink.styles[0] & MessageStyle::ButtonMask, MessageStyle::YesNo);
    QVERIFY(m_book->sink.texts[1].find("gespeichert.pdf") != std::string::npos);
}

// The PDF's page and the preview's page, both at 72 pixels per inch, blurred into cells of
// 7 × 7 pixels: every cell must be about as dark in both.
void TestUniDruckenDlg::pdfPageLooksLikeThePreview()
{
    fillDocuments(1, false);
    const PrintDocument& document = CUniDruckenDlg::document(false);
    const QString path = QString::fromStdString(m_book->m_dir) + QStringLiteral("/vergleich.pdf");
    std::string error;
    QVERIFY2(ExportPdf(document, path.toStdString(), error), error.c_str());

    std::unique_ptr<Poppler::Document> pdf = Poppler::Document::load(path);
    QVERIFY(pdf);
    std::unique_ptr<Poppler::Page> page(pdf->page(0));
    // At 72 dpi an A4 page is 595 × 842 pixels; both images are compared in grey.
    const QImage rendered = page->renderToImage(72, 72).convertToFormat(QImage::Format_Grayscale8);
    QCOMPARE(rendered.size(), QSize(595, 842));

    QImage screen(595, 842, QImage::Format_RGB32);
    screen.fill(Qt::white);
    {
        QPainter painter(&screen);
        painter.setRenderHint(QPainter::Antialiasing);
        PrintSupport::paintPage(painter, document, 0, QRectF(0, 0, 595, 842), false);
    }
    const QImage drawn = screen.convertToFormat(QImage::Format_Grayscale8);

    constexpr int Cell = 7;
    int inked = 0;
    int differing = 0;
    // Only whole cells count: 85 columns of 7 fill 595 exactly, and 120 rows of 7 cover 840 of the
    // 842 pixels, leaving the last two pixel rows out.
    for (int cy = 0; cy + Cell <= 842; cy += Cell) {
        for (int cx = 0; cx + Cell <= 595; cx += Cell) {
            int a = 0;
            int b = 0;
            for (int y = cy; y < cy + Cell; ++y) {
                for (int x = cx; x < cx + Cell; ++x) {
                    // Darkness is 255 minus grey, so white counts 0 and black 255; each sum is
                    // then divided by 49 to give the cell's mean.
                    a += 255 - qGray(rendered.pixel(x, y));
                    b += 255 - qGray(drawn.pixel(x, y));
                }
            }
            a /= Cell * Cell;
            b /= Cell * Cell;
            // A cell is inked if either image averages above 20, and differing if the two means
            // are more than 60 apart.
            if (a > 20 || b > 20) {
                ++inked;
            }
            if (std::abs(a - b) > 60) {
                ++differing;
            }
        }
    }
    // Over 100 inked cells ensure something was drawn. Then fewer than a tenth of the inked cells
    // may differ: with 400 inked, at most 39.
    QVERIFY(inked > 100);
    // Glyph shapes differ between the fonts; placement may not.
    QVERIFY2(differing * 10 < inked, qPrintable(QStringLiteral("%1 of %2 cells differ").arg(differing).arg(inked)));
}

void TestUniDruckenDlg::screenshots()
{
    // Three pages and a landscape document, so the shot shows the page count and the orientation
    // action enabled.
    fillDocuments(3, true);
    CUniDruckenDlg* view = makeView();
    view->grab().save(QDir::tempPath() + QStringLiteral("/zaldero-preview.png"));
}

QTEST_MAIN(TestUniDruckenDlg)
#include "tst_UniDruckenDlg.moc"
