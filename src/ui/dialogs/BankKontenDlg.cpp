/*
 * Holds the dialog that sets up one HBCI account, the list dialog that manages all bank accounts,
 * and SynchronizeAccount. CUniHbciKontoDlg fills its fields from ReadHbciAccountInput. When a
 * typed bank code is left, it looks the code up in the bank directory to fill address, version and
 * the bank-specific help. On OK it checks the input and hands it to ApplyHbciAccountInput for the
 * referenced account. CBankKontenDlg lists the accounts and opens the edit dialog that matches
 * each account's kind. After every stored change it sets m_changed and refills the list with the
 * touched account selected. SynchronizeAccount makes sure of a PIN, adjusts the saved HBCI
 * parameters and then calls RunBanking.
 */
#include "ui/dialogs/BankKontenDlg.h"

#include "banking/BankAccountList.h"
#include "banking/BankHelp.h"
#include "banking/BankingText.h"
#include "banking/PinStore.h"
#include "banking/TurnoverStore.h"
#include "banking/fints/BankDirectory.h"
#include "banking/fints/HbciKonto.h"
#include "base/MessageSink.h"
#include "base/StringTable.h"
#include "ui/UiText.h"
#include "ui/controls/ButtonBar.h"
#include "ui/controls/NewHelpCtrl.h"
#include "ui/controls/NewListCtrl3.h"
#include "ui/controls/PickerFields.h"
#include "ui/dialogs/BankingRunDlg.h"
#include "ui/dialogs/CsvAccountDlg.h"
#include "ui/dialogs/GruppeWaehlenDlg.h"
#include "ui/dialogs/LedgerDialogParts.h"
#include "ui/dialogs/PaypalDlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

// Icon style of the plain notices below; warnings and questions pass their own styles.
constexpr unsigned Info = MessageStyle::IconInformation;

// Returns the institute's name for a bank code of exactly 8 characters. An empty result means
// nothing was found, either because the length is wrong or the lookup failed. A single space means
// the bank was found without a name, so callers can tell "found" from "not found" and turn the
// space back into an empty name. With found given, the whole directory entry is copied out, which
// bankCodeLeft uses for address and version.
std::string bankName(const std::string& bankCode, CBankDirectoryEntry* found = nullptr)
{
    CBankDirectoryEntry entry;
    if (bankCode.size() != 8 || !LookupBank(BankingDataFile("fints_institute.csv"), bankCode, entry))
        return {};
    if (found)
        *found = entry;
    return entry.institute.empty() ? " " : entry.institute;
}

} // namespace

// The PIN field always starts empty and is never filled from the account here. A typed PIN only
// flows out through input().
CUniHbciKontoDlg::CUniHbciKontoDlg(CBankingKonto& account, QWidget* parent) : QDialog(parent), m_account(account)
{
    setObjectName(QStringLiteral("hbciAccountDialog"));
    setWindowTitle(uiText("Bankkonto einrichten"));
    const HbciAccountInput in = ReadHbciAccountInput(account);
    auto* outer = new QHBoxLayout(this);
    auto* layout = new QVBoxLayout;
    auto* form = new QFormLayout;
    m_name = new QLineEdit(fromAnsi(in.name), this);
    m_name->setObjectName(QStringLiteral("nameEdit"));
    m_symbol = new SymbolField(this);
    m_symbol->setSymbol(in.symbol);
    m_bankCode = new QLineEdit(fromAnsi(in.bankCode), this);
    m_bankCode->setObjectName(QStringLiteral("bankCodeEdit"));
    // The bank code is limited to 8 digits and the account number to 10. bankCodeLeft and
    // updateHelp act only once the code has all 8 digits.
    m_bankCode->setMaxLength(8);
    m_bankCode->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this));
    m_accountNumber = new QLineEdit(fromAnsi(in.accountNumber), this);
    m_accountNumber->setObjectName(QStringLiteral("accountNumberEdit"));
    m_accountNumber->setMaxLength(10);
    m_accountNumber->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this));
    m_userId = new QLineEdit(fromAnsi(in.userId), this);
    m_userId->setObjectName(QStringLiteral("userIdEdit"));
    m_userId->setMaxLength(32);
    m_customerId = new QLineEdit(fromAnsi(in.customerId), this);
    m_customerId->setObjectName(QStringLiteral("customerIdEdit"));
    m_customerId->setMaxLength(32);
    m_url = new QLineEdit(fromAnsi(in.url), this);
    m_url->setObjectName(QStringLiteral("urlEdit"));
    m_pin = new QLineEdit(this);
    m_pin->setObjectName(QStringLiteral("pinEdit"));
    m_pin->setEchoMode(QLineEdit::Password);
    // Read once: the PIN field, the note under it, the forget button and input()'s keepPin all
    // follow this one answer.
    m_canKeepPin = GetPinStore().isAvailable();
    m_pin->setEnabled(m_canKeepPin);
    m_pin->setPlaceholderText(uiText("leer: bei jedem Abruf fragen"));
    m_pinNote = makeMarkupLabel(idText(m_canKeepPin ? 97004 : 97005), this);
    m_pinNote->setObjectName(QStringLiteral("pinNote"));
    // A kept PIN that is wrong must be forgotten before it is sent again.
    m_forgetPin = new QPushButton(idText(99107), this);
    m_forgetPin->setObjectName(QStringLiteral("forgetPinButton"));
    m_forgetPin->setEnabled(m_canKeepPin && HasKeptPin(account));
    connect(m_forgetPin, &QPushButton::clicked, this, [this] {
        const bool forgotten = ForgetKeptPin(m_account);
        ShowMessageId(forgotten ? 99108 : 99109, Info);
        // Re-checked after forgetting, so the button greys out once no PIN is kept for this
        // account.
        m_forgetPin->setEnabled(m_canKeepPin && HasKeptPin(m_account));
    });
    m_version = new QComboBox(this);
    m_version->setObjectName(QStringLiteral("versionCombo"));
    // Item data is the version number that input() reads back. A stored 300 selects the second
    // item, and any other stored value shows the first. For example, a stored 210 shows and later
    // saves as 220.
    m_version->addItem(idText(29416), 220);
    m_version->addItem(idText(29417), 300);
    m_version->setCurrentIndex(in.hbciVersion == 300 ? 1 : 0);
    m_fetchFrom = new DateField(this);
    m_fetchFrom->setObjectName(QStringLiteral("fetchFromField"));
    m_fetchFrom->setDate(in.fetchFrom);
    form->addRow(uiText("Bezeichnung:"), m_name);
    form->addRow(uiText("Symbol:"), m_symbol);
    form->addRow(uiText("Bankleitzahl:"), m_bankCode);
    form->addRow(uiText("Kontonummer:"), m_accountNumber);
    form->addRow(uiText("Benutzerkennung:"), m_userId);
    form->addRow(uiText("Kunden-ID:"), m_customerId);
    form->addRow(uiText("Internetadresse:"), m_url);
    form->addRow(uiText("PIN:"), m_pin);
    form->addRow(QString(), m_pinNote);
    form->addRow(QString(), m_forgetPin);
    form->addRow(uiText("HBCI-Version:"), m_version);
    form->addRow(uiText("Umsätze ab:"), m_fetchFrom);
    layout->addLayout(form);
    addOkCancel(this, layout);
    outer->addLayout(layout, 3);
    m_help = new CNewHelpCtrl(this);
    m_help->setObjectName(QStringLiteral("helpPane"));
    m_help->setMinimumWidth(220);
    outer->addWidget(m_help, 2);

    // Remembered so that leaving the field with the same code again skips the lookup and does not
    // overwrite an address the user has changed.
    m_lastBankCode = in.bankCode;
    // Help is prebuilt only for a full code with a stored address. A name found as a single space
    // is passed to BuildBankHelp as empty.
    if (in.bankCode.size() == 8 && !in.url.empty()) {
        m_bankName = bankName(in.bankCode);
        m_bankHelp = BuildBankHelp(BankingDataFile("finhelp.txt"), in.url, m_bankName == " " ? "" : m_bankName);
    }
    connect(m_bankCode, &QLineEdit::editingFinished, this, &CUniHbciKontoDlg::bankCodeLeft);
    connect(m_accountNumber, &QLineEdit::editingFinished, this, &CUniHbciKontoDlg::accountNumberLeft);
    // The help follows every keystroke, while the lookups wait for editingFinished. Deleting one
    // digit therefore drops the bank help at once.
    connect(m_bankCode, &QLineEdit::textChanged, this, &CUniHbciKontoDlg::updateHelp);
    updateHelp();
    setMinimumWidth(720);
    m_name->setFocus();
}

// Runs when the bank-code field is left. Nothing happens for the code already handled or for one
// shorter than 8 characters. For a known bank, the address and version are replaced by the
// directory's. For an unknown code they stay as typed. The help is rebuilt in both cases from
// whatever the address field now holds.
void CUniHbciKontoDlg::bankCodeLeft()
{
    const std::string code = toAnsi(m_bankCode->text().trimmed());
    if (code == m_lastBankCode || code.size() < 8)
        return;
    m_lastBankCode = code;
    CBankDirectoryEntry entry;
    m_bankName = bankName(code, &entry);
    if (!m_bankName.empty()) {
        m_url->setText(fromAnsi(entry.url));
        m_version->setCurrentIndex(entry.hbciVersion == 300 ? 1 : 0);
    }
    m_bankHelp =
        BuildBankHelp(BankingDataFile("finhelp.txt"), toAnsi(m_url->text()), m_bankName == " " ? "" : m_bankName);
    updateHelp();
}

// Proposes a name only while the name field is blank. For example, bank "Musterbank" and number
// 1234567 give "Musterbank 1234567". An unknown bank or a nameless one gives just "1234567". A
// name the user typed is never replaced.
void CUniHbciKontoDlg::accountNumberLeft()
{
    if (m_accountNumber->text().isEmpty() || !m_name->text().trimmed().isEmpty())
        return;
    const std::string name = bankName(toAnsi(m_bankCode->text().trimmed()));
    const QString number = m_accountNumber->text();
    m_name->setText(name.empty() || name == " " ? number : fromAnsi(name) + QLatin1Char(' ') + number);
}

// The bank-specific text is shown only for a full 8-character code with help built for it. An
// empty code shows text 29087. A partly typed code, or one without bank help, shows text 29089.
void CUniHbciKontoDlg::updateHelp()
{
    std::string text;
    if (m_bankCode->text().size() == 8 && !m_bankHelp.empty())
        text = m_bankHelp;
    else
        text = LoadText(m_bankCode->text().isEmpty() ? 29087 : 29089);
    m_help->setMarkup(text);
}

// Every field except the PIN is trimmed. keepPin is true only when the PIN store is available and
// a PIN was typed, so an empty PIN is never kept.
HbciAccountInput CUniHbciKontoDlg::input() const
{
    HbciAccountInput in;
    in.name = toAnsi(m_name->text().trimmed());
    in.symbol = m_symbol->symbol();
    in.bankCode = toAnsi(m_bankCode->text().trimmed());
    in.accountNumber = toAnsi(m_accountNumber->text().trimmed());
    in.userId = toAnsi(m_userId->text().trimmed());
    in.customerId = toAnsi(m_customerId->text().trimmed());
    in.url = toAnsi(m_url->text().trimmed());
    in.hbciVersion = m_version->currentData().toInt();
    in.fetchFrom = m_fetchFrom->date();
    in.pin = toAnsi(m_pin->text());
    in.keepPin = m_canKeepPin && !in.pin.empty();
    return in;
}

// Checks run in this order: the general check, then the PIN length, then the apply. The first
// problem keeps the dialog open and moves focus. 29090 goes to the name, 29091 to the bank code,
// 29092 to the user id, and any other code to the address.
void CUniHbciKontoDlg::accept()
{
    const HbciAccountInput in = input();
    const int problem = CheckHbciAccountInput(in);
    if (problem) {
        ShowMessageId(problem, Info);
        QLineEdit* focus = problem == 29090   ? m_name
                           : problem == 29091 ? m_bankCode
                           : problem == 29092 ? m_userId
                                              : m_url;
        focus->setFocus();
        return;
    }
    // An empty PIN passes, because it is asked for at each fetch. One to four characters are
    // refused, matching the minimum in CUniPinDlg::accept.
    if (!in.pin.empty() && in.pin.size() < 5) {
        ShowMessageId(29100, Info);
        m_pin->setFocus();
        return;
    }
    std::string pinError;
    // A false result is reported with its error text, and the dialog still closes as accepted.
    if (!ApplyHbciAccountInput(m_account, in, pinError))
        ShowMessage(FillText(97006, {PlainInMarkup(pinError)}), MessageStyle::IconWarning);
    QDialog::accept();
}

CBankKontenDlg::CBankKontenDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("bankAccountsDialog"));
    setWindowTitle(uiText("Bankkonten"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(makeMarkupLabel(QStringLiteral("<h1>") + uiText("Bankkonten verwalten"), this));
    m_buttons = new CButtonBar(this);
    m_buttons->setObjectName(QStringLiteral("buttonBar"));
    m_buttons->setText(uiText("Neu|Bearbeiten|Löschen|Synchronisieren"));
    auto* newMenu = new QMenu(this);
    newMenu->setObjectName(QStringLiteral("newAccountMenu"));
    newMenu->addAction(uiText("Neues Bankkonto (HBCI)"), this, &CBankKontenDlg::newHbciAccount);
    newMenu->addAction(uiText("Neues Paypalkonto"), this, &CBankKontenDlg::newPaypalAccount);
    newMenu->addAction(uiText("Neuer CSV-Import"), this, [this] { newFileAccount(BankKind::Csv); });
    m_buttons->setMenu(0, newMenu);
    // Indexed by button position. Position 0 carries the "Neu" menu, so its entry is never read
    // and the loop starts at 1.
    const int commands[] = {0, 1059, 1060, 1156};
    for (int i = 1; i < m_buttons->count(); ++i)
        m_buttons->setCommand(i, commands[i]);
    connect(m_buttons, &CButtonBar::commandTriggered, this, [this](int command) {
        if (command == 1059)
            editAccount();
        else if (command == 1060)
            deleteAccounts();
        else if (command == 1156)
            synchronizeAccount();
    });
    layout->addWidget(m_buttons);
    m_list = new CNewListCtrl3(this);
    m_list->setObjectName(QStringLiteral("bankAccountList"));
    m_list->setImages(smallSymbolImages());
    const auto titles = BankAccountColumnTitles();
    m_list->setColumns({{fromAnsi(titles[0]), Qt::AlignLeft, 0},
                        {fromAnsi(titles[1]), Qt::AlignLeft, 0},
                        {fromAnsi(titles[2]), Qt::AlignLeft, 2},
                        {fromAnsi(titles[3]), Qt::AlignRight, 1}},
                       {20, 19, 11, 14});
    connect(m_list, &CNewListCtrl3::rowActivated, this, &CBankKontenDlg::editAccount);
    connect(m_list, &CNewListCtrl3::deletePressed, this, &CBankKontenDlg::deleteAccounts);
    // Only the buttons after "Neu" depend on a selection; a new account can always be started.
    connect(m_list, &CNewListCtrl3::selectionCountChanged, this, [this](int count) {
        for (int i = 1; i < m_buttons->count(); ++i)
            m_buttons->setDisabled(i, count == 0);
    });
    layout->addWidget(m_list, 1);
    layout->addWidget(makeMarkupLabel(fromAnsi(LoadText(248).substr(8)), this));
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* close = buttons->addButton(uiText("Schliessen"), QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("closeButton"));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(680, 420);
    fill();
}

// Rebuilds every row from BankAccountRows, keyed by account id so that selectedId and findKey can
// map rows back to accounts. With selectId 0 nothing is selected explicitly. The buttons are then
// set from whatever selection is left after the refill.
void CBankKontenDlg::fill(uint32_t selectId)
{
    QVector<ListRow> rows;
    for (const BankAccountRow& row : BankAccountRows()) {
        ListRow out;
        out.key = row.id;
        out.image = row.symbol;
        for (const std::string& cell : row.cells)
            out.cells.append(fromAnsi(cell));
        rows.append(out);
    }
    m_list->rowModel()->setRows(rows);
    const int row = selectId ? m_list->rowModel()->findKey(selectId) : -1;
    if (row >= 0)
        m_list->selectOnly(row);
    const bool selection = !m_list->selectedRowNumbers().isEmpty();
    for (int i = 1; i < m_buttons->count(); ++i)
        m_buttons->setDisabled(i, !selection);
}

// Id of the first selected row, or 0 when nothing is selected.
uint32_t CBankKontenDlg::selectedId() const
{
    const QVector<int> rows = m_list->selectedRowNumbers();
    return rows.isEmpty() ? 0 : m_list->rowKey(rows.front());
}

// The new account is added and shown selected before the question whether to synchronise it now.
// The PIN typed in the dialog is taken before Add(), so whatever Add() leaves in the field does
// not matter. It is put back only for the run and cleared before the account is written again. The
// run's result is not checked here. The account is written and refilled either way.
void CBankKontenDlg::newHbciAccount()
{
    CBankingKonto account;
    account.m_kind = BankKind::Hbci;
    CUniHbciKontoDlg dialog(account, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const std::string typedPin = account.m_typedPin;
    if (!account.Add())
        return;
    m_changed = true;
    fill(account.m_id);
    if (ShowMessageId(216, MessageStyle::YesNo | MessageStyle::IconQuestion) == MessageResult::Yes) {
        account.m_typedPin = typedPin;
        SynchronizeAccount(account, this);
        account.m_typedPin.clear();
        account.Write();
        fill(account.m_id);
    }
}

void CBankKontenDlg::newPaypalAccount()
{
    CBankingKonto account;
    account.m_kind = BankKind::Paypal;
    CUniPaypalDlg dialog(account, this);
    // Nothing is stored and m_changed stays false when the dialog is cancelled or Add() fails.
    if (dialog.exec() != QDialog::Accepted || !account.Add())
        return;
    m_changed = true;
    fill(account.m_id);
}

// The Csv kind gets the full CsvAccountDlg with symbol 57 preset. Every other kind only asks for a
// name in a QInputDialog whose title is text 4240 plus the kind number.
void CBankKontenDlg::newFileAccount(int kind)
{
    if (kind == BankKind::Csv) {
        // Name, symbol and booking account now; the first file brings the mapping.
        CBankingKonto account;
        account.m_kind = BankKind::Csv;
        account.m_symbol = 57;
        CsvAccountDlg dialog(account, this);
        if (dialog.exec() != QDialog::Accepted || !account.Add())
            return;
        m_changed = true;
        fill(account.m_id);
        return;
    }
    // CSV accounts need only a name; the first file brings the rest.
    // Qt's own button texts would stay English: the dialog gets the program's.
    QInputDialog ask(this);
    ask.setObjectName(QStringLiteral("accountNameDialog"));
    ask.setWindowTitle(plainText(fromAnsi(LoadText(4240 + kind))));
    ask.setLabelText(uiText("Bezeichnung:"));
    ask.setOkButtonText(uiText("OK"));
    ask.setCancelButtonText(uiText("Abbrechen"));
    ask.setMinimumWidth(360);
    if (ask.exec() != QDialog::Accepted)
        return;
    const QString name = ask.textValue().trimmed();
    // A name that is empty after trimming, such as only spaces, is refused with message 29082 and
    // nothing is added.
    if (name.isEmpty()) {
        ShowMessageId(29082, Info);
        return;
    }
    CBankingKonto account;
    account.m_kind = kind;
    // m_paypalFromFiles is set to 1 only for the Paypal kind and 0 for any other kind reaching
    // here.
    account.m_paypalFromFiles = kind == BankKind::Paypal ? 1 : 0;
    account.m_name = toAnsi(name);
    if (!account.Add())
        return;
    m_changed = true;
    fill(account.m_id);
}

// Edits the first selected account with the dialog for its kind. Each kind stores and refills only
// after an accepted dialog and a successful Write(). Kinds other than Paypal, Csv and Hbci get a
// notice and no dialog.
void CBankKontenDlg::editAccount()
{
    CBankingKonto account;
    if (!account.Read(selectedId()))
        return;
    if (account.m_kind == BankKind::Paypal) {
        CUniPaypalDlg dialog(account, this);
        if (dialog.exec() == QDialog::Accepted && account.Write()) {
            m_changed = true;
            fill(account.m_id);
        }
        return;
    }
    if (account.m_kind == BankKind::Csv) {
        CsvAccountDlg dialog(account, this);
        if (dialog.exec() == QDialog::Accepted && account.Write()) {
            m_changed = true;
            fill(account.m_id);
        }
        return;
    }
    if (account.m_kind != BankKind::Hbci) {
        ShowMessage(toAnsi(uiText("Diese Funktion ist in dieser Version noch nicht verfügbar.")), Info);
        return;
    }
    // This write happens before the dialog opens, so a PIN moved out of the record stays out even
    // when the dialog is cancelled.
    if (MovePinOutOfRecord(account))
        account.Write();
    CUniHbciKontoDlg dialog(account, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    account.m_typedPin.clear();
    if (account.Write()) {
        m_changed = true;
        fill(account.m_id);
    }
}

// Deletes every selected account in one call, using the row keys. After the refill nothing is
// selected, so the buttons after "Neu" grey out.
void CBankKontenDlg::deleteAccounts()
{
    std::vector<uint32_t> ids;
    for (const int row : m_list->selectedRowNumbers())
        ids.push_back(m_list->rowKey(row));
    if (TurnoverStore::DeleteBankAccounts(ids)) {
        m_changed = true;
        fill();
    }
}

// Only HBCI accounts synchronise. An account that is already synchronised asks first, and anything
// but OK stops. After the run, the typed PIN is cleared and the account is written and refilled
// whether the run succeeded or not. RunBanking may already have copied back what the run learnt.
// The success notice comes only for a true result.
void CBankKontenDlg::synchronizeAccount()
{
    CBankingKonto account;
    if (!account.Read(selectedId()) || account.m_kind != BankKind::Hbci)
        return;
    if (IsSynchronised(account) &&
        ShowMessageId(249, MessageStyle::OkCancel | MessageStyle::IconQuestion) != MessageResult::Ok)
        return;
    const bool ok = SynchronizeAccount(account, this);
    account.m_typedPin.clear();
    account.Write();
    m_changed = true;
    fill(account.m_id);
    if (ok)
        ShowMessageId(250, Info);
}

// Any other kind counts as done, returning true without a run. False means no PIN, no loadable
// parameters, a run that ended without ok, or an error code above 0; only the last shows the error
// report.
bool SynchronizeAccount(CBankingKonto& account, QWidget* parent)
{
    if (account.m_kind != BankKind::Hbci)
        return true;
    if (!EnsurePin(account, parent))
        return false;
    CHbciKonto konto;
    if (!TurnoverStore::LoadHbciParams(account, konto))
        return false;
    // The system id is cleared and the security function set to 999 in the saved parameters before
    // RunBanking is called. A failed load returns before anything is saved or run.
    konto.systemId.clear();
    konto.securityFunction = 999;
    TurnoverStore::SaveHbciParams(account, konto);
    const BankingRunResult result = RunBanking(account, true, parent);
    if (!result.ok)
        return false;
    if (result.errorCode > 0) {
        CUniBankingErrorDlg::Show(account.m_name, result.errorCode, result.errorText, parent);
        return false;
    }
    return true;
}
