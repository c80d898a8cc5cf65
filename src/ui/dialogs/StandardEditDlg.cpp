/*
 * Edits a standard booking through a form of combos for kind, account, category, note, amount,
 * person and transfer target. The constructor fills the combos from master data and the auto
 * notes, then connects the kind combo, the category link and the "new" entries. Each refill
 * reselects from the fields of m_standard, so those fields act as the remembered choice across
 * refills. accept builds an edited copy from the widgets and rejects an unreadable amount; only
 * after StandardBookings::save succeeds does it copy the result into the referenced record and
 * close.
 */
#include "ui/dialogs/StandardEditDlg.h"

#include "ledger/AutoNotes.h"
#include "ledger/BookingEntry.h"
#include "ledger/StandardBookings.h"
#include "store/Buchung.h"
#include "store/Konto.h"
#include "store/MasterData.h"
#include "store/Person.h"
#include "store/StandardBuchung.h"
#include "ui/UiText.h"
#include "ui/controls/BitmapCombo.h"
#include "ui/controls/PickerFields.h"
#include "ui/controls/SymbolStrip.h"
#include "ui/dialogs/GruppeWaehlenDlg.h"
#include "ui/dialogs/KontoEditDlg.h"
#include "ui/dialogs/LedgerDialogParts.h"
#include "ui/dialogs/PersonEditDlg.h"

#include <QComboBox>
#include <QCompleter>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {
// Data of the trailing "new account" and "new person" entries; accept stores it as 0, so it never
// reaches the saved record.
constexpr uint32_t kNewEntry = 0xFFFFFFFFu;
}

CStandardEditDlg::CStandardEditDlg(CStandardBuchung& standard, QWidget* parent)
    : QDialog(parent), m_standard(standard), m_kind(new CBitmapCombo(this)), m_account(new CBitmapCombo(this)),
      m_category(new CBitmapCombo(this)), m_note(new QComboBox(this)), m_amount(new AmountField(this)),
      m_person(new CBitmapCombo(this)), m_target(new CBitmapCombo(this))
{
    setObjectName(QStringLiteral("standardBookingDialog"));
    setWindowTitle(uiText("Standardbuchung bearbeiten"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_kind->setObjectName(QStringLiteral("kindCombo"));
    m_kind->addEntry(plainText(idTextOr(4105, "Einnahmen")), {}, BookingKind::Income);
    m_kind->addEntry(plainText(idTextOr(4106, "Ausgaben")), {}, BookingKind::Expense);
    m_kind->addEntry(plainText(idTextOr(4107, "Umbuchung")), {}, BookingKind::Transfer);
    // The stored kind is clamped into 1..3 before selecting, so a stored 0 selects data 1 and a
    // stored 7 selects data 3.
    m_kind->selectData(std::clamp(standard.m_kind, 1, 3));
    m_account->setObjectName(QStringLiteral("accountCombo"));
    m_category->setObjectName(QStringLiteral("categoryCombo"));
    m_note->setObjectName(QStringLiteral("noteCombo"));
    m_note->setEditable(true);
    m_note->setInsertPolicy(QComboBox::NoInsert);
    for (const std::string& note : AutoNotes::notes()) {
        m_note->addItem(fromAnsi(note));
    }
    // The completer works on the combo's own model, so typing completes inline against the auto
    // notes, regardless of case.
    auto* completer = new QCompleter(m_note->model(), m_note);
    completer->setCompletionMode(QCompleter::InlineCompletion);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    m_note->setCompleter(completer);
    m_note->setEditText(fromAnsi(standard.m_note));
    m_amount->setObjectName(QStringLiteral("amountField"));
    // An amount of 0 leaves the field empty; accept reads an empty field back as 0.
    if (standard.m_amount != 0) {
        m_amount->setAmount(standard.m_amount);
    }
    m_person->setObjectName(QStringLiteral("personCombo"));
    m_target->setObjectName(QStringLiteral("targetCombo"));

    auto* categoryRow = new QHBoxLayout;
    categoryRow->addWidget(m_category, 1);
    auto* choose = new LinkButton(uiText("Wählen..."), this);
    choose->setObjectName(QStringLiteral("chooseCategoryLink"));
    categoryRow->addWidget(choose);
    form->addRow(uiText("Typ:"), m_kind);
    form->addRow(uiText("Konto:"), m_account);
    form->addRow(uiText("Rubrik:"), categoryRow);
    form->addRow(uiText("Notiz:"), m_note);
    form->addRow(uiText("Betrag:"), m_amount);
    form->addRow(uiText("Person:"), m_person);
    m_targetLabel = new QLabel(QStringLiteral("<b>%1</b>").arg(uiText("Auf dieses Konto umbuchen:")), this);
    form->addRow(m_targetLabel, m_target);
    layout->addLayout(form);
    addOkCancel(this, layout);

    // fillCategories reads the current kind, and kindChanged then shows or hides the target row
    // for that kind.
    fillAccounts();
    fillPersons();
    fillCategories();
    kindChanged();
    // A kind change rebuilds the category list for the new kind before toggling the target row.
    connect(m_kind, &QComboBox::currentIndexChanged, this, [this] {
        fillCategories();
        kindChanged();
    });
    connect(choose, &QPushButton::clicked, this, [this] {
        CGruppeWaehlenDlg dialog(m_kind->currentData().toInt(), m_category->currentData().toUInt(), this);
        if (dialog.exec() == QDialog::Accepted) {
            // The chosen id goes into m_standard.m_category because fillCategories prefers that
            // field, so the refill selects it; a cancelled picker still triggers a refill if
            // categories were changed there.
            m_standard.m_category = dialog.chosenId();
            fillCategories();
        } else if (dialog.categoriesChanged()) {
            fillCategories();
        }
    });
    // activated fires only for the user's picks; any entry other than "new" is left alone.
    connect(m_account, &QComboBox::activated, this, [this] {
        if (m_account->currentData().toUInt() != kNewEntry) {
            return;
        }
        CKonto account;
        // On OK the new account's id becomes the stored account, so the refill selects it; on
        // Cancel the refill reselects the stored account, or the first entry, instead of leaving
        // "new" selected.
        if (CKontoEditDlg(account, true, this).exec() == QDialog::Accepted) {
            m_standard.m_account = account.m_id;
        }
        fillAccounts();
    });
    connect(m_person, &QComboBox::activated, this, [this] {
        if (m_person->currentData().toUInt() != kNewEntry) {
            return;
        }
        CPerson person;
        if (CPersonEditDlg(person, true, this).exec() == QDialog::Accepted) {
            m_standard.m_person = person.m_id;
        }
        fillPersons();
    });
    setMinimumWidth(480);
}

void CStandardEditDlg::fillAccounts()
{
    m_account->clear();
    m_target->clear();
    // The account list and the target list are rebuilt from the same accounts, so a new account
    // shows up in both.
    for (const AccountEntry& account : GetMasterData().accounts.entries()) {
        m_account->addEntry(fromAnsi(account.name), SymbolStrip::icon(account.symbol), account.id);
        m_target->addEntry(fromAnsi(account.name), SymbolStrip::icon(account.symbol), account.id);
    }
    m_account->addEntry(QStringLiteral("<gray>") + idTextOr(152, "Neues Konto anlegen..."), {}, kNewEntry);
    // With no matching stored account the first entry is selected; with no accounts at all that is
    // the "new" entry, which accept turns into 0.
    if (!m_account->selectData(m_standard.m_account)) {
        m_account->setCurrentIndex(0);
    }
    m_target->selectData(m_standard.m_targetAccount);
}

void CStandardEditDlg::fillPersons()
{
    m_person->clear();
    for (const PersonEntry& person : GetMasterData().persons.entries()) {
        m_person->addEntry(fromAnsi(person.name), SymbolStrip::icon(person.symbol), person.id);
    }
    // Same scheme as the account list: "new" comes last, and the stored person is selected, or
    // else the first entry.
    m_person->addEntry(QStringLiteral("<gray>") + idTextOr(154, "Neue Person hinzufügen..."), {}, kNewEntry);
    if (!m_person->selectData(m_standard.m_person)) {
        m_person->setCurrentIndex(0);
    }
}

void CStandardEditDlg::fillCategories()
{
    // The entry model knows which categories fit a kind; a stored booking (id set) keeps
    // it from changing anything of its own accord.
    CBuchung probe;
    probe.m_id = 1;
    probe.m_kind = m_kind->currentData().toInt();
    // Before the first fill the combo is empty, so the stored category stands in for the current
    // selection.
    const uint32_t current = m_category->count() ? m_category->currentData().toUInt() : m_standard.m_category;
    // A nonzero stored category beats the combo's selection. With 5 stored and 7 selected, a kind
    // change refills with 5 selected if the kind still offers it, and otherwise the first choice.
    // Only with 0 stored does the selection 7 carry over.
    probe.m_category = m_standard.m_category ? m_standard.m_category : current;
    BookingEntry entry(probe);
    m_category->clear();
    for (const BookingEntry::Choice& choice : entry.categoryChoices()) {
        m_category->addEntry(fromAnsi(choice.text), SymbolStrip::icon(choice.symbol), choice.id);
    }
    if (!m_category->selectData(probe.m_category)) {
        m_category->setCurrentIndex(0);
    }
}

void CStandardEditDlg::kindChanged()
{
    const bool transfer = m_kind->currentData().toInt() == BookingKind::Transfer;
    m_target->setVisible(transfer);
    m_targetLabel->setVisible(transfer);
}

void CStandardEditDlg::accept()
{
    // The widget values go into a copy, and only a successful save copies them into the referenced
    // record.
    CStandardBuchung edited = m_standard;
    edited.m_kind = m_kind->currentData().toInt();
    const uint32_t account = m_account->currentData().toUInt();
    edited.m_account = account == kNewEntry ? 0 : account;
    edited.m_category = m_category->currentData().toUInt();
    edited.m_note = toAnsi(m_note->currentText().trimmed());
    int32_t amount = 0;
    // Empty text means amount 0; non-empty text that doesn't parse gets focus and selection, and
    // the dialog stays open.
    if (!m_amount->text().trimmed().isEmpty() && !m_amount->amount(amount)) {
        m_amount->edit()->setFocus();
        m_amount->edit()->selectAll();
        return;
    }
    edited.m_amount = amount;
    const uint32_t person = m_person->currentData().toUInt();
    edited.m_person = person == kNewEntry ? 0 : person;
    // For income and expense the target is stored as 0, even if a target was selected earlier.
    edited.m_targetAccount = edited.m_kind == BookingKind::Transfer ? m_target->currentData().toUInt() : 0;
    // On a failed save the dialog stays open with the user's input.
    if (!StandardBookings::save(edited)) {
        return;
    }
    m_standard = edited;
    QDialog::accept();
}
