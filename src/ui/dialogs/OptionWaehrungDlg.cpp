/*
 * Edits the main currency's code and decimal separator, read from CStammdaten when the dialog
 * opens, and lists the foreign currencies from the master data. The list buttons open
 * CWaehrungEditDlg or call MasterDataMaintenance straight away and then refill the list. The code
 * and separator are written only by accept, which also switches the program-wide amount format.
 * Cancel therefore leaves the main settings as they were.
 */
#include "ui/dialogs/OptionWaehrungDlg.h"

#include "base/Amount.h"
#include "ledger/MasterDataMaintenance.h"
#include "store/MasterData.h"
#include "store/Stammdaten.h"
#include "store/Waehrung.h"
#include "ui/UiText.h"
#include "ui/controls/BitmapCombo.h"
#include "ui/controls/NewListCtrl3.h"
#include "ui/controls/PickerFields.h"
#include "ui/dialogs/LedgerDialogParts.h"
#include "ui/dialogs/WaehrungEditDlg.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

COptionWaehrungDlg::COptionWaehrungDlg(QWidget* parent)
    : QDialog(parent), m_code(new QLineEdit(this)), m_separator(new CBitmapCombo(this)), m_list(new CNewListCtrl3(this))
{
    setObjectName(QStringLiteral("currencyOptionsDialog"));
    setWindowTitle(uiText("Währungen"));
    auto* layout = new QVBoxLayout(this);
    CStammdaten settings;
    auto* main = new QGroupBox(uiText("Hauptwährung"), this);
    auto* form = new QFormLayout(main);
    m_code->setObjectName(QStringLiteral("mainCodeEdit"));
    // Ten characters at most, and accept trims and uppercases what is typed.
    m_code->setMaxLength(10);
    m_code->setText(fromAnsi(settings.GetWaehrung()));
    m_separator->setObjectName(QStringLiteral("separatorCombo"));
    // The item data is the separator character itself, which accept stores with SetKomma.
    m_separator->addEntry(plainText(idTextOr(4112, "Komma")), {}, QStringLiteral(","));
    m_separator->addEntry(plainText(idTextOr(4113, "Punkt")), {}, QStringLiteral("."));
    m_separator->selectData(fromAnsi(settings.GetKomma()));
    form->addRow(uiText("Bitte geben Sie Ihre Standardwährung ein:"), m_code);
    form->addRow(uiText("Währungs-Trennzeichen:"), m_separator);
    layout->addWidget(main);

    auto* foreign = new QGroupBox(uiText("Fremdwährungen"), this);
    auto* body = new QHBoxLayout(foreign);
    m_list->setObjectName(QStringLiteral("currencyList"));
    m_list->setColumns({{uiText("Währung"), Qt::AlignLeft, 0}, {uiText("Kurs"), Qt::AlignRight, 1}}, {50, 50});
    body->addWidget(m_list, 1);
    auto* buttons = new QVBoxLayout;
    auto* add = new QPushButton(uiText("Hinzufügen..."), foreign);
    add->setObjectName(QStringLiteral("addButton"));
    auto* edit = new QPushButton(uiText("Bearbeiten"), foreign);
    edit->setObjectName(QStringLiteral("editButton"));
    auto* remove = new QPushButton(uiText("Löschen"), foreign);
    remove->setObjectName(QStringLiteral("deleteButton"));
    for (QPushButton* button : {add, edit, remove}) {
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    body->addLayout(buttons);
    layout->addWidget(foreign, 1);
    addOkCancel(this, layout);

    connect(add, &QPushButton::clicked, this, &COptionWaehrungDlg::addCurrency);
    connect(edit, &QPushButton::clicked, this, &COptionWaehrungDlg::editCurrency);
    connect(m_list, &CNewListCtrl3::rowActivated, this, &COptionWaehrungDlg::editCurrency);
    connect(remove, &QPushButton::clicked, this, &COptionWaehrungDlg::deleteCurrencies);
    connect(m_list, &CNewListCtrl3::deletePressed, this, &COptionWaehrungDlg::deleteCurrencies);
    fill();
    resize(520, 420);
}

void COptionWaehrungDlg::fill(uint32_t selectId)
{
    QVector<ListRow> rows;
    // Each row is keyed on the currency's id, so selection and deletion work on ids rather than
    // row positions.
    for (const CurrencyEntry& currency : GetMasterData().currencies.entries()) {
        ListRow row;
        row.cells << fromAnsi(currency.code) << fromAnsi(MasterDataMaintenance::rateText(currency.rate));
        row.key = currency.id;
        rows.append(row);
    }
    m_list->rowModel()->setRows(rows);
    // With selectId 0 nothing is selected; otherwise the row whose key matches is found and
    // selected alone.
    m_list->selectOnly(selectId ? m_list->rowModel()->findKey(selectId) : -1);
}

void COptionWaehrungDlg::addCurrency()
{
    CWaehrung currency;
    // After OK the list is rebuilt and the row with the currency's m_id is selected.
    if (CWaehrungEditDlg(currency, true, this).exec() == QDialog::Accepted)
        fill(currency.m_id);
}

void COptionWaehrungDlg::editCurrency()
{
    const QVector<int> rows = m_list->selectedRowNumbers();
    // Editing needs exactly one selected row, and none or several do nothing.
    if (rows.size() != 1)
        return;
    CWaehrung currency;
    // A record that cannot be read by its key is skipped without opening the editor.
    if (currency.Read(m_list->rowKey(rows.front())) &&
        CWaehrungEditDlg(currency, true, this).exec() == QDialog::Accepted)
        fill(currency.m_id);
}

void COptionWaehrungDlg::deleteCurrencies()
{
    std::vector<uint32_t> ids;
    // Collects the keys of every selected row, so several currencies can go in one call.
    for (int row : m_list->selectedRowNumbers())
        ids.push_back(m_list->rowKey(row));
    // deleteCurrencies answers whether anything was deleted, and only then is the list rebuilt.
    if (!ids.empty() && MasterDataMaintenance().deleteCurrencies(ids))
        fill();
}

void COptionWaehrungDlg::accept()
{
    CStammdaten settings;
    const QString code = m_code->text().trimmed().toUpper();
    // A blank code keeps the stored one: "  " changes nothing, while " eur " is stored as "EUR".
    if (!code.isEmpty())
        settings.SetWaehrung(toAnsi(code));
    // Unlike the code, the separator is written unconditionally.
    settings.SetKomma(toAnsi(m_separator->currentData().toString()));
    // Amounts everywhere follow the new settings at once.
    SetAmountFormat(AmountFormat{settings.GetKomma(), settings.GetWaehrung()});
    QDialog::accept();
}
