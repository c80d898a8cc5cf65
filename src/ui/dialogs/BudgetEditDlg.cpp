/*
 * Edits one category's budget on a working copy, m_edit, built from the category's budget flag and
 * twelve amounts. The two radio buttons switch the twelve month fields, the "Monatlich:" field and
 * its button on or off. "Festlegen" copies one monthly amount into every month. OK reads the
 * fields into m_edit, lets m_edit.confirm() refuse, and only then writes the flag and the amounts
 * back to the category. Cancel leaves the category untouched.
 */
#include "ui/dialogs/BudgetEditDlg.h"

#include "base/MessageSink.h"
#include "ledger/Period.h"
#include "store/Gruppen.h"
#include "ui/UiText.h"
#include "ui/controls/PickerFields.h"
#include "ui/controls/SymbolStrip.h"
#include "ui/dialogs/LedgerDialogParts.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Heading text for a category whose display name is empty.
constexpr int NewCategoryId = 130;
constexpr int BadAmountId = 94001;

} // namespace

CBudgetEditDlg::CBudgetEditDlg(CGruppen& category, QWidget* parent)
    : QDialog(parent), m_category(category), m_edit(category.m_hasBudget != 0, category.m_budgets),
      m_none(new QRadioButton(uiText("Kein Budget festlegen"), this)),
      m_budget(new QRadioButton(uiText("Budget festlegen:"), this)), m_monthly(new AmountField(this)),
      m_apply(new QPushButton(uiText("Festlegen"), this))
{
    setObjectName(QStringLiteral("budgetDialog"));
    setWindowTitle(uiText("Budget festlegen"));
    auto* layout = new QVBoxLayout(this);

    auto* title = new QHBoxLayout;
    auto* symbol = new QLabel(this);
    symbol->setPixmap(SymbolStrip::icon(category.m_symbol).pixmap(32, 32));
    const std::string name =
        category.GetDisplayName().empty() ? toAnsi(idText(NewCategoryId)) : category.GetDisplayName();
    auto* heading = makeMarkupLabel(QStringLiteral("<h1><blue>") + fromAnsi(name), this);
    heading->setObjectName(QStringLiteral("titleLabel"));
    title->addWidget(symbol);
    title->addWidget(heading, 1);
    layout->addLayout(title);

    QFont bold = m_none->font();
    bold.setBold(true);
    m_none->setFont(bold);
    m_budget->setFont(bold);
    m_none->setObjectName(QStringLiteral("noBudgetRadio"));
    m_budget->setObjectName(QStringLiteral("budgetRadio"));
    layout->addWidget(m_none);
    layout->addWidget(m_budget);

    auto* grid = new QGridLayout;
    grid->setContentsMargins(24, 0, 0, 0);
    for (int month = 1; month <= 12; ++month) {
        auto* field = new AmountField(this);
        field->setObjectName(QStringLiteral("month%1Field").arg(month));
        field->setAmount(m_edit.months[static_cast<size_t>(month - 1)]);
        m_months[static_cast<size_t>(month - 1)] = field;
        auto* label = new QLabel(plainText(fromAnsi(Period::monthName(month))) + QLatin1Char(':'), this);
        label->setBuddy(field->edit());
        // January to June on the left, July to December on the right.
        const int row = (month - 1) % 6;
        // Two columns of six. For example, month 8 gives row 1 and column 2, so its label sits in
        // grid column 2 and its field in column 3.
        const int column = (month - 1) / 6 * 2;
        grid->addWidget(label, row, column);
        grid->addWidget(field, row, column + 1);
    }
    layout->addLayout(grid);

    auto* monthlyRow = new QHBoxLayout;
    monthlyRow->setContentsMargins(24, 8, 0, 0);
    auto* monthlyLabel = new QLabel(uiText("Monatlich:"), this);
    monthlyLabel->setBuddy(m_monthly->edit());
    m_monthly->setObjectName(QStringLiteral("monthlyField"));
    m_monthly->setAmount(m_edit.monthly());
    m_apply->setObjectName(QStringLiteral("applyButton"));
    // Without this, the button would become the default while it has the focus, and Return would
    // apply the monthly amount instead of pressing OK.
    m_apply->setAutoDefault(false);
    monthlyRow->addWidget(monthlyLabel);
    monthlyRow->addWidget(m_monthly);
    monthlyRow->addWidget(m_apply);
    monthlyRow->addStretch(1);
    layout->addLayout(monthlyRow);
    addOkCancel(this, layout);

    (m_edit.hasBudget ? m_budget : m_none)->setChecked(true);
    // Connected after the radio is checked, so setting it up fires no slot; updateEnabled() below
    // sets the first state by hand.
    connect(m_budget, &QRadioButton::toggled, this, &CBudgetEditDlg::updateEnabled);
    connect(m_apply, &QPushButton::clicked, this, &CBudgetEditDlg::applyMonthly);
    // textEdited fires only on typing, not on setAmount(). A text that does not read as an amount
    // leaves the model's monthly value as it was.
    connect(m_monthly->edit(), &QLineEdit::textEdited, this, [this] {
        int32_t cents = 0;
        if (m_monthly->amount(cents)) {
            m_edit.setMonthly(cents);
        }
    });
    updateEnabled();
    if (m_edit.hasBudget) {
        m_monthly->edit()->setFocus();
        m_monthly->edit()->selectAll();
    }
}

bool CBudgetEditDlg::edit(CGruppen& category, QWidget* parent)
{
    CBudgetEditDlg dialog(category, parent);
    return dialog.exec() == QDialog::Accepted;
}

void CBudgetEditDlg::updateEnabled()
{
    const bool on = m_budget->isChecked();
    // All twelve month fields, the monthly field and its button follow the "Budget festlegen:"
    // radio.
    for (AmountField* field : m_months) {
        field->setEnabled(on);
    }
    m_monthly->setEnabled(on);
    m_apply->setEnabled(on);
}

void CBudgetEditDlg::applyMonthly()
{
    int32_t cents = 0;
    // An empty field is not an error: it passes on to the model and the month fields with the
    // value left in cents, which starts at 0.
    if (!m_monthly->amount(cents) && !m_monthly->text().trimmed().isEmpty()) {
        ShowMessageId(BadAmountId, MessageStyle::Ok | MessageStyle::IconInformation);
        m_monthly->edit()->setFocus();
        return;
    }
    m_edit.setMonthly(cents);
    // The model is updated first, then the twelve fields are set to the same amount so the screen
    // matches m_edit.
    m_edit.applyMonthly();
    for (AmountField* field : m_months) {
        field->setAmount(cents);
    }
}

// Without a budget the months in m_edit stay as they were. A blank month counts as 0. The first
// unreadable month stops the read, and the months before it are already written into m_edit.
bool CBudgetEditDlg::readFields()
{
    m_edit.hasBudget = m_budget->isChecked();
    if (!m_edit.hasBudget) {
        return true;
    }
    for (size_t i = 0; i < m_months.size(); ++i) {
        int32_t cents = 0;
        if (!m_months[i]->amount(cents)) {
            if (!m_months[i]->text().trimmed().isEmpty()) {
                ShowMessageId(BadAmountId, MessageStyle::Ok | MessageStyle::IconInformation);
                m_months[i]->edit()->setFocus();
                m_months[i]->edit()->selectAll();
                return false;
            }
            cents = 0;
        }
        m_edit.months[i] = cents;
    }
    return true;
}

void CBudgetEditDlg::accept()
{
    if (!readFields()) {
        return;
    }
    // Both checks must pass before anything touches the category; either refusal keeps the dialog
    // open.
    if (!m_edit.confirm()) {
        return;
    }
    m_category.m_hasBudget = m_edit.hasBudget ? 1 : 0;
    // Switching to "no budget" clears only the flag; the stored monthly amounts are kept.
    if (m_edit.hasBudget) {
        m_category.m_budgets = m_edit.months;
    }
    QDialog::accept();
}
