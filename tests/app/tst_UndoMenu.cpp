// The "Bearbeiten" menu: undo and redo named after their step, the views reloading after
// them, the history window going back several steps, and no undo without a history.
#include "../support/TestBook.h"
#include "AppTestSupport.h"
#include "app/HistoryDialog.h"
#include "app/MainFrame.h"
#include "app/UndoMenu.h"
#include "ledger/BookingListModel.h"
#include "store/FirstRun.h"
#include "store/UndoHistory.h"
#include "ui/views/BuchenDlg.h"

#include <QAction>
#include <QDir>
#include <QMenuBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

// The slots share one book and run in order: the first leaves all six bookings back after its
// final undo, the second builds on that history, and the third closes the history, so none of them
// can be run alone or reordered.
class TestUndoMenu : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void deletedBookingsComeBackAndTheListShowsThem();
    void historyWindowGoesBackSeveralSteps();
    void aBookWithoutHistoryOffersNoUndo();

private:
    // Counts the rows of the booking view that are real bookings (kind Booking with a nonzero id),
    // so other rows the model shows are not counted; returns -1 when the current view is not a
    // CBuchenDlg, which keeps a QTRY_COMPARE waiting.
    int listedBookings(CMainFrame& frame);
    PreparedApp m_app;
    // Ids of the six bookings in the order they were added; amounts run from 1000 for m_ids[0] to
    // 1005 for m_ids[5].
    std::vector<uint32_t> m_ids;
};

void TestUndoMenu::initTestCase()
{
    QVERIFY(m_app.prepare());
    QVERIFY(QDir().mkpath(QString::fromStdString(GetBaseFolder() + "daten")));
    // The book file must be named before the first-run records are written, since they go into it.
    GetGlobalBase().SetFileName(GetBaseFolder() + "daten/kelvor4.vdt");
    QVERIFY(CreateFirstRunRecords(GetLanguage()));
    GetMasterData().reload();
    const Date today = Date::today();
    // Six bookings dated the 1st to the 6th of the current month, all on the first account, with
    // amounts 1000 + i.
    for (int i = 0; i < 6; ++i) {
        CBuchung b;
        b.m_date = Date(1 + i, today.month, today.year);
        b.m_kind = 2;
        b.m_account = GetMasterData().accounts.entries().front().id;
        b.m_amount = 1000 + i;
        b.m_note = "Einkauf " + std::to_string(i);
        QVERIFY(b.Add());
        m_ids.push_back(b.m_id);
    }
    // The undo history must open with an empty result and stay open, or there would be no steps to
    // undo below.
    QVERIFY(openBookHistory().empty());
    QVERIFY(GetUndoHistory().isOpen());
}

void TestUndoMenu::cleanupTestCase()
{
    GetUndoHistory().close();
}

int TestUndoMenu::listedBookings(CMainFrame& frame)
{
    auto* view = qobject_cast<CBuchenDlg*>(frame.currentViewWidget());
    if (!view)
        return -1;
    int count = 0;
    for (int i = 0; i < view->model().rowCount(); ++i)
        count += view->model().row(i).id != 0 && view->model().row(i).kind == BookingRowKind::Booking;
    return count;
}

void TestUndoMenu::deletedBookingsComeBackAndTheListShowsThem()
{
    CMainFrame frame;
    frame.show();
    QVERIFY(frame.ShowView(1));
    auto* undo = frame.findChild<QAction*>(QStringLiteral("undoAction"));
    auto* redo = frame.findChild<QAction*>(QStringLiteral("redoAction"));
    QVERIFY(undo && redo);
    QVERIFY(!undo->isEnabled());
    QCOMPARE(listedBookings(frame), 6);
    // The menu sits after the first one, under its own name.
    QVERIFY(frame.menuBar()->findChild<QMenu*>(QStringLiteral("editMenu")));

    // Five bookings deleted in the view's model, as its Delete command does.
    auto* view = qobject_cast<CBuchenDlg*>(frame.currentViewWidget());
    // The rows of the first five bookings are looked up by id, so only m_ids[5] survives the
    // delete.
    std::vector<int> rows;
    for (int i = 0; i < 5; ++i)
        rows.push_back(view->model().rowOf(m_ids[size_t(i)]));
    testbook::RecordingSink sink;
    // The deletion asks for confirmation; the sink answers Ok and is taken away right after,
    // before it goes out of scope.
    sink.answers = {MessageResult::Ok};
    setMessageSink(&sink);
    QVERIFY(view->model().deleteRows(rows));
    setMessageSink(nullptr);
    // The action is updated through the event loop, so its state is polled rather than checked at
    // once.
    QTRY_VERIFY(undo->isEnabled());
    QCOMPARE(undo->text(), QStringLiteral("Rückgängig: 5 Buchungen gelöscht"));
    QVERIFY(undo->shortcut() == QKeySequence::Undo);

    undo->trigger();
    // Every view reads the book again: the list shows the six bookings.
    QTRY_COMPARE(listedBookings(frame), 6);
    for (uint32_t id : m_ids) {
        CBuchung b;
        QVERIFY(b.Read(id));
    }
    QVERIFY(redo->isEnabled());
    QCOMPARE(redo->text(), QStringLiteral("Wiederholen: 5 Buchungen gelöscht"));
    QVERIFY(redo->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_Y)));
    redo->trigger();
    // Redo deletes the same five again, leaving one listed booking: the sixth.
    QTRY_COMPARE(listedBookings(frame), 1);
    undo->trigger();
    QTRY_COMPARE(listedBookings(frame), 6);
}

void TestUndoMenu::historyWindowGoesBackSeveralSteps()
{
    // Three edits of the first booking, each adding 100 (1000 to 1100, 1200, 1300); new steps
    // after an undo drop the undone delete from the history.
    for (int i = 0; i < 3; ++i) {
        CBuchung b;
        QVERIFY(b.Read(m_ids[0]));
        b.m_amount += 100;
        QVERIFY(b.Write());
    }
    HistoryDialog dialog;
    auto* list = dialog.findChild<QTreeWidget*>(QStringLiteral("historyList"));
    auto* button = dialog.findChild<QPushButton*>(QStringLiteral("undoThroughButton"));
    QVERIFY(list && button);
    // Newest first: three changes, then the undone delete was dropped by them.
    QCOMPARE(list->topLevelItemCount(), 3);
    QCOMPARE(list->topLevelItem(0)->text(3), QStringLiteral("Buchung geändert"));
    // Choosing the oldest of the three and undoing through it takes back all three edits, so the
    // amount returns to 1000.
    list->setCurrentItem(list->topLevelItem(2));
    QVERIFY(button->isEnabled());
    button->click();
    QVERIFY(dialog.changedBook());
    CBuchung b;
    QVERIFY(b.Read(m_ids[0]));
    QCOMPARE(b.m_amount, 1000);
    // All three now show as undone.
    QVERIFY(list->topLevelItem(0)->text(3).endsWith(QStringLiteral("(rückgängig gemacht)")));
    // With every listed step undone there is nothing left to go back to, so the button is
    // disabled.
    QVERIFY(!button->isEnabled());
}

void TestUndoMenu::aBookWithoutHistoryOffersNoUndo()
{
    // Closing the history first makes the new frame see a book without one.
    GetUndoHistory().close();
    CMainFrame frame;
    auto* undo = frame.findChild<QAction*>(QStringLiteral("undoAction"));
    auto* history = frame.findChild<QAction*>(QStringLiteral("historyAction"));
    QVERIFY(undo && history);
    QVERIFY(!undo->isEnabled());
    QVERIFY(!history->isEnabled());
    QVERIFY(openBookHistory().empty());
}

QTEST_MAIN(TestUndoMenu)
#include "tst_UndoMenu.moc"
