// The PayPal account dialog and the online PayPal fetch in the windows: the dialog hides the
// credentials for file import, checks them in order and keeps them in the keyring (or, with
// none, asks them at each fetch); the fetch runs in the run dialog against the local PayPal
// server, shows PayPal's refusal in the error report, and a run cancelled while it waits keeps
// what the book already held.
// (The mock bank's certificate and the local PayPal server are found through
// ZALDERO_TEST_DATA.)

#include "../../banking/FintsTestSupport.cpp"
#include "../../banking/PaypalTestSupport.h"
#include "../LedgerUiFixture.h"
#include "banking/TurnoverStore.h"
#include "store/UniStammdaten.h"
#include "ui/controls/HtmlTextCtrl.h"
#include "ui/controls/NewListCtrl3.h"
#include "ui/controls/PickerFields.h"
#include "ui/dialogs/BankKontenDlg.h"
#include "ui/dialogs/BankingRunDlg.h"
#include "ui/dialogs/PaypalDlg.h"
#include "ui/views/BankingDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Holds the last report handed to the error-report seam; init clears it, and the fetch tests
// require it to stay empty after a good or a cancelled run.
std::string g_report;
// Installed by init as the error-report seam; each call overwrites g_report, so only the latest
// report survives.
void recordReport(const std::string& report)
{
    g_report = report;
}

// Counts the calls of promptCredentials; init sets it back to 0, and one fetch without a keyring
// must raise it to exactly 1.
int g_prompts = 0;
// Answers the fetch's credentials request with the same API user, password and signature that
// addOnlineAccount types, and returns true so the fetch goes on; the string argument is ignored.
bool promptCredentials(const std::string&, PaypalNvp::Credentials& credentials)
{
    ++g_prompts;
    credentials = {"api_user", "geheim&=+", "sig/nat:ure"};
    return true;
}

} // namespace

// Each test starts from the state init builds: a fresh book, an empty in-memory keyring registered
// as the pin store, and the report seam pointing at recordReport.
class TestPaypalDlg : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void dialogHidesCredentialsForFilesAndKeepsThemInTheKeyring();
    void withoutKeyringTheCredentialsAreAskedAtTheFetch();
    void fetchRunsInTheRunDialogAndCancelKeepsTheBook();
    void refusalShowsTheErrorReport();

private:
    uint32_t addOnlineAccount();
    void fill(CUniPaypalDlg& dialog, const char* email, const char* user, const char* password, const char* signature);

    std::unique_ptr<LedgerUiBook> m_book;
    // In-memory keyring registered with SetPinStore; the tests read its secrets map directly and
    // switch its available flag off to get the prompt path.
    MemorySecretStore m_keyring;
};

void TestPaypalDlg::init()
{
    m_book = std::make_unique<LedgerUiBook>();
    // The keyring is replaced before its address is registered, so no secrets from an earlier test
    // remain.
    m_keyring = MemorySecretStore();
    SetPinStore(&m_keyring);
    SetErrorReportSeam(&recordReport);
    g_report.clear();
    g_prompts = 0;
    // The certificate path is stored under FinTSZertifikat before any dialog or view is built.
    CUniStammdaten().WriteLocalString("FinTSZertifikat", MockBank::caFile());
}

// The seams are cleared before the book goes, so no later test reaches this fixture's keyring or
// functions; the prompt is cleared even when a test never set it.
void TestPaypalDlg::cleanup()
{
    SetPinStore(nullptr);
    SetErrorReportSeam(nullptr);
    SetPaypalCredentialsPrompt(nullptr);
    m_book.reset();
}

// Sets the four credential edits by object name; an empty string clears a field, which the check
// loop uses to leave exactly one field unfilled per step.
void TestPaypalDlg::fill(CUniPaypalDlg& dialog, const char* email, const char* user, const char* password,
                         const char* signature)
{
    dialog.findChild<QLineEdit*>(QStringLiteral("emailEdit"))->setText(QString::fromUtf8(email));
    dialog.findChild<QLineEdit*>(QStringLiteral("apiUserEdit"))->setText(QString::fromUtf8(user));
    dialog.findChild<QLineEdit*>(QStringLiteral("apiPasswordEdit"))->setText(QString::fromUtf8(password));
    dialog.findChild<QLineEdit*>(QStringLiteral("signatureEdit"))->setText(QString::fromUtf8(signature));
}

// Creates a PayPal account through the dialog in its starting mode, fetch-from 1 December 2026,
// and returns its id, or 0 when the dialog is not accepted or Add fails.
uint32_t TestPaypalDlg::addOnlineAccount()
{
    CBankingKonto account;
    account.m_kind = BankKind::Paypal;
    CUniPaypalDlg dialog(account);
    dialog.findChild<QLineEdit*>(QStringLiteral("nameEdit"))->setText(QStringLiteral("PayPal"));
    fill(dialog, "shop@example.org", "api_user", "geheim&=+", "sig/nat:ure");
    dialog.findChild<DateField*>(QStringLiteral("fetchFromField"))->setDate(Date(1, 12, 2026));
    dialog.accept();
    if (dialog.result() != QDialog::Accepted || !account.Add())
        return 0;
    return account.m_id;
}

void TestPaypalDlg::dialogHidesCredentialsForFilesAndKeepsThemInTheKeyring()
{
    CBankingKonto account;
    account.m_kind = BankKind::Paypal;
    CUniPaypalDlg dialog(account);
    dialog.show();
    auto* mode = dialog.findChild<QComboBox*>(QStringLiteral("modeCombo"));
    auto* email = dialog.findChild<QLineEdit*>(QStringLiteral("emailEdit"));
    auto* password = dialog.findChild<QLineEdit*>(QStringLiteral("apiPasswordEdit"));
    auto* signature = dialog.findChild<QLineEdit*>(QStringLiteral("signatureEdit"));
    QCOMPARE(password->echoMode(), QLineEdit::Password);
    QCOMPARE(signature->echoMode(), QLineEdit::Password);
    QVERIFY(email->isVisible());
    // Index 1 hides the e-mail and password edits while the fetch-from date stays visible; index 0
    // brings them back.
    mode->setCurrentIndex(1);
    QVERIFY(!email->isVisible());
    QVERIFY(!password->isVisible());
    QVERIFY(dialog.findChild<DateField*>(QStringLiteral("fetchFromField"))->isVisible());
    mode->setCurrentIndex(0);
    QVERIFY(email->isVisible() && password->isVisible());

    // The checks come in order; each leaves the dialog open with the focus on its field.
    dialog.findChild<QLineEdit*>(QStringLiteral("nameEdit"))->setText(QStringLiteral("Shop"));
    // Each row fills one more field than the row before; message is the text id the sink must
    // show, field the object name that must hold the focus afterwards.
    const struct
    {
        const char* email;
        const char* user;
        const char* password;
        int message;
        const char* field;
    } steps[] = {{"", "", "", 29083, "emailEdit"},
                 {"shop@example.org", "", "", 29131, "apiUserEdit"},
                 {"shop@example.org", "api_user", "", 29132, "apiPasswordEdit"},
                 {"shop@example.org", "api_user", "pw", 29133, "signatureEdit"}};
    for (const auto& step : steps) {
        fill(dialog, step.email, step.user, step.password, "");
        // The sink is emptied so that shown() only sees this step's message, and the Ok answer
        // closes the message box that accept raises.
        m_book->sink.texts.clear();
        CUniBoxDlg::setNextAnswer(MessageResult::Ok);
        dialog.accept();
        QVERIFY(dialog.isVisible());
        QVERIFY2(m_book->sink.shown(step.message), step.field);
        QCOMPARE(dialog.focusWidget()->objectName(), QString::fromLatin1(step.field));
    }
    fill(dialog, "shop@example.org", "api_user", "pw", "sig");
    dialog.accept();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(account.m_paypalEmail, std::string("shop@example.org"));
    // After acceptance only the e-mail stays on the account; the user, password and signature
    // fields are empty, and the secrets sit in the keyring under keys such as
    // "paypal-api-password/api_user".
    QVERIFY(account.m_paypalUser.empty() && account.m_paypalPassword.empty() && account.m_paypalSignature.empty());
    QCOMPARE(m_keyring.secrets["paypal-api-password/api_user"], std::string("pw"));
    QCOMPARE(m_keyring.secrets["paypal-api-signature/api_user"], std::string("sig"));
    QVERIFY(account.Add());

    // The bank accounts dialog edits it in the same dialog, the secrets shown masked.
    CBankKontenDlg accounts;
    // The row is found by the account id and selected alone, so editAccount opens this account.
    accounts.list()->selectOnly(accounts.list()->rowModel()->findKey(account.m_id));
    bool opened = false;
    // Runs when the edit dialog opens: it records whether the password edit was refilled with "pw"
    // from the keyring, switches to file mode and accepts, which the stored record then shows as
    // m_paypalFromFiles.
    onNextDialog<CUniPaypalDlg>([&](CUniPaypalDlg* edit) {
        opened = edit->findChild<QLineEdit*>(QStringLiteral("apiPasswordEdit"))->text() == QStringLiteral("pw");
        edit->findChild<QComboBox*>(QStringLiteral("modeCombo"))->setCurrentIndex(1);
        edit->accept();
    });
    accounts.editAccount();
    QVERIFY(opened);
    QVERIFY(accounts.changed());
    CBankingKonto stored;
    QVERIFY(stored.Read(account.m_id));
    QVERIFY(stored.m_paypalFromFiles);
    QVERIFY(m_book->stuckDialog.isEmpty());
}

void TestPaypalDlg::withoutKeyringTheCredentialsAreAskedAtTheFetch()
{
    // Switched off before the dialog is built; the dialog then disables password entry and shows
    // the note containing "erfragt".
    m_keyring.available = false;
    CBankingKonto account;
    account.m_kind = BankKind::Paypal;
    CUniPaypalDlg dialog(account);
    auto* password = dialog.findChild<QLineEdit*>(QStringLiteral("apiPasswordEdit"));
    QVERIFY(!password->isEnabled());
    QVERIFY(dialog.findChild<QLabel*>(QStringLiteral("keyringNote"))->text().contains(QStringLiteral("erfragt")));
    dialog.findChild<QLineEdit*>(QStringLiteral("nameEdit"))->setText(QStringLiteral("PayPal"));
    // Empty password and signature are accepted here, whereas with a keyring the same state stops
    // at messages 29132 and 29133.
    fill(dialog, "shop@example.org", "api_user", "", "");
    dialog.accept();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // With no keyring the API user stays on the account itself, and nothing is written to the
    // secrets map.
    QCOMPARE(account.m_paypalUser, std::string("api_user"));
    QVERIFY(m_keyring.secrets.empty());
    QVERIFY(account.Add());

    MockPaypal paypal("ok");
    QVERIFY(paypal.isRunning());
    CUniStammdaten().WriteLocalString("PaypalAdresse", paypal.url());
    SetPaypalCredentialsPrompt(&promptCredentials);
    CBankingDlg view;
    view.model().setBankAccount(account.m_id);
    // The same command the other tests use to fetch; the prompt must run once, no report may
    // appear, and the server's 105 turnovers must land in the store.
    view.handleCommand(32865);
    QCOMPARE(g_prompts, 1);
    QVERIFY2(g_report.empty(), g_report.c_str());
    QCOMPARE(TurnoverStore::LoadTurnovers(account.m_id).size(), size_t(105));
    // Credentials given at the prompt are not written to the keyring.
    QVERIFY(m_keyring.secrets.empty());
}

void TestPaypalDlg::fetchRunsInTheRunDialogAndCancelKeepsTheBook()
{
    MockPaypal paypal("ok");
    QVERIFY(paypal.isRunning());
    CUniStammdaten().WriteLocalString("PaypalAdresse", paypal.url());
    // The account is created after the server address is stored.
    const uint32_t id = addOnlineAccount();
    QVERIFY(id);
    CBankingDlg view;
    view.resize(900, 500);
    view.show();
    bool inDialog = false;
    // Runs when the run dialog opens and notes whether its account label reads "PayPal", proving
    // the fetch went through that dialog.
    onNextDialog<CUniBankingRunDlg>([&](CUniBankingRunDlg* dialog) {
        inDialog = dialog->findChild<QLabel*>(QStringLiteral("accountNameLabel"))->text() == QStringLiteral("PayPal");
    });
    // Answers the next message box of the fetch with Yes.
    CUniBoxDlg::setNextAnswer(MessageResult::Yes);
    view.handleCommand(32865);
    QVERIFY(inDialog);
    QVERIFY2(g_report.empty(), g_report.c_str());
    QCOMPARE(view.list()->model()->rowCount(), 105);
    CBankingKonto account;
    QVERIFY(account.Read(id));
    // The fetch moved the fetch-from point from 1 December to 14 December 2026; the cancelled run
    // below must leave this value.
    QCOMPARE(account.m_fetchFrom, Date(14, 12, 2026));
    // The protocol file must record the PayPal request but never contain the password text.
    const std::string log = ReadFile(m_book->m_dir + "/protokoll.txt");
    QVERIFY(log.find("Paypal sendto") != std::string::npos);
    QVERIFY(log.find("geheim") == std::string::npos);

    // A server that keeps the turnovers waiting: "Abbrechen" ends the run at once, with no
    // error report, the turnovers and the fetch-from point as they were.
    MockPaypal slow("slow");
    QVERIFY(slow.isRunning());
    CUniStammdaten().WriteLocalString("PaypalAdresse", slow.url());
    bool cancelled = false;
    // Waits up to 15 seconds each for the heading to contain "abgerufen" and for the server
    // journal to show a TransactionSearch, so the click lands while the request is outstanding;
    // cancelled is only true if the button is disabled after the click.
    onNextDialog<CUniBankingRunDlg>([&](CUniBankingRunDlg* dialog) {
        auto* heading = dialog->findChild<CHtmlTextCtrl*>(QStringLiteral("headingText"));
        QTRY_VERIFY_WITH_TIMEOUT(heading->text().contains(QStringLiteral("abgerufen")), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(slow.journal().find("TransactionSearch") != std::string::npos, 15000);
        auto* cancel = dialog->findChild<QPushButton*>(QStringLiteral("cancelButton"));
        QTest::mouseClick(cancel, Qt::LeftButton);
        cancelled = !cancel->isEnabled();
    });
    view.model().setBankAccount(id);
    view.handleCommand(32865);
    QVERIFY(cancelled);
    QVERIFY2(g_report.empty(), g_report.c_str());
    // Turnover count and fetch-from point are the same as after the first run.
    QCOMPARE(TurnoverStore::LoadTurnovers(id).size(), size_t(105));
    QVERIFY(account.Read(id));
    QCOMPARE(account.m_fetchFrom, Date(14, 12, 2026));
}

// The refusing server's code, in bold, and its message must both appear in the report, and the
// store stays empty.
void TestPaypalDlg::refusalShowsTheErrorReport()
{
    MockPaypal paypal("denied");
    QVERIFY(paypal.isRunning());
    CUniStammdaten().WriteLocalString("PaypalAdresse", paypal.url());
    const uint32_t id = addOnlineAccount();
    CBankingDlg view;
    view.model().setBankAccount(id);
    view.handleCommand(32865);
    QVERIFY2(g_report.find("<b>10002</b>") != std::string::npos, g_report.c_str());
    QVERIFY(g_report.find("Security header is not valid") != std::string::npos);
    QVERIFY(TurnoverStore::LoadTurnovers(id).empty());
}

QTEST_MAIN(TestPaypalDlg)
#include "tst_PaypalDlg.moc"
