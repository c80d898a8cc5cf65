/*
 * Runs an online fetch for one account on a worker thread while a modal dialog shows its progress.
 * The dialog copies the account into a BankingRunShared held by shared_ptr. On that copy it builds
 * either an HBCI run wired to a TanExchange or a Paypal fetch. exec() starts the thread and a 100
 * ms timer. On each tick, poll() answers pending TAN questions, shows the approval countdown and
 * the run's heading. Once the worker stops, poll() joins it and closes with a BankingRunResult.
 * RunBanking and RunPaypal wrap the dialog and copy the run's account back to the caller under
 * their own conditions. Settable function pointers can replace the runner, the PIN prompt and the
 * error report. The file also holds the error report dialog, the PIN dialog and EnsurePin.
 */
#include "ui/dialogs/BankingRunDlg.h"

#include "banking/BankingRun.h"
#include "banking/BankingText.h"
#include "banking/PinStore.h"
#include "banking/TanExchange.h"
#include "banking/fints/HbciKonto.h"
#include "banking/paypal/PaypalRun.h"
#include "base/Folders.h"
#include "base/MessageSink.h"
#include "base/StringTable.h"
#include "store/UniStammdaten.h"
#include "ui/MailClient.h"
#include "ui/UiText.h"
#include "ui/controls/HtmlTextCtrl.h"
#include "ui/dialogs/LedgerDialogParts.h"
#include "ui/dialogs/TanDlgs.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <thread>

// What the worker thread and the dialog share: the worker's own account copy and its run (an
// HBCI run or a PayPal fetch). Kept alive by both, so a worker that outlives its dialog never
// touches freed memory.
struct BankingRunShared
{
    CBankingKonto account;
    // Each constructor sets exactly one of run and paypal. Every forwarding method below checks
    // paypal first and otherwise uses run.
    std::unique_ptr<BankingRun> run;
    std::unique_ptr<PaypalRun> paypal;
    // Questions of strong authentication from the worker; goes before the run it watches.
    std::unique_ptr<TanExchange> tan;
    // Either joined by poll() or waitForWorker, or detached by the destructor when the worker
    // hangs.
    std::thread thread;

    void work()
    {
        if (paypal)
            paypal->run();
        else
            run->run();
    }
    bool running() const { return paypal ? paypal->running() : run->running(); }
    void requestCancel()
    {
        if (paypal)
            paypal->requestCancel();
        else
            run->requestCancel();
    }
    bool cancelRequested() const { return paypal ? paypal->cancelRequested() : run->cancelRequested(); }
    int headingId() const { return paypal ? paypal->headingId() : run->headingId(); }
    int received() const { return paypal ? paypal->storedTurnovers() : run->turnoversReceived(); }
    bool succeeded() const { return paypal ? paypal->succeeded() : run->succeeded(); }
    bool cancelled() const { return paypal ? paypal->cancelled() : run->cancelled(); }
    int errorCode() const { return paypal ? paypal->errorCode() : run->errorCode(); }
    const std::string& errorText() const { return paypal ? paypal->errorText() : run->errorText(); }
    TurnoverImport imported() const
    {
        if (!paypal)
            return run->imported();
        // A Paypal fetch reports its added and refused counts through the same pair an HBCI run
        // returns.
        return {paypal->result().added, paypal->result().refused};
    }
};

namespace {

// Starts null. While it is set, RunBanking calls it instead of opening the dialog.
BankingRunner& runner()
{
    static BankingRunner current = nullptr;
    return current;
}

// A reference to a function pointer, so SetPinPrompt can set it. While it is set, EnsurePin asks
// it instead of showing CUniPinDlg.
std::string (*&pinPrompt())(const std::string&)
{
    static std::string (*prompt)(const std::string&) = nullptr;
    return prompt;
}

} // namespace

CUniBankingRunDlg::CUniBankingRunDlg(const CBankingKonto& account, bool synchronizeOnly, QWidget* parent)
    : QDialog(parent), m_shared(std::make_shared<BankingRunShared>())
{
    m_shared->account = account;
    // The run works on the shared copy, not on the caller's account, so the caller's account is
    // untouched while the worker runs. The run is built first because the TanExchange needs its
    // cancel flag.
    m_shared->run = std::make_unique<BankingRun>(m_shared->account, BankingConfig(), synchronizeOnly);
    m_shared->tan = std::make_unique<TanExchange>(m_shared->run->cancelFlag());
    m_shared->run->setTanHandler(m_shared->tan.get());
    buildControls(account.m_name);
}

CUniBankingRunDlg::CUniBankingRunDlg(const CBankingKonto& account, const PaypalNvp::Credentials& credentials,
                                     QWidget* parent)
    : QDialog(parent), m_shared(std::make_shared<BankingRunShared>())
{
    m_shared->account = account;
    // No TanExchange is made for Paypal. answerQuestion and the approval display skip themselves
    // when tan is null.
    m_shared->paypal = std::make_unique<PaypalRun>(m_shared->account, credentials, PaypalConfig());
    buildControls(account.m_name);
}

void CUniBankingRunDlg::buildControls(const std::string& accountName)
{
    setObjectName(QStringLiteral("bankingRunDialog"));
    setWindowTitle(uiText("Onlinebanking..."));
    auto* layout = new QVBoxLayout(this);
    m_heading = new CHtmlTextCtrl(this);
    m_heading->setObjectName(QStringLiteral("headingText"));
    setHeading(LoadText(97002));
    m_heading->setMinimumHeight(36);
    layout->addWidget(m_heading);
    auto* name = new QLabel(fromAnsi(accountName), this);
    name->setObjectName(QStringLiteral("accountNameLabel"));
    layout->addWidget(name);
    // The bank's text and the countdown while an approval in the app is awaited.
    m_detail = new QLabel(this);
    m_detail->setObjectName(QStringLiteral("approvalLabel"));
    m_detail->setTextFormat(Qt::RichText);
    m_detail->setOpenExternalLinks(false);
    m_detail->setWordWrap(true);
    m_detail->hide();
    layout->addWidget(m_detail);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("progressBar"));
    m_progress->setRange(0, 0); // moves while the worker runs
    m_progress->setTextVisible(false);
    layout->addWidget(m_progress);
    auto* buttons = new QDialogButtonBox(this);
    m_cancel = buttons->addButton(uiText("Abbrechen"), QDialogButtonBox::RejectRole);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    connect(m_cancel, &QPushButton::clicked, this, &CUniBankingRunDlg::reject);
    layout->addWidget(buttons);
    setMinimumWidth(420);

    // Created stopped; exec() starts it only once the worker thread exists.
    m_timer = new QTimer(this);
    m_timer->setInterval(100);
    connect(m_timer, &QTimer::timeout, this, &CUniBankingRunDlg::poll);
}

// Only a started worker that has not been joined is cancelled and waited for, for up to 5 seconds.
// The dialog does not block any longer than that.
CUniBankingRunDlg::~CUniBankingRunDlg()
{
    if (m_started && m_shared->thread.joinable()) {
        m_shared->requestCancel();
        waitForWorker(5000);
        if (m_shared->thread.joinable()) {
            // A hanging transfer: the worker keeps its shared state and ends on its own.
            m_shared->thread.detach();
        }
    }
}

const CBankingKonto& CUniBankingRunDlg::account() const
{
    return m_shared->account;
}

int CUniBankingRunDlg::exec()
{
    // The lambda holds its own shared_ptr copy. That copy keeps the account and run alive after
    // the dialog is gone if the thread has to be detached.
    std::shared_ptr<BankingRunShared> shared = m_shared;
    try {
        shared->thread = std::thread([shared] { shared->work(); });
    } catch (const std::system_error&) {
        // No thread: the run counts as cancelled.
        return QDialog::Rejected;
    }
    // m_started stays false on the early return, so reject() and the destructor do not wait for a
    // worker that never began.
    m_started = true;
    m_timer->start();
    return QDialog::exec();
}

void CUniBankingRunDlg::setHeading(const std::string& markup)
{
    // The heading is a hypertext control already; its kind prefix would be drawn as text.
    static const std::string prefix = "<htext>";
    // A starts-with test: "<htext>Hallo" becomes "Hallo", and markup without the prefix passes
    // unchanged.
    m_heading->setMarkup(markup.rfind(prefix, 0) == 0 ? markup.substr(prefix.size()) : markup);
}

// A negative count means no approval is pending. The detail is hidden, the busy bar returns, and
// m_shownHeading is reset so that poll() redraws the normal heading. The first count fixes the
// bar's range: a start of 120 gives 0..120, and later counts are clamped to it. The minimum of 1
// avoids a 0..0 range, which QProgressBar would draw as the busy bar.
void CUniBankingRunDlg::showApproval(int secondsLeft)
{
    if (secondsLeft < 0) {
        if (m_detail->isVisible()) {
            m_detail->hide();
            m_progress->setRange(0, 0);
            m_shownHeading = -1;
        }
        return;
    }
    if (!m_detail->isVisible()) {
        setHeading(LoadText(94101));
        m_approvalSeconds = std::max(1, secondsLeft);
        m_progress->setRange(0, m_approvalSeconds);
        m_detail->show();
    }
    m_progress->setValue(std::min(secondsLeft, m_approvalSeconds));
    m_detail->setText(ChallengeLabelText(m_shared->tan->challenge().text) + QStringLiteral("<br><br>") +
                      fromAnsi(FillText(94102, {std::to_string(secondsLeft)})));
}

// Returns true when a question was answered on this tick, so that poll() does nothing else until
// the next tick. A choice of method passes the user's pick on. A TAN request shows its own heading
// and resets m_shownHeading so that poll() redraws the run's heading afterwards.
bool CUniBankingRunDlg::answerQuestion()
{
    if (!m_shared->tan)
        return false;
    TanExchange& tan = *m_shared->tan;
    const TanExchange::Question question = tan.pendingQuestion();
    if (question == TanExchange::Question::None || m_asking)
        return false;
    // The answer opens a window of its own, whose event loop must not ask again.
    m_asking = true;
    if (question == TanExchange::Question::ChooseMethod) {
        tan.answerMethod(AskTanMethod(tan.methods(), this));
    } else {
        setHeading(LoadText(94104));
        m_shownHeading = -1;
        std::string answer = AskTan(m_shared->account.m_name, tan.challenge(), this);
        // No TAN is a cancel of the whole run, not an error.
        if (answer.empty())
            m_shared->requestCancel();
        // An empty answer is still passed on after the cancel request. The typed TAN is then
        // overwritten with zero bytes.
        tan.answerTan(answer);
        std::fill(answer.begin(), answer.end(), '\0');
    }
    m_asking = false;
    return true;
}

// Order matters. A question shown is answered before anything else. The countdown appears only
// while no cancel was asked for. The heading is redrawn only when it or the received count
// changes, is not 0, no cancel is pending and no approval is shown. For example, the received
// heading at 3 and then at 5 turnovers is filled and drawn twice.
void CUniBankingRunDlg::poll()
{
    BankingRunShared& run = *m_shared;
    if (m_asking)
        return;
    if (answerQuestion())
        return;
    if (!run.cancelRequested() && run.tan)
        showApproval(run.tan->approvalSecondsLeft());
    const int heading = run.headingId();
    const int received = heading == BankingRun::HeadingReceived ? run.received() : 0;
    if ((heading != m_shownHeading || received != m_shownReceived) && heading != 0 && !run.cancelRequested() &&
        !m_detail->isVisible()) {
        m_shownHeading = heading;
        m_shownReceived = received;
        setHeading((heading == BankingRun::HeadingReceived ? FillText(heading, {std::to_string(received)})
                                                           : LoadText(heading)));
    }
    if (run.running())
        return;
    m_timer->stop();
    if (run.thread.joinable())
        run.thread.join();
    m_result.imported = run.imported();
    // A cancel counts only when the run did not succeed anyway, so a late cancel after a finished
    // fetch still ends as accepted. Imported counts are taken before this check, so a cancelled
    // run reports them as well.
    if (run.cancelled() || (run.cancelRequested() && !run.succeeded())) {
        m_result.ok = false;
        QDialog::reject();
        return;
    }
    m_result.ok = true;
    // ok means the run ended without a cancel, not that it succeeded. A failure keeps ok true and
    // carries the worker's error code, while success sets the code to 0.
    m_result.errorCode = run.succeeded() ? 0 : run.errorCode();
    m_result.errorText = run.errorText();
    QDialog::accept();
}

// Also reached through Escape and the window's close button. Before the start, or once the worker
// has stopped, the dialog closes at once. Otherwise it stays open, and the button is disabled so
// the cancel is asked for only once.
void CUniBankingRunDlg::reject()
{
    if (!m_started || !m_shared->running()) {
        QDialog::reject();
        return;
    }
    // The worker stops at its next step; poll() closes the dialog when it has.
    m_shared->requestCancel();
    m_cancel->setEnabled(false);
    m_detail->hide();
    setHeading(LoadText(97003));
}

// Checks every 300 ms, so 5000 ms allows about 17 checks. The thread is joined only when the
// worker has stopped. A worker still running stays joinable for the destructor to detach.
void CUniBankingRunDlg::waitForWorker(int maxMilliseconds)
{
    QElapsedTimer clock;
    clock.start();
    while (m_shared->running() && clock.elapsed() < maxMilliseconds)
        QThread::msleep(300);
    if (!m_shared->running() && m_shared->thread.joinable())
        m_shared->thread.join();
}

// The test runner, when set, handles every kind. Without it, any kind other than HBCI returns a
// default result with no dialog.
BankingRunResult RunBanking(CBankingKonto& account, bool synchronizeOnly, QWidget* parent)
{
    if (runner())
        return runner()(account, synchronizeOnly, parent);
    if (account.m_kind != BankKind::Hbci)
        return {};
    CUniBankingRunDlg dialog(account, synchronizeOnly, parent);
    dialog.exec();
    BankingRunResult result = dialog.result();
    if (result.ok) {
        // What the run learnt is kept even when it failed later on (a new system id).
        const std::string typedPin = account.m_typedPin;
        account = dialog.account();
        account.m_typedPin = typedPin;
    }
    return result;
}

// Also true when the worker never started.
bool CUniBankingRunDlg::workerFinished() const
{
    return !m_started || !m_shared->running();
}

// Any kind other than Paypal returns a default result. No runner replaces this dialog.
BankingRunResult RunPaypal(CBankingKonto& account, const PaypalNvp::Credentials& credentials, QWidget* parent)
{
    if (account.m_kind != BankKind::Paypal)
        return {};
    CUniBankingRunDlg dialog(account, credentials, parent);
    dialog.exec();
    // The fetch wrote the account as it left it, also after a cancel; the caller's copy follows.
    if (dialog.workerFinished())
        account = dialog.account();
    return dialog.result();
}

// Passing null brings back the real dialog for RunBanking.
void SetBankingRunner(BankingRunner runner)
{
    ::runner() = runner;
}

CUniBankingErrorDlg::CUniBankingErrorDlg(const std::string& accountName, int code, const std::string& errorText,
                                         QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("bankingErrorDialog"));
    setWindowTitle(uiText("Fehler beim Banking"));
    auto* layout = new QVBoxLayout(this);
    auto* text = makeMarkupLabel(fromAnsi(BankingErrorReport(accountName, code, errorText)), this);
    text->setObjectName(QStringLiteral("reportText"));
    // The report can be selected with the mouse but not edited.
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(text, 1);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* log = buttons->addButton(uiText("Protokoll anzeigen"), QDialogButtonBox::ActionRole);
    log->setObjectName(QStringLiteral("showLogButton"));
    QPushButton* mail = buttons->addButton(uiText("per Mail senden"), QDialogButtonBox::ActionRole);
    mail->setObjectName(QStringLiteral("mailLogButton"));
    QPushButton* ok = buttons->addButton(uiText("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("okButton"));
    ok->setDefault(true);
    connect(log, &QPushButton::clicked, this, &CUniBankingErrorDlg::showLog);
    connect(mail, &QPushButton::clicked, this, &CUniBankingErrorDlg::mailLog);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(buttons);
    setMinimumWidth(480);
}

namespace {

using ErrorReportSeam = void (*)(const std::string& report);
ErrorReportSeam& errorReportSeam()
{
    // While set, Show passes it the finished report text and opens no dialog.
    static ErrorReportSeam seam = nullptr;
    return seam;
}

} // namespace

void SetErrorReportSeam(void (*seam)(const std::string& report))
{
    errorReportSeam() = seam;
}

void CUniBankingErrorDlg::Show(const std::string& accountName, int code, const std::string& errorText, QWidget* parent)
{
    if (errorReportSeam()) {
        errorReportSeam()(BankingErrorReport(accountName, code, errorText));
        return;
    }
    CUniBankingErrorDlg dialog(accountName, code, errorText, parent);
    dialog.exec();
}

// Looks for protokoll.txt in the base folder. A missing file, or no program to open it, gives a
// notice instead.
void CUniBankingErrorDlg::showLog()
{
    const QString path = QString::fromStdString(GetBaseFolder() + "/protokoll.txt");
    if (!QFileInfo::exists(path) || !QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        ShowMessage(toAnsi(uiText("<h1>Protokoll nicht verfügbar</h1><br><br>Das Protokoll des Abrufs konnte nicht "
                                  "geöffnet werden.")),
                    MessageStyle::IconInformation);
}

void CUniBankingErrorDlg::mailLog()
{
    const QString path = QString::fromStdString(GetBaseFolder() + "/protokoll.txt");
    const QString address = fromAnsi(CUniStammdaten().GetString("SupportAdresse", "support@zaldero.invalid"));
    // Through the mail client (the address as a mailto: URL, never an option of the mail
    // tool), which also keeps the program responsive while the mail program is open.
    MailClient::sendMail({path}, address, idText(29096), idText(29097), [](MailClient::Result result) {
        // Any result other than Opened, whether no mail program or a failure, tells the user to
        // send the log by hand.
        if (result != MailClient::Result::Opened)
            ShowMessage(toAnsi(uiText("<h1>Kein Mailprogramm gefunden</h1><br><br>Öffnen Sie das Protokoll mit "
                                      "'Protokoll anzeigen' und senden Sie es mit Ihrem Mailprogramm.")),
                        MessageStyle::IconInformation);
    });
}

CUniPinDlg::CUniPinDlg(const std::string& accountName, bool canKeep, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("pinDialog"));
    setWindowTitle(uiText("PIN erforderlich"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(makeMarkupLabel(fromAnsi("<h1><blue><b>" + PlainInMarkup(accountName)), this));
    layout->addWidget(new QLabel(idText(97007), this));
    m_pin = new QLineEdit(this);
    m_pin->setObjectName(QStringLiteral("pinEdit"));
    m_pin->setEchoMode(QLineEdit::Password);
    // At most 64 characters. accept() requires at least 5.
    m_pin->setMaxLength(64);
    layout->addWidget(m_pin);
    m_keep = new QCheckBox(uiText("PIN im Schlüsselbund speichern"), this);
    m_keep->setObjectName(QStringLiteral("keepPinCheck"));
    // The box can only be ticked when the PIN store is available, and the note under it uses text
    // 97004 or 97005 to match.
    m_keep->setEnabled(canKeep);
    layout->addWidget(m_keep);
    auto* note = makeMarkupLabel(idText(canKeep ? 97004 : 97005), this);
    note->setObjectName(QStringLiteral("keepPinNote"));
    layout->addWidget(note);
    addOkCancel(this, layout);
    setMinimumWidth(380);
    m_pin->setFocus();
}

std::string CUniPinDlg::pin() const
{
    return toAnsi(m_pin->text());
}

bool CUniPinDlg::keep() const
{
    // A disabled box never counts, whatever its checked state.
    return m_keep->isEnabled() && m_keep->isChecked();
}

void CUniPinDlg::accept()
{
    if (m_pin->text().size() < 5) {
        ShowMessageId(29100, MessageStyle::IconInformation);
        m_pin->setFocus();
        return;
    }
    QDialog::accept();
}

void SetPinPrompt(std::string (*prompt)(const std::string& accountName))
{
    pinPrompt() = prompt;
}

// Order: non-HBCI kinds pass at once. A PIN still in the record is moved out and the account
// written. A PIN found for the run is enough. Otherwise the test prompt is asked if set, and the
// dialog if not. A prompt answer shorter than 5 characters, an empty one included, counts as
// cancelled.
bool EnsurePin(CBankingKonto& account, QWidget* parent)
{
    if (account.m_kind != BankKind::Hbci)
        return true;
    if (MovePinOutOfRecord(account))
        account.Write();
    if (FindPinForRun(account))
        return true;
    if (pinPrompt()) {
        const std::string pin = pinPrompt()(account.m_name);
        if (pin.size() < 5)
            return false;
        account.m_typedPin = pin;
        return true;
    }
    PinStore& store = GetPinStore();
    CUniPinDlg dialog(account.m_name, store.isAvailable(), parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    account.m_typedPin = dialog.pin();
    // The PIN is stored only when the user asked to keep it and the parameters reach the UserId
    // index, so both bank code and user id can be read. A failed store is only warned about: the
    // typed PIN still serves this run, so the result stays true.
    if (dialog.keep() && account.m_hbciParams.size() > CHbciKonto::UserId) {
        std::string error;
        if (!store.store(account.m_hbciParams[CHbciKonto::BankCode], account.m_hbciParams[CHbciKonto::UserId],
                         account.m_typedPin, error))
            ShowMessage(FillText(97006, {PlainInMarkup(error)}), MessageStyle::IconWarning);
    }
    return true;
}
