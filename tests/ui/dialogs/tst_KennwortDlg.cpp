/*
 * Drives the password dialogs and the reset dialog, each test against a fresh fixture book.
 * Message boxes get preset answers set before the click that shows them, and the ids the sink
 * recorded tell which check fired. The stored password is set and tested directly through the
 * Password calls. The settings dialog takes its new password from setNextPasswordAnswer, which
 * choosePassword consumes. cleanup releases the book before failing on a dialog that stayed open.
 */
#include "../LedgerUiFixture.h"
#include "base/IniFile.h"
#include "store/Password.h"
#include "ui/dialogs/EinstellungenDlg.h"
#include "ui/dialogs/KennwortDlg.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

// The password dialogs and the reset dialog: the start-up question accepts the password in
// any letter case and keeps asking after a wrong one, the set-password dialog wants the
// same text twice (letter case aside), the settings dialog stores a new password only on
// OK, and the reset dialog lets OK through only with both boxes ticked.
class TestKennwortDlg : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_book = std::make_unique<LedgerUiBook>(); }
    void cleanup()
    {
        const QString stuck = m_book->stuckDialog;
        m_book.reset();
        QVERIFY2(stuck.isEmpty(), qPrintable(stuck));
    }
    void startupQuestionKeepsAskingUntilThePasswordIsRight();
    void setPasswordWantsTheSameTextTwice();
    void settingsStoreTheNewPasswordOnlyOnOk();
    void resetNeedsBothBoxes();

private:
    // Every dialog in these tests names its OK button okButton.
    QPushButton* ok(QWidget& dialog) { return dialog.findChild<QPushButton*>(QStringLiteral("okButton")); }
    std::unique_ptr<LedgerUiBook> m_book;
};

void TestKennwortDlg::startupQuestionKeepsAskingUntilThePasswordIsRight()
{
    QVERIFY(Password::SetPassword("Sommer"));
    CKennwortDlg dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // OK stays disabled while the field is empty and is enabled once text is typed.
    QVERIFY(!ok(dialog)->isEnabled());
    QTest::keyClicks(dialog.passwordEdit(), QStringLiteral("Winter"));
    QVERIFY(ok(dialog)->isEnabled());
    CUniBoxDlg::setNextAnswer(MessageResult::Ok);
    QTest::mouseClick(ok(dialog), Qt::LeftButton);
    // A wrong password shows message 321. The dialog stays open with no result, ready for another
    // try.
    QVERIFY(m_book->sink.shown(321));
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    // The stored password in capitals is accepted, so the check ignores letter case.
    dialog.passwordEdit()->setText(QStringLiteral("SOMMER"));
    QTest::mouseClick(ok(dialog), Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

void TestKennwortDlg::setPasswordWantsTheSameTextTwice()
{
    CKennwortFestlegenDlg dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTest::keyClicks(dialog.firstEdit(), QStringLiteral("Haus"));
    QTest::keyClicks(dialog.secondEdit(), QStringLiteral("Maus"));
    CUniBoxDlg::setNextAnswer(MessageResult::Ok);
    QTest::mouseClick(ok(dialog), Qt::LeftButton);
    // Two different texts give message 320 and keep the dialog open.
    QVERIFY(m_book->sink.shown(320));
    QVERIFY(dialog.isVisible());
    dialog.secondEdit()->setText(QStringLiteral("HAUS"));
    QTest::mouseClick(ok(dialog), Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // password() gives the first field's text as typed, although the second field was filled in
    // capitals.
    QCOMPARE(dialog.password(), std::string("Haus"));
}

void TestKennwortDlg::settingsStoreTheNewPasswordOnlyOnOk()
{
    QVERIFY(Password::SetPassword("alt"));
    {
        CEinstellungenDlg dialog;
        CEinstellungenDlg::setNextPasswordAnswer(std::string("neu"));
        dialog.choosePassword();
        // Rejecting the settings dialog discards the chosen password, so the old one still checks.
        dialog.reject();
    }
    QVERIFY(Password::CheckPassword("alt"));
    {
        CEinstellungenDlg dialog;
        CEinstellungenDlg::setNextPasswordAnswer(std::string("neu"));
        dialog.choosePassword();
        dialog.accept();
    }
    // After accept, the new password holds, tested here in capitals, and the old one no longer
    // does.
    QVERIFY(Password::CheckPassword("NEU"));
    QVERIFY(!Password::CheckPassword("alt"));
    {
        CEinstellungenDlg dialog;
        // An empty answer followed by accept removes the password altogether.
        CEinstellungenDlg::setNextPasswordAnswer(std::string());
        dialog.choosePassword();
        dialog.accept();
    }
    QVERIFY(!Password::IsPasswordSet());
}

void TestKennwortDlg::resetNeedsBothBoxes()
{
    CZuruecksetzenDlg dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* first = dialog.findChild<QCheckBox*>(QStringLiteral("resetCheckBox"));
    auto* second = dialog.findChild<QCheckBox*>(QStringLiteral("confirmCheckBox"));
    QVERIFY(first && second);
    // The second box is hidden until the first is ticked, and Cancel is the default, so Return
    // alone cannot confirm a reset.
    QVERIFY(!second->isVisible());
    QVERIFY(!ok(dialog)->isEnabled());
    QVERIFY(dialog.findChild<QPushButton*>(QStringLiteral("cancelButton"))->isDefault());
    first->click();
    QVERIFY(second->isVisible());
    QVERIFY(!ok(dialog)->isEnabled());
    second->click();
    QVERIFY(ok(dialog)->isEnabled());
    // Unticking the first box also unticks the second, so both must be ticked again in order.
    first->click();
    QVERIFY(!second->isChecked());
    QVERIFY(!ok(dialog)->isEnabled());
}

QTEST_MAIN(TestKennwortDlg)
#include "tst_KennwortDlg.moc"
