// The master-data dialogs behind the menu and options-page commands, the refresh of the
// view after they changed the book, and the frame commands of the booking view's bar.
#include "AppTestSupport.h"
#include "app/Kelvor4App.h"
#include "app/MainFrame.h"
#include "app/ViewRegistry.h"
#include "base/Language.h"
#include "base/RegistryProfile.h"
#include "base/StringTable.h"
#include "../support/TestBook.h"
#include "base/Folders.h"
#include "store/Backup.h"
#include "store/FirstRun.h"
#include "store/VarBase.h"
#include "store/Stammdaten.h"
#include "ui/dialogs/BackupRestoreDlg.h"
#include "ui/controls/BitmapCombo.h"
#include "ui/controls/ButtonBar.h"
#include "ui/controls/OptionPageList.h"
#include "ui/views/BuchenDlg.h"
#include "ui/views/OptionDlg.h"

#include <QFileInfo>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>
#include <memory>

namespace {

// Waits for the next modal dialog with this object name, runs action on it (when given)
// and then rejects it if it is still open. seen gets the name once it was found.
void handleNextModal(const QString& name, QString* seen, std::function<void(QDialog*)> action = {})
{
    auto* timer = new QTimer;
    timer->setInterval(20);
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [=] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog && dialog->isVisible() && dialog->objectName() == name) {
            timer->stop();
            timer->deleteLater();
            if (seen) {
                *seen = name;
            }
            QPointer<QDialog> guard(dialog);
            if (action) {
                action(dialog);
            }
            if (guard && guard->isVisible()) {
                guard->reject();
            }
            return;
        }
        if (++*tries > 250) {
            timer->stop();
            timer->deleteLater();
            // Never leave a test hanging on a dialog nobody answers.
            if (auto* stuck = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                stuck->reject();
            }
        }
    });
    timer->start();
}

} // namespace

class TestMasterDataCommands : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void optionsPageEnablesEntriesWithAHandler();
    void optionsPageLinkOpensItsDialog_data();
    void optionsPageLinkOpensItsDialog();
    void menuCommandOpensItsDialog();
    void newAccountShowsInTheBookingView();
    void bookingBarReachesTheFrame();
    void unfinishedBookingCommandsStayDisabled();
    void bookingViewSpeaksEnglish();
    void restoreEndsTheProgramWithoutStoring();

private:
    CBuchenDlg* showBookings();

    PreparedApp m_app;
    std::unique_ptr<CMainFrame> m_frame;
};

void TestMasterDataCommands::initTestCase()
{
    QVERIFY(m_app.prepare());
}

void TestMasterDataCommands::init()
{
    m_frame = std::make_unique<CMainFrame>();
    m_frame->resize(1200, 900);
    m_frame->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_frame.get()));
}

void TestMasterDataCommands::cleanup()
{
    m_frame.reset();
}

CBuchenDlg* TestMasterDataCommands::showBookings()
{
    if (!m_frame->ShowView(1)) {
        return nullptr;
    }
    return qobject_cast<CBuchenDlg*>(m_frame->currentViewWidget());
}

void TestMasterDataCommands::optionsPageEnablesEntriesWithAHandler()
{
    QVERIFY(m_frame->ShowView(0));
    auto* page = qobject_cast<COptionDlg*>(m_frame->currentViewWidget());
    QVERIFY(page);
    COptionCtrl* list = page->optionList();
    int wired = 0;
    for (int i = 0; i < list->count(); ++i) {
        const int command = list->entry(i).command;
        const bool handled = command == 53252 || CommandRegistry::hasCommand(command);
        QCOMPARE(list->isEntryEnabled(i), handled);
        if (QList<int>{32784, 32788, 32790, 32792, 32828, 32839, 32916}.contains(command)) {
            QVERIFY2(list->isEntryEnabled(i), qPrintable(list->entry(i).title));
            ++wired;
        }
    }
    QCOMPARE(wired, 7);
}

void TestMasterDataCommands::optionsPageLinkOpensItsDialog_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("dialog");
    QTest::newRow("categories") << 32784 << "categoriesDialog";
    QTest::newRow("currencies") << 32788 << "currencyOptionsDialog";
    QTest::newRow("accounts") << 32790 << "accountsDialog";
    QTest::newRow("persons") << 32792 << "personsDialog";
    QTest::newRow("automatic notes") << 32828 << "autoNotesDialog";
    QTest::newRow("standard bookings") << 32839 << "standardBookingsDialog";
    QTest::newRow("backup and restore") << 32916 << "backupRestoreDialog";
}

// The user's path: a click on the entry's link on the options page.
void TestMasterDataCommands::optionsPageLinkOpensItsDialog()
{
    QFETCH(int, command);
    QFETCH(QString, dialog);
    QVERIFY(m_frame->ShowView(0));
    auto* page = qobject_cast<COptionDlg*>(m_frame->currentViewWidget());
    QVERIFY(page);
    COptionCtrl* list = page->optionList();
    list->contentHeight();
    int index = -1;
    for (int i = 0; i < list->count(); ++i) {
        if (list->entry(i).command == command) {
            index = i;
        }
    }
    QVERIFY(index >= 0);
    list->setScrollPosition(list->entry(index).linkRect.top());
    const QPoint link = list->entry(index).linkRect.center() - QPoint(0, list->scrollPosition());
    QCOMPARE(list->linkAt(link), index);

    QString seen;
    handleNextModal(dialog, &seen);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, link);
    QTRY_COMPARE(seen, dialog);
    // Closed without a change: the options page is not built again.
    QTest::qWait(50);
    QCOMPARE(m_frame->currentViewWidget(), static_cast<QWidget*>(page));
}

void TestMasterDataCommands::menuCommandOpensItsDialog()
{
    QVERIFY(showBookings());
    // The options menu offers the seven dialogs, each enabled and labelled.
    QMenu* options = nullptr;
    for (QAction* top : m_frame->menuBar()->actions()) {
        if (top->menu() && top->text() == QStringLiteral("&Optionen")) {
            options = top->menu();
        }
    }
    QVERIFY(options);
    emit options->aboutToShow(); // brings the enabled states up to date
    QList<int> offered;
    for (QAction* a : options->actions()) {
        const int command = a->data().toInt();
        if (QList<int>{32784, 32788, 32790, 32792, 32828, 32839, 32916}.contains(command)) {
            QVERIFY2(a->isEnabled() && !a->text().isEmpty(), qPrintable(QString::number(command)));
            offered << command;
        }
    }
    QCOMPARE(offered.size(), 7);

    const QVector<int> history = m_frame->history();
    QString seen;
    handleNextModal(QStringLiteral("personsDialog"), &seen);
    QVERIFY(m_frame->handleCommand(32792));
    QCOMPARE(seen, QStringLiteral("personsDialog"));
    QCOMPARE(m_frame->currentView(), 1);
    QCOMPARE(m_frame->history(), history);
}

void TestMasterDataCommands::newAccountShowsInTheBookingView()
{
    m_frame->ShowView(4);
    QPointer<CBuchenDlg> before = showBookings();
    QVERIFY(before);
    auto hasAccount = [](CBuchenDlg* view, const QString& name) {
        auto* combo = view->findChild<CBitmapCombo*>(QStringLiteral("accountCombo"));
        return combo && combo->findText(name, Qt::MatchContains) >= 0;
    };
    QVERIFY(!hasAccount(before, "Sparbuch"));

    QString seenList;
    QString seenRecord;
    handleNextModal(QStringLiteral("accountsDialog"), &seenList, [&seenRecord](QDialog* accounts) {
        handleNextModal(QStringLiteral("accountDialog"), &seenRecord, [](QDialog* account) {
            account->findChild<QLineEdit*>(QStringLiteral("nameEdit"))->setText(QStringLiteral("Sparbuch"));
            account->accept();
        });
        accounts->findChild<QPushButton*>(QStringLiteral("newButton"))->click();
    });
    QVERIFY(m_frame->handleCommand(32790));
    QCOMPARE(seenList, QStringLiteral("accountsDialog"));
    QCOMPARE(seenRecord, QStringLiteral("accountDialog"));

    // The booking view was built again from the book; the history did not grow.
    QTRY_VERIFY(before.isNull());
    auto* after = qobject_cast<CBuchenDlg*>(m_frame->currentViewWidget());
    QVERIFY(after);
    QVERIFY(hasAccount(after, "Sparbuch"));
    QCOMPARE(m_frame->currentView(), 1);
    QCOMPARE(m_frame->history(), QVector<int>{4});
}

void TestMasterDataCommands::bookingBarReachesTheFrame()
{
    m_frame->ShowView(4);
    auto clickButton = [this](int index) {
        auto* view = qobject_cast<CBuchenDlg*>(m_frame->currentViewWidget());
        QVERIFY(view);
        auto* bar = view->findChild<CButtonBar*>(QStringLiteral("buttonBar"));
        QVERIFY(bar && !bar->isButtonDisabled(index));
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->buttonRect(index).center());
    };

    QVERIFY(showBookings());
    clickButton(0); // "Zurück"
    QTRY_COMPARE(m_frame->currentView(), 4);

    QVERIFY(showBookings());
    clickButton(7); // "Handbuch"
    QTRY_COMPARE(m_frame->currentView(), 9);

    QVERIFY(showBookings());
    QString seen;
    handleNextModal(QStringLiteral("infoDialog"), &seen);
    clickButton(8); // "Info"
    QTRY_COMPARE(seen, QStringLiteral("infoDialog"));
    QCOMPARE(m_frame->currentView(), 1);
}

void TestMasterDataCommands::unfinishedBookingCommandsStayDisabled()
{
    // Search has its dialog now; taken away, it shows as not there as print and export do.
    CommandRegistry::unregisterCommand(32830);
    CBuchenDlg* view = showBookings();
    QVERIFY(view);
    for (int command : {32830}) {
        QVERIFY2(!view->isCommandEnabled(command), qPrintable(QString::number(command)));
    }
    // Printing and the CSV export of the list are there; "Ausgabe" offers them.
    QVERIFY(view->isCommandEnabled(32818));
    QVERIFY(view->isCommandEnabled(32823));
    auto* bar = view->findChild<CButtonBar*>(QStringLiteral("buttonBar"));
    QVERIFY(bar);
    QVERIFY(bar->isButtonDisabled(4)); // "Suchen"
    QVERIFY(!bar->toolTip(4).isEmpty());
    QVERIFY(!bar->isButtonDisabled(6)); // "Ausgabe"
    // A disabled button runs nothing.
    QSignalSpy requested(view, SIGNAL(commandRequested(int)));
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->buttonRect(4).center());
    QCOMPARE(requested.count(), 0);
    QVERIFY(!m_frame->isCommandEnabled(32830));

    // Once a handler comes, the bar offers the command.
    CommandRegistry::registerCommand(32830, [](QWidget*) {});
    QVERIFY(m_frame->ShowView(1, true));
    view = qobject_cast<CBuchenDlg*>(m_frame->currentViewWidget());
    QVERIFY(view && view->isCommandEnabled(32830));
    QVERIFY(!view->findChild<CButtonBar*>(QStringLiteral("buttonBar"))->isButtonDisabled(4));
    registerProgramViews();
}

void TestMasterDataCommands::bookingViewSpeaksEnglish()
{
    // The note on a command that is not there yet, shown on search taken away.
    CommandRegistry::unregisterCommand(32830);
    RegistryProfile::program().writeInt(RegistryProfile::KeyLanguage, Language::English);
    QVERIFY(InitLanguage());
    CBuchenDlg* view = showBookings();
    QVERIFY(view);
    auto* bar = view->findChild<CButtonBar*>(QStringLiteral("buttonBar"));
    QStringList buttons;
    for (int i = 0; i < bar->count(); ++i) {
        buttons << bar->buttonText(i);
    }
    QStringList actions;
    for (QAction* a : view->actions()) {
        actions << a->text();
    }
    QString searchTip = bar->toolTip(4);
    registerProgramViews();

    RegistryProfile::program().writeInt(RegistryProfile::KeyLanguage, Language::German);
    QVERIFY(InitLanguage());
    QCOMPARE(buttons,
             QStringList({"Back", "New booking", "Edit", "Delete", "Search", "Columns", "Output", "Manual", "Info"}));
    QCOMPARE(actions, QStringList({"&New booking", "&Copy", "&Paste", "&Search"}));
    QCOMPARE(searchTip, QStringLiteral("This function is not available in this version yet."));
}

// A restore replaces the book's files, so the program ends at once and writes nothing
// more (not even the last view) into the restored files.
void TestMasterDataCommands::restoreEndsTheProgramWithoutStoring()
{
    CStammdaten().SetLastChild(4);
    // A backup must hold a book that passes the book check: make one where the program keeps it.
    GetGlobalBase().SetFileName(GetDataPath("kelvor4.vdt"));
    QVERIFY(CreateFirstRunRecords(0));
    GetGlobalBase().Close();
    const std::string backup = m_app.m_home.path().toStdString() + "/book.bk3";
    QVERIFY(Backup::WriteBackup(Backup::fileList(), backup));
    QVERIFY(showBookings());

    testbook::RecordingSink sink;
    sink.answers = {MessageResult::Ok, MessageResult::Ok};
    setMessageSink(&sink);
    QString seen;
    handleNextModal(QStringLiteral("backupRestoreDialog"), &seen, [&backup](QDialog* dialog) {
        CBackupRestoreDlg::setNextFileName(QString::fromStdString(backup));
        dialog->findChild<QPushButton*>(QStringLiteral("restoreButton"))->click();
    });
    QVERIFY(m_frame->handleCommand(32916));
    QTRY_VERIFY(!m_frame->isVisible());
    setMessageSink(nullptr);
    QCOMPARE(seen, QStringLiteral("backupRestoreDialog"));
    // The question names the backup (its heading is string 330's); then string 331.
    QCOMPARE(sink.shownIds({99770, 331}), (std::vector<int>{331}));
    QCOMPARE(sink.texts.size(), size_t(2));
    QVERIFY(sink.texts.front().rfind(LoadText(330).substr(0, 60), 0) == 0);
    QVERIFY(sink.texts.front().find(QFileInfo(QString::fromStdString(backup)).fileName().toStdString()) !=
            std::string::npos);
    QCOMPARE(CStammdaten().GetLastChild(), 4);
}

QTEST_MAIN(TestMasterDataCommands)
#include "tst_MasterDataCommands.moc"
