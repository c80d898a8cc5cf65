/*
 * Edits several bookings at once through a MultiEdit model. The constructor copies the model's
 * common values into combo boxes and a date field. accept copies the choices back into the model
 * and calls apply. Every combo starts with an empty entry carrying id 0, and that 0 is what the
 * model receives when a field is left blank. The result of apply is kept in m_changed before the
 * model's refusal is checked.
 */
#include "ui/dialogs/MultiEditDlg.h"

#include "store/Buchung.h"
#include "store/Gruppen.h"
#include "store/MasterData.h"
#include "ui/UiText.h"
#include "ui/controls/BitmapCombo.h"
#include "ui/controls/PickerFields.h"
#include "ui/controls/SymbolStrip.h"
#include "ui/dialogs/LedgerDialogParts.h"

#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

CMultiEditDlg::CMultiEditDlg(const std::vector<uint32_t>& bookingIds, QWidget* parent)
    : QDialog(parent), m_model(bookingIds), m_account(new CBitmapCombo(this)), m_date(new DateField(this)),
      m_category(new CBitmapCombo(this)), m_person(new CBitmapCombo(this)), m_target(new CBitmapCombo(this))
{
    setObjectName(QStringLiteral("multiEditDialog"));
    setWindowTitle(uiText("Buchungen bearbeiten"));
    auto* layout = new QVBoxLayout(this);
    QLabel* title = makeMarkupLabel(QStringLiteral("<h1>") + fromAnsi(m_model.title()) + QStringLiteral("</h1>"), this);
    title->setObjectName(QStringLiteral("titleLabel"));
    layout->addWidget(title);

    const MasterData& master = GetMasterData();
    m_account->setObjectName(QStringLiteral("accountCombo"));
    m_target->setObjectName(QStringLiteral("targetCombo"));
    // The leading blank entry with id 0 makes selectData show an empty field when the model's
    // value is 0.
    m_account->addEntry(QString(), {}, 0u);
    m_target->addEntry(QString(), {}, 0u);
    // Both account combos get the same accounts, in master-data order.
    for (const AccountEntry& account : master.accounts.entries()) {
        m_account->addEntry(fromAnsi(account.name), SymbolStrip::icon(account.symbol), account.id);
        m_target->addEntry(fromAnsi(account.name), SymbolStrip::icon(account.symbol), account.id);
    }
    m_account->selectData(m_model.account);
    m_target->selectData(m_model.target);

    m_date->setObjectName(QStringLiteral("dateField"));
    m_date->setDate(m_model.date);

    m_category->setObjectName(QStringLiteral("categoryCombo"));
    m_category->addEntry(QString(), {}, 0u);
    const CategoryList& categories = master.categories;
    for (const CategoryEntry& entry : categories.entries()) {
        const int kind = categories.GetEffectiveKind(entry);
        // When the model has a kind, categories whose effective kind differs are skipped, but
        // those of kind None stay for every kind. A model kind of 0 lists all categories.
        if (m_model.kind != 0 && kind != m_model.kind && kind != CategoryKind::None) {
            continue;
        }
        // The "<tab>" and "<b>" prefixes are markup: categories with a parent are indented and
        // top-level ones are bold.
        const QString prefix = entry.parent ? QStringLiteral("<tab>") : QStringLiteral("<b>");
        m_category->addEntry(prefix + fromAnsi(entry.name), SymbolStrip::icon(entry.symbol), entry.id);
    }
    m_category->selectData(m_model.category);

    m_person->setObjectName(QStringLiteral("personCombo"));
    m_person->addEntry(QString(), {}, 0u);
    for (const PersonEntry& person : master.persons.entries()) {
        m_person->addEntry(fromAnsi(person.name), SymbolStrip::icon(person.symbol), person.id);
    }
    m_person->selectData(m_model.person);

    auto* form = new QFormLayout;
    form->addRow(uiText("&Konto:"), m_account);
    form->addRow(uiText("&Datum:"), m_date);
    form->addRow(uiText("&Rubrik:"), m_category);
    form->addRow(uiText("&Person:"), m_person);
    auto* targetLabel = new QLabel(uiText("Auf dieses Konto &umbuchen:"), this);
    targetLabel->setBuddy(m_target);
    form->addRow(targetLabel, m_target);
    // The target row is visible only for transfers, but accept still reads the hidden combo.
    const bool transfer = m_model.kind == BookingKind::Transfer;
    targetLabel->setVisible(transfer);
    m_target->setVisible(transfer);
    layout->addLayout(form);
    addOkCancel(this, layout);
    setMinimumWidth(440);
    m_account->setFocus();
}

void CMultiEditDlg::accept()
{
    m_model.account = m_account->currentData().toUInt();
    m_model.target = m_target->currentData().toUInt();
    m_model.category = m_category->currentData().toUInt();
    m_model.person = m_person->currentData().toUInt();
    // A blank date field gives a default-constructed Date; otherwise the parsed date is used.
    m_model.date = m_date->edit()->text().trimmed().isEmpty() ? Date() : m_date->date();
    // changed() keeps this result even when refused() then keeps the dialog open.
    m_changed = m_model.apply();
    if (m_model.refused()) {
        m_account->setFocus();
        return;
    }
    QDialog::accept();
}
