/*
 * Edits a CSV banking account's name, symbol and ledger booking account, and shows its stored
 * column mapping. The mapping is edited on a copy, m_mapping. A reset button brings the column
 * roles back to defaults and re-renders the summary. OK needs a non-empty name. It then writes all
 * four back into the account at once; cancel changes nothing.
 */
#include "ui/dialogs/CsvAccountDlg.h"

#include "banking/csvimport/CsvImport.h"
#include "base/MessageSink.h"
#include "base/StringTable.h"
#include "store/MasterData.h"
#include "ui/UiText.h"
#include "ui/controls/PickerFields.h"
#include "ui/dialogs/LedgerDialogParts.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CsvAccountDlg::CsvAccountDlg(CBankingKonto& account, QWidget* parent)
    : QDialog(parent), m_account(account), m_mapping(account.m_csv)
{
    setObjectName(QStringLiteral("csvAccountDialog"));
    setWindowTitle(plainText(idText(99245)));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_name = new QLineEdit(fromAnsi(account.m_name), this);
    m_name->setObjectName(QStringLiteral("nameEdit"));
    form->addRow(uiText("Bezeichnung:"), m_name);
    m_symbol = new SymbolField(this);
    m_symbol->setSymbol(account.m_symbol);
    form->addRow(uiText("Symbol:"), m_symbol);
    m_bookingAccount = new QComboBox(this);
    m_bookingAccount->setObjectName(QStringLiteral("bookingAccountCombo"));
    // Entry with data 0 heads the list. Being the first item, it stays current when no master-data
    // account matches the stored id.
    m_bookingAccount->addItem(plainText(idText(99240)), 0u);
    for (const AccountEntry& entry : GetMasterData().accounts.entries()) {
        m_bookingAccount->addItem(fromAnsi(entry.name), entry.id);
        if (entry.id == account.m_bookingAccount)
            m_bookingAccount->setCurrentIndex(m_bookingAccount->count() - 1);
    }
    form->addRow(plainText(idText(99241)), m_bookingAccount);
    layout->addLayout(form);

    layout->addWidget(new QLabel(plainText(idText(99242)), this));
    m_summary = makeMarkupLabel(fromAnsi(MappingSummary(m_mapping)), this);
    m_summary->setObjectName(QStringLiteral("mappingSummary"));
    layout->addWidget(m_summary);
    auto* reset = new QPushButton(plainText(idText(99243)), this);
    reset->setObjectName(QStringLiteral("resetMappingButton"));
    // Only the column roles, payer column, inversion flag and the two marks are reset. Separator,
    // encoding, first line and formats stay as stored.
    connect(reset, &QPushButton::clicked, this, [this] {
        const CsvImportSettings fresh;
        m_mapping.columnOfRole = fresh.columnOfRole;
        m_mapping.payerColumn = -1;
        m_mapping.invertAmounts = 0;
        m_mapping.debitMark.clear();
        m_mapping.creditMark.clear();
        // The constructor builds the label with makeMarkupLabel; setText needs the markup turned
        // into HTML by hand.
        m_summary->setText(markupToHtml(fromAnsi(MappingSummary(m_mapping))));
    });
    layout->addWidget(reset, 0, Qt::AlignLeft);

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(uiText("OK"), QDialogButtonBox::AcceptRole)->setObjectName(QStringLiteral("okButton"));
    buttons->addButton(uiText("Abbrechen"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &CsvAccountDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    setMinimumWidth(420);
}

void CsvAccountDlg::accept()
{
    const QString name = m_name->text().trimmed();
    // A blank or whitespace-only name shows a message and keeps the dialog open with the name
    // field focused.
    if (name.isEmpty()) {
        ShowMessageId(29082, MessageStyle::Ok | MessageStyle::IconInformation);
        m_name->setFocus();
        return;
    }
    m_account.m_name = toAnsi(name);
    m_account.m_symbol = m_symbol->symbol();
    // Gives 0 when the first entry is chosen.
    m_account.m_bookingAccount = m_bookingAccount->currentData().toUInt();
    m_account.m_csv = m_mapping;
    QDialog::accept();
}
