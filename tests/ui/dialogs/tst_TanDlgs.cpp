// Strong authentication in the windows: the TAN prompt with the bank's challenge and
// picture, the TAN method choice, and the run dialog against the mock bank asking for a
// TAN, waiting for an approval in the app with its countdown, and cancelled while waiting.
// (The mock bank's helpers come from the banking tests; they find the bank through
// ZALDERO_TEST_DATA.)

#include "../../banking/FintsTestSupport.cpp"
#include "../LedgerUiFixture.h"
#include "banking/PinStore.h"
#include "banking/TurnoverStore.h"
#include "banking/fints/HbciKonto.h"
#include "store/UniStammdaten.h"
#include "ui/controls/HtmlTextCtrl.h"
#include "ui/dialogs/BankingRunDlg.h"
#include "ui/dialogs/TanDlgs.h"

#include <QBuffer>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>

namespace {

// Counts the calls to goodTan. init resets it, so each test can check how often the run asked for
// a TAN.
int g_tanAsked = 0;
// The TAN prompt handed to SetTanPrompt. It answers a fixed TAN only when the challenge carries a
// picture, and an empty string otherwise.
std::string goodTan(const TanChallenge& challenge)
{
    ++g_tanAsked;
    return challenge.image.empty() ? "" : "739251";
}

// Draws a 24 by 24 black image and returns its PNG bytes as a std::string, the form that
// TanChallenge::image takes.
std::string pictureTan()
{
    // The mock bank's picture travels as PNG; a small one made here.
    QImage image(24, 24, QImage::Format_RGB32);
    image.fill(Qt::black);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

} // namespace

class TestTanDlgs : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void tanPromptShowsOnlyTheAllowedFormattingAndThePicture();
    void methodChoiceAnswersTheChosenCode();
    void runDialogAsksForTheTan();
    void runDialogCountsDownAndCancelsWhileWaitingForTheApp();

private:
    // Stores a bank account whose banking parameters point at the given server url and use the
    // given TAN method code, and returns the new account's id.
    uint32_t addBankAccount(const std::string& url, int method);
    std::unique_ptr<LedgerUiBook> m_book;
};

void TestTanDlgs::init()
{
    m_book = std::make_unique<LedgerUiBook>();
    // Today is fixed, so the fetch start dates set on the accounts and the runs against the mock
    // bank do not depend on the real date.
    Clock::setToday(Date(15, 12, 2026));
    // Points the local setting FinTSZertifikat at the mock bank's CA file before any banking run.
    CUniStammdaten().WriteLocalString("FinTSZertifikat", MockBank::caFile());
    g_tanAsked = 0;
}

void TestTanDlgs::cleanup()
{
    // Removes the prompts set by the tests, so a later test cannot reach goodTan through a
    // leftover setting.
    SetTanPrompt(nullptr);
    SetTanMethodPrompt(nullptr);
    m_book.reset();
}

uint32_t TestTanDlgs::addBankAccount(const std::string& url, int method)
{
    CHbciKonto konto;
    konto.bankCode = "12030000";
    konto.accountNumber = "1234567";
    konto.userId = "tester";
    konto.url = url;
    konto.hbciVersion = 300;
    konto.systemId = "SYS0";
    konto.securityFunction = method;
    konto.hktanVersion = 7;
    CBankingKonto account;
    account.m_name = "Giro";
    account.m_fetchFrom = Date(1, 12, 2026);
    // SaveHbciParams writes the bank parameters onto the account before Add stores it. The id
    // returned is the one the tests later Read back.
    TurnoverStore::SaveHbciParams(account, konto);
    account.Add();
    return account.m_id;
}

void TestTanDlgs::tanPromptShowsOnlyTheAllowedFormattingAndThePicture()
{
    TanChallenge challenge;
    // The challenge mixes allowed tags with a script and a link. The label must keep the bold tag,
    // show the script tag escaped as text, and drop the anchor.
    challenge.text = "Bitte geben Sie die <b>TAN</b> ein.<br>Auftrag: <i>Anmeldung</i><script>alert(1)</script>"
                     "<a href=\"https://x.invalid\">Link</a>";
    challenge.imageMime = "image/png";
    challenge.image = pictureTan();
    CUniTanDlg dialog("Giro", challenge);
    dialog.show();
    auto* text = dialog.findChild<QLabel*>(QStringLiteral("challengeLabel"));
    QVERIFY(text->text().contains(QStringLiteral("<b>TAN</b>")));
    QVERIFY(text->text().contains(QStringLiteral("&lt;script&gt;")));
    QVERIFY(!text->text().contains(QStringLiteral("<a ")));
    auto* picture = dialog.findChild<QLabel*>(QStringLiteral("challengeImageLabel"));
    QVERIFY(picture->isVisible());
    QVERIFY(picture->pixmap().width() >= 24);
    auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("tanEdit"));
    QCOMPARE(edit->echoMode(), QLineEdit::Password);
    // The typed TAN has spaces around it, and tan() returns it trimmed.
    QTest::keyClicks(edit, QStringLiteral(" 739251 "));
    QCOMPARE(dialog.tan(), std::string("739251"));
    dialog.grab().save(QDir::tempPath() + QStringLiteral("/zaldero-tan-dialog.png"));

    // Bytes that do not decode as an image leave the picture label hidden.
    challenge.image = "not a picture";
    CUniTanDlg plain("Giro", challenge);
    plain.show();
    QVERIFY(!plain.findChild<QLabel*>(QStringLiteral("challengeImageLabel"))->isVisible());
}

void TestTanDlgs::methodChoiceAnswersTheChosenCode()
{
    // The first method is preselected, so chosenCode answers 942 before any selection. Selecting
    // row 1 switches the answer to 946.
    CUniTanMethodDlg dialog({TanMethod{942, "Bild-TAN"}, TanMethod{946, "App-Freigabe", true}});
    dialog.show();
    auto* list = dialog.findChild<QListWidget*>(QStringLiteral("methodList"));
    QCOMPARE(list->count(), 2);
    QCOMPARE(dialog.chosenCode(), 942);
    list->setCurrentRow(1);
    QCOMPARE(dialog.chosenCode(), 946);
}

void TestTanDlgs::runDialogAsksForTheTan()
{
    MockBank bank("psd2");
    QVERIFY(bank.isRunning());
    // With method 942 the run asks the prompt exactly once, succeeds with error code 0 and imports
    // three turnovers.
    const uint32_t id = addBankAccount(bank.url(), 942);
    SetTanPrompt(&goodTan);
    CBankingKonto account;
    QVERIFY(account.Read(id));
    account.m_typedPin = "Pin4711x";
    const BankingRunResult result = RunBanking(account, false, nullptr);
    QVERIFY(result.ok);
    QCOMPARE(result.errorCode, 0);
    QCOMPARE(result.imported.added, 3);
    QCOMPARE(g_tanAsked, 1);
}

void TestTanDlgs::runDialogCountsDownAndCancelsWhileWaitingForTheApp()
{
    MockBank bank("psd2");
    QVERIFY(bank.isRunning());
    const uint32_t id = addBankAccount(bank.url(), 946);
    SetTanPrompt(&goodTan);
    CBankingKonto account;
    QVERIFY(account.Read(id));
    account.m_typedPin = "Pin4711x";
    // The app method, for a fetch reaching back half a year: login and statements each
    // wait for an approval; the second wait is cancelled.
    account.m_fetchFrom = Date(1, 6, 2026);
    CUniBankingRunDlg dialog(account, false);
    bool sawCountdown = false;
    int waits = 0;
    // Polls every 50 ms while exec runs. When the approval label is visible, it notes whether the
    // text shows both the app and a seconds countdown. It saves one picture the first time the
    // progress bar has a maximum above 0.
    QTimer watcher;
    watcher.setInterval(50);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        auto* label = dialog.findChild<QLabel*>(QStringLiteral("approvalLabel"));
        if (!label->isVisible())
            return;
        if (label->text().contains(QStringLiteral("Banking-App")) && label->text().contains(QStringLiteral("Sekunden")))
            sawCountdown = true;
        auto* progress = dialog.findChild<QProgressBar*>(QStringLiteral("progressBar"));
        // waits acts only as a flag, so the picture is taken once.
        if (progress->maximum() > 0 && waits == 0) {
            waits = 1;
            dialog.grab().save(QDir::tempPath() + QStringLiteral("/zaldero-approval.png"));
        }
    });
    watcher.start();
    // Cancel once the statements wait for their approval.
    QTimer canceller;
    canceller.setInterval(100);
    QObject::connect(&canceller, &QTimer::timeout, [&] {
        // The bank must also have seen at least six requests. A visible approval label during the
        // login wait therefore does not trigger the cancel.
        if (bank.requests().size() >= 6 && dialog.findChild<QLabel*>(QStringLiteral("approvalLabel"))->isVisible()) {
            // The timer is stopped before the click, so the cancel button is pressed only once.
            canceller.stop();
            QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("cancelButton")), Qt::LeftButton);
        }
    });
    canceller.start();
    // exec runs the event loop that drives both timers, and the cancel click ends it as Rejected.
    QCOMPARE(dialog.exec(), int(QDialog::Rejected));
    QVERIFY(sawCountdown);
    QVERIFY(!dialog.result().ok);
    // Nothing was imported after the cancel. goodTan was never called, since this method waits for
    // an approval in the app instead of asking for a TAN.
    QVERIFY(TurnoverStore::LoadTurnovers(id).empty());
    QCOMPARE(g_tanAsked, 0);
}

QTEST_MAIN(TestTanDlgs)
#include "tst_TanDlgs.moc"
