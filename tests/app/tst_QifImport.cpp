// The QIF import from the menu: file dialog, the question with what will be created, the
// result; a damaged file is reported and changes nothing.
#include "AppTestSupport.h"
#include "app/MainFrame.h"
#include "base/Language.h"
#include "store/FirstRun.h"
#include "store/Buchung.h"
#include "store/Konto.h"
#include "store/MasterData.h"
#include "store/Person.h"
#include "ui/UiMessageSink.h"
#include "ui/dialogs/FileDialog.h"
#include "ui/dialogs/UniBoxDlg.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>

namespace {

// Ends in a slash, so file names can be appended directly.
const QString DataFolder = QStringLiteral(ZALDERO_TEST_DATA "/qif/");

// Runs action on the next modal dialog with this object name once it shows.
void onNextModal(const QString& name, std::function<void(QDialog*)> action)
{
    // handleCommand blocks inside the dialog's own event loop, so the dialog is found by polling
    // from a timer every 20 ms. After 250 ticks, about 5 seconds, the wait ends, and any other
    // modal dialog showing then is rejected so the test does not hang.
    auto* timer = new QTimer;
    timer->setInterval(20);
    // Held by a shared pointer because the lambda captures by value; a copied plain int could not
    // be counted up.
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [=] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if ((dialog && dialog->isVisible() && dialog->objectName() == name) || ++*tries > 250) {
            timer->stop();
            timer->deleteLater();
            if (dialog && dialog->objectName() == name)
                action(dialog);
            else if (dialog)
                dialog->reject();
        }
    });
    timer->start();
}

// Walks all bookings with Next; the tests compare this count before and after a command.
int countBookings()
{
    int n = 0;
    CBuchung b;
    while (b.Next())
        ++n;
    return n;
}

} // namespace

// All slots share one book, so tests check differences from counts taken at their start rather
// than absolute numbers.
class TestQifImport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void menuOffersTheImport();
    void damagedFileIsReportedAndChangesNothing();
    void cancelWritesNothing();
    void importCreatesWhatTheQuestionSaid();

private:
    PreparedApp m_app;
    std::unique_ptr<CMainFrame> m_frame;
};

void TestQifImport::initTestCase()
{
    QVERIFY(m_app.prepare());
    // As the program's start does: messages in boxes, a book with its first-run records.
    UiMessageSink::install();
    QVERIFY(CreateFirstRunRecords(GetLanguage()));
    // Reloads the master data so its lists include the records just created.
    GetMasterData().reload();
}

void TestQifImport::init()
{
    // Clears scripted answers and file names left over from a failed earlier test.
    CUniBoxDlg::clearAnswers();
    FileDialog::clearNextFileNames();
    m_frame = std::make_unique<CMainFrame>();
    m_frame->resize(1200, 900);
    m_frame->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_frame.get()));
}

void TestQifImport::cleanup()
{
    m_frame.reset();
}

void TestQifImport::menuOffersTheImport()
{
    QAction* found = nullptr;
    for (QAction* top : m_frame->menuBar()->actions()) {
        if (!top->menu())
            continue;
        for (QAction* a : top->menu()->actions()) {
            // Every top-level menu is searched; the last action carrying this command wins.
            if (a->data().toInt() == 92150)
                found = a;
        }
    }
    QVERIFY(found);
    QCOMPARE(found->text(), QStringLiteral("&QIF-Datei übernehmen..."));
}

void TestQifImport::damagedFileIsReportedAndChangesNothing()
{
    const int before = countBookings();
    FileDialog::setNextFileName(DataFolder + "damaged.qif");
    // Answers the error box so that handleCommand returns.
    CUniBoxDlg::setNextAnswer(1);
    m_frame->handleCommand(92150);
    const QString shown = QString::fromLatin1(CUniBoxDlg::lastText().c_str());
    // All three faulty lines must be listed, not only the first.
    QVERIFY2(shown.contains("Zeile 6:") && shown.contains("Zeile 10:") && shown.contains("Zeile 12:"),
             qPrintable(shown));
    QCOMPARE(countBookings(), before);
}

void TestQifImport::cancelWritesNothing()
{
    const int before = countBookings();
    const size_t accounts = GetMasterData().accounts.size();
    FileDialog::setNextFileName(DataFolder + "household.qif");
    QString summary;
    // Registered before handleCommand, which does not return until the dialog is closed.
    onNextModal("qifImportDialog", [&](QDialog* dialog) {
        summary = dialog->findChild<QLabel*>("summaryLabel")->text();
        dialog->findChild<QPushButton*>("cancelButton")->click();
    });
    m_frame->handleCommand(92150);
    // The counts are read from the question before it is cancelled.
    QVERIFY2(summary.contains("Konten: 3") && summary.contains("Buchungen: 7"), qPrintable(summary));
    QCOMPARE(countBookings(), before);
    QCOMPARE(GetMasterData().accounts.size(), accounts);
}

void TestQifImport::importCreatesWhatTheQuestionSaid()
{
    const int before = countBookings();
    const size_t accounts = GetMasterData().accounts.size();
    const size_t persons = GetMasterData().persons.size();
    FileDialog::setNextFileName(DataFolder + "household.qif");
    QString summary;
    onNextModal("qifImportDialog", [&](QDialog* dialog) {
        // Payees as persons: Employer Ltd, Transfer, Supermarket, Plumber, Bakery, and the
        // book's first person for the bookings without payee.
        dialog->findChild<QCheckBox*>("payeesAsPersonsCheckBox")->setChecked(true);
        summary = dialog->findChild<QLabel*>("summaryLabel")->text();
        // Queued from inside the dialog, so it answers the box shown after OK.
        CUniBoxDlg::setNextAnswer(1);
        dialog->findChild<QPushButton*>("okButton")->click();
    });
    m_frame->handleCommand(92150);
    QVERIFY2(summary.contains("Personen: 5"), qPrintable(summary));
    QCOMPARE(countBookings(), before + 7);
    QCOMPARE(GetMasterData().accounts.size(), accounts + 3);
    QCOMPARE(GetMasterData().persons.size(), persons + 5);
    // The closing message reports the seven bookings written.
    QVERIFY(QString::fromLatin1(CUniBoxDlg::lastText().c_str()).contains("7 Buchungen"));
}

QTEST_MAIN(TestQifImport)
#include "tst_QifImport.moc"
