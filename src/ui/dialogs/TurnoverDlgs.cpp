/*
 * Two dialogs for bank turnovers picked by their ids. CDetailsDlg shows the details text that
 * TurnoverDetailsText builds for those ids; its OK button, "Manuell buchen", only accepts the
 * dialog, and the caller decides what booking follows. CMultiManuellDlg totals the turnovers and
 * offers account, category and person lists filled from the master data, with presets from
 * CStammdaten. Its accept() checks that all three are chosen and then books every id in one call
 * to ManualBooking::BookTogether.
 */
#include "ui/dialogs/TurnoverDlgs.h"

#include "banking/BankingItem.h"
#include "banking/BankingText.h"
#include "banking/ManualBooking.h"
#include "banking/TurnoverListModel.h"
#include "base/MessageSink.h"
#include "base/StringTable.h"
#include "store/MasterData.h"
#include "store/Stammdaten.h"
#include "ui/UiText.h"
#include "ui/controls/BitmapCombo.h"
#include "ui/controls/SymbolStrip.h"
#include "ui/dialogs/LedgerDialogParts.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// The dialog only displays; "Manuell buchen" ends it with Accepted and "Schliessen" with Rejected,
// and the caller acts on that result.
CDetailsDlg::CDetailsDlg(const std::vector<uint32_t>& ids, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("turnoverDetailsDialog"));
    setWindowTitle(uiText("Umsatz anzeigen"));
    auto* layout = new QVBoxLayout(this);
    auto* text = makeMarkupLabel(fromAnsi(TurnoverDetailsText(ids)), this);
    text->setObjectName(QStringLiteral("detailsText"));
    // The text can be selected and copied with the mouse, but not edited.
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(text, 1);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* book = buttons->addButton(uiText("Manuell buchen"), QDialogButtonBox::AcceptRole);
    book->setObjectName(QStringLiteral("bookButton"));
    QPushButton* close = buttons->addButton(uiText("Schliessen"), QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("closeButton"));
    // "Schliessen" is the default button, so Return closes the dialog rather than starting a
    // booking.
    close->setDefault(true);
    connect(book, &QPushButton::clicked, this, &QDialog::accept);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(buttons);
    setMinimumWidth(460);
}

// The ids are kept for accept(); the constructor reads each item only to add up the sum shown in
// the heading.
CMultiManuellDlg::CMultiManuellDlg(const std::vector<uint32_t>& ids, QWidget* parent) : QDialog(parent), m_ids(ids)
{
    setObjectName(QStringLiteral("multiBookingDialog"));
    setWindowTitle(uiText("Buchen"));
    int64_t sum = 0;
    // An id whose item cannot be read adds nothing to the sum, but it is still counted in "Anzahl"
    // and still passed to the booking.
    for (const uint32_t id : ids) {
        CBankingItem item;
        if (item.Read(id))
            sum += item.total();
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(makeMarkupLabel(QStringLiteral("<h1>") + uiText("Mehrere Umsätze") + QStringLiteral("</h1><br>") +
                                          uiText("Anzahl:") + QLatin1Char(' ') + QString::number(ids.size()) +
                                          QStringLiteral("<br>") + uiText("Summe:") + QLatin1Char(' ') +
                                          fromAnsi(AmountWithCurrency(sum, "")),
                                      this));
    auto* form = new QFormLayout;
    CStammdaten settings;
    m_account = new CBitmapCombo(this);
    m_account->setObjectName(QStringLiteral("accountCombo"));
    // Each combo entry carries the record's id as its data, which accept() reads back; selectData
    // presets the saved choice from the settings.
    for (const AccountEntry& a : GetMasterData().accounts.entries())
        m_account->addEntry(fromAnsi(a.name), SymbolStrip::icon(a.symbol), a.id);
    m_account->selectData(settings.GetKontoId());
    m_category = new CBitmapCombo(this);
    m_category->setObjectName(QStringLiteral("categoryCombo"));
    for (const CategoryEntry& c : GetMasterData().categories.entries())
        m_category->addEntry((c.parent ? QStringLiteral("    ") : QString()) + fromAnsi(c.name),
                             SymbolStrip::icon(c.symbol), c.id);
    // The preset category depends on the sum's sign: the settings are asked with 2 when the sum is
    // negative and with 1 otherwise, so a sum of zero uses 1.
    m_category->selectData(settings.GetGruppeId(sum < 0 ? 2 : 1));
    m_person = new CBitmapCombo(this);
    m_person->setObjectName(QStringLiteral("personCombo"));
    for (const PersonEntry& p : GetMasterData().persons.entries())
        m_person->addEntry(fromAnsi(p.name), SymbolStrip::icon(p.symbol), p.id);
    m_person->selectData(settings.GetPersonId());
    // Both note options start checked. Their states are passed to BookTogether unchanged, as the
    // payer flag and the purpose flag.
    m_name = new QCheckBox(uiText("Auftraggeber"), this);
    m_name->setObjectName(QStringLiteral("nameCheck"));
    m_name->setChecked(true);
    m_purpose = new QCheckBox(uiText("Verwendungszweck"), this);
    m_purpose->setObjectName(QStringLiteral("purposeCheck"));
    m_purpose->setChecked(true);
    form->addRow(uiText("Konto:"), m_account);
    form->addRow(uiText("Rubrik:"), m_category);
    form->addRow(uiText("Person:"), m_person);
    form->addRow(uiText("Notiz:"), m_name);
    form->addRow(QString(), m_purpose);
    layout->addLayout(form);
    addOkCancel(this, layout);
    setMinimumWidth(420);
}

void CMultiManuellDlg::accept()
{
    // An id of 0 means that nothing usable is chosen in that combo.
    const uint32_t account = m_account->currentData().toUInt();
    const uint32_t category = m_category->currentData().toUInt();
    const uint32_t person = m_person->currentData().toUInt();
    // The checks run in a fixed order: account, then category, then person. The first one missing
    // shows its message and opens that combo's list, and the dialog stays open without booking
    // anything.
    if (!account) {
        ShowMessageId(197, MessageStyle::IconInformation);
        m_account->showPopup();
        return;
    }
    if (!category) {
        ShowMessageId(178, MessageStyle::IconInformation);
        m_category->showPopup();
        return;
    }
    if (!person) {
        ShowMessageId(198, MessageStyle::IconInformation);
        m_person->showPopup();
        return;
    }
    // QDialog::accept() runs only after the booking call, so the dialog closes with Accepted once
    // BookTogether has been given all the ids.
    ManualBooking::BookTogether(m_ids, account, category, person, m_name->isChecked(), m_purpose->isChecked());
    QDialog::accept();
}
