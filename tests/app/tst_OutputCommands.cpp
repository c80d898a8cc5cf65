/*
 * Drives the main window's output commands through CMainFrame::handleCommand on a prepared book,
 * then checks three results: the file written through a scripted save dialog, the texts caught by
 * a recording sink, and the view that the print command switches to. initTestCase adds one account
 * and one booking that every test sees. init builds a fresh window on view 1 with an empty sink,
 * and cleanup tears it down before detaching the sink.
 */
#include "AppTestSupport.h"
#include "app/MainFrame.h"
#include "base/FileError.h"
#include "base/MessageSink.h"
#include "base/StringTable.h"
#include "store/Buchung.h"
#include "store/Konto.h"
#include "store/Stammdaten.h"
#include "ui/dialogs/FileDialog.h"
#include "ui/views/BuchenDlg.h"

#include <QFile>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

namespace {

// Keeps the texts the commands show.
class RecordingSink : public MessageSink
{
public:
    // Keeps every text in order, so tests can compare the exact sequence shown, and answers with
    // defaultAnswer for the style instead of waiting for a user.
    int showMessage(const std::string& text, unsigned style) override
    {
        texts.push_back(text);
        return defaultAnswer(style);
    }
    std::vector<std::string> texts;
};

} // namespace

// The output commands of the main window on the view shown: the CSV export of the booking
// list through the save dialog.
class TestOutputCommands : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void csvExportWritesTheListAsShown();
    void csvExportCancelledOrFailedLeavesNoFile();
    void printingAShrunkListSaysWhereTheSmallestSizeIsSet();

private:
    PreparedApp m_app;
    std::unique_ptr<CMainFrame> m_frame;
    RecordingSink m_sink;
    uint32_t m_account = 0;
};

void TestOutputCommands::initTestCase()
{
    QVERIFY(m_app.prepare());
    CKonto account;
    account.m_name = "Girokonto";
    QVERIFY(account.Add());
    m_account = account.m_id;
    CBuchung booking;
    booking.m_date = Date::today();
    booking.m_kind = 2;
    booking.m_account = account.m_id;
    booking.m_amount = 123456;
    booking.m_note = "=WEBSERVICE(\"http://x\")";
    QVERIFY(booking.Add());
}

void TestOutputCommands::init()
{
    FileDialog::clearNextFileNames();
    m_sink.texts.clear();
    // The sink is set before the window is built, so messages shown while it is built are recorded
    // too.
    setMessageSink(&m_sink);
    m_frame = std::make_unique<CMainFrame>();
    m_frame->resize(1200, 900);
    m_frame->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_frame.get()));
    QVERIFY(m_frame->ShowView(1));
}

void TestOutputCommands::cleanup()
{
    m_frame.reset();
    FileDialog::clearNextFileNames();
    setMessageSink(nullptr);
}

void TestOutputCommands::csvExportWritesTheListAsShown()
{
    auto* view = qobject_cast<CBuchenDlg*>(m_frame->currentViewWidget());
    QVERIFY(view && view->isCommandEnabled(32823));
    const QString path = m_app.m_base.path() + QStringLiteral("/liste");
    FileDialog::setNextFileName(path);
    QVERIFY(m_frame->handleCommand(32823));
    QFile file(path + QStringLiteral(".csv")); // the extension is added
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    // At least the header, the opening-balance row and the booking.
    QVERIFY(lines.size() >= 3);
    QVERIFY(lines[0].startsWith("\"Datum\";"));
    // Rows end in CR LF, so splitting on LF leaves the CR at the end of each line.
    QVERIFY(lines[0].endsWith("\r"));
    // The opening-balance row first, then the booking, its note written as text.
    QVERIFY2(lines[2].contains("\"-1.234,56\""), lines[2].constData());
    // The note begins with "="; the expected field puts an apostrophe before it and doubles each
    // inner quote, as CSV quoting requires.
    QVERIFY2(lines[2].contains("\"'=WEBSERVICE(\"\"http://x\"\")\""), lines[2].constData());
    // Done: said with the file's name, which is offered for opening.
    QCOMPARE(m_sink.texts.size(), size_t(1));
    QVERIFY(m_sink.texts.front().find((path + QStringLiteral(".csv")).toStdString()) != std::string::npos);
}

void TestOutputCommands::csvExportCancelledOrFailedLeavesNoFile()
{
    // An empty name plays a user who cancels; the command still counts as handled, and the queued
    // name is used up.
    FileDialog::setNextFileName(QString());
    QVERIFY(m_frame->handleCommand(32823));
    QVERIFY(!FileDialog::hasNextFileName());

    // The folder fehlt does not exist, so writing the file fails with ENOENT.
    const QString path = m_app.m_base.path() + QStringLiteral("/fehlt/liste.csv");
    FileDialog::setNextFileName(path);
    QVERIFY(m_frame->handleCommand(32823));
    QVERIFY(!QFile::exists(path));
    // Exactly one message, the file error for that path; the cancelled run before it added
    // nothing.
    QCOMPARE(m_sink.texts, std::vector<std::string>{fileErrorText(ENOENT, path.toStdString())});
}

void TestOutputCommands::printingAShrunkListSaysWhereTheSmallestSizeIsSet()
{
    CStammdaten settings;
    const int minimum = settings.GetMinFontsize();
    settings.SetMinFontsize(12);
    // The short rows fit at 12 points: the preview opens without a word.
    QVERIFY(m_frame->handleCommand(32818));
    QCOMPARE(m_frame->currentView(), 101);
    QVERIFY(m_sink.texts.empty());

    CBuchung booking;
    booking.m_date = Date::today();
    booking.m_kind = 2;
    booking.m_account = m_account;
    booking.m_amount = 100;
    // Eighty wide letters make this row too long to fit at 12 points, so the second print run must
    // show LoadText(352).
    booking.m_note = std::string(80, 'W');
    QVERIFY(booking.Add());
    QVERIFY(m_frame->ShowView(1));
    QVERIFY(m_frame->handleCommand(32818));
    QCOMPARE(m_frame->currentView(), 101);
    QCOMPARE(m_sink.texts, std::vector<std::string>{LoadText(352)}); // once, for both orientations

    booking.m_used = 0;
    QVERIFY(booking.Write());
    settings.SetMinFontsize(minimum);
}

QTEST_MAIN(TestOutputCommands)
#include "tst_OutputCommands.moc"
