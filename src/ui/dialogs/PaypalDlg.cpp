/*
 * Holds two dialogs and the credential lookup for PayPal accounts. CUniPaypalDlg edits an account:
 * it loads the fields through ReadPaypalAccountInput, validates them with CheckPaypalAccountInput
 * and stores them with ApplyPaypalAccountInput. Whether a keyring is reachable decides whether
 * password and signature can be entered at all. EnsurePaypalCredentials runs before a fetch: it
 * takes what FindCredentials finds and, when that is incomplete, asks through a replaceable prompt
 * or CUniPaypalZugangDlg. Secret strings held in std::string are overwritten once they have been
 * handed to the line edits or used.
 */
#include "ui/dialogs/PaypalDlg.h"

#include "banking/BankingText.h"
#include "banking/PinStore.h"
#include "banking/paypal/PaypalAccount.h"
#include "base/MessageSink.h"
#include "base/StringTable.h"
#include "ui/UiText.h"
#include "ui/controls/PickerFields.h"
#include "ui/dialogs/LedgerDialogParts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

constexpr unsigned Info = MessageStyle::IconInformation;

using CredentialsPrompt = bool (*)(const std::string&, PaypalNvp::Credentials&);
// A function-local static, so the prompt pointer starts null and keeps whatever
// SetPaypalCredentialsPrompt last stored for all later calls.
CredentialsPrompt& credentialsPrompt()
{
    static CredentialsPrompt prompt = nullptr;
    return prompt;
}

QLineEdit* secretEdit(const QString& name, const std::string& value, QWidget* parent)
{
    auto* edit = new QLineEdit(fromAnsi(value), parent);
    edit->setObjectName(name);
    // Password echo masks both secret fields, which take 128 characters at most.
    edit->setEchoMode(QLineEdit::Password);
    edit->setMaxLength(128);
    return edit;
}

void wipe(std::string& secret)
{
    // Overwrites every character with zero before clearing, so the string's buffer no longer holds
    // the secret text.
    secret.assign(secret.size(), '\0');
    secret.clear();
}

} // namespace

CUniPaypalDlg::CUniPaypalDlg(CBankingKonto& account, QWidget* parent) : QDialog(parent), m_account(account)
{
    setObjectName(QStringLiteral("paypalAccountDialog"));
    setWindowTitle(uiText("Paypal-Konto"));
    // Read once here, and every later choice in this dialog, accept included, uses this value.
    m_secretsKept = GetPinStore().isAvailable();
    bool moved = false;
    PaypalAccountInput in = ReadPaypalAccountInput(account, moved);
    // ReadPaypalAccountInput reports through moved whether it changed what the record holds. An
    // account that is already stored (non-zero id) is written at once, while a new one is left to
    // the caller.
    if (moved && account.m_id)
        account.Write();

    auto* layout = new QVBoxLayout(this);
    m_form = new QFormLayout;
    m_form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    m_name = new QLineEdit(fromAnsi(in.name), this);
    m_name->setObjectName(QStringLiteral("nameEdit"));
    m_name->setMaxLength(60);
    m_symbol = new SymbolField(this);
    m_symbol->setObjectName(QStringLiteral("symbolField"));
    m_symbol->setSymbol(in.symbol);
    m_mode = new QComboBox(this);
    m_mode->setObjectName(QStringLiteral("modeCombo"));
    m_mode->addItem(plainText(idText(29129)));
    m_mode->addItem(plainText(idText(29130)));
    m_mode->setCurrentIndex(in.fromFiles ? 1 : 0);
    m_email = new QLineEdit(fromAnsi(in.email), this);
    m_email->setObjectName(QStringLiteral("emailEdit"));
    m_email->setMaxLength(128);
    m_user = new QLineEdit(fromAnsi(in.user), this);
    m_user->setObjectName(QStringLiteral("apiUserEdit"));
    m_user->setMaxLength(128);
    m_password = secretEdit(QStringLiteral("apiPasswordEdit"), in.password, this);
    m_signature = secretEdit(QStringLiteral("signatureEdit"), in.signature, this);
    // The edits now hold copies, so the secrets in the input are overwritten straight away.
    wipe(in.password);
    wipe(in.signature);
    // Without a keyring the fields stay empty and disabled. Accept then passes empty secrets, and
    // the user is asked for them at each fetch instead.
    if (!m_secretsKept) {
        for (QLineEdit* edit : {m_password, m_signature}) {
            edit->clear();
            edit->setEnabled(false);
            edit->setPlaceholderText(uiText("wird bei jedem Abruf erfragt"));
        }
    }
    m_keyringNote = makeMarkupLabel(
        m_secretsKept ? uiText("API-Benutzer, API-Passwort und Signatur werden im Schlüsselbund des Desktops "
                               "gespeichert, nicht im Haushaltsbuch.")
                      : uiText("Es ist kein Schlüsselbund (Secret Service) erreichbar: API-Passwort und Signatur "
                               "können nicht gespeichert werden und werden bei jedem Abruf erfragt."),
        this);
    m_keyringNote->setObjectName(QStringLiteral("keyringNote"));
    m_fetchFrom = new DateField(this);
    m_fetchFrom->setObjectName(QStringLiteral("fetchFromField"));
    m_fetchFrom->setDate(in.fetchFrom);
    m_sandbox = new QCheckBox(uiText("Paypal-Sandbox verwenden"), this);
    m_sandbox->setObjectName(QStringLiteral("sandboxCheck"));
    m_sandbox->setChecked(in.sandbox);

    m_form->addRow(uiText("Bezeichnung:"), m_name);
    m_form->addRow(uiText("Symbol:"), m_symbol);
    m_form->addRow(uiText("Wie werden Paypal-Umsätze geholt?"), m_mode);
    m_form->addRow(uiText("E-Mail-Adresse:"), m_email);
    m_form->addRow(uiText("API-Benutzer:"), m_user);
    m_form->addRow(uiText("API-Passwort:"), m_password);
    m_form->addRow(uiText("Signatur:"), m_signature);
    // Across both columns: a wrapped note in the field column alone is squeezed narrow.
    m_form->addRow(m_keyringNote);
    m_form->addRow(uiText("Umsätze holen ab:"), m_fetchFrom);
    m_form->addRow(QString(), m_sandbox);
    layout->addLayout(m_form);
    layout->addStretch(1);
    addOkCancel(this, layout);
    connect(m_mode, &QComboBox::currentIndexChanged, this, &CUniPaypalDlg::showMode);
    // Called once so the visible rows match the initial mode before the dialog gets its size.
    showMode();
    setMinimumWidth(520);
    m_name->setFocus();
}

void CUniPaypalDlg::showMode()
{
    // Index 0 is the online mode. Index 1, the files mode, hides every row from e-mail to sandbox
    // except the date.
    const bool online = m_mode->currentIndex() == 0;
    for (QWidget* field :
         {static_cast<QWidget*>(m_email), static_cast<QWidget*>(m_user), static_cast<QWidget*>(m_password),
          static_cast<QWidget*>(m_signature), static_cast<QWidget*>(m_keyringNote), static_cast<QWidget*>(m_sandbox)})
        m_form->setRowVisible(field, online);
    // Resizes the dialog to the rows that are now visible.
    adjustSize();
}

void CUniPaypalDlg::accept()
{
    PaypalAccountInput in;
    in.name = toAnsi(m_name->text().trimmed());
    in.symbol = m_symbol->symbol();
    in.fromFiles = m_mode->currentIndex() == 1;
    in.email = toAnsi(m_email->text().trimmed());
    in.user = toAnsi(m_user->text().trimmed());
    in.password = toAnsi(m_password->text());
    in.signature = toAnsi(m_signature->text());
    in.fetchFrom = m_fetchFrom->date();
    in.sandbox = m_sandbox->isChecked();
    // Zero means the input passed; any other value is a message id to show.
    const int problem = CheckPaypalAccountInput(in, m_secretsKept);
    if (problem) {
        ShowMessageId(problem, Info);
        // Each listed id moves the focus to its field, and any other id lands on the signature.
        QWidget* focus = problem == 29082   ? static_cast<QWidget*>(m_name)
                         : problem == 29083 ? m_email
                         : problem == 29131 ? m_user
                         : problem == 29132 ? m_password
                                            : m_signature;
        focus->setFocus();
        return;
    }
    std::string error;
    // A failure to apply is shown as a warning carrying the error text.
    if (!ApplyPaypalAccountInput(m_account, in, m_secretsKept, error))
        ShowMessage(FillText(63000, {PlainInMarkup(error)}), MessageStyle::IconWarning);
    // The secrets in the input are overwritten once ApplyPaypalAccountInput has used them.
    wipe(in.password);
    wipe(in.signature);
    QDialog::accept();
}

CUniPaypalZugangDlg::CUniPaypalZugangDlg(const std::string& accountName, const PaypalNvp::Credentials& known,
                                         bool canKeep, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("paypalCredentialsDialog"));
    setWindowTitle(uiText("Paypal-Zugangsdaten"));
    auto* layout = new QVBoxLayout(this);
    // PlainInMarkup keeps markup characters in the account name from being read as tags.
    layout->addWidget(makeMarkupLabel(fromAnsi("<h1><blue><b>" + PlainInMarkup(accountName)), this));
    layout->addWidget(makeMarkupLabel(uiText("Bitte geben Sie die API-Zugangsdaten Ihres Paypal-Kontos für diesen "
                                             "Abruf ein."),
                                      this));
    auto* form = new QFormLayout;
    m_user = new QLineEdit(fromAnsi(known.user), this);
    m_user->setObjectName(QStringLiteral("apiUserEdit"));
    m_user->setMaxLength(128);
    m_password = secretEdit(QStringLiteral("apiPasswordEdit"), known.password, this);
    m_signature = secretEdit(QStringLiteral("signatureEdit"), known.signature, this);
    form->addRow(uiText("API-Benutzer:"), m_user);
    form->addRow(uiText("API-Passwort:"), m_password);
    form->addRow(uiText("Signatur:"), m_signature);
    layout->addLayout(form);
    m_keep = new QCheckBox(uiText("Im Schlüsselbund speichern"), this);
    m_keep->setObjectName(QStringLiteral("keepCheck"));
    m_keep->setEnabled(canKeep);
    layout->addWidget(m_keep);
    if (!canKeep) {
        auto* note = makeMarkupLabel(uiText("Es ist kein Schlüsselbund (Secret Service) erreichbar: Die Zugangsdaten "
                                            "gelten nur für diesen Abruf."),
                                     this);
        note->setObjectName(QStringLiteral("keyringNote"));
        layout->addWidget(note);
    }
    addOkCancel(this, layout);
    setMinimumWidth(440);
    (known.user.empty() ? m_user : known.password.empty() ? m_password : m_signature)->setFocus();
}

PaypalNvp::Credentials CUniPaypalZugangDlg::credentials() const
{
    // Only the user is trimmed, so spaces in password or signature are kept as typed.
    return {toAnsi(m_user->text().trimmed()), toAnsi(m_password->text()), toAnsi(m_signature->text())};
}

bool CUniPaypalZugangDlg::keep() const
{
    // A disabled box counts as not kept even when checked, so nothing is stored without a keyring.
    return m_keep->isEnabled() && m_keep->isChecked();
}

void CUniPaypalZugangDlg::accept()
{
    const PaypalNvp::Credentials given = credentials();
    // Checks in field order and stops at the first empty one, so with all three empty only the
    // user's message shows.
    const int problem = given.user.empty()        ? 29131
                        : given.password.empty()  ? 29132
                        : given.signature.empty() ? 29133
                                                  : 0;
    if (problem) {
        ShowMessageId(problem, Info);
        (problem == 29131 ? m_user : problem == 29132 ? m_password : m_signature)->setFocus();
        return;
    }
    QDialog::accept();
}

void SetPaypalCredentialsPrompt(bool (*prompt)(const std::string& accountName, PaypalNvp::Credentials& credentials))
{
    credentialsPrompt() = prompt;
}

bool EnsurePaypalCredentials(CBankingKonto& account, PaypalNvp::Credentials& credentials, QWidget* parent)
{
    bool changed = false;
    // complete says whether all three credentials were found. changed says the account record was
    // altered, and that record is written right away.
    const bool complete = PaypalNvp::FindCredentials(account, credentials, changed);
    if (changed)
        account.Write();
    // The e-mail address is checked after that write and before any prompt, so without one even
    // complete credentials give false.
    if (account.m_paypalEmail.empty()) {
        ShowMessageId(29134, MessageStyle::IconWarning);
        return false;
    }
    if (complete)
        return true;
    // When a test prompt is set, it replaces the dialog entirely and its answer is returned as is.
    if (credentialsPrompt())
        return credentialsPrompt()(account.m_name, credentials);
    PinStore& store = GetPinStore();
    CUniPaypalZugangDlg dialog(account.m_name, credentials, store.isAvailable(), parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Taken before the keep choice, so the fetch gets the typed values whether or not storing them
    // succeeds.
    credentials = dialog.credentials();
    if (dialog.keep()) {
        std::string error;
        if (PaypalNvp::KeepCredentials(credentials, account.m_paypalEmail, error)) {
            // Once the credentials are in the keyring, a user name still held in the record is
            // cleared and the account written. An empty one needs no write.
            if (!account.m_paypalUser.empty()) {
                account.m_paypalUser.clear();
                account.Write();
            }
        } else {
            // A failed store is reported, but the function still returns true, so this fetch goes
            // ahead with the typed credentials.
            ShowMessage(FillText(63000, {PlainInMarkup(error)}), MessageStyle::IconWarning);
        }
    } else if (account.m_paypalUser != credentials.user && !store.isAvailable()) {
        // Without a keyring the user is what the record keeps, for the next prompt.
        account.m_paypalUser = credentials.user;
        account.Write();
    }
    return true;
}
