// The online banking view and its dialogs against the project's mock bank: a fetch
// through the run dialog (and a second one adding nothing), a run cancelled in the middle,
// the error report of a refused PIN, booking by hand and by rule, the rules list reordered
// by dragging, and setting up an account with the bank directory's help.
// (The mock bank's helpers come from the banking tests; they find the bank through
// ZALDERO_TEST_DATA.)

#include "../../banking/FintsTestSupport.cpp"
#include "../LedgerUiFixture.h"
#include "banking/BankAccountList.h"
#include "banking/PinStore.h"
#include "banking/Recognition.h"
#include "banking/RuleList.h"
#include "banking/TurnoverStore.h"
#include "banking/fints/HbciKonto.h"
#include "base/Language.h"
#include "store/UniStammdaten.h"
#include "ui/controls/HtmlTextCtrl.h"
#include "ui/controls/NewHelpCtrl.h"
#include "ui/controls/NewListCtrl3.h"
#include "ui/controls/ReorderableList.h"
#include "ui/dialogs/BankKontenDlg.h"
#include "ui/dialogs/BankingRunDlg.h"
#include "ui/dialogs/BuchungDlg.h"
#include "ui/dialogs/RegelDlgs.h"
#include "ui/views/BankingDlg.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Holds the last report passed to the error report seam. init clears it, and the tests read empty
// as no report shown.
std::string g_report;
void recordReport(const std::string& report)
{
    g_report = report;
}
// Answers every PIN prompt with the same PIN, whatever it is asked. fetchTwiceThroughTheRunDialog
// checks that this PIN never reaches the protocol file.
std::string typedPin(const std::string&)
{
    return "Pin4711x";
}

// A PinStore that reports itself unavailable and fails every store, lookup and remove, so no PIN
// is ever kept. The account dialog test expects its PIN field disabled and no scrambled PIN stored
// because of it.
class NoKeyring : public PinStore
{
public:
    bool isAvailable() override { return false; }
    bool store(const std::string&, const std::string&, const std::string&, std::string& error) override
    {
        error = "none";
        return false;
    }
    bool lookup(const std::string&, const std::string&, std::string&) override { return false; }
    bool remove(const std::string&, const std::string&) override { return false; }
};

} // namespace

class TestBankingDlg : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void fetchTwiceThroughTheRunDialog();
    void cancelledRunStoresNothing();
    void refusedPinShowsTheErrorReport();
    void bookByHandAndByRule();
    void rulesAreReorderedByDragging();
    void accountDialogLooksTheBankUp();

private:
    // Stores a bank account with FinTS parameters for the given server URL and returns its id.
    uint32_t addBankAccount(const std::string& url);

    // Created anew in init for every test and destroyed in cleanup after the seams are cleared.
    std::unique_ptr<LedgerUiBook> m_book;
    NoKeyring m_keyring;
    // Ids of the book's account, rent category and person, set in init and used as booking
    // targets.
    uint32_t m_giro = 0;
    uint32_t m_rent = 0;
    uint32_t m_me = 0;
};

// Runs before each test. It builds a fresh book with EUR as currency, fixes today's date, resets
// the session and adds one account, one category and one person. The mock bank's CA file is stored
// as the FinTS certificate setting. The PIN store, PIN prompt and error report are routed to the
// helpers above, so no test waits for input or shows a report.
void TestBankingDlg::init()
{
    m_book = std::make_unique<LedgerUiBook>();
    CStammdaten().SetWaehrung("EUR");
    Clock::setToday(Date(15, 12, 2026));
    LedgerSession::reset();
    m_giro = m_book->addAccount("Girokonto");
    m_rent = m_book->addCategory("Miete", 2);
    m_me = m_book->addPerson("Ich");
    CUniStammdaten().WriteLocalString("FinTSZertifikat", MockBank::caFile());
    SetPinStore(&m_keyring);
    SetPinPrompt(&typedPin);
    SetErrorReportSeam(&recordReport);
    g_report.clear();
}

// Clears the three seams before the book goes away, so no later test still reaches this test's
// helpers.
void TestBankingDlg::cleanup()
{
    SetPinStore(nullptr);
    SetPinPrompt(nullptr);
    SetErrorReportSeam(nullptr);
    m_book.reset();
}

// Bank code, account number, user id and version 300 are fixed; only the URL varies. The fetch
// start set here is what cancelledRunStoresNothing expects to find unchanged afterwards.
// SaveHbciParams is called before Add stores the account, and Add fills m_id.
uint32_t TestBankingDlg::addBankAccount(const std::string& url)
{
    CHbciKonto konto;
    konto.bankCode = "12030000";
    konto.accountNumber = "1234567";
    konto.userId = "tester";
    konto.url = url;
    konto.hbciVersion = 300;
    CBankingKonto account;
    account.m_name = "Giro";
    account.m_fetchFrom = Date(1, 12, 2026);
    TurnoverStore::SaveHbciParams(account, konto);
    account.Add();
    return account.m_id;
}

// With the mock bank started as "ok", the first confirmed fetch fills the list with three
// turnovers and shows the count in the footer. It also marks the account synchronised and writes a
// non-empty protokoll.txt without the typed PIN. The second fetch, confirmed the same way, must
// leave both the list and the store at three, so turnovers already stored are not added twice.
void TestBankingDlg::fetchTwiceThroughTheRunDialog()
{
    MockBank bank("ok");
    QVERIFY(bank.isRunning());
    const uint32_t id = addBankAccount(bank.url());
    CBankingDlg view;
    view.resize(900, 500);
    view.show();
    QCOMPARE(view.list()->model()->rowCount(), 0);
    // "Alle Konten" is chosen: the fetch of every online account is confirmed first (273).
    CUniBoxDlg::setNextAnswer(MessageResult::Yes);
    QVERIFY(view.handleCommand(32865));
    QVERIFY(m_book->sink.shown(273));
    QVERIFY2(g_report.empty(), g_report.c_str());
    QCOMPARE(view.list()->model()->rowCount(), 3);
    QVERIFY(view.findChild<QLabel*>(QStringLiteral("footerLabel"))->text().contains(QStringLiteral("3 Umsätze")));
    QVERIFY(IsSynchronised(TurnoverStore::LoadBankAccounts().front()));
    QVERIFY(QFile::exists(QString::fromStdString(m_book->m_dir + "/protokoll.txt")));
    QVERIFY(!ReadFile(m_book->m_dir + "/protokoll.txt").empty());
    QVERIFY(ReadFile(m_book->m_dir + "/protokoll.txt").find("Pin4711x") == std::string::npos);

    CUniBoxDlg::setNextAnswer(MessageResult::Yes);
    view.handleCommand(32865);
    QCOMPARE(view.list()->model()->rowCount(), 3);
    QCOMPARE(TurnoverStore::LoadTurnovers(id).size(), size_t(3));
    // Saves a picture of the view for inspection; nothing is compared against it.
    view.grab().save(QDir::tempPath() + QStringLiteral("/zaldero-banking-view.png"));
}

// With the bank started as "slow", the hook from onNextDialog runs once the run dialog opens. It
// waits up to 15 s for the heading to mention "abgerufen", clicks Cancel and records whether the
// button is then disabled. The run must then store no turnover, record no report and keep the
// account's fetch start, so a cancelled run writes nothing back.
void TestBankingDlg::cancelledRunStoresNothing()
{
    MockBank bank("slow");
    QVERIFY(bank.isRunning());
    const uint32_t id = addBankAccount(bank.url());
    CBankingDlg view;
    bool cancelled = false;
    onNextDialog<CUniBankingRunDlg>([&](CUniBankingRunDlg* dialog) {
        // Wait (with the window responsive) until the statement request is under way.
        auto* heading = dialog->findChild<CHtmlTextCtrl*>(QStringLiteral("headingText"));
        QTRY_VERIFY_WITH_TIMEOUT(heading->text().contains(QStringLiteral("abgerufen")), 15000);
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("cancelButton")), Qt::LeftButton);
        cancelled = !dialog->findChild<QPushButton*>(QStringLiteral("cancelButton"))->isEnabled();
    });
    QElapsedTimer clock;
    clock.start();
    CUniBoxDlg::setNextAnswer(MessageResult::Yes);
    view.handleCommand(32865);
    QVERIFY(cancelled);
    // 18 s leaves 3 s beyond the 15 s wait, so the run has to stop soon after the click and not
    // finish its work.
    QVERIFY(clock.elapsed() < 18000);
    QCOMPARE(view.list()->model()->rowCount(), 0);
    QVERIFY(TurnoverStore::LoadTurnovers(id).empty());
    QVERIFY(g_report.empty());
    CBankingKonto account;
    QVERIFY(account.Read(id));
    QCOMPARE(account.m_fetchFrom, Date(1, 12, 2026));
}

// With "bankerror" the fetch ends at the error report seam. The recorded report must show the code
// 9050 in bold and the bank's text, and no turnover is listed. The dialog is then built by hand
// with the same values to check its reportText label.
void TestBankingDlg::refusedPinShowsTheErrorReport()
{
    MockBank bank("bankerror");
    QVERIFY(bank.isRunning());
    addBankAccount(bank.url());
    CBankingDlg view;
    CUniBoxDlg::setNextAnswer(MessageResult::Yes);
    view.handleCommand(32865);
    QVERIFY2(g_report.find("<b>9050</b>") != std::string::npos, g_report.c_str());
    QVERIFY(g_report.find("9931 PIN falsch") != std::string::npos);
    QCOMPARE(view.list()->model()->rowCount(), 0);

    CUniBankingErrorDlg report("Giro", 9050, "9931 PIN falsch.<br>");
    report.show();
    QVERIFY(report.findChild<QLabel*>(QStringLiteral("reportText"))->text().contains(QStringLiteral("9931")));
    report.grab().save(QDir::tempPath() + QStringLiteral("/zaldero-banking-error.png"));
}

// Two turnovers are written straight into the store for a bank account that is never contacted.
// The person is set before the view is built, so the view starts with both unbooked.
void TestBankingDlg::bookByHandAndByRule()
{
    const uint32_t bank = addBankAccount("https://bank.invalid/");
    {
        // The bank account's booking account is what a booking by hand proposes.
        CBankingKonto account;
        QVERIFY(account.Read(bank));
        account.m_bookingAccount = m_giro;
        QVERIFY(account.Write());
    }
    auto addTurnover = [&](int32_t amount, const char* purpose, const char* name) {
        CBankingItem item;
        item.m_bankAccount = bank;
        item.m_date = Date(2, 12, 2026);
        item.m_amount = amount;
        item.m_currency = "EUR";
        item.m_purpose = purpose;
        item.m_counterName = name;
        item.Add();
        return item.m_id;
    };
    const uint32_t rent = addTurnover(-70000, "Miete Dezember", "VERMIETER");
    const uint32_t coffee = addTurnover(-450, "Kaffee", "CAFE");
    CStammdaten().SetPersonId(m_me);
    CBankingDlg view;
    QCOMPARE(view.list()->model()->rowCount(), 2);

    // By hand: the booking dialog opens with the turnover's values; OK books it.
    view.list()->selectOnly(view.list()->rowModel()->findKey(coffee));
    uint32_t proposed = 0;
    // The hook reads the account the booking dialog proposes, sets the rent category and accepts.
    // The coffee turnover then leaves the unbooked list and is stored as booked with its full
    // -450.
    onNextDialog<CBuchungDlg>([&](CBuchungDlg* dialog) {
        proposed = dialog->entry().booking().m_account;
        dialog->entry().booking().m_category = m_rent;
        dialog->accept();
    });
    view.handleCommand(32883);
    QCOMPARE(proposed, m_giro);
    QCOMPARE(view.list()->model()->rowCount(), 1);
    CBankingItem booked;
    QVERIFY(booked.Read(coffee));
    QVERIFY(booked.m_booked);
    QCOMPARE(booked.m_bookedSum, -450);

    // By rule: the recognition marks the rent, "Automatisch" books it.
    CRegel rule;
    rule.m_name = "Miete";
    rule.m_useCounter = 1;
    rule.m_counterText = "vermieter";
    rule.m_account = m_giro;
    rule.m_category = m_rent;
    rule.m_person = m_me;
    QVERIFY(rule.Add());
    view.refill(true);
    QVERIFY(view.list()->rowModel()->listRow(0).cells[3].contains(QStringLiteral("Miete")));
    // The Ok answer confirms the automatic booking. The last message must report one turnover, the
    // rent is stored as booked, and the booked tab then lists both turnovers.
    CUniBoxDlg::setNextAnswer(MessageResult::Ok);
    view.handleCommand(32894);
    QCOMPARE(view.list()->model()->rowCount(), 0);
    QVERIFY(m_book->sink.texts.back().find("1 Ums") != std::string::npos);
    QVERIFY(booked.Read(rent));
    QVERIFY(booked.m_booked);
    view.showTab(TurnoverListModel::BookedTab);
    QCOMPARE(view.list()->model()->rowCount(), 2);
}

// Three rules are added in order. The drag is a press at the middle of the third row followed by a
// single move, with the left button held, to two pixels below the top of the first row. After the
// release, both the stored order and the list begin with the third rule, followed by the first.
void TestBankingDlg::rulesAreReorderedByDragging()
{
    std::vector<uint32_t> ids;
    for (const char* name : {"Erste", "Zweite", "Dritte"}) {
        CRegel rule;
        rule.m_name = name;
        rule.m_useAmount = 1;
        rule.Add();
        ids.push_back(rule.m_id);
    }
    CRegelnDlg dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    CReorderableList* list = dialog.list();
    QWidget* viewport = list->viewport();
    const QPoint third(20, list->rowViewportPosition(2) + list->rowHeight(2) / 2);
    const QPoint topOfFirst(20, list->rowViewportPosition(0) + 2);
    QTest::mousePress(viewport, Qt::LeftButton, {}, third);
    QMouseEvent move(QEvent::MouseMove, QPointF(topOfFirst), viewport->mapToGlobal(QPointF(topOfFirst)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    QVERIFY(list->isDragging());
    QCOMPARE(list->insertionRow(), 0);
    // The dotted insertion line is drawn along the top of the first row.
    const QImage image = viewport->grab().toImage();
    // Counts pixels darker than gray 128 along the top edge of row 0, leaving out 4 pixels at each
    // side. For a 300-wide viewport the count must lie strictly between 10 and 290, which a solid
    // line would exceed.
    int dark = 0;
    for (int x = 4; x < image.width() - 4; ++x)
        dark += qGray(image.pixel(x, list->rowViewportPosition(0))) < 128 ? 1 : 0;
    QVERIFY2(dark > 10 && dark < image.width() - 10, "a dotted, not a solid, line");
    dialog.grab().save(QDir::tempPath() + QStringLiteral("/zaldero-banking-rules-drag.png"));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, topOfFirst);
    QVERIFY(!list->isDragging());
    QVERIFY(dialog.changed());
    const auto rows = RuleRows();
    QCOMPARE(rows[0].id, ids[2]);
    QCOMPARE(rows[1].id, ids[0]);
    QCOMPARE(list->rowKey(0), ids[2]);
}

// Finishing the bank code looks it up in the bank directory, which fills the URL, selects version
// 300 and puts the bank's heading into the help pane. Finishing the account number proposes a name
// from the bank and the number. The first accept, without a user id, shows message 29092 and keeps
// the dialog open. The second accept closes it and stores the parameters with no scrambled PIN.
void TestBankingDlg::accountDialogLooksTheBankUp()
{
    CBankingKonto account;
    CUniHbciKontoDlg dialog(account);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* code = dialog.findChild<QLineEdit*>(QStringLiteral("bankCodeEdit"));
    auto* url = dialog.findChild<QLineEdit*>(QStringLiteral("urlEdit"));
    auto* help = dialog.findChild<CNewHelpCtrl*>(QStringLiteral("helpPane"));
    QVERIFY(help->text().contains(QStringLiteral("Hilfe")));
    code->setFocus();
    QTest::keyClicks(code, QStringLiteral("10010010"));
    // keyClicks types no Return, so editingFinished is invoked directly to run the lookup.
    QMetaObject::invokeMethod(code, "editingFinished");
    QCOMPARE(url->text(), QStringLiteral("https://hbci.postbank.de/banking/hbci.do"));
    QCOMPARE(dialog.findChild<QComboBox*>(QStringLiteral("versionCombo"))->currentData().toInt(), 300);
    QVERIFY2(help->text().contains(QStringLiteral("<h1>Postbank</h1>")), qPrintable(help->text()));
    QVERIFY(!dialog.findChild<QLineEdit*>(QStringLiteral("pinEdit"))->isEnabled()); // no keyring here
    dialog.findChild<QLineEdit*>(QStringLiteral("accountNumberEdit"))->setText(QStringLiteral("1234567"));
    QMetaObject::invokeMethod(dialog.findChild<QLineEdit*>(QStringLiteral("accountNumberEdit")), "editingFinished");
    QCOMPARE(dialog.findChild<QLineEdit*>(QStringLiteral("nameEdit"))->text(), QStringLiteral("Postbank 1234567"));
    dialog.grab().save(QDir::tempPath() + QStringLiteral("/zaldero-banking-account.png"));
    CUniBoxDlg::setNextAnswer(MessageResult::Ok);
    // The Ok answer closes the message shown for this accept, and the dialog must still be visible
    // afterwards.
    dialog.accept();
    QVERIFY(dialog.isVisible());
    QVERIFY(m_book->sink.shown(29092));
    dialog.findChild<QLineEdit*>(QStringLiteral("userIdEdit"))->setText(QStringLiteral("tester"));
    dialog.accept();
    QVERIFY(!dialog.isVisible());
    CHbciKonto konto;
    QVERIFY(TurnoverStore::LoadHbciParams(account, konto));
    QCOMPARE(konto.userId, std::string("tester"));
    QCOMPARE(konto.hbciVersion, 300);
    QVERIFY(konto.scrambledPin.empty());

    // A new account answered "Nein" at the question to synchronise is listed in gray.
    CBankKontenDlg accounts;
    // The hook fills name, bank code, account number, user id and URL, then accepts when
    // newHbciAccount opens the dialog. The No answer is then given to the question that follows.
    onNextDialog<CUniHbciKontoDlg>([](CUniHbciKontoDlg* d) {
        d->findChild<QLineEdit*>(QStringLiteral("nameEdit"))->setText(QStringLiteral("Neu"));
        d->findChild<QLineEdit*>(QStringLiteral("bankCodeEdit"))->setText(QStringLiteral("12030000"));
        d->findChild<QLineEdit*>(QStringLiteral("accountNumberEdit"))->setText(QStringLiteral("42"));
        d->findChild<QLineEdit*>(QStringLiteral("userIdEdit"))->setText(QStringLiteral("me"));
        d->findChild<QLineEdit*>(QStringLiteral("urlEdit"))->setText(QStringLiteral("https://bank.invalid/"));
        d->accept();
    });
    CUniBoxDlg::setNextAnswer(MessageResult::No);
    accounts.newHbciAccount();
    QVERIFY(accounts.changed());
    QCOMPARE(accounts.list()->model()->rowCount(), 1);
    QVERIFY(accounts.list()->rowModel()->listRow(0).cells[0].startsWith(QStringLiteral("<gray>")));
}

QTEST_MAIN(TestBankingDlg)
#include "tst_BankingDlg.moc"
