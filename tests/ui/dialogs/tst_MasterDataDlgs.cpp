/*
 * Tests the dialogs for categories, accounts, currencies, standard bookings and automatic notes.
 * Each runs against a fixture book that init fills with one account, one person and a main expense
 * category with two subcategories. Message boxes get preset answers. Nested dialogs are handled by
 * onNextDialog callbacks registered before the key press or call that opens them. shownIds narrows
 * the sink's record to the message ids a step cares about, and results are read back from the
 * store, the master data and the list's row model.
 */
#include "../LedgerUiFixture.h"
#include "store/Gruppen.h"
#include "store/Konto.h"
#include "ui/controls/BitmapCombo.h"
#include "ui/controls/NewListCtrl3.h"
#include "ui/dialogs/AutoNotizenDlg.h"
#include "ui/dialogs/GruppeEditDlg.h"
#include "ui/dialogs/GruppeWaehlenDlg.h"
#include "ui/dialogs/KontoEditDlg.h"
#include "ui/dialogs/OptionWaehrungDlg.h"
#include "ui/dialogs/StammdatenListDlg.h"
#include "ui/dialogs/StandardEditDlg.h"

#include <QAbstractItemModelTester>
#include <QLineEdit>
#include <QPushButton>

// The master-data dialogs: a category in use is replaced in its bookings before it goes,
// the checks of the record dialogs keep them open, the chooser adds categories, and the
// automatic notes can be taken out.
class TestMasterDataDlgs : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void deleteCategoryInUse();
    void deleteCategoryCancelledAtReplacement();
    void recordChecksKeepDialogsOpen();
    void chooserAddsCategory();
    void accountsAndCurrencies();
    void nameFieldHoldsTheNameAsText();
    void autoNotes();
    void screenshots();

private:
    // Ids of the records init creates, kept so tests can select records by key and check them
    // afterwards.
    std::unique_ptr<LedgerUiBook> m_book;
    uint32_t m_giro = 0;
    uint32_t m_food = 0;
    uint32_t m_drinks = 0;
    uint32_t m_household = 0;
};

void TestMasterDataDlgs::init()
{
    m_book = std::make_unique<LedgerUiBook>();
    m_giro = m_book->addAccount("Girokonto");
    m_book->addPerson("Ich");
    m_household = m_book->addCategory("Haushalt", CategoryKind::Expense);
    // Both subcategories hang under Haushalt, so Haushalt cannot be deleted while they exist.
    m_food = m_book->addCategory("Lebensmittel", CategoryKind::Sub, m_household);
    m_drinks = m_book->addCategory("Getränke", CategoryKind::Sub, m_household);
}

void TestMasterDataDlgs::cleanup()
{
    const QString stuck = m_book->stuckDialog;
    m_book.reset();
    QVERIFY2(stuck.isEmpty(), qPrintable(QStringLiteral("a dialog stayed open: ") + stuck));
}

void TestMasterDataDlgs::deleteCategoryInUse()
{
    std::vector<uint32_t> ids;
    // Three bookings on consecutive dates use the food category, and so does a standard booking,
    // so the replacement must reach both kinds of record.
    for (int i = 0; i < 3; ++i)
        ids.push_back(m_book->addBooking(Date(1 + i, 3, 2024), BookingKind::Expense, m_giro, 100, "", 0, m_food));
    CStandardBuchung standard;
    standard.m_kind = BookingKind::Expense;
    standard.m_category = m_food;
    QVERIFY(standard.Add());

    CGruppenDlg dialog;
    // The model tester checks the list model's consistency on every change during the deletion and
    // reports failures through QtTest.
    QAbstractItemModelTester tester(dialog.list()->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.list()->selectOnly(dialog.list()->rowModel()->findKey(m_food));

    // The main category with subcategories is refused first.
    dialog.list()->selectOnly(dialog.list()->rowModel()->findKey(m_household));
    CUniBoxDlg::setNextAnswer(MessageResult::Ok);
    QTest::keyClick(dialog.list(), Qt::Key_Delete);
    // shownIds reduces the record to the given ids, so this expects 135 and not 138 for the main
    // category.
    QCOMPARE(m_book->sink.shownIds({135, 138}), std::vector<int>{135});

    // The record is cleared so that the next step's ids are judged on their own.
    m_book->sink.clear();
    dialog.list()->selectOnly(dialog.list()->rowModel()->findKey(m_food));
    CUniBoxDlg::setNextAnswer(MessageResult::Ok);
    QString offered;
    // The handler runs inside the replacement dialog. It notes whether the doomed category is
    // offered, picks the drinks category and confirms with Return.
    onNextDialog<CErsetzenDlg>([&](CErsetzenDlg* replace) {
        offered = replace->chooser()->itemText(replace->chooser()->findData(m_food));
        QVERIFY(replace->chooser()->selectData(m_drinks));
        pressKey(Qt::Key_Return);
    });
    QTest::keyClick(dialog.list(), Qt::Key_Delete);
    QCOMPARE(m_book->sink.shownIds({135, 138}), std::vector<int>{138});
    QVERIFY(offered.isEmpty()); // the category going away is no choice
    // Every booking and the standard booking now point to the drinks category. The food category
    // is gone from the list and from the master data.
    for (uint32_t id : ids)
        QCOMPARE(LedgerUiBook::load(id).m_category, m_drinks);
    CStandardBuchung reread;
    QVERIFY(reread.Read(standard.m_id));
    QCOMPARE(reread.m_category, m_drinks);
    QCOMPARE(dialog.list()->rowModel()->findKey(m_food), -1);
    QCOMPARE(GetMasterData().categories.indexOf(m_food), -1);
}

void TestMasterDataDlgs::deleteCategoryCancelledAtReplacement()
{
    const uint32_t id = m_book->addBooking(Date(1, 3, 2024), BookingKind::Expense, m_giro, 100, "", 0, m_food);
    CGruppenDlg dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.list()->selectOnly(dialog.list()->rowModel()->findKey(m_food));
    CUniBoxDlg::setNextAnswer(MessageResult::Ok);
    // Escape cancels the replacement, and with it the whole deletion. The booking keeps its
    // category and the row stays.
    onNextDialog<CErsetzenDlg>([](CErsetzenDlg*) { pressKey(Qt::Key_Escape); });
    QTest::keyClick(dialog.list(), Qt::Key_Delete);
    QCOMPARE(LedgerUiBook::load(id).m_category, m_food);
    QVERIFY(dialog.list()->rowModel()->findKey(m_food) >= 0);
}

void TestMasterDataDlgs::recordChecksKeepDialogsOpen()
{
    CGruppen category;
    category.m_kind = CategoryKind::Sub;
    CGruppeEditDlg edit(category);
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    CUniBoxDlg::setNextAnswer(MessageResult::Ok);
    // Return in the name field runs the checks. With no name, one message is shown and focus goes
    // back to the name field.
    QTest::keyClick(edit.findChild<QLineEdit*>(QStringLiteral("nameEdit")), Qt::Key_Return);
    QVERIFY(edit.isVisible());
    QCOMPARE(edit.focusWidget(), edit.findChild<QLineEdit*>(QStringLiteral("nameEdit")));
    edit.findChild<QLineEdit*>(QStringLiteral("nameEdit"))->setText(QStringLiteral("Obst"));
    CUniBoxDlg::setNextAnswer(MessageResult::Ok);
    QTest::keyClick(edit.findChild<QLineEdit*>(QStringLiteral("nameEdit")), Qt::Key_Return);
    QVERIFY(edit.isVisible());
    // The unnamed try and the named try without a parent each showed one message, together 136 and
    // 137.
    QCOMPARE(m_book->sink.shownIds({136, 137}), (std::vector<int>{136, 137}));
    // Only once a parent is chosen does Return accept and store the category, which gives it an id
    // and its parent.
    edit.findChild<CBitmapCombo*>(QStringLiteral("parentCombo"))->selectData(m_household);
    QTest::keyClick(edit.findChild<QLineEdit*>(QStringLiteral("nameEdit")), Qt::Key_Return);
    QCOMPARE(edit.result(), int(QDialog::Accepted));
    QVERIFY(category.m_id != 0);
    QCOMPARE(category.m_parent, m_household);

    m_book->sink.clear();
    CKonto account;
    CKontoEditDlg accountDialog(account, true);
    CUniBoxDlg::setNextAnswer(MessageResult::Ok);
    // Accepting an empty new account shows message 151 and leaves the result Rejected.
    accountDialog.accept();
    QCOMPARE(m_book->sink.shownIds({151}), std::vector<int>{151});
    QCOMPARE(accountDialog.result(), int(QDialog::Rejected));
}

void TestMasterDataDlgs::chooserAddsCategory()
{
    // The chooser opens with the given category selected.
    CGruppeWaehlenDlg chooser(CategoryKind::Expense, m_drinks);
    QCOMPARE(chooser.list()->rowKey(chooser.list()->selectedRowNumbers().value(0)), m_drinks);
    onNextDialog<CGruppeEditDlg>([](CGruppeEditDlg*) {
        // Types the name into the edit dialog that addCategory opens, then confirms it.
        typeText(QStringLiteral("Urlaub"));
        pressKey(Qt::Key_Return);
    });
    chooser.addCategory();
    QVERIFY(chooser.categoriesChanged());
    // The new category is selected after it is added, and accepting makes it the chosen id.
    const uint32_t added = chooser.list()->rowKey(chooser.list()->selectedRowNumbers().value(0));
    QCOMPARE(qs(GetMasterData().categories.find(added).name), QStringLiteral("Urlaub"));
    chooser.accept();
    QCOMPARE(chooser.chosenId(), added);
}

void TestMasterDataDlgs::accountsAndCurrencies()
{
    const uint32_t cash = m_book->addAccount("Bargeld");
    const uint32_t booking = m_book->addBooking(Date(1, 3, 2024), BookingKind::Transfer, m_giro, 100, "", cash);
    CKontenDlg accounts;
    accounts.show();
    QVERIFY(QTest::qWaitForWindowExposed(&accounts));
    accounts.list()->selectOnly(accounts.list()->rowModel()->findKey(cash));
    CUniBoxDlg::setNextAnswer(MessageResult::Ok);
    // Two Ok answers cover the two messages shown, 146 and 147. The transfer between the two
    // accounts is deleted together with the cash account.
    CUniBoxDlg::setNextAnswer(MessageResult::Ok);
    QTest::keyClick(accounts.list(), Qt::Key_Delete);
    QCOMPARE(m_book->sink.shownIds({145, 146, 147, 148}), (std::vector<int>{146, 147}));
    QVERIFY(!LedgerUiBook::exists(booking));
    QCOMPARE(accounts.list()->rowModel()->findKey(cash), -1);

    COptionWaehrungDlg currencies;
    currencies.findChild<QLineEdit*>(QStringLiteral("mainCodeEdit"))->setText(QStringLiteral("chf"));
    currencies.findChild<CBitmapCombo*>(QStringLiteral("separatorCombo"))->selectData(QStringLiteral("."));
    // The lower-case code is stored in capitals, and the chosen separator becomes the amount
    // format's decimal separator.
    currencies.accept();
    QCOMPARE(CStammdaten().GetWaehrung(), std::string("CHF"));
    QCOMPARE(GetAmountFormat().decimalSeparator, std::string("."));
}

// The name showed only as a grey placeholder in an empty field: it looked disabled and a
// typo could not be corrected in place.
void TestMasterDataDlgs::nameFieldHoldsTheNameAsText()
{
    CKonto bank;
    bank.m_nameTextId = 388; // "Bank", a name of the program's
    bank.m_symbol = 9;
    QVERIFY(bank.Add());
    {
        CKontoEditDlg dialog(bank, true);
        auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("nameEdit"));
        QCOMPARE(name->text(), QStringLiteral("Bank"));
        dialog.accept();
    }
    QVERIFY(bank.Read(bank.m_id));
    QVERIFY(bank.m_name.empty()); // unchanged, it still follows the program language
    {
        CKontoEditDlg dialog(bank, true);
        // Only an edited name is stored in m_name. It then replaces the program text for good.
        dialog.findChild<QLineEdit*>(QStringLiteral("nameEdit"))->setText(QStringLiteral("Bank Nord"));
        dialog.accept();
    }
    QVERIFY(bank.Read(bank.m_id));
    QCOMPARE(bank.m_name, std::string("Bank Nord"));

    CGruppen category;
    QVERIFY(category.Read(m_food));
    CGruppeEditDlg edit(category);
    auto* name = edit.findChild<QLineEdit*>(QStringLiteral("nameEdit"));
    QCOMPARE(name->text(), QStringLiteral("Lebensmittel"));
    // Categories show their stored name as editable text too, and the changed name is written back
    // on accept.
    name->setText(QStringLiteral("Lebensmittel und Getränke"));
    edit.accept();
    QVERIFY(category.Read(m_food));
    QCOMPARE(qs(category.m_name), QStringLiteral("Lebensmittel und Getränke"));
}

void TestMasterDataDlgs::autoNotes()
{
    m_book->addBooking(Date(1, 3, 2024), BookingKind::Expense, m_giro, 100, "Miete");
    // Two notes that differ only in letter case and one other note give two automatic notes after
    // the rebuild, so letter case is ignored when they are merged.
    m_book->addBooking(Date(2, 3, 2024), BookingKind::Expense, m_giro, 100, "miete");
    m_book->addBooking(Date(3, 3, 2024), BookingKind::Expense, m_giro, 100, "Kino");
    AutoNotes::rebuild();
    CAutoNotizenDlg dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.list()->rowModel()->rowCount(), 2);
    auto* remove = dialog.findChild<QPushButton*>(QStringLiteral("removeButton"));
    // Remove is enabled only while a row is selected.
    QVERIFY(!remove->isEnabled());
    dialog.list()->selectOnly(0);
    QVERIFY(remove->isEnabled());
    CUniBoxDlg::setNextAnswer(MessageResult::Ok);
    QTest::mouseClick(remove, Qt::LeftButton);
    // Removing the first row takes away the rent note and leaves Kino. Only the booking noted Kino
    // still refers to an automatic note.
    QCOMPARE(dialog.list()->rowModel()->rowCount(), 1);
    QCOMPARE(dialog.list()->rowModel()->listRow(0).cells.at(0), QStringLiteral("Kino"));
    for (const CBuchung& b : LedgerUiBook::allBookings())
        QCOMPARE(b.m_autoNote != 0, b.m_note == "Kino");
}

void TestMasterDataDlgs::screenshots()
{
    // Pictures go to the system temp folder. Each widget is shown and waits until it is exposed,
    // so the grab captures it laid out.
    const QString dir = QDir::tempPath();
    auto shoot = [&dir](QWidget& widget, const char* name) {
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
        widget.grab().save(dir + QStringLiteral("/zaldero-") + QLatin1String(name) + QStringLiteral(".png"));
    };
    CGruppen category;
    QVERIFY(category.Read(m_food));
    CGruppeEditDlg edit(category);
    shoot(edit, "category-edit");
    CGruppenDlg categories;
    shoot(categories, "categories");
    COptionWaehrungDlg currencies;
    shoot(currencies, "currencies");
    CStandardBuchung standard;
    standard.m_kind = BookingKind::Transfer;
    CStandardEditDlg standardEdit(standard);
    shoot(standardEdit, "standard-edit");
    CKonto account;
    CKontoEditDlg accountEdit(account, true);
    shoot(accountEdit, "account-edit");
}

QTEST_MAIN(TestMasterDataDlgs)
#include "tst_MasterDataDlgs.moc"
