// The Datei menu's commands on the main window (import, export, backup, restore, print,
// quit) and the first-steps page: what each runs, where its file dialog opens and what
// name it proposes.
#include "AppTestSupport.h"
#include "app/MainFrame.h"
#include "base/MessageSink.h"
#include "ledger/LedgerSession.h"
#include "store/Buchung.h"
#include "store/Konto.h"
#include "ui/SavedFiles.h"
#include "ui/dialogs/BankKontenDlg.h"
#include "ui/dialogs/FileDialog.h"
#include "ui/dialogs/StammdatenListDlg.h"
#include "ui/views/BuchenDlg.h"
#include "ui/views/WelcomeView.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QMenuBar>
#include <QTimer>
#include <QtTest>
#include <memory>
#include <string>
#include <vector>

namespace {

// Message sink that keeps every shown text, so a test can check what the frame reported. `init`
// installs it and `cleanup` removes it again.
class RecordingSink : public MessageSink
{
public:
    // Records the text, then answers with `defaultAnswer` for the style, so every question gets
    // its default reply without a user. The restore step relies on that default to keep the
    // current book.
    int showMessage(const std::string& text, unsigned style) override
    {
        texts.push_back(text);
        return defaultAnswer(style);
    }
    // Shown texts in the order they came. They are cleared in `init` and again before a test's
    // second phase, so a count of 1 refers only to the command just run.
    std::vector<std::string> texts;
};

// Closes the next modal dialog of type T once it shows and answers whether one came.
template <typename T> std::shared_ptr<bool> closeNextDialog()
{
    // Shared with the timer lambda so the caller can still read it after the timer has deleted
    // itself. Callers either poll it with `QTRY_VERIFY` or read it once the modal command has
    // returned.
    auto seen = std::make_shared<bool>(false);
    // Has no parent. It frees itself through `deleteLater` as soon as it stops.
    auto* timer = new QTimer;
    // Polls every 20 ms. With the limit of 200 ticks below, it gives up after about four seconds
    // if no modal widget appears.
    timer->setInterval(20);
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, seen, tries] {
        // Runs inside the nested event loop of the modal dialog the command opened. That is why a
        // timer is needed rather than a direct call after the command.
        QWidget* modal = QApplication::activeModalWidget();
        // Any `QDialog` is rejected, but `seen` becomes true only if it is also a `T`. So a wrong
        // dialog still closes, yet leaves the test failing.
        if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            *seen = qobject_cast<T*>(dialog) != nullptr;
            dialog->reject();
        }
        // Stops at the first modal widget of any kind, or after 201 ticks without one. Each call
        // therefore handles at most one dialog.
        if (modal || ++*tries > 200) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start();
    return seen;
}

// Sink texts are `std::string`, so paths are converted to Latin-1 before searching them.
std::string latin1(const QString& text)
{
    return text.toLatin1().toStdString();
}

} // namespace

class TestFileMenu : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void fileMenuHoldsImportExportBackupPrint();
    void pdfGoesToTheDocumentsFolderWithADatedName();
    void csvExportProposesADatedNameAndOffersToOpen();
    void backupProposesDateAndTimeAndRestoreNamesTheBackup();
    void bankFileWithoutAFileAccountSaysSoAndOpensBankAccounts();
    void firstStepsLinksRunTheirDialogs();

private:
    // Prepared application environment. `m_home` holds the Documents folder the proposals point
    // into, and `m_base` receives the files the tests actually write.
    PreparedApp m_app;
    // Built fresh in `init` and destroyed in `cleanup`, so each test starts with a new frame.
    std::unique_ptr<CMainFrame> m_frame;
    RecordingSink m_sink;
};

// Runs once for the whole class. It prepares the app, creates the Documents folder under the
// temporary home, and stores one account with one booking dated today, so the exports have a row
// to write.
void TestFileMenu::initTestCase()
{
    QVERIFY(m_app.prepare());
    QVERIFY(QDir(m_app.m_home.path()).mkpath(QStringLiteral("Documents")));
    CKonto account;
    account.m_name = "Girokonto";
    QVERIFY(account.Add());
    CBuchung booking;
    booking.m_date = Date::today();
    booking.m_kind = 2;
    booking.m_account = account.m_id;
    booking.m_amount = 4250;
    booking.m_note = "Kino";
    QVERIFY(booking.Add());
}

void TestFileMenu::init()
{
    // Drops file names an earlier test may have queued, so the next file dialog answers only with
    // what this test sets.
    FileDialog::clearNextFileNames();
    m_sink.texts.clear();
    // Routes the frame's messages to the recording sink instead of message boxes.
    setMessageSink(&m_sink);
    // Reset before each new frame; the CSV test changes the current period of the session.
    LedgerSession::reset();
    m_frame = std::make_unique<CMainFrame>();
    m_frame->resize(1200, 900);
    m_frame->show();
    // Waits until the window is on screen, so views and dialogs have a shown parent before
    // commands run.
    QVERIFY(QTest::qWaitForWindowExposed(m_frame.get()));
    // Every test starts on view 1. The PDF test checks that the view is still 1 afterwards.
    QVERIFY(m_frame->ShowView(1));
}

void TestFileMenu::cleanup()
{
    // The frame is destroyed before the sink is unhooked, so anything the frame reports while
    // closing still reaches the recording sink.
    m_frame.reset();
    FileDialog::clearNextFileNames();
    setMessageSink(nullptr);
}

void TestFileMenu::fileMenuHoldsImportExportBackupPrint()
{
    const QList<QAction*> menus = m_frame->menuBar()->actions();
    QVERIFY(!menus.isEmpty());
    QCOMPARE(menus.front()->text(), QStringLiteral("&Datei"));
    // Collects the menu's command ids in order, with 0 for each separator. One comparison then
    // checks both the entries and where the separators fall.
    QVector<int> commands;
    for (QAction* action : menus.front()->menu()->actions())
        commands.push_back(action->isSeparator() ? 0 : action->data().toInt());
    // Twelve entries: eight commands and four separators, in a fixed order. Adding or moving an
    // entry means changing this list.
    const QVector<int> expected = {99710, 92150, 0, 32823, 99712, 0, 99713, 99714, 0, 32818, 0, 53256};
    QCOMPARE(commands, expected);
    for (QAction* action : menus.front()->menu()->actions()) {
        if (!action->isSeparator()) {
            QVERIFY2(!action->text().isEmpty(), qPrintable(QString::number(action->data().toInt())));
            // Each command must have a label and be enabled while view 1 is showing.
            QVERIFY2(m_frame->isCommandEnabled(action->data().toInt()), qPrintable(action->text()));
        }
    }
    // The first steps stay reachable from Hilfe.
    QAction* help = menus.back();
    // The Hilfe menu is the last top-level menu, and its first entry opens the first-steps page.
    QCOMPARE(help->menu()->actions().front()->data().toInt(), 99716);
    QVERIFY(m_frame->handleCommand(99716));
    QCOMPARE(m_frame->currentView(), CMainFrame::WelcomeView);
    QVERIFY(qobject_cast<WelcomeView*>(m_frame->currentViewWidget()));
}

void TestFileMenu::pdfGoesToTheDocumentsFolderWithADatedName()
{
    // Written into the base folder rather than the proposed Documents folder. `setNextFileName`
    // makes the file dialog return this path without user input.
    const QString path = m_app.m_base.path() + QStringLiteral("/liste.pdf");
    FileDialog::setNextFileName(path);
    QVERIFY(m_frame->handleCommand(99712));
    const Date today = Date::today();
    // The proposal is "Buchungen <year>-<month>.pdf" with the month padded to two digits, so month
    // 3 gives "-03".
    const QString expected = SavedFiles::documentsFolder() +
                             QStringLiteral("/Buchungen %1-%2.pdf").arg(today.year).arg(today.month, 2, 10, QLatin1Char('0'));
    QCOMPARE(FileDialog::lastProposal(), expected);
    QVERIFY(expected.contains(QStringLiteral("/Documents/")));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The first five bytes show that a PDF was written, not just an empty file.
    QVERIFY(file.read(5) == "%PDF-");
    // Done: the file is named and offered for opening.
    QCOMPARE(m_sink.texts.size(), size_t(1));
    // The one message must contain the written path; on failure the message itself is printed.
    QVERIFY2(m_sink.texts.front().find(latin1(path)) != std::string::npos, m_sink.texts.front().c_str());
    QCOMPARE(m_frame->currentView(), 1); // no detour through the preview
}

void TestFileMenu::csvExportProposesADatedNameAndOffersToOpen()
{
    // With a whole-year period the proposal carries the year only, unlike the PDF's year and
    // month.
    LedgerSession::currentPeriod() = Period::year(2025);
    // Passing true shows view 1 again even though it is current, so the list is built after the
    // period change.
    QVERIFY(m_frame->ShowView(1, true));
    const QString path = m_app.m_base.path() + QStringLiteral("/liste.csv");
    FileDialog::setNextFileName(path);
    QVERIFY(m_frame->handleCommand(32823));
    QCOMPARE(FileDialog::lastProposal(), SavedFiles::documentsFolder() + QStringLiteral("/Buchungen 2025.csv"));
    QVERIFY(QFile::exists(path));
    QCOMPARE(m_sink.texts.size(), size_t(1));
    QVERIFY(m_sink.texts.front().find(latin1(path)) != std::string::npos);

    // A view without a list says so instead of doing nothing.
    m_sink.texts.clear();
    // View 0 has no list to export. The command still returns true and reports through exactly one
    // message mentioning CSV-Export.
    QVERIFY(m_frame->ShowView(0));
    QVERIFY(m_frame->handleCommand(32823));
    QCOMPARE(m_sink.texts.size(), size_t(1));
    QVERIFY(m_sink.texts.front().find("CSV-Export") != std::string::npos);
}

void TestFileMenu::backupProposesDateAndTimeAndRestoreNamesTheBackup()
{
    const QString path = m_app.m_base.path() + QStringLiteral("/sicherung.bk3");
    FileDialog::setNextFileName(path);
    // Taken before the command, so the stamp in the proposed name can be matched against it.
    const QDateTime before = QDateTime::currentDateTime();
    QVERIFY(m_frame->handleCommand(99713));
    const QString proposed = QFileInfo(FileDialog::lastProposal()).fileName();
    // "zaldero4 YYYY-MM-DD HH-MM.bk3" with the time the dialog opened.
    const QString stamp = before.toString(QStringLiteral("yyyy-MM-dd HH-mm"));
    // The dialog may open in the next minute. If before reads 14:59:59, the proposal can say
    // 15-00, so both minutes are accepted.
    const QString later = before.addSecs(60).toString(QStringLiteral("yyyy-MM-dd HH-mm"));
    QVERIFY2(proposed == QStringLiteral("zaldero4 %1.bk3").arg(stamp) ||
                 proposed == QStringLiteral("zaldero4 %1.bk3").arg(later),
             qPrintable(proposed));
    QVERIFY(QFile::exists(path));
    QCOMPARE(m_sink.texts.size(), size_t(1)); // "Die Daten wurden erfolgreich gesichert"

    // The restore looks in the backup folder and names the backup and its date before
    // anything is replaced; the default answer keeps the book.
    m_sink.texts.clear();
    {
        // Sets a fixed modification time, so the date and time in the restore question can be
        // matched literally.
        QFile backup(path);
        QVERIFY(backup.open(QIODevice::ReadWrite));
        QVERIFY(backup.setFileTime(QDateTime(QDate(2026, 1, 15), QTime(14, 30)), QFileDevice::FileModificationTime));
    }
    FileDialog::setNextFileName(path);
    // The restore dialog proposes the backup folder. The sink answers the question with the
    // default, so nothing is replaced.
    QVERIFY(m_frame->handleCommand(99714));
    QVERIFY(FileDialog::lastProposal().endsWith(QStringLiteral("/backup")));
    QCOMPARE(m_sink.texts.size(), size_t(1));
    const std::string& question = m_sink.texts.front();
    QVERIFY2(question.find("<b>sicherung.bk3</b>") != std::string::npos, question.c_str());
    QVERIFY2(question.find("15.01.2026, 14:30") != std::string::npos, question.c_str());
    QVERIFY(question.find("Buchungen") != std::string::npos);
    // After the declined restore, the frame stays open and still stores its state on close.
    QVERIFY(m_frame->isVisible());
    QVERIFY(m_frame->storesOnClose());
}

void TestFileMenu::bankFileWithoutAFileAccountSaysSoAndOpensBankAccounts()
{
    // Armed before the command, because the dialog opens during or after `handleCommand`. `seen`
    // becomes true only for the bank accounts dialog.
    auto seen = closeNextDialog<CBankKontenDlg>();
    QVERIFY(m_frame->handleCommand(99710));
    // The command switches to view 5 at once. The dialog is awaited with `QTRY_VERIFY` because it
    // may show only after the call returns.
    QCOMPARE(m_frame->currentView(), 5);
    QTRY_VERIFY(*seen);
    QCOMPARE(m_sink.texts.size(), size_t(1));
    QVERIFY(m_sink.texts.front().find("CSV-Import") != std::string::npos);
}

void TestFileMenu::firstStepsLinksRunTheirDialogs()
{
    QVERIFY(m_frame->handleCommand(99716));
    auto* welcome = qobject_cast<WelcomeView*>(m_frame->currentViewWidget());
    QVERIFY(welcome);
    // The accounts link opens the accounts dialog.
    auto accounts = closeNextDialog<CKontenDlg>();
    // Emitting `linkActivated` with the command number as the link text acts like a click on the
    // first step's link.
    emit welcome->stepLabels().at(0)->linkActivated(QString::number(WelcomeView::AccountsCommand));
    QTRY_VERIFY(*accounts);
    // The first booking: the booking list with its entry dialog.
    auto entry = closeNextDialog<QDialog>();
    // Switches to view 1 and opens the entry dialog modally. The timer closes it so the call can
    // return, so `entry` is already set when checked.
    m_frame->handleCommand(WelcomeView::FirstBookingCommand);
    QCOMPARE(m_frame->currentView(), 1);
    QVERIFY(*entry);
}

QTEST_MAIN(TestFileMenu)
#include "tst_FileMenu.moc"
