/*
 * Edits a CGruppen in a dialog. The constructor fills the fields and combos from the category and
 * the master data. kindChanged() shows the parent combo and the budget link to match the chosen
 * kind. accept() copies the fields into a working copy that MasterDataMaintenance::saveCategory
 * checks and writes. The referenced category is overwritten only after a successful save, except
 * that a confirmed budget edit writes its budgets into it at once. The budget link works only
 * after setBudgetEditor() has installed an editor; without one it stays hidden.
 */
#include "ui/dialogs/GruppeEditDlg.h"

#include "base/Amount.h"
#include "ledger/MasterDataMaintenance.h"
#include "store/Gruppen.h"
#include "store/MasterData.h"
#include "ui/UiText.h"
#include "ui/controls/BitmapCombo.h"
#include "ui/controls/PickerFields.h"
#include "ui/controls/SymbolStrip.h"
#include "ui/dialogs/LedgerDialogParts.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// One editor shared by every dialog; empty until setBudgetEditor() is called.
CGruppeEditDlg::BudgetEditor& budgetEditor()
{
    static CGruppeEditDlg::BudgetEditor editor;
    return editor;
}

// Without a budget, the link offers to set one. When the smallest and largest monthly budgets are
// equal, it shows that one amount. Otherwise it shows the range: budgets of 50 and 80 give
// "Budget:  50 - 80", with the amounts as FormatAmount writes them.
QString budgetLinkText(const CGruppen& category)
{
    if (!category.m_hasBudget) {
        return plainText(idTextOr(131, "Budget festlegen..."));
    }
    const auto [low, high] = std::minmax_element(category.m_budgets.begin(), category.m_budgets.end());
    if (*low == *high) {
        return plainText(idTextOr(132, "monatlich  %s")).replace(QLatin1String("%s"), fromAnsi(FormatAmount(*low)));
    }
    QString text = plainText(idTextOr(133, "Budget:  %s - %s"));
    // Each replace finds the first %s still left, so the lowest amount fills the first placeholder
    // and the highest the second.
    text.replace(text.indexOf(QLatin1String("%s")), 2, fromAnsi(FormatAmount(*low)));
    text.replace(text.indexOf(QLatin1String("%s")), 2, fromAnsi(FormatAmount(*high)));
    return text;
}

} // namespace

void CGruppeEditDlg::setBudgetEditor(BudgetEditor editor)
{
    budgetEditor() = std::move(editor);
}

CGruppeEditDlg::CGruppeEditDlg(CGruppen& category, QWidget* parent)
    : QDialog(parent), m_category(category), m_name(new QLineEdit(this)), m_symbol(new SymbolField(this)),
      m_note(new QLineEdit(this)), m_kind(new CBitmapCombo(this)), m_parent(new CBitmapCombo(this)),
      m_budget(new LinkButton(QString(), this))
{
    setObjectName(QStringLiteral("categoryDialog"));
    // An id of 0 marks a category that is not yet stored.
    setWindowTitle(category.m_id == 0 ? plainText(idTextOr(130, "Neue Rubrik")) : uiText("Rubrik bearbeiten"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_name->setObjectName(QStringLiteral("nameEdit"));
    m_name->setMaxLength(80);
    // The name as text the user can correct in place; a cleared field shows (and keeps)
    // the name the program gives the record.
    m_name->setText(fromAnsi(category.m_id != 0 ? category.GetDisplayName() : category.m_name));
    m_name->setPlaceholderText(fromAnsi(category.GetDisplayName()));
    m_symbol->setSymbol(category.m_symbol);
    m_note->setObjectName(QStringLiteral("defaultNoteEdit"));
    m_note->setMaxLength(250);
    m_note->setText(fromAnsi(category.m_defaultNote));
    m_kind->setObjectName(QStringLiteral("kindCombo"));
    // Wide enough for its longest kind ("Einnahmen und Ausgaben") in every language.
    m_kind->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_kind->addEntry(plainText(idTextOr(4104, "Einnahmen und Ausgaben")), {}, CategoryKind::None);
    m_kind->addEntry(plainText(idTextOr(4105, "Einnahmen")), {}, CategoryKind::Income);
    m_kind->addEntry(plainText(idTextOr(4106, "Ausgaben")), {}, CategoryKind::Expense);
    m_kind->addEntry(plainText(idTextOr(4124, "Unterrubrik")), {}, CategoryKind::Sub);
    // Transfer is not offered in the combo, so a transfer category shows as "Einnahmen und
    // Ausgaben".
    m_kind->selectData(category.m_kind == CategoryKind::Transfer ? CategoryKind::None : category.m_kind);
    m_parent->setObjectName(QStringLiteral("parentCombo"));
    // The empty first entry, with id 0, stands for no main category.
    m_parent->addEntry(QString(), {}, 0u);
    for (const CategoryEntry& entry : GetMasterData().categories.entries()) {
        // Only top-level categories that are not subcategories qualify, and never the category
        // itself, so it cannot become its own parent.
        if (entry.parent == 0 && entry.kind != CategoryKind::Sub && entry.id != category.m_id) {
            m_parent->addEntry(fromAnsi(entry.name), SymbolStrip::icon(entry.symbol), entry.id);
        }
    }
    m_parent->selectData(category.m_parent);
    m_budget->setObjectName(QStringLiteral("budgetLink"));
    m_budget->setText(budgetLinkText(category));

    form->addRow(uiText("Bezeichnung:"), m_name);
    form->addRow(uiText("Symbol:"), m_symbol);
    form->addRow(uiText("Standardnotiz für diese Rubrik:"), m_note);
    form->addRow(uiText("Einnahme, Ausgabe oder Unterrubrik?"), m_kind);
    m_parentLabel = new QLabel(plainText(idTextOr(4108, "Unterrubrik von:")), this);
    form->addRow(m_parentLabel, m_parent);
    m_budgetTitle = new QLabel(QStringLiteral("<b>%1</b>").arg(uiText("Budget für diese Rubrik festlegen?")), this);
    form->addRow(m_budgetTitle, m_budget);
    layout->addLayout(form);
    addOkCancel(this, layout);

    // Both combos drive kindChanged(), because a subcategory's budget depends on the kind of its
    // main category.
    connect(m_kind, &QComboBox::currentIndexChanged, this, &CGruppeEditDlg::kindChanged);
    connect(m_parent, &QComboBox::currentIndexChanged, this, &CGruppeEditDlg::kindChanged);
    connect(m_budget, &QPushButton::clicked, this, [this] {
        if (!budgetEditor()) {
            return;
        }
        // The budget editor works on a copy holding the current fields, so it sees edits not yet
        // saved. Only the budgets and the budget flag are taken back; the other edits wait for OK.
        CGruppen edited = m_category;
        takeFields(edited);
        if (budgetEditor()(edited, this)) {
            m_category.m_budgets = edited.m_budgets;
            m_category.m_hasBudget = edited.m_hasBudget;
            m_budget->setText(budgetLinkText(m_category));
        }
    });
    // Run once so the visibility matches the loaded kind before the dialog shows.
    kindChanged();
    setMinimumWidth(520);
    m_name->setFocus();
}

void CGruppeEditDlg::kindChanged()
{
    const int kind = m_kind->currentData().toInt();
    const bool sub = kind == CategoryKind::Sub;
    m_parent->setVisible(sub);
    m_parentLabel->setVisible(sub);
    int effective = kind;
    if (sub) {
        // For a subcategory, the kind of the chosen main category decides whether a budget
        // applies.
        effective = GetMasterData().categories.find(m_parent->currentData().toUInt()).kind;
    }
    const bool budget =
        static_cast<bool>(budgetEditor()) && (effective == CategoryKind::Expense || effective == CategoryKind::None);
    m_budget->setVisible(budget);
    m_budgetTitle->setVisible(budget);
}

void CGruppeEditDlg::takeFields(CGruppen& category) const
{
    category.m_name = MasterDataMaintenance::editedName(toAnsi(m_name->text().trimmed()), m_category.m_name,
                                                        m_category.GetDisplayName());
    category.m_symbol = m_symbol->symbol();
    category.m_defaultNote = toAnsi(m_note->text().trimmed());
    category.m_kind = m_kind->currentData().toInt();
    // A parent is kept only for subcategories; any other kind gets 0, even if the hidden combo
    // still holds a choice.
    category.m_parent = category.m_kind == CategoryKind::Sub ? m_parent->currentData().toUInt() : 0;
}

void CGruppeEditDlg::accept()
{
    CGruppen edited = m_category;
    takeFields(edited);
    MasterDataMaintenance maintenance;
    if (!maintenance.saveCategory(edited)) {
        // With no name and no text id, the name is taken as the cause and gets the focus; any
        // other failure moves the focus to the main-category combo.
        if (edited.m_name.empty() && edited.m_nameTextId == 0) {
            m_name->setFocus();
        } else {
            m_parent->setFocus();
        }
        return;
    }
    // Cancel never reaches this point, so the caller's category keeps its old fields, apart from
    // budgets accepted through the link.
    m_category = edited;
    QDialog::accept();
}
