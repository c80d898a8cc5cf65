/*
 * Implements the standing-order editor over a CBuchung held by reference and a BookingEntry model
 * built on that order. The constructor builds the controls, fills the account, target and person
 * choosers, selects the tab for the order's kind, fills the categories for that kind and shows the
 * order's fields. From then on, control signals push each change into the entry model, except
 * while m_filling is set, so refilling a list programmatically writes nothing back. accept()
 * copies the fields into the order with takeFields() and loops over StandingOrderListModel::check:
 * on a problem it focuses the control concerned, and for negative or retroactive orders it asks
 * the user before accepting.
 */
#include "ui/dialogs/DauerEditDlg.h"

#include "base/DateFormat.h"
#include "base/MessageSink.h"
#include "base/StringTable.h"
#include "ledger/AutoNotes.h"
#include "ledger/BookingEntry.h"
#include "ledger/StandingOrderListModel.h"
#include "store/Buchung.h"
#include "store/MasterData.h"
#include "store/Stammdaten.h"
#include "ui/Theme.h"
#include "ui/UiText.h"
#include "ui/controls/BitmapCombo.h"
#include "ui/controls/ListRowMarkup.h"
#include "ui/controls/MyTabCtrl.h"
#include "ui/controls/PickerFields.h"
#include "ui/controls/SymbolStrip.h"
#include "ui/dialogs/GruppeWaehlenDlg.h"
#include "ui/dialogs/StornoHinweisDlg.h"

#include <QComboBox>
#include <QCompleter>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>

namespace {

// The style shared by all plain validation messages in accept().
constexpr unsigned InfoStyle = MessageStyle::Ok | MessageStyle::IconInformation;
constexpr int NoAccountId = 197;
constexpr int NoPersonId = 198;
constexpr int NoTargetId = 182;
constexpr int SameTargetId = 183;
constexpr int NoNextDateId = 201;
constexpr int ZeroAmountId = 177;
constexpr int RetroactiveId = 208;

// Unpacks a 0xRRGGBB value into its three bytes, e.g. 0x336699 gives red 51, green 102, blue 153,
// and passes the colour to the theme for on-screen use.
QColor rgbColour(uint32_t rgb)
{
    return Theme::groundOnScreen(QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF));
}

QLabel* fieldLabel(const QString& text, QWidget* buddy, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setBuddy(buddy);
    return label;
}

uint32_t accountData(uint32_t id)
{
    // Packs the account id with the low byte of its symbol, a negative symbol counting as 0. For
    // example, id 5 with symbol 3 gives 5*256+3 = 1283, and the handlers recover the id as
    // 1283/256 = 5. showOrder depends on this exact value to find an account again.
    return id * 256u + static_cast<uint32_t>(std::max(GetMasterData().accounts.find(id).symbol, 0) & 0xFF);
}

} // namespace

CDauerEditDlg::CDauerEditDlg(CBuchung& order, QWidget* parent) : QDialog(parent), m_order(order)
{
    setObjectName(QStringLiteral("standingOrderDialog"));
    setWindowTitle(uiText("Dauerauftrag"));
    m_entry = std::make_unique<BookingEntry>(order);
    buildControls();
    fillChoosers();
    // Kinds outside 1..3 are clamped, so a kind of 0 shows the first tab and a kind of 5 shows the
    // third.
    m_tabs->setSelectedIndex(std::clamp(m_order.m_kind, 1, 3) - 1);
    // Categories are filled after the kind is set, because the entry model's choices depend on
    // that kind.
    fillCategories();
    showOrder();
    applyKindLook();
    m_amount->edit()->setFocus();
}

CDauerEditDlg::~CDauerEditDlg()
{
    // Hiding the dialog on the way out moves the focus, and the amount field would report
    // its editing finished to an entry model that is already gone.
    m_amount->disconnect(this);
}

void CDauerEditDlg::buildControls()
{
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(8);

    m_tabs = new CMyTabCtrl(this);
    m_tabs->setObjectName(QStringLiteral("kindTabs"));
    // mid(5) strips the "<tab>" prefix, leaving the bar-separated tab names.
    m_tabs->setText(plainListText(uiText("<tab>Einnahme|Ausgabe|Umbuchen").mid(5)));
    layout->addWidget(m_tabs);

    m_panel = new QFrame(this);
    m_panel->setObjectName(QStringLiteral("entryPanel"));
    auto* grid = new QGridLayout(m_panel);
    grid->setContentsMargins(12, 12, 12, 12);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    int row = 0;

    m_account = new CBitmapCombo(m_panel);
    m_account->setObjectName(QStringLiteral("accountCombo"));
    grid->addWidget(fieldLabel(uiText("&Konto:"), m_account, m_panel), row, 0);
    grid->addWidget(m_account, row++, 1);

    m_category = new CBitmapCombo(m_panel);
    m_category->setObjectName(QStringLiteral("categoryCombo"));
    m_chooseCategory = new LinkButton(uiText("Wählen..."), m_panel);
    m_chooseCategory->setObjectName(QStringLiteral("chooseCategoryLink"));
    grid->addWidget(fieldLabel(uiText("&Rubrik:"), m_category, m_panel), row, 0);
    grid->addWidget(m_category, row, 1);
    grid->addWidget(m_chooseCategory, row++, 2);

    m_note = new QComboBox(m_panel);
    m_note->setObjectName(QStringLiteral("noteCombo"));
    m_note->setEditable(true);
    m_note->setInsertPolicy(QComboBox::NoInsert);
    m_note->setMaxVisibleItems(15);
    // Notes are limited to 250 characters at input.
    m_note->lineEdit()->setMaxLength(250);
    grid->addWidget(fieldLabel(uiText("&Notiz:"), m_note, m_panel), row, 0);
    grid->addWidget(m_note, row++, 1, 1, 2);

    m_amount = new AmountField(m_panel);
    m_amount->setObjectName(QStringLiteral("amountField"));
    grid->addWidget(fieldLabel(uiText("&Betrag:"), m_amount->edit(), m_panel), row, 0);
    grid->addWidget(m_amount, row++, 1);

    m_person = new CBitmapCombo(m_panel);
    m_person->setObjectName(QStringLiteral("personCombo"));
    grid->addWidget(fieldLabel(uiText("&Person:"), m_person, m_panel), row, 0);
    grid->addWidget(m_person, row++, 1);

    m_target = new CBitmapCombo(m_panel);
    m_target->setObjectName(QStringLiteral("targetCombo"));
    m_targetLabel = fieldLabel(uiText("&Umbuchen auf Konto:"), m_target, m_panel);
    grid->addWidget(m_targetLabel, row, 0);
    grid->addWidget(m_target, row++, 1);

    auto* line = new QFrame(m_panel);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    grid->addWidget(line, row++, 0, 1, 3);

    m_next = new DateField(m_panel);
    m_next->setObjectName(QStringLiteral("nextDateField"));
    grid->addWidget(fieldLabel(uiText("Nächste Buchung &am:"), m_next->edit(), m_panel), row, 0);
    grid->addWidget(m_next, row++, 1);

    m_interval = new QComboBox(m_panel);
    m_interval->setObjectName(QStringLiteral("intervalCombo"));
    // The eight interval choices carry their index as data, and showOrder and takeFields map
    // m_interval to and from the combo index.
    for (int i = 0; i <= 7; ++i)
        m_interval->addItem(fromAnsi(StandingOrderListModel::intervalText(i)), i);
    grid->addWidget(fieldLabel(uiText("&Wiederholen:"), m_interval, m_panel), row, 0);
    grid->addWidget(m_interval, row++, 1);

    m_end = new DateField(m_panel);
    m_end->setObjectName(QStringLiteral("endDateField"));
    m_end->edit()->setPlaceholderText(uiText("kein Ende"));
    grid->addWidget(fieldLabel(uiText("B&eenden am:"), m_end->edit(), m_panel), row, 0);
    grid->addWidget(m_end, row++, 1);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(row, 1);
    layout->addWidget(m_panel, 1);

    auto* bottom = new QHBoxLayout;
    m_ok = new QPushButton(uiText("OK"), this);
    m_ok->setObjectName(QStringLiteral("okButton"));
    m_ok->setDefault(true);
    auto* cancel = new QPushButton(uiText("Abbrechen"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setAutoDefault(false);
    bottom->addStretch(1);
    bottom->addWidget(m_ok);
    bottom->addWidget(cancel);
    layout->addLayout(bottom);

    // Tab order follows the form's visual order, going through the inner line edits of the amount
    // and date fields rather than their wrapper widgets.
    setTabOrder(m_account, m_category);
    setTabOrder(m_category, m_note);
    setTabOrder(m_note, m_amount->edit());
    setTabOrder(m_amount->edit(), m_person);
    setTabOrder(m_person, m_target);
    setTabOrder(m_target, m_next->edit());
    setTabOrder(m_next->edit(), m_interval);
    setTabOrder(m_interval, m_end->edit());
    setTabOrder(m_end->edit(), m_ok);
    setTabOrder(m_ok, cancel);

    // Tab indices 0..2 map to kinds 1..3.
    connect(m_tabs, &CMyTabCtrl::clicked, this, [this] { chooseKind(m_tabs->selectedIndex() + 1); });
    // Every chooser handler is skipped while m_filling is set, so clearing and refilling a combo
    // never rewrites the entry model.
    connect(m_account, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling)
            m_entry->setAccount(m_account->currentData().toUInt() / 256);
    });
    connect(m_category, &QComboBox::currentIndexChanged, this, [this] {
        if (m_filling)
            return;
        m_entry->setCategory(m_category->currentData().toUInt());
        // After a category change the note field is set from the order's note again, so it shows
        // whatever the order holds after setCategory.
        m_note->setEditText(fromAnsi(m_order.m_note));
    });
    connect(m_chooseCategory, &QPushButton::clicked, this, &CDauerEditDlg::chooseCategory);
    // Only user typing (textEdited) updates the note; the text set in code does not, and
    // takeFields reads the field again anyway.
    connect(m_note->lineEdit(), &QLineEdit::textEdited, this,
            [this](const QString& text) { m_entry->setNote(toAnsi(text)); });
    // Both leaving the field and finishing a calculation reformat the amount through the same
    // handler.
    connect(m_amount, &AmountField::editingFinished, this, &CDauerEditDlg::amountLeft);
    connect(m_amount, &AmountField::calculated, this, &CDauerEditDlg::amountLeft);
    connect(m_person, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling)
            m_entry->setPerson(m_person->currentData().toUInt());
    });
    connect(m_target, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling)
            m_entry->setTarget(m_target->currentData().toUInt() / 256);
    });
    connect(m_ok, &QPushButton::clicked, this, &CDauerEditDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    setMinimumSize(520, 460);
}

void CDauerEditDlg::fillChoosers()
{
    // The previous flag value is restored rather than cleared, so a fill that runs while another
    // fill is in progress keeps the guard up.
    const bool old = m_filling;
    m_filling = true;
    m_account->clear();
    m_target->clear();
    for (const AccountEntry& account : GetMasterData().accounts.entries()) {
        m_account->addEntry(fromAnsi(account.name), SymbolStrip::icon(account.symbol), accountData(account.id));
        m_target->addEntry(fromAnsi(account.name), SymbolStrip::icon(account.symbol), accountData(account.id));
    }
    m_person->clear();
    for (const PersonEntry& person : GetMasterData().persons.entries())
        m_person->addEntry(fromAnsi(person.name), SymbolStrip::icon(person.symbol), person.id);
    m_filling = old;
}

void CDauerEditDlg::fillCategories()
{
    const bool old = m_filling;
    m_filling = true;
    m_category->clear();
    for (const BookingEntry::Choice& choice : m_entry->categoryChoices())
        m_category->addEntry(fromAnsi(choice.text), SymbolStrip::icon(choice.symbol), choice.id);
    // When the order's category is not among the choices for this kind, the first entry is shown
    // instead.
    if (!m_category->selectData(m_order.m_category))
        m_category->setCurrentIndex(0);
    m_filling = old;
}

void CDauerEditDlg::showOrder()
{
    const bool old = m_filling;
    m_filling = true;
    // An account missing from the list leaves the combo without a selection, which takeFields
    // turns into account 0.
    if (!m_account->selectData(accountData(m_order.m_account)))
        m_account->setCurrentIndex(-1);
    // A target id of 0 also clears the selection, even if some entry would match its packed value.
    if (!m_target->selectData(accountData(m_order.m_targetAccount)) || m_order.m_targetAccount == 0)
        m_target->setCurrentIndex(-1);
    if (!m_person->selectData(m_order.m_person))
        m_person->setCurrentIndex(-1);
    m_note->clear();
    for (const std::string& note : AutoNotes::notes())
        m_note->addItem(fromAnsi(note));
    // A new completer is installed over the auto-notes list, completing inline and ignoring case.
    auto* completer = new QCompleter(m_note->model(), m_note);
    completer->setCompletionMode(QCompleter::InlineCompletion);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    m_note->setCompleter(completer);
    m_note->setEditText(fromAnsi(m_order.m_note));
    // A zero amount leaves the field empty instead of showing a formatted zero.
    m_amount->setText(m_order.m_amount == 0 ? QString() : fromAnsi(m_entry->amountText()));
    // The stored dates are kept so that takeFields can pass them to editedDate together with the
    // edited text.
    m_storedNext = m_order.m_nextDue;
    m_storedEnd = m_order.m_endDate;
    m_next->setDate(m_order.m_nextDue);
    // Intervals outside 0..7 are shown as the nearest valid choice.
    m_interval->setCurrentIndex(std::clamp(m_order.m_interval, 0, 7));
    m_end->setDate(m_order.m_endDate);
    m_filling = old;
}

void CDauerEditDlg::chooseKind(int kind)
{
    if (kind < 1 || kind > 3)
        return;
    m_tabs->setSelectedIndex(kind - 1);
    // Re-selecting the current kind only repaints; changing the kind refills the categories for
    // the new kind and shows the note again.
    if (kind != m_order.m_kind) {
        m_entry->setKind(kind);
        fillCategories();
        m_note->setEditText(fromAnsi(m_order.m_note));
    }
    applyKindLook();
}

void CDauerEditDlg::applyKindLook()
{
    // The panel takes the colour of the order's kind, while each tab always keeps the colour of
    // its own kind.
    const QColor colour = rgbColour(BookingEntry::kindColor(m_order.m_kind));
    m_panel->setStyleSheet(
        QStringLiteral("QFrame#entryPanel { background: %1; border-radius: 8px; }").arg(colour.name()));
    for (int i = 0; i < 3; ++i)
        m_tabs->setTabColour(i, rgbColour(BookingEntry::kindColor(i + 1)));
    // The target row is shown only for transfers; takeFields also stores target 0 for any other
    // kind.
    const bool transfer = m_order.m_kind == BookingKind::Transfer;
    m_target->setVisible(transfer);
    m_targetLabel->setVisible(transfer);
}

void CDauerEditDlg::chooseCategory()
{
    CGruppeWaehlenDlg dialog(m_order.m_kind, m_order.m_category, this);
    const bool chosen = dialog.exec() == QDialog::Accepted;
    // The categories are refilled if the sub-dialog edited them, even when it was cancelled, so
    // the list never shows removed or renamed entries.
    if (dialog.categoriesChanged() || chosen) {
        if (chosen)
            m_entry->setCategory(dialog.chosenId());
        fillCategories();
        m_note->setEditText(fromAnsi(m_order.m_note));
    }
    m_category->setFocus();
}

void CDauerEditDlg::amountLeft()
{
    const QString text = m_amount->text().trimmed();
    // Empty or unreadable text is left as typed, with no reformatting; takeFields later counts it
    // as zero.
    if (text.isEmpty() || !m_entry->setAmountText(toAnsi(text)))
        return;
    // The entry model finishes the amount first, and its text is then written back into the field.
    m_entry->leaveAmountField();
    m_amount->setText(fromAnsi(m_entry->amountText()));
}

void CDauerEditDlg::takeFields()
{
    // An empty selection becomes 0; otherwise the id is unpacked from the packed account data.
    m_order.m_account = m_account->currentIndex() < 0 ? 0 : m_account->currentData().toUInt() / 256;
    m_order.m_targetAccount = m_order.m_kind == BookingKind::Transfer && m_target->currentIndex() >= 0
                                  ? m_target->currentData().toUInt() / 256
                                  : 0;
    m_order.m_person = m_person->currentIndex() < 0 ? 0 : m_person->currentData().toUInt();
    m_order.m_note = toAnsi(m_note->currentText().trimmed());
    const QString amount = m_amount->text().trimmed();
    if (amount.isEmpty() || !m_entry->setAmountText(toAnsi(amount)))
        m_order.m_amount = 0; // unreadable input counts as none, so the amount check names the field
    else
        m_order.m_amount = m_entry->convertedAmount();
    // The next and end dates come from editedDate, which is given both the date stored at load
    // time and the text as it now stands.
    m_order.m_nextDue = StandingOrderListModel::editedDate(m_storedNext, toAnsi(m_next->edit()->text()));
    m_order.m_interval = m_interval->currentIndex();
    m_order.m_endDate = StandingOrderListModel::editedDate(m_storedEnd, toAnsi(m_end->edit()->text()));
    // Every order saved through this dialog is flagged as a standing order.
    m_order.m_standingOrder = 1;
}

void CDauerEditDlg::accept()
{
    takeFields();
    // The negative-amount warning follows the stored setting; answering it once turns it off for
    // the rest of this accept.
    bool warnNegative = CStammdaten().GetStornoHinweis();
    // Each pass checks the order again and handles one problem. Only a confirmed negative amount
    // goes round the loop again, so any further problem is still reported.
    while (true) {
        const auto problem = StandingOrderListModel::check(m_order, warnNegative, Date::today());
        switch (problem) {
        case StandingOrderListModel::Problem::None:
            QDialog::accept();
            return;
        case StandingOrderListModel::Problem::NoAccount:
            ShowMessageId(NoAccountId, InfoStyle);
            m_account->setFocus();
            m_account->showPopup();
            return;
        case StandingOrderListModel::Problem::NoPerson:
            ShowMessageId(NoPersonId, InfoStyle);
            m_person->setFocus();
            m_person->showPopup();
            return;
        case StandingOrderListModel::Problem::NoTarget:
        case StandingOrderListModel::Problem::SameTarget:
            ShowMessageId(problem == StandingOrderListModel::Problem::NoTarget ? NoTargetId : SameTargetId, InfoStyle);
            m_target->setFocus();
            m_target->showPopup();
            return;
        case StandingOrderListModel::Problem::NoNextDate:
            ShowMessageId(NoNextDateId, InfoStyle);
            m_next->edit()->setFocus();
            return;
        case StandingOrderListModel::Problem::ZeroAmount:
            ShowMessageId(ZeroAmountId, InfoStyle);
            m_amount->edit()->setFocus();
            return;
        case StandingOrderListModel::Problem::Negative: {
            CStornoHinweisDlg hint(fromAnsi(BookingEntry::negativeAmountHintText(m_order.m_kind)), this);
            const bool go = hint.exec() == QDialog::Accepted;
            // "Don't show again" is saved whether or not the user goes ahead.
            if (hint.dontShowAgain())
                CStammdaten().SetStornoHinweis(false);
            if (!go) {
                m_amount->edit()->setFocus();
                return;
            }
            // With the warning off, the next check moves past Negative to any remaining problem or
            // accepts the order.
            warnNegative = false;
            break;
        }
        case StandingOrderListModel::Problem::Retroactive: {
            std::string text = LoadText(RetroactiveId);
            const size_t at = text.find("%s");
            if (at != std::string::npos)
                text.replace(at, 2, FormatDate(m_order.m_nextDue));
            const unsigned question =
                MessageStyle::OkCancel | MessageStyle::IconQuestion | MessageStyle::DefaultButton2;
            if (ShowMessage(text, question) != MessageResult::Ok) {
                m_next->edit()->setFocus();
                return;
            }
            // Confirming a retroactive date accepts at once, without a further check.
            QDialog::accept();
            return;
        }
        }
    }
}
