/*
 * Drives the calculator, the calendar, the symbol picker and the period dialog by keys, button
 * clicks and their opening helpers, checking the display, the dialog result and what each helper
 * leaves in the caller's variable. Each test gets a fresh LedgerUiBook from init. Its onNextDialog
 * hook lets a test act on a dialog that OpenCalculator, PickDate or PickSymbol opens before the
 * helper returns, and its message sink records what the dialogs show. Data-driven calculator rows
 * are typed through typeOnCalculator, which turns each character into one key click. screenshots
 * saves a grab of each dialog to the temp directory.
 */
#include "../LedgerUiFixture.h"

#include "ui/controls/PickerFields.h"
#include "ui/dialogs/UniKalenderDlg.h"
#include "ui/dialogs/UniRechnerDlg.h"
#include "ui/dialogs/UniSymbolWaehlenDlg.h"
#include "ui/dialogs/UniZeitraumDlg.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>

// The calendar, the calculator, the symbol picker and the period dialog, worked from the
// keyboard as far as the user can.
class TestPickers : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives the keys typed from a fresh "0" display and the display expected after them,
    // e.g. "7++2=" gives 9, "5/0=" shows 0, and of "1234567890123" only the first twelve digits
    // are kept.
    void calculatorKeys_data();
    void calculatorKeys();
    void calculatorButtonsAndOk();
    void calendarPresets_data();
    void calendarPresets();
    void calendarPicksByKeyboard();
    void amountFieldOpensCalculatorWithF4();
    void symbolPicker();
    void periodDialog();
    void periodMonthMenu();
    void screenshots();

private:
    std::unique_ptr<LedgerUiBook> m_book;

private slots:
    void init() { m_book = std::make_unique<LedgerUiBook>(); }
    void cleanup() { m_book.reset(); }
};

namespace {

// Sends a key sequence to the calculator the way a user types it.
void typeOnCalculator(CUniRechnerDlg& dialog, const QString& keys)
{
    // Operators go with the keypad modifier; other characters fall through to the digit case.
    for (QChar c : keys) {
        switch (c.unicode()) {
        case u'+':
            QTest::keyClick(&dialog, Qt::Key_Plus, Qt::KeypadModifier);
            break;
        case u'-':
            QTest::keyClick(&dialog, Qt::Key_Minus, Qt::KeypadModifier);
            break;
        case u'*':
            QTest::keyClick(&dialog, Qt::Key_Asterisk, Qt::KeypadModifier);
            break;
        case u'/':
            QTest::keyClick(&dialog, Qt::Key_Slash, Qt::KeypadModifier);
            break;
        case u'%':
            // Key_Left is the key these tests use for the percent step.
            QTest::keyClick(&dialog, Qt::Key_Left);
            break;
        case u',':
            QTest::keyClick(&dialog, Qt::Key_Comma);
            break;
        case u'=':
            QTest::keyClick(&dialog, Qt::Key_Return);
            break;
        default:
            // Qt's digit keys are consecutive, so Key_0 plus the digit value gives the key, e.g.
            // '7' becomes Key_7.
            QTest::keyClick(&dialog, static_cast<Qt::Key>(Qt::Key_0 + c.digitValue()));
        }
    }
}

} // namespace

void TestPickers::calculatorKeys_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("display");
    QTest::newRow("repeated operation key") << "7++2=" << "9";
    QTest::newRow("division by zero") << "5/0=" << "0";
    QTest::newRow("percent of a product") << "200*5%" << "10";
    QTest::newRow("percent added") << "200+5%" << "2.05";
    QTest::newRow("second comma") << "1,2,3=" << "1.2";
    QTest::newRow("thirteen digits keep twelve") << "1234567890123" << "123456789012";
    QTest::newRow("enter does not close") << "12=" << "12";
}

void TestPickers::calculatorKeys()
{
    QFETCH(QString, keys);
    QFETCH(QString, display);
    CUniRechnerDlg dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.displayText(), QStringLiteral("0"));
    typeOnCalculator(dialog, keys);
    QCOMPARE(dialog.displayText(), display);
    // The dialog must still be visible, so Return ends the calculation without closing.
    QVERIFY(dialog.isVisible());
}

void TestPickers::calculatorButtonsAndOk()
{
    CUniRechnerDlg dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // The clicks enter 10 / 3; the result 333 is the value in hundredths, as OpenCalculator and
    // AmountField also use.
    for (const char* name : {"oneButton", "zeroButton", "divideButton", "threeButton"})
        QTest::mouseClick(dialog.findChild<QPushButton*>(QLatin1String(name)), Qt::LeftButton);
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("okButton")), Qt::LeftButton);
    QCOMPARE(dialog.result(), 333);
    QVERIFY(!dialog.isVisible());

    // "CL" and "+": no digits at all, OK gives 0.
    CUniRechnerDlg cleared;
    cleared.show();
    QVERIFY(QTest::qWaitForWindowExposed(&cleared));
    typeOnCalculator(cleared, QStringLiteral("45"));
    QTest::mouseClick(cleared.findChild<QPushButton*>(QStringLiteral("clearAllButton")), Qt::LeftButton);
    QTest::mouseClick(cleared.findChild<QPushButton*>(QStringLiteral("addButton")), Qt::LeftButton);
    QCOMPARE(cleared.displayText(), QString());
    // With the display emptied by "CL" and "+", running command 49342 leaves the result at 0.
    cleared.runCommand(49342);
    QCOMPARE(cleared.result(), 0);

    // Escape closes without a result.
    int32_t cents = 77;
    // Runs when OpenCalculator shows the dialog: typing 9 and then Escape must make the helper
    // return false with cents still 77.
    onNextDialog<CUniRechnerDlg>([](CUniRechnerDlg* d) {
        typeOnCalculator(*d, QStringLiteral("9"));
        QTest::keyClick(d, Qt::Key_Escape);
    });
    QVERIFY(!OpenCalculator(nullptr, cents));
    QCOMPARE(cents, 77);
}

void TestPickers::calendarPresets_data()
{
    // Days past the month's end clamp to its last day: 31 April gives 30 April, 30 February gives
    // 29 in 2024 and 28 in 2023; day 0 or a year before 1900 gives the day the rows call today, 15
    // March 2024.
    QTest::addColumn<Date>("preset");
    QTest::addColumn<Date>("shown");
    QTest::newRow("31 April") << Date(31, 4, 2024) << Date(30, 4, 2024);
    QTest::newRow("30 February, leap year") << Date(30, 2, 2024) << Date(29, 2, 2024);
    QTest::newRow("30 February") << Date(30, 2, 2023) << Date(28, 2, 2023);
    QTest::newRow("no day is today") << Date(0, 5, 2020) << Date(15, 3, 2024);
    QTest::newRow("before 1900 is today") << Date(1, 1, 1850) << Date(15, 3, 2024);
}

void TestPickers::calendarPresets()
{
    QFETCH(Date, preset);
    QFETCH(Date, shown);
    CUniKalenderDlg dialog(preset);
    const QDate selected = dialog.calendar()->selectedDate();
    QCOMPARE(Date(selected.day(), selected.month(), selected.year()), shown);
}

void TestPickers::calendarPicksByKeyboard()
{
    Date date(10, 3, 2024);
    onNextDialog<CUniKalenderDlg>([](CUniKalenderDlg* d) {
        // Keys go to the calendar's focus widget when it has one, else to the calendar; Right then
        // Down moves from 10 March by one day and one week, to 18 March, and Return picks it.
        QWidget* view = d->calendar()->focusWidget() ? d->calendar()->focusWidget() : d->calendar();
        QTest::keyClick(view, Qt::Key_Right);
        QTest::keyClick(view, Qt::Key_Down);
        QTest::keyClick(view, Qt::Key_Return);
    });
    QVERIFY(PickDate(date, nullptr));
    QCOMPARE(date, Date(18, 3, 2024));

    // Paging through the months picks nothing; Escape leaves the date alone.
    onNextDialog<CUniKalenderDlg>([](CUniKalenderDlg* d) {
        // Paging changes only the month shown, not the selection, so Escape returns false and the
        // date stays 18 March.
        d->calendar()->showNextMonth();
        QTest::keyClick(d, Qt::Key_Escape);
    });
    QVERIFY(!PickDate(date, nullptr));
    QCOMPARE(date, Date(18, 3, 2024));
}

void TestPickers::amountFieldOpensCalculatorWithF4()
{
    AmountField field;
    field.show();
    QVERIFY(QTest::qWaitForWindowExposed(&field));
    // The edit holds "5,00" before F4; the calculator result 12 * 3 replaces it as "36,00", read
    // back as 3600 hundredths.
    field.edit()->setText(QStringLiteral("5,00"));
    onNextDialog<CUniRechnerDlg>([](CUniRechnerDlg* d) {
        typeOnCalculator(*d, QStringLiteral("12*3"));
        d->runCommand(49342);
    });
    QTest::keyClick(field.edit(), Qt::Key_F4);
    QCOMPARE(field.text(), QStringLiteral("36,00"));
    int32_t cents = 0;
    QVERIFY(field.amount(cents));
    QCOMPARE(cents, 3600);
}

void TestPickers::symbolPicker()
{
    // OK without a choice keeps the dialog open with message 29077.
    CUniSymbolWaehlenDlg none(-1);
    QVERIFY(none.list()->selectedItems().isEmpty());
    CUniBoxDlg::setNextAnswer(MessageResult::Ok);
    none.accept();
    QCOMPARE(m_book->sink.texts.size(), size_t(1));
    QCOMPARE(m_book->sink.texts.front(), LoadText(29077));
    QCOMPARE(none.result(), int(QDialog::Rejected));

    // An index past the list also selects nothing.
    CUniSymbolWaehlenDlg beyond(1000);
    QVERIFY(beyond.list()->selectedItems().isEmpty());

    int symbol = 5;
    onNextDialog<CUniSymbolWaehlenDlg>([](CUniSymbolWaehlenDlg* d) {
        QCOMPARE(d->list()->currentRow(), 5);
        // Named for what it shows, not by its number.
        QCOMPARE(d->list()->item(5)->text(), QStringLiteral("Bankgebäude"));
        QCOMPARE(d->list()->item(63)->text(), QStringLiteral("Strom"));
        // Right moves the current row from 5 to 6, which PickSymbol then writes back.
        QTest::keyClick(d->list(), Qt::Key_Right);
        d->accept();
    });
    QVERIFY(PickSymbol(symbol, nullptr));
    QCOMPARE(symbol, 6);
}

void TestPickers::periodDialog()
{
    Period period = Period::month(3, 2024);
    CUniZeitraumDlg dialog(period);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* untilToday = dialog.findChild<QCheckBox*>(QStringLiteral("untilTodayCheckBox"));
    // Without follow-today the checkbox is hidden.
    QVERIFY(untilToday->isHidden());
    auto* from = dialog.findChild<DateField*>(QStringLiteral("fromField"));
    auto* to = dialog.findChild<DateField*>(QStringLiteral("toField"));
    QCOMPARE(from->edit()->text(), QStringLiteral("01.03.2024"));
    from->edit()->setText(QStringLiteral("15.01.2024"));
    to->edit()->clear();
    // Return in the "from" field accepts with the start moved to 15 January 2024 and the cleared
    // end left unset.
    QTest::keyClick(from->edit(), Qt::Key_Return);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(period.start(), Date(15, 1, 2024));
    QVERIFY(!period.end().isSet());

    // With "follow today", the box shows; ticked, it opens the end and disables "Bis:".
    Period following = Period::month(3, 2024);
    following.setFollowToday(true);
    CUniZeitraumDlg second(following);
    auto* box = second.findChild<QCheckBox*>(QStringLiteral("untilTodayCheckBox"));
    QVERIFY(!box->isHidden());
    box->setChecked(true);
    QVERIFY(!second.findChild<DateField*>(QStringLiteral("toField"))->isEnabled());
    second.accept();
    QVERIFY(following.isOpenEnd());
}

void TestPickers::periodMonthMenu()
{
    // For the year 2024 the menu lists April 2023 to March 2024: twelve months with one separator.
    Period period = Period::year(2024);
    CUniZeitraumDlg dialog(period);
    QMenu* menu = dialog.monthMenu();
    QStringList texts;
    int separators = 0;
    for (QAction* action : menu->actions()) {
        if (action->isSeparator())
            ++separators;
        else
            texts << action->text();
    }
    QCOMPARE(texts.size(), 12);
    QCOMPARE(separators, 1); // April 2023 to March 2024
    QCOMPARE(texts.first(), QStringLiteral("April 2023"));
    QCOMPARE(texts.last(), qs(LoadText(29003)) + QStringLiteral(" 2024"));
    QCOMPARE(menu->actions().last()->data().toInt(), 53278);
    // Action 1 is May 2023; triggering it accepts the dialog with the whole month, 1 to 31 May.
    menu->actions().at(1)->trigger(); // May 2023
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(period.start(), Date(1, 5, 2023));
    QCOMPARE(period.end(), Date(31, 5, 2023));
}

void TestPickers::screenshots()
{
    // No checks beyond each window being exposed; the grabs go to the temp directory and overwrite
    // files of the same name.
    const QString dir = QDir::tempPath();
    CUniRechnerDlg calculator;
    calculator.show();
    QVERIFY(QTest::qWaitForWindowExposed(&calculator));
    typeOnCalculator(calculator, QStringLiteral("1234,5"));
    calculator.grab().save(dir + QStringLiteral("/zaldero-calculator.png"));
    CUniKalenderDlg calendar(Date(15, 3, 2024));
    calendar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&calendar));
    calendar.grab().save(dir + QStringLiteral("/zaldero-calendar.png"));
    CUniSymbolWaehlenDlg symbols(3);
    symbols.show();
    QVERIFY(QTest::qWaitForWindowExposed(&symbols));
    symbols.grab().save(dir + QStringLiteral("/zaldero-symbols.png"));
    Period period = Period::month(3, 2024);
    CUniZeitraumDlg periodDialog(period);
    periodDialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&periodDialog));
    periodDialog.grab().save(dir + QStringLiteral("/zaldero-period.png"));
}

QTEST_MAIN(TestPickers)
#include "tst_Pickers.moc"
