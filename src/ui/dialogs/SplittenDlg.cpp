/*
 * Asks for a split total or, while a split is in progress, shows the amount still left. The mode
 * is fixed once in the constructor from LedgerSession::splitRemainder. On OK the entered total
 * goes to the entry's startSplit, and the dialog closes only if that accepts it. "Splitten
 * beenden" ends the split through BookingEntry::endSplit and closes as cancelled.
 */
#include "ui/dialogs/SplittenDlg.h"

#include "base/Amount.h"
#include "ledger/BookingEntry.h"
#include "ledger/LedgerSession.h"
#include "ui/UiText.h"
#include "ui/controls/PickerFields.h"
#include "ui/dialogs/LedgerDialogParts.h"

#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

CSplittenDlg::CSplittenDlg(BookingEntry& entry, QWidget* parent)
    : QDialog(parent), m_entry(entry), m_amount(new AmountField(this))
{
    setObjectName(QStringLiteral("splitDialog"));
    setWindowTitle(uiText("Splitten"));
    // A remainder of 0 means no split is in progress. Any other value selects the "still left"
    // mode and pre-fills the field.
    const int32_t remainder = LedgerSession::splitRemainder();
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_amount->setObjectName(QStringLiteral("totalField"));
    form->addRow(remainder == 0 ? uiText("Gesamtbetrag:") : uiText("Noch übrig:"), m_amount);
    if (remainder != 0) {
        m_amount->setAmount(remainder);
    }
    layout->addLayout(form);
    if (remainder != 0) {
        auto* end = new LinkButton(uiText("Splitten beenden"), this);
        end->setObjectName(QStringLiteral("endSplitLink"));
        // Ends the split and closes through reject, so exec() reports Rejected.
        connect(end, &QPushButton::clicked, this, [this] {
            BookingEntry::endSplit();
            QDialog::reject();
        });
        layout->addWidget(end, 0, Qt::AlignLeft);
    }
    // In the in-progress mode the Cancel button is relabelled.
    addOkCancel(this, layout, QString(), remainder == 0 ? QString() : uiText("Schliessen"));
    m_amount->edit()->setFocus();
    m_amount->edit()->selectAll();
}

void CSplittenDlg::accept()
{
    int32_t total = 0;
    // An amount that does not parse is passed on as 0.
    if (!m_amount->amount(total)) {
        total = 0;
    }
    // When startSplit refuses, the dialog stays open with the amount selected for correction.
    if (!m_entry.startSplit(total)) {
        m_amount->edit()->setFocus();
        m_amount->edit()->selectAll();
        return;
    }
    QDialog::accept();
}
