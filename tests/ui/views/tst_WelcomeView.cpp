#include "../LedgerUiFixture.h"
#include "ui/views/WelcomeView.h"

#include <QLabel>
#include <QSignalSpy>

// The first-steps page: three steps, each with the links that run the commands opening
// their dialogs, reached by the keyboard as by the mouse.
class TestWelcomeView : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void linksRunTheirCommands();

private:
    std::unique_ptr<LedgerUiBook> m_book;
};

void TestWelcomeView::init()
{
    m_book = std::make_unique<LedgerUiBook>();
}

void TestWelcomeView::cleanup()
{
    m_book.reset();
}

void TestWelcomeView::linksRunTheirCommands()
{
    WelcomeView view;
    view.resize(900, 700);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QApplication::setActiveWindow(&view);
    QSignalSpy commands(&view, &WelcomeView::commandRequested);

    const std::vector<QLabel*> steps = view.stepLabels();
    QCOMPARE(steps.size(), size_t(3));
    QVERIFY(steps[0]->text().contains(QStringLiteral("Anfangssaldo")));
    QVERIFY(steps[2]->text().contains(QStringLiteral("Onlinebanking")));

    // Tab reaches each link of a step in turn; Return follows it.
    const std::vector<std::vector<int>> expected = {
        {WelcomeView::AccountsCommand},
        {WelcomeView::FirstBookingCommand, WelcomeView::BankFileCommand, WelcomeView::QifCommand},
        {WelcomeView::BankAccountCommand},
    };
    for (size_t s = 0; s < steps.size(); ++s) {
        steps[s]->setFocus(Qt::TabFocusReason);
        for (size_t l = 0; l < expected[s].size(); ++l) {
            QTest::keyClick(steps[s], Qt::Key_Tab);
            commands.clear();
            QTest::keyClick(steps[s], Qt::Key_Return);
            QCOMPARE(commands.size(), 1);
            QCOMPARE(commands.front().front().toInt(), expected[s][l]);
        }
    }
}

QTEST_MAIN(TestWelcomeView)
#include "tst_WelcomeView.moc"
