/*
 * Edits a CWaehrung held by reference through a code field and a rate field; the rate row is
 * labelled with the book's amount format. accept builds an edited copy, checks the rate and, when
 * saveOnOk is set, stores the copy through MasterDataMaintenance. The copy is written back to the
 * caller's currency and the dialog closes only if every step passes.
 */
#include "ui/dialogs/WaehrungEditDlg.h"

#include "base/Amount.h"
#include "base/MessageSink.h"
#include "ledger/MasterDataMaintenance.h"
#include "store/Waehrung.h"
#include "ui/UiText.h"
#include "ui/controls/PickerFields.h"
#include "ui/dialogs/LedgerDialogParts.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

CWaehrungEditDlg::CWaehrungEditDlg(CWaehrung& currency, bool saveOnOk, QWidget* parent)
    : QDialog(parent), m_currency(currency), m_saveOnOk(saveOnOk), m_code(new QLineEdit(this)),
      m_rate(new QLineEdit(this))
{
    setObjectName(QStringLiteral("currencyDialog"));
    // An id of 0 marks a currency not yet stored, which gets the title for a new one.
    setWindowTitle(currency.m_id == 0 ? plainText(idTextOr(139, "Neue Währung anlegen"))
                                      : uiText("Währung bearbeiten"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_code->setObjectName(QStringLiteral("codeEdit"));
    m_code->setMaxLength(10);
    m_code->setText(fromAnsi(currency.m_code));
    m_rate->setObjectName(QStringLiteral("rateEdit"));
    m_rate->setAlignment(Qt::AlignRight);
    m_rate->setText(fromAnsi(MasterDataMaintenance::rateText(currency.m_rate)));
    form->addRow(uiText("Währung:"), m_code);
    auto* rateRow = new QHBoxLayout;
    const AmountFormat format = GetAmountFormat();
    // The label is "1", the decimal separator, "00", a space, the amount format's symbol and " =".
    // With "," and "€" it reads "1,00 € =".
    auto* unit =
        new QLabel(QStringLiteral("1%100 %2 =").arg(fromAnsi(format.decimalSeparator), fromAnsi(format.symbol)), this);
    rateRow->addWidget(unit);
    rateRow->addWidget(m_rate, 1);
    auto* code = new QLabel(m_code->text(), this);
    // The label after the rate mirrors the code as it is typed, shown in upper case, which is also
    // how accept stores it.
    connect(m_code, &QLineEdit::textChanged, code, [code](const QString& text) { code->setText(text.toUpper()); });
    rateRow->addWidget(code);
    form->addRow(uiText("Kurs zum Umrechnen der Währung:"), rateRow);
    layout->addLayout(form);
    addOkCancel(this, layout);
    setMinimumWidth(440);
    (currency.m_code.empty() ? m_code : m_rate)->setFocus();
}

void CWaehrungEditDlg::accept()
{
    CWaehrung edited = m_currency;
    edited.m_code = toAnsi(m_code->text().trimmed().toUpper());
    int32_t rate = edited.m_rate;
    // rate starts out as the old value. If readRate rejects the text, focus returns to the rate
    // field with its text selected and the dialog stays open.
    if (!MasterDataMaintenance::readRate(toAnsi(m_rate->text().trimmed()), rate)) {
        m_rate->setFocus();
        m_rate->selectAll();
        return;
    }
    edited.m_rate = rate;
    // With saveOnOk, saveCurrency decides, and a failure keeps the dialog open with focus on the
    // code. Without it, only an empty code is refused, with message 153.
    if (m_saveOnOk) {
        MasterDataMaintenance maintenance;
        if (!maintenance.saveCurrency(edited)) {
            m_code->setFocus();
            return;
        }
    } else if (edited.m_code.empty()) {
        ShowMessageId(153, MessageStyle::IconInformation);
        m_code->setFocus();
        return;
    }
    m_currency = edited;
    QDialog::accept();
}
