/*
 * Implements the three rule dialogs and InitRuleFromTurnover, which opens a new rule from a
 * turnover. CRegelnDlg lists the rules from RuleRows. It reads and writes CRegel records for add,
 * edit, delete and drag reordering, and sets m_changed after a successful add, edit or move.
 * CRegelEditDlg edits the recognition part of a rule in its own widgets but keeps the booking part
 * in a separate copy, m_booking, which only CRegelBuchenDlg changes. collect() merges both parts
 * into the caller's rule on OK. The fill helpers put an empty entry with id 0 first, so chosen()
 * returning 0 means nothing is selected, and each accept() rejects bad input through refuse().
 */
#include "ui/dialogs/RegelDlgs.h"

#include "banking/BankingItem.h"
#include "banking/BankingText.h"
#include "banking/Recognition.h"
#include "banking/RuleList.h"
#include "banking/TurnoverStore.h"
#include "base/Amount.h"
#include "base/MessageSink.h"
#include "base/StringTable.h"
#include "store/MasterData.h"
#include "ui/UiText.h"
#include "ui/controls/BitmapCombo.h"
#include "ui/controls/HtmlTextCtrl.h"
#include "ui/controls/PickerFields.h"
#include "ui/controls/ReorderableList.h"
#include "ui/controls/SymbolStrip.h"
#include "ui/dialogs/GruppeWaehlenDlg.h"
#include "ui/dialogs/LedgerDialogParts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Icon style used for every validation message in these dialogs.
constexpr unsigned Info = MessageStyle::IconInformation;

// Rebuilds the combo from the master accounts and selects current. An id that is not in the list
// is handed to selectData as it is.
void fillAccounts(CBitmapCombo* combo, uint32_t current)
{
    combo->clear();
    // The empty first entry carries id 0, which chosen() reports as "nothing chosen" and which
    // every accept() check treats as missing.
    combo->addEntry(QString(), QIcon(), 0u);
    for (const AccountEntry& a : GetMasterData().accounts.entries())
        combo->addEntry(fromAnsi(a.name), SymbolStrip::icon(a.symbol), a.id);
    combo->selectData(current);
}

void fillPersons(CBitmapCombo* combo, uint32_t current)
{
    combo->clear();
    combo->addEntry(QString(), QIcon(), 0u);
    for (const PersonEntry& p : GetMasterData().persons.entries())
        combo->addEntry(fromAnsi(p.name), SymbolStrip::icon(p.symbol), p.id);
    combo->selectData(current);
}

void fillCategories(CBitmapCombo* combo, uint32_t current)
{
    combo->clear();
    combo->addEntry(QString(), QIcon(), 0u);
    for (const CategoryEntry& c : GetMasterData().categories.entries())
        combo->addEntry((c.parent ? QStringLiteral("    ") : QString()) + fromAnsi(c.name), SymbolStrip::icon(c.symbol),
                        c.id);
    combo->selectData(current);
}

// Returns the id stored with the current entry, or 0 for the empty entry.
uint32_t chosen(const CBitmapCombo* combo)
{
    return combo->currentData().toUInt();
}

// A combo with "Wählen..." beside it that opens the category chooser.
QWidget* categoryRow(CBitmapCombo* combo, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(combo, 1);
    auto* choose = new LinkButton(uiText("Wählen..."), row);
    // The lambda captures the combo and the dialog, so the chooser opens over the dialog rather
    // than over the row widget.
    QObject::connect(choose, &QPushButton::clicked, row, [combo, parent] {
        const uint32_t current = chosen(combo);
        const CategoryEntry& entry = GetMasterData().categories.find(current);
        // With a category chosen, the chooser opens filtered to that category's effective kind.
        // With nothing chosen it falls back to the fixed kind 2.
        const int kind = entry.id ? GetMasterData().categories.GetEffectiveKind(entry) : 2;
        CGruppeWaehlenDlg dialog(kind, current, parent);
        if (dialog.exec() == QDialog::Accepted)
            fillCategories(combo, dialog.chosenId());
    });
    layout->addWidget(choose);
    return row;
}

// Shared rejection step. It shows the message, moves focus to the offending field, optionally
// drops down a combo's list, and returns false so callers can write return (void)refuse(...) and
// leave accept() without closing.
bool refuse(int textId, QWidget* focus, CBitmapCombo* open = nullptr)
{
    ShowMessageId(textId, Info);
    if (focus)
        focus->setFocus();
    if (open)
        open->showPopup();
    return false;
}

} // namespace

// Edits the referenced rule directly, but only in accept(), so Cancel leaves it untouched.
CRegelBuchenDlg::CRegelBuchenDlg(CRegel& rule, QWidget* parent) : QDialog(parent), m_rule(rule)
{
    setObjectName(QStringLiteral("ruleBookingDialog"));
    setWindowTitle(uiText("Buchungsdaten"));
    auto* layout = new QVBoxLayout(this);
    m_method = new QComboBox(this);
    m_method->setObjectName(QStringLiteral("methodCombo"));
    // Method combo entries come from four consecutive text ids, so the index equals the stored
    // m_method. An out-of-range value such as -1 or 7 is shown as index 0.
    for (int i = 0; i < 4; ++i)
        m_method->addItem(idText(4251 + i));
    m_method->setCurrentIndex(rule.m_method >= 0 && rule.m_method <= 3 ? rule.m_method : 0);
    layout->addWidget(m_method);

    m_bookingPart = new QWidget(this);
    auto* grid = new QGridLayout(m_bookingPart);
    grid->setContentsMargins(0, 0, 0, 0);
    m_account = new CBitmapCombo(this);
    m_account->setObjectName(QStringLiteral("accountCombo"));
    fillAccounts(m_account, rule.m_account);
    m_category = new CBitmapCombo(this);
    m_category->setObjectName(QStringLiteral("categoryCombo"));
    fillCategories(m_category, rule.m_category);
    m_person = new CBitmapCombo(this);
    m_person->setObjectName(QStringLiteral("personCombo"));
    fillPersons(m_person, rule.m_person);
    m_useNote = new QCheckBox(uiText("Notiz festlegen:"), this);
    m_useNote->setObjectName(QStringLiteral("noteCheck"));
    m_useNote->setChecked(rule.m_useNote);
    m_note = new QLineEdit(fromAnsi(rule.m_note), this);
    m_note->setObjectName(QStringLiteral("noteEdit"));
    grid->addWidget(new QLabel(uiText("Konto:"), this), 0, 0);
    grid->addWidget(m_account, 0, 1);
    grid->addWidget(new QLabel(uiText("Rubrik:"), this), 1, 0);
    grid->addWidget(categoryRow(m_category, this), 1, 1);
    grid->addWidget(new QLabel(uiText("Person:"), this), 2, 0);
    grid->addWidget(m_person, 2, 1);
    grid->addWidget(m_useNote, 3, 0);
    grid->addWidget(m_note, 3, 1);
    layout->addWidget(m_bookingPart);

    m_transferPart = new QWidget(this);
    auto* transfer = new QHBoxLayout(m_transferPart);
    transfer->setContentsMargins(0, 0, 0, 0);
    m_transfer = new CBitmapCombo(this);
    m_transfer->setObjectName(QStringLiteral("transferAccountCombo"));
    fillAccounts(m_transfer, rule.m_transferAccount);
    transfer->addWidget(new QLabel(uiText("Umbuchen:"), this));
    transfer->addWidget(m_transfer, 1);
    layout->addWidget(m_transferPart);

    m_feePart = new QGroupBox(uiText("enthaltene Gebühren buchen:"), this);
    auto* fee = new QGridLayout(m_feePart);
    m_feeCategory = new CBitmapCombo(this);
    m_feeCategory->setObjectName(QStringLiteral("feeCategoryCombo"));
    fillCategories(m_feeCategory, rule.m_feeCategory);
    m_useFeeNote = new QCheckBox(uiText("Notiz festlegen:"), this);
    m_useFeeNote->setObjectName(QStringLiteral("feeNoteCheck"));
    m_useFeeNote->setChecked(rule.m_useFeeNote);
    m_feeNote = new QLineEdit(fromAnsi(rule.m_feeNote), this);
    m_feeNote->setObjectName(QStringLiteral("feeNoteEdit"));
    fee->addWidget(new QLabel(uiText("Rubrik:"), this), 0, 0);
    fee->addWidget(categoryRow(m_feeCategory, this), 0, 1);
    fee->addWidget(m_useFeeNote, 1, 0);
    fee->addWidget(m_feeNote, 1, 1);
    layout->addWidget(m_feePart);

    // Help text is made of four consecutive string-table entries joined into one markup label.
    layout->addWidget(makeMarkupLabel(fromAnsi(LoadText(267) + LoadText(268) + LoadText(269) + LoadText(270)), this));
    addOkCancel(this, layout);
    // The parts are shown or enabled by updateVisibility. It runs on every method or checkbox
    // change, and once here so the initial state matches the rule.
    connect(m_method, &QComboBox::currentIndexChanged, this, &CRegelBuchenDlg::updateVisibility);
    connect(m_useNote, &QCheckBox::toggled, this, &CRegelBuchenDlg::updateVisibility);
    connect(m_useFeeNote, &QCheckBox::toggled, this, &CRegelBuchenDlg::updateVisibility);
    updateVisibility();
    setMinimumWidth(460);
}

void CRegelBuchenDlg::updateVisibility()
{
    const int method = m_method->currentIndex();
    // The account, category, person and note part is hidden only for Remove. The transfer part
    // shows only for Transfer, and the fee part only for BookWithFee.
    m_bookingPart->setVisible(method != RuleMethod::Remove);
    m_transferPart->setVisible(method == RuleMethod::Transfer);
    m_feePart->setVisible(method == RuleMethod::BookWithFee);
    m_note->setEnabled(m_useNote->isChecked());
    m_feeNote->setEnabled(m_useFeeNote->isChecked());
    // The dialog is shrunk or grown to fit after parts are hidden or shown.
    adjustSize();
}

// Checks run only when the method is not Remove, in a fixed order. The first failing check stops
// with its message, so at most one message appears per OK.
void CRegelBuchenDlg::accept()
{
    const int method = m_method->currentIndex();
    if (method != RuleMethod::Remove) {
        // Each failed check focuses the offending combo and opens its list.
        if (!chosen(m_account))
            return (void)refuse(197, m_account, m_account);
        if (!chosen(m_category))
            return (void)refuse(178, m_category, m_category);
        if (!chosen(m_person))
            return (void)refuse(198, m_person, m_person);
        if (method == RuleMethod::Transfer && !chosen(m_transfer))
            return (void)refuse(182, m_transfer, m_transfer);
        if (method == RuleMethod::BookWithFee && !chosen(m_feeCategory))
            return (void)refuse(178, m_feeCategory, m_feeCategory);
        // A checked note must not be blank after trimming. The fee note counts only for
        // BookWithFee. Focus goes to the booking note if that one is blank, otherwise to the fee
        // note.
        if ((m_useNote->isChecked() && m_note->text().trimmed().isEmpty()) ||
            (method == RuleMethod::BookWithFee && m_useFeeNote->isChecked() && m_feeNote->text().trimmed().isEmpty()))
            return (void)refuse(264, m_useNote->isChecked() && m_note->text().trimmed().isEmpty() ? m_note : m_feeNote);
    }
    // Every field is written back whatever the method, including the transfer account and fee
    // category of hidden parts. For Remove no check runs, so zeros can be stored there.
    m_rule.m_method = method;
    m_rule.m_account = chosen(m_account);
    m_rule.m_category = chosen(m_category);
    m_rule.m_person = chosen(m_person);
    m_rule.m_transferAccount = chosen(m_transfer);
    m_rule.m_feeCategory = chosen(m_feeCategory);
    m_rule.m_useNote = m_useNote->isChecked();
    // Notes are stored trimmed, even when their checkbox is off.
    m_rule.m_note = toAnsi(m_note->text().trimmed());
    m_rule.m_useFeeNote = m_useFeeNote->isChecked();
    m_rule.m_feeNote = toAnsi(m_feeNote->text().trimmed());
    QDialog::accept();
}

// m_booking starts as a full copy of the rule. Only its booking fields are used later, in
// collect().
CRegelEditDlg::CRegelEditDlg(CRegel& rule, QWidget* parent) : QDialog(parent), m_rule(rule), m_booking(rule)
{
    setObjectName(QStringLiteral("ruleDialog"));
    setWindowTitle(uiText("Umsatz lernen"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(makeMarkupLabel(QStringLiteral("<b>") + uiText("1. Bezeichnung für diese Regel:"), this));
    m_name = new QLineEdit(fromAnsi(rule.m_name), this);
    m_name->setObjectName(QStringLiteral("nameEdit"));
    // The rule name is limited to 80 characters at input.
    m_name->setMaxLength(80);
    layout->addWidget(m_name);

    layout->addWidget(makeMarkupLabel(QStringLiteral("<b>") + uiText("2. Wie wird der Umsatz erkannt?"), this));
    auto* grid = new QGridLayout;
    m_scope = new QComboBox(this);
    m_scope->setObjectName(QStringLiteral("scopeCombo"));
    for (int i = 0; i < 3; ++i)
        m_scope->addItem(idText(4248 + i));
    // Scope index 0..2 maps straight to m_scope. Any other stored value is shown as 0.
    m_scope->setCurrentIndex(rule.m_scope >= 0 && rule.m_scope <= 2 ? rule.m_scope : 0);
    grid->addWidget(m_scope, 0, 0, 1, 2);
    m_onlyBank = new QCheckBox(uiText("Regel gilt nur für dieses Bankkonto:"), this);
    m_onlyBank->setObjectName(QStringLiteral("bankAccountCheck"));
    m_onlyBank->setChecked(rule.m_onlyBankAccount);
    m_bank = new CBitmapCombo(this);
    m_bank->setObjectName(QStringLiteral("bankAccountCombo"));
    // Empty entry with id 0, so accept() can tell when no bank account has been chosen.
    m_bank->addEntry(QString(), QIcon(), 0u);
    for (const CBankingKonto& account : TurnoverStore::LoadBankAccounts())
        m_bank->addEntry(fromAnsi(account.m_name), SymbolStrip::icon(account.m_symbol), account.m_id);
    m_bank->selectData(rule.m_bankAccount);
    grid->addWidget(m_onlyBank, 1, 0);
    grid->addWidget(m_bank, 1, 1);
    m_useAmount = new QCheckBox(uiText("Umsatzbetrag ist gleich:"), this);
    m_useAmount->setObjectName(QStringLiteral("amountCheck"));
    m_useAmount->setChecked(rule.m_useAmount);
    m_amount = new AmountField(this);
    m_amount->setObjectName(QStringLiteral("amountField"));
    // The amount is shown with the user's decimal separator followed by the rule's currency.
    m_amount->setText(
        fromAnsi(formatAmountPlain(rule.m_amount, GetAmountFormat().decimalSeparator) + " " + rule.m_currency));
    grid->addWidget(m_useAmount, 2, 0);
    grid->addWidget(m_amount, 2, 1);
    m_useCounter = new QCheckBox(uiText("Auftraggeber enthält diesen Text:"), this);
    m_useCounter->setObjectName(QStringLiteral("counterCheck"));
    m_useCounter->setChecked(rule.m_useCounter);
    m_counter = new QLineEdit(fromAnsi(rule.m_counterText), this);
    m_counter->setObjectName(QStringLiteral("counterEdit"));
    grid->addWidget(m_useCounter, 3, 0);
    grid->addWidget(m_counter, 3, 1);
    m_usePurpose = new QCheckBox(uiText("Verwendungszweck enthält diesen Text:"), this);
    m_usePurpose->setObjectName(QStringLiteral("purposeCheck"));
    m_usePurpose->setChecked(rule.m_usePurpose);
    m_purpose = new QLineEdit(fromAnsi(rule.m_purposeExpression), this);
    m_purpose->setObjectName(QStringLiteral("purposeEdit"));
    grid->addWidget(m_usePurpose, 4, 0);
    grid->addWidget(m_purpose, 4, 1);
    m_useExclusion = new QCheckBox(uiText("und Verwendung enthält NICHT diesen Text:"), this);
    m_useExclusion->setObjectName(QStringLiteral("exclusionCheck"));
    m_useExclusion->setChecked(rule.m_useExclusion);
    m_exclusion = new QLineEdit(fromAnsi(rule.m_exclusionExpression), this);
    m_exclusion->setObjectName(QStringLiteral("exclusionEdit"));
    grid->addWidget(m_useExclusion, 5, 0);
    grid->addWidget(m_exclusion, 5, 1);
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);

    layout->addWidget(makeMarkupLabel(QStringLiteral("<b>") + uiText("3. Wie wird der Umsatz verbucht?"), this));
    m_summary = new CHtmlTextCtrl(this);
    m_summary->setObjectName(QStringLiteral("summaryLink"));
    m_summary->setMinimumHeight(30);
    // Clicking the link in the booking summary opens the booking dialog.
    connect(m_summary, &CHtmlTextCtrl::linkActivated, this, &CRegelEditDlg::editBooking);
    layout->addWidget(m_summary);
    auto* help = makeMarkupLabel(fromAnsi(LoadText(253) + LoadText(254)), this);
    help->setObjectName(QStringLiteral("helpText"));
    layout->addWidget(help);
    addOkCancel(this, layout);
    // The summary is drawn from m_booking, not from the rule, so it always shows what OK would
    // store.
    updateSummary();
    setMinimumWidth(560);
    m_name->setFocus();
}

void CRegelEditDlg::updateSummary()
{
    m_summary->setMarkup(RuleSummaryText(m_booking));
}

void CRegelEditDlg::editBooking()
{
    // Works on a copy, so Cancel in the booking dialog leaves m_booking unchanged. Only an
    // accepted edit replaces it and redraws the summary.
    CRegel edited = m_booking;
    CRegelBuchenDlg dialog(edited, this);
    if (dialog.exec() == QDialog::Accepted) {
        m_booking = edited;
        updateSummary();
    }
}

// Fills the rule from the recognition widgets and from m_booking. It does not touch m_confirmed or
// fields this dialog does not show.
void CRegelEditDlg::collect(CRegel& rule) const
{
    rule.m_name = toAnsi(m_name->text().trimmed());
    rule.m_scope = m_scope->currentIndex();
    rule.m_onlyBankAccount = m_onlyBank->isChecked();
    rule.m_bankAccount = chosen(m_bank);
    rule.m_useAmount = m_useAmount->isChecked();
    int32_t amount = 0;
    std::string currency;
    // The amount and currency change only if the text parses. Otherwise the rule keeps its
    // previous m_amount and m_currency.
    if (ReadAmountWithCurrency(toAnsi(m_amount->text()), GetAmountFormat().decimalSeparator, amount, currency)) {
        // The sign is dropped, so a parsed -1250 is stored as 1250. Matching is on the absolute
        // amount.
        rule.m_amount = amount < 0 ? -amount : amount;
        // A text without a currency takes the format's default symbol.
        rule.m_currency = currency.empty() ? GetAmountFormat().symbol : currency;
    }
    rule.m_useCounter = m_useCounter->isChecked();
    rule.m_counterText = toAnsi(m_counter->text().trimmed());
    rule.m_usePurpose = m_usePurpose->isChecked();
    rule.m_purposeExpression = toAnsi(m_purpose->text().trimmed());
    rule.m_useExclusion = m_useExclusion->isChecked();
    rule.m_exclusionExpression = toAnsi(m_exclusion->text().trimmed());
    rule.m_method = m_booking.m_method;
    rule.m_account = m_booking.m_account;
    rule.m_transferAccount = m_booking.m_transferAccount;
    rule.m_category = m_booking.m_category;
    rule.m_feeCategory = m_booking.m_feeCategory;
    rule.m_person = m_booking.m_person;
    rule.m_note = m_booking.m_note;
    rule.m_feeNote = m_booking.m_feeNote;
    rule.m_useNote = m_booking.m_useNote;
    rule.m_useFeeNote = m_booking.m_useFeeNote;
}

void CRegelEditDlg::accept()
{
    // The name is required.
    if (m_name->text().trimmed().isEmpty())
        return (void)refuse(255, m_name);
    // At least one of the bank, amount, purpose or counter conditions must be on. The exclusion
    // text alone is not enough.
    if (!m_useAmount->isChecked() && !m_onlyBank->isChecked() && !m_usePurpose->isChecked() &&
        !m_useCounter->isChecked())
        return (void)refuse(256, nullptr);
    // Conditions that are on must have their value: a chosen bank account, a non-blank purpose or
    // counter text.
    if (m_onlyBank->isChecked() && !chosen(m_bank))
        return (void)refuse(256, m_bank, m_bank);
    if (m_usePurpose->isChecked() && m_purpose->text().trimmed().isEmpty())
        return (void)refuse(256, m_purpose);
    if (m_useCounter->isChecked() && m_counter->text().trimmed().isEmpty())
        return (void)refuse(257, m_counter);
    // With an incomplete booking part the booking dialog opens after the message. The dialog stays
    // open either way, so the user must press OK again.
    if (!RuleBookingComplete(m_booking)) {
        ShowMessageId(265, Info);
        editBooking();
        return;
    }
    collect(m_rule);
    // Every accepted edit marks the rule as confirmed.
    m_rule.m_confirmed = 1;
    QDialog::accept();
}

// Lists rules in recognition order. The owner reads changed() afterwards to learn whether the
// store was modified.
CRegelnDlg::CRegelnDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("rulesDialog"));
    setWindowTitle(uiText("Erkennungsregeln"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(makeMarkupLabel(QStringLiteral("<h1>") + uiText("Regeln zur automatischen Erkennung"), this));
    m_list = new CReorderableList(this);
    m_list->setObjectName(QStringLiteral("ruleList"));
    m_list->setImages(smallSymbolImages());
    const auto titles = RuleColumnTitles();
    m_list->setColumns({{fromAnsi(titles[0]), Qt::AlignLeft, 0},
                        {fromAnsi(titles[1]), Qt::AlignLeft, 0},
                        {fromAnsi(titles[2]), Qt::AlignLeft, 0}},
                       {20, 26, 20});
    connect(m_list, &CNewListCtrl3::rowActivated, this, &CRegelnDlg::edit);
    connect(m_list, &CNewListCtrl3::deletePressed, this, &CRegelnDlg::remove);
    // before is the drop row index and equals the row count when dropping past the last row. With
    // 3 rows, a drop at the end gives before == 3 and beforeId 0.
    connect(m_list, &CReorderableList::rowMoved, this, [this](int row, int before) {
        const uint32_t id = m_list->rowKey(row);
        const uint32_t beforeId = before < m_list->rowModel()->rowCount() ? m_list->rowKey(before) : 0;
        // On a successful move the list is refilled from the store and the moved rule reselected
        // by id, because its row number has changed.
        if (MoveRule(id, beforeId)) {
            m_changed = true;
            fill(id);
        }
    });
    layout->addWidget(m_list, 1);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* add = buttons->addButton(uiText("Hinzufügen"), QDialogButtonBox::ActionRole);
    add->setObjectName(QStringLiteral("addButton"));
    QPushButton* edit = buttons->addButton(uiText("Bearbeiten"), QDialogButtonBox::ActionRole);
    edit->setObjectName(QStringLiteral("editButton"));
    QPushButton* remove = buttons->addButton(uiText("Löschen"), QDialogButtonBox::ActionRole);
    remove->setObjectName(QStringLiteral("deleteButton"));
    QPushButton* close = buttons->addButton(uiText("Schliessen"), QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("closeButton"));
    connect(add, &QPushButton::clicked, this, &CRegelnDlg::add);
    connect(edit, &QPushButton::clicked, this, &CRegelnDlg::edit);
    connect(remove, &QPushButton::clicked, this, &CRegelnDlg::remove);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(620, 420);
    fill();
}

// Rebuilds all rows from RuleRows, keyed by rule id. The selection is restored by id only when
// selectId is non-zero and still present.
void CRegelnDlg::fill(uint32_t selectId)
{
    QVector<ListRow> rows;
    for (const RuleRow& row : RuleRows()) {
        ListRow out;
        out.key = row.id;
        out.image = row.symbol;
        for (const std::string& cell : row.cells)
            out.cells.append(fromAnsi(cell));
        rows.append(out);
    }
    m_list->rowModel()->setRows(rows);
    const int row = selectId ? m_list->rowModel()->findKey(selectId) : -1;
    if (row >= 0)
        m_list->selectOnly(row);
}

// A new rule goes through the same dialog as one learned from a turnover, with no turnover. Cancel
// stores nothing.
void CRegelnDlg::add()
{
    CRegel rule;
    if (!InitRuleFromTurnover(rule, nullptr, this))
        return;
    // Add assigns m_id, which then selects the new row.
    if (rule.Add()) {
        m_changed = true;
        fill(rule.m_id);
    }
}

// Only the first selected row is edited. The rule is read fresh from the store, and a failed read
// does nothing.
void CRegelnDlg::edit()
{
    const QVector<int> rows = m_list->selectedRowNumbers();
    if (rows.isEmpty())
        return;
    CRegel rule;
    if (!rule.Read(m_list->rowKey(rows.front())))
        return;
    CRegelEditDlg dialog(rule, this);
    // The list refreshes only when OK was pressed and the write succeeded.
    if (dialog.exec() == QDialog::Accepted && rule.Write()) {
        m_changed = true;
        fill(rule.m_id);
    }
}

void CRegelnDlg::remove()
{
    const QVector<int> rows = m_list->selectedRowNumbers();
    // Nothing happens with no selection or unless the user answers OK. The second button is the
    // default.
    if (rows.isEmpty() || ShowMessageId(271, MessageStyle::OkCancel | MessageStyle::IconQuestion |
                                                 MessageStyle::DefaultButton2) != MessageResult::Ok)
        return;
    // Each selected rule is read, its m_used cleared and written back. A rule that cannot be read
    // is skipped. The list is refilled afterwards without selection.
    for (const int row : rows) {
        CRegel rule;
        if (rule.Read(m_list->rowKey(row))) {
            rule.m_used = 0;
            rule.Write();
        }
    }
    fill();
}

bool InitRuleFromTurnover(CRegel& rule, const CBankingItem* item, QWidget* parent)
{
    // PrepareRule sets the defaults, drawing on item when given. CRegelnDlg::add passes null.
    PrepareRule(rule, item);
    CRegelEditDlg dialog(rule, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The defaults are stored only after OK. The caller still has to add the rule.
    StoreRuleDefaults(rule, item);
    return true;
}
