/*
 * Drives the budget view over a small book built in init: Miete and Lebensmittel each get one
 * expense, Lebensmittel also gets one income, and Miete has a budget of 800,00 in every month.
 * Each test builds the view through makeView, which attaches a model tester. It reads the list
 * through cell, which returns a row's text with its markup, and through status, which reads a
 * named label. Dialogs the view opens are answered by callbacks registered with onNextDialog
 * before the key or command that opens them. cleanup destroys the view before the book and fails
 * the test if the fixture recorded a dialog that stayed open.
 */
#include "../LedgerUiFixture.h"
#include "ledger/SearchCriteria.h"
#include "ui/controls/ButtonBar.h"
#include "ui/controls/HtmlTextCtrl.h"
#include "ui/controls/NewListCtrl3.h"
#include "ui/controls/PickerFields.h"
#include "ui/dialogs/BudgetEditDlg.h"
#include "ui/dialogs/GruppeEditDlg.h"
#include "ui/dialogs/OptionBudgetDlg.h"
#include "ui/views/BudgetDlg.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>

// The budget view with its dialogs: the rows and totals it shows, a budget set through
// "Monatlich:" and "Festlegen" (and the question when that was forgotten), the
// double-click setting, the options, and the category dialog's budget link.
class TestBudgetDlg : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void showsRowsAndTotals();
    void csvExportWritesTheListAsShown();
    void budgetByMonthlyField();
    void forgottenFestlegenAsks();
    void doubleClickShowsBookingsWhenSet();
    void optionsRebuildTheView();
    void categoryDialogLinkOpensTheBudget();
    void screenshots();

private:
    CBudgetDlg* makeView();
    QString status(const char* name) const;
    QString cell(int row, int column) const;

    std::unique_ptr<LedgerUiBook> m_book;
    std::unique_ptr<CBudgetDlg> m_view;
    // Ids returned by the fixture when init creates each record; tests use them to read categories
    // back and to build expected row keys.
    uint32_t m_giro = 0;
    uint32_t m_wohnen = 0;
    uint32_t m_miete = 0;
    uint32_t m_food = 0;
};

void TestBudgetDlg::init()
{
    m_book = std::make_unique<LedgerUiBook>();
    m_giro = m_book->addAccount("Girokonto", 100000, 9);
    m_wohnen = m_book->addCategory("Wohnen", CategoryKind::Expense);
    m_miete = m_book->addCategory("Miete", CategoryKind::Sub, m_wohnen);
    m_food = m_book->addCategory("Lebensmittel", CategoryKind::Expense);
    m_book->addCategory("Gehalt", CategoryKind::Income);
    // Amounts are in cents: 75000 shows as 750,00, and the 800,00 budget is 80000.
    m_book->addBooking(Date(1, 3, 2024), BookingKind::Expense, m_giro, 75000, "Miete", 0, m_miete);
    m_book->addBooking(Date(4, 3, 2024), BookingKind::Expense, m_giro, 8990, "Einkauf", 0, m_food);
    // An income booked on an expense category; the Lebensmittel row must leave it out of the spent
    // amount.
    m_book->addBooking(Date(5, 3, 2024), BookingKind::Income, m_giro, 5000, "Erstattung", 0, m_food);
    std::array<int32_t, 12> rent;
    rent.fill(80000);
    // The same budget goes into all twelve months, so any period the view moves to shows 800,00
    // planned for Miete.
    BudgetModel::setBudget(m_miete, true, rent);
    // Lets the category dialog open the budget dialog through its link; cleanup clears this again
    // so it does not carry into the next test.
    CGruppeEditDlg::setBudgetEditor(&CBudgetEditDlg::edit);
}

void TestBudgetDlg::cleanup()
{
    // The view goes first, and the stuck-dialog note is copied before the book is destroyed; the
    // check comes last so a failing QVERIFY2 cannot return before both are released.
    m_view.reset();
    CGruppeEditDlg::setBudgetEditor({});
    const QString stuck = m_book->stuckDialog;
    m_book.reset();
    QVERIFY2(stuck.isEmpty(), qPrintable(QStringLiteral("a dialog stayed open: ") + stuck));
}

CBudgetDlg* TestBudgetDlg::makeView()
{
    m_view = std::make_unique<CBudgetDlg>();
    m_view->resize(900, 500);
    m_view->show();
    // A window that never gets exposed yields null, which the callers' QVERIFY turns into a
    // failure.
    if (!QTest::qWaitForWindowExposed(m_view.get()))
        return nullptr;
    // Parented to the view, so it lives as long as the view and reports any inconsistent model
    // signal as a test failure.
    new QAbstractItemModelTester(m_view->list()->model(), QAbstractItemModelTester::FailureReportingMode::QtTest,
                                 m_view.get());
    return m_view.get();
}

QString TestBudgetDlg::status(const char* name) const
{
    // Looks the label up by object name; a missing label gives a null pointer here, not a soft
    // failure.
    return m_view->findChild<QLabel*>(QString::fromLatin1(name))->text();
}

QString TestBudgetDlg::cell(int row, int column) const
{
    // RawTextRole keeps markup tags such as <b>, <red> or <tab>, so colour and indentation are
    // compared along with the text.
    return m_view->list()->model()->index(row, column).data(ListRowModel::RawTextRole).toString();
}

void TestBudgetDlg::showsRowsAndTotals()
{
    CBudgetDlg* view = makeView();
    QVERIFY(view);
    // Lebensmittel, empty, Wohnen, Miete, Summe, empty.
    QCOMPARE(view->list()->model()->rowCount(), 6);
    QCOMPARE(cell(0, 0), QStringLiteral("<b>Lebensmittel"));
    QCOMPARE(cell(0, 2), QStringLiteral("<red>-89,90")); // the income in the category does not count
    QCOMPARE(cell(3, 0), QStringLiteral("<tab>Miete"));
    // Miete's remainder: budget 800,00 less spent 750,00 gives +50,00, shown green.
    QCOMPARE(cell(3, 3), QStringLiteral("<green>+50,00"));
    QCOMPARE(cell(4, 1), QStringLiteral("<b>800,00 EUR"));
    // The Wohnen sum row is keyed by the main category id with SumRowBit set.
    QCOMPARE(view->list()->rowKey(4), m_wohnen | BudgetModel::SumRowBit);
    // Spent is 750,00 + 89,90 = 839,90; with 800,00 planned the remainder is 800,00 - 839,90 =
    // -39,90.
    QVERIFY(status("plannedTotalLabel").contains(QStringLiteral("800,00 EUR")));
    QVERIFY(status("spentTotalLabel").contains(QStringLiteral("-839,90 EUR")));
    QVERIFY(status("remainderLabel").contains(QStringLiteral("-39,90 EUR")));
    QCOMPARE(view->findChild<CHtmlTextCtrl*>(QStringLiteral("headerLine"))->text(),
             QStringLiteral("<h1>Budgetauswertung   <link>März 2024</link>"));

    // The period spinner moves to April: only the budget is left.
    QTest::keyClick(view->list(), Qt::Key_PageDown, Qt::ControlModifier);
    // April has no bookings, so Miete's remainder is its whole 800,00 budget.
    QCOMPARE(cell(3, 3), QStringLiteral("<green>+800,00"));
    QVERIFY(status("spentTotalLabel").contains(QStringLiteral("0,00 EUR")));
}

void TestBudgetDlg::csvExportWritesTheListAsShown()
{
    CBudgetDlg* view = makeView();
    QVERIFY(view);
    CsvTable table;
    // Starts as Bookings, so the check below shows that the view replaced it with Budget.
    CsvExportKind kind = CsvExportKind::Bookings;
    QVERIFY(view->csvExportTable(table, kind));
    QCOMPARE(int(kind), int(CsvExportKind::Budget));
    const std::string path = m_book->m_dir + "/budget.csv";
    int error = 0;
    // csvLayoutOf picks the file layout for the kind the view reported.
    QVERIFY(writeCsvFile(path, table, csvLayoutOf(kind), error));
    QFile file(QString::fromStdString(path));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    // The titles, then the six rows of the list in its order, markup removed.
    QCOMPARE(lines.size(), 8); // the last line break leaves an empty piece
    // Fields are quoted and separated by semicolons; each piece keeps its carriage return because
    // the text is split on line feeds only.
    QCOMPARE(lines[0], QByteArray("\"Rubrik\";\"Geplantes Budget\";\"Ihre Ausgaben\";\"Restbetrag\"\r"));
    // Lebensmittel has no budget, so the planned field is empty and the remainder equals the spent
    // -89,90.
    QCOMPARE(lines[1], QByteArray("\"Lebensmittel\";\"\";\"-89,90\";\"-89,90\"\r"));
    QCOMPARE(lines[4], QByteArray("\"Miete\";\"800,00 EUR\";\"-750,00\";\"+50,00\"\r"));
    // The Summe row repeats Miete's figures because Wohnen has no bookings or budget of its own.
    QCOMPARE(lines[5], QByteArray("\"Summe\";\"800,00 EUR\";\"-750,00\";\"+50,00\"\r"));
}

void TestBudgetDlg::budgetByMonthlyField()
{
    CBudgetDlg* view = makeView();
    QVERIFY(view);
    view->list()->selectOnly(0); // Lebensmittel
    // The callback runs when the view opens its next CBudgetEditDlg, so it has to be registered
    // before Return is pressed.
    onNextDialog<CBudgetEditDlg>([&](CBudgetEditDlg* dialog) {
        // Month fields stay disabled until the budget radio turns budgeting on for this category.
        QVERIFY(!dialog->monthField(1)->isEnabled()); // no budget yet
        dialog->findChild<QRadioButton*>(QStringLiteral("budgetRadio"))->click();
        QVERIFY(dialog->monthField(1)->isEnabled());
        dialog->monthlyField()->edit()->selectAll();
        QTest::keyClicks(dialog->monthlyField()->edit(), QStringLiteral("250"));
        // Applying copies the monthly 250 into all twelve month fields, seen here in December;
        // month 12 is then changed on its own.
        dialog->findChild<QPushButton*>(QStringLiteral("applyButton"))->click();
        QCOMPARE(dialog->monthField(12)->text(), QStringLiteral("250,00"));
        dialog->monthField(12)->setText(QStringLiteral("400"));
        dialog->accept();
    });
    QTest::keyClick(view->list(), Qt::Key_Return);
    // Retries until the view has rebuilt; the period is March, whose budget stayed at 250,00.
    QTRY_COMPARE(cell(0, 1), QStringLiteral("250,00 EUR"));
    QVERIFY(m_book->sink.texts.empty()); // "Festlegen" was pressed: no question
    CGruppen record;
    QVERIFY(record.Read(m_food));
    QCOMPARE(record.m_hasBudget, 1);
    // Month field 1 maps to budgets[0] and field 12 to budgets[11], in cents: 250 becomes 25000
    // and 400 becomes 40000.
    QCOMPARE(record.m_budgets[0], 25000);
    QCOMPARE(record.m_budgets[11], 40000);
    // The edited row stays selected after the rebuild.
    QCOMPARE(view->list()->selectedRowNumbers(), QVector<int>{0});
}

void TestBudgetDlg::forgottenFestlegenAsks()
{
    CBudgetDlg* view = makeView();
    QVERIFY(view);
    view->list()->selectOnly(3); // Miete, 800,00 every month
    bool stayedAfterCancel = false;
    onNextDialog<CBudgetEditDlg>([&](CBudgetEditDlg* dialog) {
        QCOMPARE(dialog->monthlyField()->text(), QStringLiteral("800,00"));
        dialog->monthlyField()->edit()->selectAll();
        QTest::keyClicks(dialog->monthlyField()->edit(), QStringLiteral("900"));
        // The answer is queued before accept because the question is asked inside accept.
        CUniBoxDlg::setNextAnswer(MessageResult::Cancel);
        // The monthly field was changed without "Festlegen", so accept asks question 129; with
        // Cancel the dialog stays open.
        dialog->accept();
        stayedAfterCancel = dialog->isVisible();
        CUniBoxDlg::setNextAnswer(MessageResult::Yes);
        // With Yes the typed 900 is taken over and the dialog closes.
        dialog->accept();
    });
    // This command opens the budget dialog for the selected row, which the callback above then
    // answers.
    view->handleCommand(32847);
    QVERIFY(stayedAfterCancel);
    // Question 129 appears once for each of the two accepts.
    QCOMPARE(m_book->sink.shownIds({129}), (std::vector<int>{129, 129}));
    // Index 6 lies outside the current period and still holds 900,00 as 90000 cents, so the
    // monthly value reached every month.
    QCOMPARE(GetMasterData().categories.find(m_miete).budgets[6], 90000);
    QCOMPARE(cell(3, 1), QStringLiteral("900,00 EUR"));
}

void TestBudgetDlg::doubleClickShowsBookingsWhenSet()
{
    // With this setting on, Return emits commandRequested and fills the program-wide search, as
    // checked below.
    CStammdaten().SetBudgetDblclk(true);
    CBudgetDlg* view = makeView();
    QVERIFY(view);
    QSignalSpy requested(view, SIGNAL(commandRequested(int)));
    view->list()->selectOnly(4); // the sum row of Wohnen
    QTest::keyClick(view->list(), Qt::Key_Return);
    QCOMPARE(requested.count(), 1);
    QCOMPARE(requested.front().front().toInt(), 32851);
    const SearchCriteria& search = SearchCriteria::programWide();
    // The sum row searches its main category together with the sub-categories, limited to expenses
    // in the view's period.
    QCOMPARE(search.category, m_wohnen);
    QVERIFY(search.withSubcategories);
    QCOMPARE(search.kind, int(BookingKind::Expense));
    QVERIFY(search.usePeriod);

    // An empty row shows nothing.
    view->list()->selectOnly(1);
    // On the empty row the command is disabled, so Return emits nothing and the count stays at
    // one.
    QVERIFY(!view->isCommandEnabled(32849));
    QTest::keyClick(view->list(), Qt::Key_Return);
    QCOMPARE(requested.count(), 1);
}

void TestBudgetDlg::optionsRebuildTheView()
{
    CBudgetDlg* view = makeView();
    QVERIFY(view);
    // Showing only categories with a budget leaves Wohnen, Miete, their sum and the empty row; the
    // second radio turns on the double-click setting checked below.
    onNextDialog<COptionBudgetDlg>([](COptionBudgetDlg* dialog) {
        dialog->findChild<QRadioButton*>(QStringLiteral("onlyWithBudgetRadio"))->click();
        dialog->findChild<QRadioButton*>(QStringLiteral("showBookingsRadio"))->click();
        dialog->accept();
    });
    view->handleCommand(32937);
    QCOMPARE(view->list()->model()->rowCount(), 4); // Wohnen, Miete, Summe, empty
    QVERIFY(CStammdaten().GetNurMitBudget());
    QVERIFY(CStammdaten().GetBudgetDblclk());
    // This command turns the budget-only filter off again, and the view rebuilds all six rows.
    view->handleCommand(32853);
    QVERIFY(!CStammdaten().GetNurMitBudget());
    QCOMPARE(view->list()->model()->rowCount(), 6);
}

void TestBudgetDlg::categoryDialogLinkOpensTheBudget()
{
    CGruppen category;
    QVERIFY(category.Read(m_food));
    // Built on Lebensmittel, which has no budget yet; the link must still be visible.
    CGruppeEditDlg dialog(category);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* link = dialog.findChild<QPushButton*>(QStringLiteral("budgetLink"));
    QVERIFY(link && link->isVisible());
    onNextDialog<CBudgetEditDlg>([](CBudgetEditDlg* budget) {
        budget->findChild<QRadioButton*>(QStringLiteral("budgetRadio"))->click();
        budget->monthlyField()->setText(QStringLiteral("120"));
        budget->findChild<QPushButton*>(QStringLiteral("applyButton"))->click();
        budget->accept();
    });
    link->click();
    // The link shows the new monthly amount as soon as the budget dialog closes, before the
    // category dialog is accepted.
    QCOMPARE(link->text(), QStringLiteral("monatlich  120,00"));
    dialog.accept();
    // The budget is checked in the stored categories after the category dialog is accepted; 120,00
    // becomes 12000 in month index 3.
    QVERIFY(GetMasterData().categories.find(m_food).hasBudget);
    QCOMPARE(GetMasterData().categories.find(m_food).budgets[3], 12000);
}

void TestBudgetDlg::screenshots()
{
    const QString dir = QDir::tempPath();
    // German runs first, then English; translations are cleared at each start, and the English
    // file is loaded only for the English pass.
    for (int language : {Language::German, Language::English}) {
        clearTranslations();
        if (language == Language::English) {
            QVERIFY(loadLanguageFile(findLanguageFile(languageFileName(Language::English)), Language::English));
        }
        SetLanguage(language);
        const QString suffix = language == Language::English ? QStringLiteral("-en") : QString();
        CBudgetDlg* view = makeView();
        QVERIFY(view);
        view->grab().save(dir + QStringLiteral("/zaldero-budget%1.png").arg(suffix));
        CGruppen category;
        QVERIFY(category.Read(m_miete));
        // The budget and options dialogs are locals, destroyed at the end of each pass before the
        // next language is set.
        CBudgetEditDlg budget(category);
        budget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&budget));
        budget.grab().save(dir + QStringLiteral("/zaldero-budget-dialog%1.png").arg(suffix));
        COptionBudgetDlg options;
        options.show();
        QVERIFY(QTest::qWaitForWindowExposed(&options));
        options.grab().save(dir + QStringLiteral("/zaldero-budget-options%1.png").arg(suffix));
        // Drops the view before the language changes; makeView in the next pass builds a new one.
        m_view.reset();
    }
    // German comes back and the English texts are dropped, so they do not outlast this test.
    SetLanguage(Language::German);
    clearTranslations();
}

QTEST_MAIN(TestBudgetDlg)
#include "tst_BudgetDlg.moc"
