/*
 * Drives the search dialog CSuchenDlg against a small book that is built fresh for each test: two
 * accounts, one person, and a main category with one subcategory. Each test fills a
 * SearchCriteria, hands it to the dialog, and sets the dialog's child widgets, which it finds by
 * object name through findChild. It then calls accept and reads back either what accept wrote into
 * the criteria or the fact that the dialog stayed open. Message boxes are answered in advance with
 * CUniBoxDlg::setNextAnswer, and the nested period dialog is answered with onNextDialog, so no
 * step waits on the user. cleanup fails the test if the book reports a dialog that was left open.
 */
#include "../LedgerUiFixture.h"
#include "ui/controls/BitmapCombo.h"
#include "ui/controls/PickerFields.h"
#include "ui/dialogs/SuchenDlg.h"
#include "ui/dialogs/UniZeitraumDlg.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>

// The search dialog: the checks of OK in their order, the amount read from the text,
// the subcategory box that follows the chosen category, and the period link.
class TestSuchenDlg : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void emptySearchIsRefused();
    void takesEveryCriterion();
    void subcategoriesOnlyForMainCategories();
    void tickedPeriodNeedsBothEnds();
    void reopensWithTheLastSearch();
    void screenshots();

private:
    std::unique_ptr<LedgerUiBook> m_book;
    // Ids that the book returns when init adds the account, person and categories. The tests
    // select combo entries and compare criteria fields by these ids.
    uint32_t m_giro = 0;
    uint32_t m_anna = 0;
    uint32_t m_wohnen = 0;
    uint32_t m_miete = 0;
};

void TestSuchenDlg::init()
{
    // A new book for each test, so every test starts from the same ids and an empty message sink.
    m_book = std::make_unique<LedgerUiBook>();
    m_giro = m_book->addAccount("Girokonto", 0, 9);
    m_book->addAccount("Bargeld", 0, 1);
    m_anna = m_book->addPerson("Anna");
    m_wohnen = m_book->addCategory("Wohnen", CategoryKind::Expense);
    // Miete is added as a subcategory under Wohnen. subcategoriesOnlyForMainCategories relies on
    // this pair to see the checkbox switch on and off again.
    m_miete = m_book->addCategory("Miete", CategoryKind::Sub, m_wohnen);
}

void TestSuchenDlg::cleanup()
{
    // The name is copied before reset, because reset destroys the book and its field cannot be
    // read afterwards.
    const QString stuck = m_book->stuckDialog;
    m_book.reset();
    QVERIFY2(stuck.isEmpty(), qPrintable(QStringLiteral("a dialog stayed open: ") + stuck));
}

void TestSuchenDlg::emptySearchIsRefused()
{
    SearchCriteria criteria;
    CSuchenDlg dialog(criteria);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Queues the answer for the message box that accept raises on an empty search, so accept
    // returns instead of waiting for a click.
    CUniBoxDlg::setNextAnswer(MessageResult::Ok);
    dialog.accept();
    // The message with id 193 was shown, the dialog is still visible and the criteria are
    // untouched, so an empty search is refused rather than accepted.
    QVERIFY(m_book->sink.shown(193));
    QVERIFY(dialog.isVisible());
    QVERIFY(criteria.isEmpty());

    // The typed text is read both as text and as an amount. The decimal comma in 27,2 gives 2720,
    // so the amount is held in hundredths.
    QTest::keyClicks(dialog.findChild<QLineEdit*>(QStringLiteral("textEdit")), QStringLiteral("27,2"));
    dialog.accept();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(criteria.text, std::string("27,2"));
    QCOMPARE(criteria.amount, 2720);
}

void TestSuchenDlg::takesEveryCriterion()
{
    SearchCriteria criteria;
    CSuchenDlg dialog(criteria);
    // Wrapping selectData in QVERIFY fails the test at once if no entry carries that id.
    QVERIFY(dialog.findChild<CBitmapCombo*>(QStringLiteral("categoryCombo"))->selectData(m_wohnen));
    dialog.findChild<QCheckBox*>(QStringLiteral("subcategoriesCheckBox"))->setChecked(true);
    QVERIFY(dialog.findChild<CBitmapCombo*>(QStringLiteral("kindCombo"))->selectData(int(BookingKind::Expense)));
    QVERIFY(dialog.findChild<CBitmapCombo*>(QStringLiteral("personCombo"))->selectData(m_anna));
    QVERIFY(dialog.findChild<CBitmapCombo*>(QStringLiteral("accountCombo"))->selectData(m_giro));
    dialog.findChild<QLineEdit*>(QStringLiteral("textEdit"))->setText(QStringLiteral("Miete"));
    dialog.accept();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(criteria.text, std::string("Miete"));
    // Miete does not read as a number, so amount stays 0 while the text is still taken.
    QCOMPARE(criteria.amount, 0);
    QCOMPARE(criteria.category, m_wohnen);
    QVERIFY(criteria.withSubcategories);
    QCOMPARE(criteria.kind, int(BookingKind::Expense));
    QCOMPARE(criteria.person, m_anna);
    QCOMPARE(criteria.account, m_giro);
    QVERIFY(!criteria.usePeriod);

    // "Ohne Angabe" alone is a search of its own.
    SearchCriteria without;
    CSuchenDlg second(without);
    QVERIFY(
        second.findChild<CBitmapCombo*>(QStringLiteral("categoryCombo"))->selectData(CSuchenDlg::WithoutCategoryData));
    second.accept();
    QCOMPARE(second.result(), int(QDialog::Accepted));
    QVERIFY(without.withoutCategory);
    QCOMPARE(without.category, 0u);
}

void TestSuchenDlg::subcategoriesOnlyForMainCategories()
{
    SearchCriteria criteria;
    CSuchenDlg dialog(criteria);
    auto* combo = dialog.findChild<CBitmapCombo*>(QStringLiteral("categoryCombo"));
    auto* box = dialog.findChild<QCheckBox*>(QStringLiteral("subcategoriesCheckBox"));
    // The box is enabled only while a main category is selected. It is disabled on the default
    // entry, enabled for Wohnen, and disabled again for the subcategory Miete.
    QVERIFY(!box->isEnabled()); // "Alle Rubriken"
    combo->selectData(m_wohnen);
    QVERIFY(box->isEnabled());
    box->setChecked(true);
    combo->selectData(m_miete);
    QVERIFY(!box->isEnabled());
    dialog.accept();
    QVERIFY(!criteria.withSubcategories); // a ticked but disabled box does not count
}

void TestSuchenDlg::tickedPeriodNeedsBothEnds()
{
    SearchCriteria criteria;
    CSuchenDlg dialog(criteria);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Once the period box is ticked, accept needs a period and opens CUniZeitraumDlg. That dialog
    // is answered by the handler registered just before each accept.
    dialog.findChild<QCheckBox*>(QStringLiteral("periodCheckBox"))->setChecked(true);
    // The period dialog comes up; cancelled, the search stays open.
    onNextDialog<CUniZeitraumDlg>([](CUniZeitraumDlg* period) { period->reject(); });
    dialog.accept();
    QVERIFY(dialog.isVisible());
    // Cancelling the period dialog raises no message box: the sink's texts stay empty.
    QVERIFY(m_book->sink.texts.empty());

    // Choosing month 2 fills the period. Its start is the first day of that month, and description
    // names the month in German.
    onNextDialog<CUniZeitraumDlg>([](CUniZeitraumDlg* period) { period->chooseMonth(2, 2024); });
    dialog.accept();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(criteria.usePeriod);
    QCOMPARE(criteria.period.start(), Date(1, 2, 2024));
    QCOMPARE(criteria.description(), std::string("Februar 2024"));
}

void TestSuchenDlg::reopensWithTheLastSearch()
{
    SearchCriteria criteria;
    // Criteria set before the dialog is built must reappear in its controls: the text, the ticked
    // period box, the period link's label and the without-category entry.
    criteria.takeText("Strom");
    criteria.usePeriod = true;
    criteria.period = Period::month(1, 2024);
    criteria.withoutCategory = true;
    CSuchenDlg dialog(criteria);
    QCOMPARE(dialog.findChild<QLineEdit*>(QStringLiteral("textEdit"))->text(), QStringLiteral("Strom"));
    QVERIFY(dialog.findChild<QCheckBox*>(QStringLiteral("periodCheckBox"))->isChecked());
    QCOMPARE(dialog.findChild<LinkButton*>(QStringLiteral("periodLink"))->text(), QStringLiteral("Januar 2024"));
    QCOMPARE(dialog.findChild<CBitmapCombo*>(QStringLiteral("categoryCombo"))->currentData().toUInt(),
             CSuchenDlg::WithoutCategoryData);
}

void TestSuchenDlg::screenshots()
{
    // Runs once for each language. Translations are cleared first, and the English file is loaded
    // only for the English pass.
    for (int language : {Language::German, Language::English}) {
        clearTranslations();
        if (language == Language::English) {
            QVERIFY(loadLanguageFile(findLanguageFile(languageFileName(Language::English)), Language::English));
        }
        SetLanguage(language);
        SearchCriteria criteria;
        criteria.takeText("Miete");
        criteria.usePeriod = true;
        criteria.period = Period::year(2024);
        CSuchenDlg dialog(criteria);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Saves one picture per language into the temp folder. Nothing in the test compares the
        // saved picture.
        dialog.grab().save(QDir::tempPath() + (language == Language::English ? QStringLiteral("/zaldero-search-en.png")
                                                                             : QStringLiteral("/zaldero-search.png")));
    }
    // Restores German and clears translations, so later tests do not run in English.
    SetLanguage(Language::German);
    clearTranslations();
}

QTEST_MAIN(TestSuchenDlg)
#include "tst_SuchenDlg.moc"
