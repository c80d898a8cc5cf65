/*
 * Edits one account that the caller passes by reference. The constructor fills name, symbol and
 * opening balance from the account. accept builds an edited copy, checks it or saves it, and only
 * then assigns it back to the caller's CKonto. A Cancel, a refused save or a rejected name
 * therefore leaves the caller's object as it was.
 */
#include "ui/dialogs/KontoEditDlg.h"

#include "base/MessageSink.h"
#include "ledger/MasterDataMaintenance.h"
#include "store/Konto.h"
#include "ui/UiText.h"
#include "ui/controls/PickerFields.h"
#include "ui/dialogs/LedgerDialogParts.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

CKontoEditDlg::CKontoEditDlg(CKonto& account, bool saveOnOk, QWidget* parent)
    : QDialog(parent), m_account(account), m_saveOnOk(saveOnOk), m_name(new QLineEdit(this)),
      m_symbol(new SymbolField(this)), m_opening(new AmountField(this))
{
    setObjectName(QStringLiteral("accountDialog"));
    // Id 0 marks an account that has not been stored yet.
    setWindowTitle(account.m_id == 0 ? plainText(idTextOr(181, "Neues Konto anlegen")) : uiText("Konto bearbeiten"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_name->setObjectName(QStringLiteral("nameEdit"));
    m_name->setMaxLength(80);
    // The name as text the user can correct in place; a cleared field shows (and keeps)
    // the name the program gives the record.
    m_name->setText(fromAnsi(account.m_id != 0 ? account.GetDisplayName() : account.m_name));
    m_name->setPlaceholderText(fromAnsi(account.GetDisplayName()));
    m_symbol->setSymbol(account.m_symbol);
    m_opening->setObjectName(QStringLiteral("openingBalanceField"));
    m_opening->setAmount(account.m_openingBalance);
    form->addRow(uiText("Bezeichnung:"), m_name);
    form->addRow(uiText("Symbol:"), m_symbol);
    form->addRow(uiText("Anfangssaldo des Konto:"), m_opening);
    layout->addLayout(form);
    addOkCancel(this, layout);
    setMinimumWidth(420);
    m_name->setFocus();
}

void CKontoEditDlg::accept()
{
    CKonto edited = m_account;
    // MasterDataMaintenance::editedName works out the name to keep from the trimmed typed text,
    // the stored name and the display name.
    edited.m_name = MasterDataMaintenance::editedName(toAnsi(m_name->text().trimmed()), m_account.m_name,
                                                      m_account.GetDisplayName());
    edited.m_symbol = m_symbol->symbol();
    int32_t opening = 0;
    // An empty amount field sets the opening balance to 0. If amount() fails on a non-empty field,
    // the assignment is skipped and the old balance is kept.
    if (m_opening->text().trimmed().isEmpty() || m_opening->amount(opening)) {
        edited.m_openingBalance = opening;
    }
    if (m_saveOnOk) {
        MasterDataMaintenance maintenance;
        // When the save is refused, the dialog stays open with the focus in the name field.
        if (!maintenance.saveAccount(edited)) {
            m_name->setFocus();
            return;
        }
    } else if (edited.m_name.empty() && edited.m_nameTextId == 0) {
        ShowMessageId(151, MessageStyle::IconInformation);
        m_name->setFocus();
        return;
    }
    m_account = edited;
    QDialog::accept();
}
