/*
 * Edits a person's name and symbol on a copy, and copies it back into the caller's record only
 * when OK succeeds. Cancel or a failed save therefore leaves the record untouched. With saveOnOk
 * the record is saved through MasterDataMaintenance; without it the caller stores the record and
 * the dialog only checks that a name exists.
 */
#include "ui/dialogs/PersonEditDlg.h"

#include "base/MessageSink.h"
#include "ledger/MasterDataMaintenance.h"
#include "store/Person.h"
#include "ui/UiText.h"
#include "ui/controls/PickerFields.h"
#include "ui/dialogs/LedgerDialogParts.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

CPersonEditDlg::CPersonEditDlg(CPerson& person, bool saveOnOk, QWidget* parent)
    : QDialog(parent), m_person(person), m_saveOnOk(saveOnOk), m_name(new QLineEdit(this)),
      m_symbol(new SymbolField(this))
{
    setObjectName(QStringLiteral("personDialog"));
    // A zero id marks a record not yet stored, which gets the new-person title.
    setWindowTitle(person.m_id == 0 ? plainText(idTextOr(180, "Neue Person anlegen")) : uiText("Person bearbeiten"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_name->setObjectName(QStringLiteral("nameEdit"));
    m_name->setMaxLength(80);
    // The name as text the user can correct in place; a cleared field shows (and keeps)
    // the name the program gives the record.
    m_name->setText(fromAnsi(person.m_id != 0 ? person.GetDisplayName() : person.m_name));
    m_name->setPlaceholderText(fromAnsi(person.GetDisplayName()));
    m_symbol->setSymbol(person.m_symbol);
    form->addRow(uiText("Name:"), m_name);
    form->addRow(uiText("Symbol:"), m_symbol);
    layout->addLayout(form);
    addOkCancel(this, layout);
    setMinimumWidth(400);
    m_name->setFocus();
}

void CPersonEditDlg::accept()
{
    CPerson edited = m_person;
    edited.m_name =
        MasterDataMaintenance::editedName(toAnsi(m_name->text().trimmed()), m_person.m_name, m_person.GetDisplayName());
    edited.m_symbol = m_symbol->symbol();
    if (m_saveOnOk) {
        MasterDataMaintenance maintenance;
        // On a failed save the dialog stays open with the focus on the name.
        if (!maintenance.savePerson(edited)) {
            m_name->setFocus();
            return;
        }
    } else if (edited.m_name.empty() && edited.m_nameTextId == 0) {
        ShowMessageId(159, MessageStyle::IconInformation);
        m_name->setFocus();
        return;
    }
    m_person = edited;
    QDialog::accept();
}
