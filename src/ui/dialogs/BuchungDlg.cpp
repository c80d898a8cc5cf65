/*
 * Edits one CBuchung in place: the constructor builds the fields, fills the account, person,
 * category and standard-booking lists from master data, then shows the booking. Most user changes
 * go through the BookingEntry, which applies them to the booking and decides whether it may be
 * saved; the cheque check box and cleared button write the booking directly. The m_filling flag
 * stops combo signals caused by refilling from reaching the entry. Tabs and Ctrl keys switch the
 * kind and refill categories and standard bookings. OK feeds the typed text to the entry and
 * checks it; cancel compares the fields with a snapshot taken at opening. As the entry's host, the
 * dialog also opens the editors for new accounts, persons and currencies.
 */
#include "ui/dialogs/BuchungDlg.h"

#include "base/Amount.h"
#include "base/MessageSink.h"
#include "base/StringTable.h"
#include "ledger/AutoNotes.h"
#include "ledger/LedgerSession.h"
#include "ledger/MasterDataMaintenance.h"
#include "ledger/StandardBookings.h"
#include "store/Buchung.h"
#include "store/Konto.h"
#include "store/MasterData.h"
#include "store/Person.h"
#include "store/Stammdaten.h"
#include "store/StandardBuchung.h"
#include "store/Waehrung.h"
#include "ui/Theme.h"
#include "ui/UiText.h"
#include "ui/controls/BitmapCombo.h"
#include "ui/controls/CardList.h"
#include "ui/controls/ListRowMarkup.h"
#include "ui/controls/MyTabCtrl.h"
#include "ui/controls/PickerFields.h"
#include "ui/controls/SymbolStrip.h"
#include "ui/dialogs/GruppeWaehlenDlg.h"
#include "ui/dialogs/KontoEditDlg.h"
#include "ui/dialogs/LedgerDialogParts.h"
#include "ui/dialogs/PersonEditDlg.h"
#include "ui/dialogs/SplittenDlg.h"
#include "ui/dialogs/StandardEditDlg.h"
#include "ui/dialogs/StornoHinweisDlg.h"
#include "ui/dialogs/WaehrungEditDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Item data of the trailing "new account" entry of the account combo; accountChosen compares the
// chosen data with it to open the account editor instead of switching the account.
constexpr int kNewAccountData = 0;

// Splits a 0xRRGGBB value into its channels (0x3366CC gives 0x33, 0x66, 0xCC) and passes the
// colour through the theme for the screen background.
QColor rgbColour(uint32_t rgb)
{
    return Theme::groundOnScreen(QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF));
}

// The buddy takes the focus when the label's & mnemonic is pressed.
QLabel* fieldLabel(const QString& text, QWidget* buddy, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setBuddy(buddy);
    return label;
}

} // namespace

// The order matters: the entry must exist before buildControls reads its button texts, the combos
// must be filled before showBooking selects values in them, and the snapshot comes last so reject
// only sees later changes.
CBuchungDlg::CBuchungDlg(CBuchung& booking, QWidget* parent) : QDialog(parent), m_booking(booking)
{
    setObjectName(QStringLiteral("bookingDialog"));
    setWindowTitle(uiText("Buchen"));
    m_entry = std::make_unique<BookingEntry>(booking, static_cast<BookingEntryHost*>(this));
    // Read once; updateChequeControls shows the cheque controls only when this is set.
    m_chequeBook = CStammdaten().GetScheckbuch();
    buildControls();
    fillAccounts();
    fillPersons();
    // Clamps the kind into 1..3 before mapping it to a tab index, so kind 0 shows the first tab
    // and kind 5 the third.
    m_tabs->setSelectedIndex(std::clamp(m_booking.m_kind, 1, 3) - 1);
    fillCategories();
    fillStandardBookings();
    showBooking();
    applyKindLook();
    updateSplitButton();
    // The keys of the dialog must win over the fields' own (a line edit deletes a
    // character on Ctrl+D).
    for (QWidget* child : findChildren<QWidget*>()) {
        // Only widgets that exist at this point get the filter; eventFilter also checks that a
        // widget belongs to this window.
        child->installEventFilter(this);
    }
    // Taken after every fill so that the values the dialog opened with count as unchanged.
    m_openedState = fieldState();
    m_date->edit()->setFocus();
    m_date->edit()->selectAll();
}

CBuchungDlg::~CBuchungDlg() = default;

// Builds the account row, the kind tabs, the coloured entry panel with one grid row per field, the
// standard-booking panel and the bottom buttons, then sets the tab order and wires the signals.
void CBuchungDlg::buildControls()
{
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(8);

    auto* top = new QHBoxLayout;
    m_account = new CBitmapCombo(this);
    m_account->setObjectName(QStringLiteral("accountCombo"));
    top->addWidget(fieldLabel(uiText("&Konto:"), m_account, this));
    top->addWidget(m_account, 1);
    layout->addLayout(top);

    m_tabs = new CMyTabCtrl(this);
    m_tabs->setObjectName(QStringLiteral("kindTabs"));
    // mid(5) drops the five characters of the "<tab>" prefix; the tab at index i stands for kind
    // i+1.
    m_tabs->setText(plainListText(uiText("<tab>Einnahme|Ausgabe|Umbuchen").mid(5)));
    constexpr int KindKeysId = 92002;
    m_tabs->setToolTip(fromAnsi(LoadText(KindKeysId)));
    layout->addWidget(m_tabs);

    auto* body = new QHBoxLayout;
    m_panel = new QFrame(this);
    m_panel->setObjectName(QStringLiteral("entryPanel"));
    auto* grid = new QGridLayout(m_panel);
    grid->setContentsMargins(12, 12, 12, 12);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    // Incremented as each grid row is placed, so rows can be inserted or reordered without
    // renumbering.
    int row = 0;

    m_date = new DateField(m_panel);
    m_date->setObjectName(QStringLiteral("dateField"));
    grid->addWidget(fieldLabel(uiText("&Datum:"), m_date->edit(), m_panel), row, 0);
    grid->addWidget(m_date, row++, 1);

    m_category = new CBitmapCombo(m_panel);
    m_category->setObjectName(QStringLiteral("categoryCombo"));
    m_chooseCategory = new LinkButton(uiText("Wählen..."), m_panel);
    m_chooseCategory->setObjectName(QStringLiteral("chooseCategoryLink"));
    grid->addWidget(fieldLabel(uiText("&Rubrik:"), m_category, m_panel), row, 0);
    grid->addWidget(m_category, row, 1);
    grid->addWidget(m_chooseCategory, row++, 2);

    m_note = new QComboBox(m_panel);
    m_note->setObjectName(QStringLiteral("noteCombo"));
    // NoInsert keeps typed notes out of the list, which holds only the auto notes from
    // showBooking.
    m_note->setEditable(true);
    m_note->setInsertPolicy(QComboBox::NoInsert);
    m_note->setMaxVisibleItems(15);
    m_note->lineEdit()->setMaxLength(CBuchung::MaxNoteLength);
    grid->addWidget(fieldLabel(uiText("&Notiz:"), m_note, m_panel), row, 0);
    grid->addWidget(m_note, row++, 1, 1, 2);

    m_amount = new AmountField(m_panel);
    m_amount->setObjectName(QStringLiteral("amountField"));
    m_conversion = new LinkButton(QString(), m_panel);
    m_conversion->setObjectName(QStringLiteral("conversionLink"));
    // Stays hidden until updateConversion has a conversion text to show.
    m_conversion->hide();
    grid->addWidget(fieldLabel(uiText("&Betrag:"), m_amount->edit(), m_panel), row, 0);
    grid->addWidget(m_amount, row, 1);
    grid->addWidget(m_conversion, row++, 2);

    m_person = new CBitmapCombo(m_panel);
    m_person->setObjectName(QStringLiteral("personCombo"));
    m_personLabel = fieldLabel(uiText("&Person:"), m_person, m_panel);
    grid->addWidget(m_personLabel, row, 0);
    grid->addWidget(m_person, row++, 1);

    m_target = new CBitmapCombo(m_panel);
    m_target->setObjectName(QStringLiteral("targetCombo"));
    m_targetLabel = fieldLabel(uiText("Auf dieses Konto &umbuchen:"), m_target, m_panel);
    grid->addWidget(m_targetLabel, row, 0);
    grid->addWidget(m_target, row++, 1);

    m_cheque = new QCheckBox(m_panel);
    m_cheque->setObjectName(QStringLiteral("chequeCheckBox"));
    m_chequeNumber = new QLineEdit(m_panel);
    m_chequeNumber->setObjectName(QStringLiteral("chequeNumberEdit"));
    m_chequeNumber->setMaxLength(CBuchung::MaxChequeNumberLength);
    m_chequeNumberLabel = fieldLabel(uiText("Scheck-Nr.:"), m_chequeNumber, m_panel);
    m_chequeCleared = new QPushButton(m_panel);
    m_chequeCleared->setObjectName(QStringLiteral("chequeClearedButton"));
    // Without auto-default this button never becomes the default when focused, so Return still
    // reaches OK.
    m_chequeCleared->setAutoDefault(false);
    auto* chequeRow = new QHBoxLayout;
    chequeRow->addWidget(m_chequeNumberLabel);
    chequeRow->addWidget(m_chequeNumber, 1);
    chequeRow->addWidget(m_chequeCleared);
    grid->addWidget(m_cheque, row, 0);
    grid->addLayout(chequeRow, row++, 1, 1, 2);

    m_remember = new QCheckBox(uiText("Als Standardbuchung &merken"), m_panel);
    m_remember->setObjectName(QStringLiteral("rememberCheckBox"));
    grid->addWidget(m_remember, row++, 1, 1, 2);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(row, 1);
    body->addWidget(m_panel, 3);

    m_standardPanel = new QWidget(this);
    auto* standardLayout = new QVBoxLayout(m_standardPanel);
    standardLayout->setContentsMargins(0, 0, 0, 0);
    auto* standardTitle = new QLabel(QStringLiteral("<b>%1</b>").arg(uiText("Standardbuchungen")), m_standardPanel);
    m_standards = new CCardList(m_standardPanel);
    m_standards->setObjectName(QStringLiteral("standardList"));
    m_standards->setContextMenuPolicy(Qt::CustomContextMenu);
    standardTitle->setBuddy(m_standards);
    m_takeStandard = new QPushButton(uiText("<< Übernehmen"), m_standardPanel);
    m_takeStandard->setObjectName(QStringLiteral("takeStandardButton"));
    m_takeStandard->setAutoDefault(false);
    m_removeStandard = new QPushButton(uiText("&Entfernen"), m_standardPanel);
    m_removeStandard->setObjectName(QStringLiteral("removeStandardButton"));
    m_removeStandard->setAutoDefault(false);
    auto* standardButtons = new QHBoxLayout;
    standardButtons->addWidget(m_takeStandard);
    standardButtons->addWidget(m_removeStandard);
    standardLayout->addWidget(standardTitle);
    standardLayout->addWidget(m_standards, 1);
    standardLayout->addLayout(standardButtons);
    body->addWidget(m_standardPanel, 2);
    layout->addLayout(body, 1);

    auto* bottom = new QHBoxLayout;
    m_split = new QPushButton(this);
    m_split->setObjectName(QStringLiteral("splitButton"));
    m_split->setAutoDefault(false);
    m_ok = new QPushButton(plainText(m_entry->okButtonText()), this);
    m_ok->setObjectName(QStringLiteral("okButton"));
    m_ok->setDefault(true);
    // A "<b>" prefix in the entry's OK text makes the button bold; rfind at position 0 is a prefix
    // test.
    if (m_entry->okButtonText().rfind("<b>", 0) == 0) {
        QFont bold = m_ok->font();
        bold.setBold(true);
        m_ok->setFont(bold);
    }
    m_cancel = new QPushButton(plainText(m_entry->cancelButtonText()), this);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    m_cancel->setAutoDefault(false);
    bottom->addWidget(m_split);
    bottom->addStretch(1);
    bottom->addWidget(m_ok);
    bottom->addWidget(m_cancel);
    layout->addLayout(bottom);

    // The way a series is typed: date, category, note, amount, then Return. The account
    // and the kind come before the date, so Shift+Tab from the date reaches the kind; the
    // links and the standard bookings follow the buttons.
    m_tabs->setFocusPolicy(Qt::TabFocus);
    // Chained pair by pair; each widget's Tab moves to the next one in the list.
    const QList<QWidget*> order = {m_account,        m_tabs,       m_date->edit(), m_category,     m_note,
                                   m_amount->edit(), m_person,     m_target,       m_cheque,       m_chequeNumber,
                                   m_chequeCleared,  m_remember,   m_ok,           m_cancel,       m_split,
                                   m_chooseCategory, m_conversion, m_standards,    m_takeStandard, m_removeStandard};
    for (int i = 0; i + 1 < order.size(); ++i) {
        setTabOrder(order[i], order[i + 1]);
    }

    // Tab index 0..2 becomes kind 1..3.
    connect(m_tabs, &CMyTabCtrl::clicked, this, [this] { chooseKind(m_tabs->selectedIndex() + 1); });
    connect(m_account, &QComboBox::activated, this, &CBuchungDlg::accountChosen);
    // Ignored while the combo is refilled; after the entry takes the category the note edit shows
    // whatever note the booking now holds.
    connect(m_category, &QComboBox::currentIndexChanged, this, [this] {
        if (m_filling) {
            return;
        }
        m_entry->setCategory(m_category->currentData().toUInt());
        m_note->setEditText(fromAnsi(m_booking.m_note));
    });
    connect(m_chooseCategory, &QPushButton::clicked, this, &CBuchungDlg::chooseCategory);
    // textEdited fires only on typing, not on setEditText, so notes shown by the dialog do not
    // flow back into the entry.
    connect(m_note->lineEdit(), &QLineEdit::textEdited, this,
            [this](const QString& text) { m_entry->setNote(toAnsi(text)); });
    // Both the end of editing and a calculator result go through amountLeft.
    connect(m_amount, &AmountField::editingFinished, this, &CBuchungDlg::amountLeft);
    connect(m_amount, &AmountField::calculated, this, &CBuchungDlg::amountLeft);
    // Looks up the entry's currency by code; a zero id or a failed read edits nothing, an accepted
    // edit is saved, and the link text is refreshed in every case.
    connect(m_conversion, &QPushButton::clicked, this, [this] {
        const CurrencyEntry& found = GetMasterData().currencies.findCode(m_entry->currencyCode());
        CWaehrung currency;
        if (found.id && currency.Read(found.id) && editCurrency(currency)) {
            MasterDataMaintenance().saveCurrency(currency);
        }
        updateConversion();
    });
    connect(m_person, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling) {
            m_entry->setPerson(m_person->currentData().toUInt());
        }
    });
    connect(m_target, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling) {
            // The combo data is id*256+symbol, so dividing by 256 gives the id: account 7 with
            // symbol 3 is stored as 1795 and yields 7.
            m_entry->setTarget(m_target->currentData().toUInt() / 256);
        }
    });
    connect(m_cheque, &QCheckBox::toggled, this, [this](bool on) {
        // Written straight into the booking, not through the entry.
        m_booking.m_cheque = on ? 1 : 0;
        updateChequeControls();
    });
    connect(m_chequeCleared, &QPushButton::clicked, this, [this] {
        // Flips the cleared flag between 0 and 1.
        m_booking.m_chequeCleared = m_booking.m_chequeCleared ? 0 : 1;
        updateChequeControls();
    });
    connect(m_remember, &QCheckBox::toggled, this, [this](bool on) { m_entry->setRememberAsStandard(on); });
    connect(m_standards, &CCardList::rowActivated, this, &CBuchungDlg::takeStandard);
    connect(m_standards, &CCardList::deletePressed, this, &CBuchungDlg::deleteStandards);
    // Take needs a current row; remove also needs a booking not taken from a banking turnover, the
    // same rule deleteStandards keeps.
    connect(m_standards->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        const bool selected = m_standards->currentRowNumber() >= 0;
        m_takeStandard->setEnabled(selected);
        m_removeStandard->setEnabled(selected && m_booking.m_bankingItemId == 0);
    });
    connect(m_takeStandard, &QPushButton::clicked, this, &CBuchungDlg::takeStandard);
    connect(m_removeStandard, &QPushButton::clicked, this, &CBuchungDlg::deleteStandards);
    // No menu without a current row.
    connect(m_standards, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        if (m_standards->currentRowNumber() < 0) {
            return;
        }
        QMenu menu(this);
        menu.addAction(uiText("Über&nehmen"), this, &CBuchungDlg::takeStandard);
        menu.addAction(uiText("&Bearbeiten"), this, &CBuchungDlg::editStandard);
        menu.addAction(uiText("&Löschen"), this, &CBuchungDlg::deleteStandards);
        menu.exec(m_standards->viewport()->mapToGlobal(pos));
    });
    // The split dialog works through the entry; afterwards the field shows the new total, or stays
    // empty when the booking amount is zero.
    connect(m_split, &QPushButton::clicked, this, [this] {
        CSplittenDlg dialog(*m_entry, this);
        dialog.exec();
        m_amount->setText(m_booking.m_amount ? fromAnsi(m_entry->amountText()) : QString());
        updateSplitButton();
    });
    connect(m_ok, &QPushButton::clicked, this, &CBuchungDlg::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    m_takeStandard->setEnabled(false);
    m_removeStandard->setEnabled(false);
    setMinimumSize(760, 440);
}

// Fills the account and target combos with the same entries, each with data id*256 plus the low
// byte of the symbol. A negative symbol counts as 0 (id 12, symbol -1 gives 3072); symbol 300
// keeps 300&0xFF = 44. Only the account combo gets the trailing "new account" entry. The old
// m_filling value is restored so nested fills keep the caller's state.
void CBuchungDlg::fillAccounts()
{
    const bool old = m_filling;
    m_filling = true;
    m_account->clear();
    m_target->clear();
    for (const AccountEntry& account : GetMasterData().accounts.entries()) {
        const QVariant data = account.id * 256u + static_cast<uint32_t>(std::max(account.symbol, 0) & 0xFF);
        m_account->addEntry(fromAnsi(account.name), SymbolStrip::icon(account.symbol), data);
        m_target->addEntry(fromAnsi(account.name), SymbolStrip::icon(account.symbol), data);
    }
    m_account->addEntry(QStringLiteral("<gray>") + idTextOr(152, "Neues Konto anlegen..."), QIcon(), kNewAccountData);
    m_filling = old;
}

// Lists every person; the combo and its label are shown only when the entry says persons are
// chosen.
void CBuchungDlg::fillPersons()
{
    const bool old = m_filling;
    m_filling = true;
    m_person->clear();
    for (const PersonEntry& person : GetMasterData().persons.entries()) {
        m_person->addEntry(fromAnsi(person.name), SymbolStrip::icon(person.symbol), person.id);
    }
    const bool show = BookingEntry::showPersonChooser();
    m_person->setVisible(show);
    m_personLabel->setVisible(show);
    m_filling = old;
}

// Lists the entry's category choices for the current kind; when the booking's category is not
// among them the first entry is shown instead.
void CBuchungDlg::fillCategories()
{
    const bool old = m_filling;
    m_filling = true;
    m_category->clear();
    for (const BookingEntry::Choice& choice : m_entry->categoryChoices()) {
        m_category->addEntry(fromAnsi(choice.text), SymbolStrip::icon(choice.symbol), choice.id);
    }
    if (!m_category->selectData(m_booking.m_category)) {
        m_category->setCurrentIndex(0);
    }
    m_filling = old;
}

// Lists the standard bookings of the booking's kind; the buttons are disabled because the refill
// leaves no selection.
void CBuchungDlg::fillStandardBookings()
{
    QVector<CardRow> rows;
    for (const StandardBookings::Item& item : StandardBookings::listForKind(m_booking.m_kind)) {
        rows.append({fromAnsi(item.text), SymbolStrip::icon(item.symbol), item.id});
    }
    m_standards->setRows(rows);
    m_takeStandard->setEnabled(false);
    m_removeStandard->setEnabled(false);
}

// Copies the booking into all fields under m_filling, so no change goes back into the entry. The
// combo data is rebuilt the same way fillAccounts builds it (id*256 plus symbol low byte),
// otherwise selectData would find no match.
void CBuchungDlg::showBooking()
{
    const bool old = m_filling;
    m_filling = true;
    m_date->setDate(m_booking.m_date);
    m_account->selectData(
        m_booking.m_account * 256u +
        static_cast<uint32_t>(std::max(GetMasterData().accounts.find(m_booking.m_account).symbol, 0) & 0xFF));
    m_lastAccount = m_booking.m_account;
    m_target->selectData(
        m_booking.m_targetAccount * 256u +
        static_cast<uint32_t>(std::max(GetMasterData().accounts.find(m_booking.m_targetAccount).symbol, 0) & 0xFF));
    // A transfer without a target shows an empty target combo, so the user must pick one.
    if (m_booking.m_kind == BookingKind::Transfer && m_booking.m_targetAccount == 0) {
        m_target->setCurrentIndex(-1);
    }
    if (!m_category->selectData(m_booking.m_category)) {
        m_category->setCurrentIndex(0);
    }
    m_person->selectData(m_booking.m_person);

    m_note->clear();
    for (const std::string& note : AutoNotes::notes()) {
        m_note->addItem(fromAnsi(note));
    }
    // Inline, case-insensitive completion from the auto-notes list just filled in.
    auto* completer = new QCompleter(m_note->model(), m_note);
    completer->setCompletionMode(QCompleter::InlineCompletion);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    m_note->setCompleter(completer);
    m_note->setEditText(fromAnsi(m_booking.m_note));

    // A new booking starts with an empty amount field rather than a zero to type over.
    m_amount->setText(m_booking.m_amount == 0 && m_entry->isNew() ? QString() : fromAnsi(m_entry->amountText()));
    m_cheque->setChecked(m_booking.m_cheque != 0);
    m_chequeNumber->setText(fromAnsi(m_booking.m_chequeNumber));
    // A booking taken from a banking turnover hides the standard panel and the remember box.
    const bool fromTurnover = m_booking.m_bankingItemId != 0;
    m_standardPanel->setVisible(!fromTurnover);
    m_remember->setVisible(!fromTurnover);
    m_filling = old;
    // Run after m_filling is restored, outside the silent fill.
    updateConversion();
    updateChequeControls();
}

void CBuchungDlg::chooseKind(int kind)
{
    // Kinds outside 1..3 are ignored.
    if (kind < 1 || kind > 3) {
        return;
    }
    m_tabs->setSelectedIndex(kind - 1);
    // The same kind with categories already filled only refreshes the look; otherwise the entry
    // changes the kind and categories, standards and note are refilled.
    if (kind == m_booking.m_kind && m_category->count() > 0) {
        applyKindLook();
        return;
    }
    m_entry->setKind(kind);
    fillCategories();
    fillStandardBookings();
    m_note->setEditText(fromAnsi(m_booking.m_note));
    applyKindLook();
}

void CBuchungDlg::applyKindLook()
{
    // The panel takes the colour of the current kind while each tab keeps the colour of its own
    // kind; the target row shows only for transfers.
    const QColor colour = rgbColour(BookingEntry::kindColor(m_booking.m_kind));
    m_panel->setStyleSheet(
        QStringLiteral("QFrame#entryPanel { background: %1; border-radius: 8px; }").arg(colour.name()));
    for (int i = 0; i < 3; ++i) {
        m_tabs->setTabColour(i, rgbColour(BookingEntry::kindColor(i + 1)));
    }
    const bool transfer = m_booking.m_kind == BookingKind::Transfer;
    m_target->setVisible(transfer);
    m_targetLabel->setVisible(transfer);
    if (transfer && m_booking.m_targetAccount == 0) {
        m_target->setCurrentIndex(-1);
    }
    updateChequeControls();
}

void CBuchungDlg::updateChequeControls()
{
    m_cheque->setVisible(m_chequeBook);
    // Income uses the "received" wording, both other kinds the "paid" wording.
    m_cheque->setText(m_booking.m_kind == BookingKind::Income ? idTextOr(344, "Als Scheck erhalten")
                                                              : idTextOr(345, "Mit Scheck bezahlt"));
    // Number and cleared button show only when cheques are in use and the box is checked.
    const bool details = m_chequeBook && m_cheque->isChecked();
    m_chequeNumberLabel->setVisible(details);
    m_chequeNumber->setVisible(details);
    m_chequeCleared->setVisible(details);
    m_chequeCleared->setText(m_booking.m_chequeCleared ? idTextOr(348, "Gebucht") : idTextOr(347, "Offen"));
}

void CBuchungDlg::updateConversion()
{
    const std::string text = m_entry->conversionText();
    // An empty text hides the link.
    m_conversion->setVisible(!text.empty());
    m_conversion->setText(plainText(text));
}

void CBuchungDlg::updateSplitButton()
{
    m_split->setText(plainText(BookingEntry::splitButtonText()));
    // A non-zero split remainder in the session marks the button bold and orange.
    const bool active = LedgerSession::splitRemainder() != 0;
    m_split->setStyleSheet(active ? QStringLiteral("QPushButton { font-weight: bold; color: %1; }")
                                        .arg(Theme::textOnScreen(QColor(0xb3, 0x59, 0x00)).name())
                                  : QString());
}

// An empty field sets the amount to zero; unreadable text is left as typed and changes nothing.
// Readable text is accepted, the entry leaves the field, and the field shows the amount as the
// entry formats it.
void CBuchungDlg::amountLeft()
{
    const QString text = m_amount->text().trimmed();
    if (text.isEmpty()) {
        m_entry->setAmountText("0");
        updateConversion();
        return;
    }
    if (!m_entry->setAmountText(toAnsi(text))) {
        return;
    }
    m_entry->leaveAmountField();
    m_amount->setText(fromAnsi(m_entry->amountText()));
    updateConversion();
}

// Regular entries give the account id as data/256. The "new account" entry opens the editor; only
// an accepted account with a non-zero id is refilled and chosen. showBooking runs in both cases,
// so after a cancel the combo leaves the "new account" entry and shows the booking's account
// again.
void CBuchungDlg::accountChosen()
{
    const uint32_t data = m_account->currentData().toUInt();
    if (data != kNewAccountData) {
        m_entry->setAccount(data / 256);
        m_lastAccount = data / 256;
        return;
    }
    CKonto account;
    if (CKontoEditDlg(account, true, this).exec() == QDialog::Accepted && account.m_id != 0) {
        fillAccounts();
        m_entry->setAccount(account.m_id);
        m_lastAccount = account.m_id;
    }
    showBooking();
}

// Categories are refilled when the chooser changed them, even when it was cancelled; the chosen id
// is taken only on OK.
void CBuchungDlg::chooseCategory()
{
    CGruppeWaehlenDlg dialog(m_booking.m_kind, m_booking.m_category, this);
    const bool chosen = dialog.exec() == QDialog::Accepted;
    if (dialog.categoriesChanged() || chosen) {
        if (chosen) {
            m_entry->setCategory(dialog.chosenId());
        }
        fillCategories();
        m_note->setEditText(fromAnsi(m_booking.m_note));
    }
    m_category->setFocus();
}

// Applying a standard can change category, note and amount, so categories are refilled and the
// booking shown again; the amount is then selected for typing over.
void CBuchungDlg::takeStandard()
{
    const int row = m_standards->currentRowNumber();
    if (row < 0) {
        return;
    }
    m_entry->applyStandard(m_standards->rowKey(row));
    fillCategories();
    showBooking();
    m_amount->edit()->setFocus();
    m_amount->edit()->selectAll();
}

// Refused for bookings taken from a turnover; the list is refilled only when removeAsked reports a
// removal.
void CBuchungDlg::deleteStandards()
{
    if (m_booking.m_bankingItemId != 0) {
        return;
    }
    const QVector<quint32> keys = m_standards->selectedKeys();
    if (keys.isEmpty()) {
        return;
    }
    if (StandardBookings::removeAsked(std::vector<uint32_t>(keys.begin(), keys.end()))) {
        fillStandardBookings();
    }
}

// Nothing opens when the standard cannot be read; the list is refilled only after an accepted
// edit.
void CBuchungDlg::editStandard()
{
    const int row = m_standards->currentRowNumber();
    if (row < 0) {
        return;
    }
    CStandardBuchung standard;
    if (!standard.Read(m_standards->rowKey(row))) {
        return;
    }
    if (CStandardEditDlg(standard, this).exec() == QDialog::Accepted) {
        fillStandardBookings();
    }
}

// Moves the focus to the field a failed check names; the target popup opens only when the dialog
// is visible.
void CBuchungDlg::focusControl(EntryControl control)
{
    switch (control) {
    case EntryControl::Date:
        m_date->edit()->setFocus();
        m_date->edit()->selectAll();
        break;
    case EntryControl::Amount:
        m_amount->edit()->setFocus();
        m_amount->edit()->selectAll();
        break;
    case EntryControl::Account:
        m_account->setFocus();
        break;
    case EntryControl::Person:
        m_person->setFocus();
        break;
    case EntryControl::Target:
        m_target->setFocus();
        if (isVisible()) {
            m_target->showPopup();
        }
        break;
    case EntryControl::Category:
        m_category->setFocus();
        break;
    case EntryControl::Note:
        m_note->setFocus();
        break;
    case EntryControl::None:
        break;
    }
}

void CBuchungDlg::accept()
{
    // The date and amount go in as text so the entry's checks can name unreadable input.
    m_entry->setDateText(toAnsi(m_date->edit()->text().trimmed()));
    const QString amount = m_amount->text().trimmed();
    if (amount.isEmpty()) {
        m_entry->setAmountText("0");
    } else if (!m_entry->setAmountText(toAnsi(amount)) && !m_entry->amountTooLarge()) {
        // Unreadable input counts as no amount, so the amount check names the field; a
        // number that is too large gets its own message from the checks.
        m_entry->setAmountText("0");
    }
    // Note and cheque number are trimmed and written straight into the booking.
    m_booking.m_note = toAnsi(m_note->currentText().trimmed());
    m_booking.m_chequeNumber = toAnsi(m_chequeNumber->text().trimmed());
    // A transfer with no target chosen gets target 0 so the check reports it.
    if (m_booking.m_kind == BookingKind::Transfer && m_target->currentIndex() < 0) {
        m_entry->setTarget(0);
    }
    if (!m_entry->ok()) {
        focusControl(m_entry->focus());
        // When the booking amount is zero the field gets back the text as typed, so the user can
        // correct it.
        m_amount->setText(m_booking.m_amount == 0 ? amount : fromAnsi(m_entry->amountText()));
        updateConversion();
        return;
    }
    updateSplitButton();
    QDialog::accept();
}

bool CBuchungDlg::handleDialogKey(const QKeyEvent* key)
{
    // The keypad flag is masked so Ctrl with keypad digits acts like the main keys.
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    if (key->key() == Qt::Key_Tab && modifiers == Qt::ControlModifier) {
        // Next kind in a cycle: 1 goes to 2, 2 to 3, 3 to 1.
        chooseKind(m_booking.m_kind % 3 + 1);
        return true;
    }
    if ((key->key() == Qt::Key_Backtab || key->key() == Qt::Key_Tab) &&
        modifiers == (Qt::ControlModifier | Qt::ShiftModifier)) {
        // Previous kind: (kind+1)%3+1 takes 1 to 3, 2 to 1, 3 to 2. Ctrl+Shift+Tab can arrive as
        // Backtab or as Tab.
        chooseKind((m_booking.m_kind + 1) % 3 + 1);
        return true;
    }
    if (modifiers != Qt::ControlModifier) {
        return false;
    }
    switch (key->key()) {
    case Qt::Key_1:
    case Qt::Key_2:
    case Qt::Key_3:
        // Key_1..Key_3 minus Key_0 gives kind 1..3.
        chooseKind(key->key() - Qt::Key_0);
        return true;
    case Qt::Key_D:
        m_date->pickDate();
        return true;
    case Qt::Key_R:
        m_amount->openCalculator();
        return true;
    default:
        return false;
    }
}

bool CBuchungDlg::eventFilter(QObject* watched, QEvent* event)
{
    // Only the dialog's own fields: a calendar or message box opened from here has
    // keys of its own.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == this && handleDialogKey(static_cast<QKeyEvent*>(event))) {
        return true;
    }
    if (event->type() == QEvent::ShortcutOverride && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == this) {
        // Ctrl+D and friends arrive as key presses here, not as shortcuts of the window.
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->modifiers() & Qt::ControlModifier) && (key->key() == Qt::Key_D || key->key() == Qt::Key_R ||
                                                         key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)) {
            // Accepting the override makes Qt send these keys on as key presses, which the first
            // check then handles.
            event->accept();
            return true;
        }
    }
    if (watched == m_tabs && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Left || key == Qt::Key_Right) {
            const int step = key == Qt::Key_Left ? -1 : 1;
            // Arrow keys on the tabs wrap around: kind 1 with Left gives (0-1+3)%3+1 = 3, kind 3
            // with Right gives (2+1+3)%3+1 = 1.
            chooseKind((m_booking.m_kind - 1 + step + 3) % 3 + 1);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Keys that reach the dialog itself, not through a filtered field.
void CBuchungDlg::keyPressEvent(QKeyEvent* event)
{
    if (handleDialogKey(event)) {
        return;
    }
    QDialog::keyPressEvent(event);
}

QString CBuchungDlg::fieldState() const
{
    // What the user typed or chose himself: a look at another kind tab changes the kind,
    // the category and the prefilled note, but loses nothing worth a question.
    const QString note = m_note->currentText();
    const bool prefilled = !m_entry->lastPrefill().empty() && note == fromAnsi(m_entry->lastPrefill());
    const QStringList parts = {
        m_date->edit()->text(),
        m_account->currentData().toString(),
        prefilled ? QString() : note,
        m_amount->text(),
        m_person->currentData().toString(),
        m_target->currentData().toString(),
        QString::number(m_cheque->isChecked()),
        m_chequeNumber->text(),
        QString::number(m_booking.m_chequeCleared),
        QString::number(m_remember->isChecked()),
    };
    // The unit separator keeps field boundaries apart, so text moving from one field to another
    // still changes the state.
    return parts.join(QChar(0x1F));
}

void CBuchungDlg::reject()
{
    constexpr int DiscardQuestionId = 92001;
    // Asks only when the fields differ from the opening snapshot; the second button is the
    // default, and any answer but Yes keeps the dialog open.
    if (fieldState() != m_openedState &&
        ShowMessageId(DiscardQuestionId, MessageStyle::YesNo | MessageStyle::IconQuestion |
                                             MessageStyle::DefaultButton2) != MessageResult::Yes) {
        return;
    }
    QDialog::reject();
}

// Host callbacks for the entry: each opens its editor modally and reports whether it was accepted.
bool CBuchungDlg::editNewAccount(CKonto& account)
{
    return CKontoEditDlg(account, false, this).exec() == QDialog::Accepted;
}

bool CBuchungDlg::editNewPerson(CPerson& person)
{
    return CPersonEditDlg(person, false, this).exec() == QDialog::Accepted;
}

int CBuchungDlg::negativeAmountHint(const std::string& text, bool& dontShowAgain)
{
    CStornoHinweisDlg hint(fromAnsi(text), this);
    const int result = hint.exec();
    // The "don't show again" choice is passed back whatever button closed the hint.
    dontShowAgain = hint.dontShowAgain();
    // Maps the hint's result to the message result the entry expects: accepted gives Ok, anything
    // else Cancel.
    return result == QDialog::Accepted ? MessageResult::Ok : MessageResult::Cancel;
}

bool CBuchungDlg::editCurrency(CWaehrung& currency)
{
    return CWaehrungEditDlg(currency, false, this).exec() == QDialog::Accepted;
}
