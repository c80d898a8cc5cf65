/*
 * Lets the user pick a category from a list filtered by kind, and add or edit categories on the
 * spot through CGruppeEditDlg. fill() rebuilds the list from the master data and selects a given
 * id. accept() stores the selected row's key in m_chosen and closes the dialog. After a successful
 * add or edit, m_changed is set and the list is refilled with that category selected.
 */
#include "ui/dialogs/GruppeWaehlenDlg.h"

#include "store/Gruppen.h"
#include "store/MasterData.h"
#include "ui/UiText.h"
#include "ui/controls/NewListCtrl3.h"
#include "ui/controls/SymbolStrip.h"
#include "ui/dialogs/GruppeEditDlg.h"
#include "ui/dialogs/LedgerDialogParts.h"

#include <QDialogButtonBox>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

// One 16x16 pixmap per symbol index, so a row's image value indexes this list.
QVector<QPixmap> smallSymbolImages()
{
    QVector<QPixmap> images;
    images.reserve(SymbolStrip::Count);
    for (int i = 0; i < SymbolStrip::Count; ++i) {
        images.append(SymbolStrip::icon(i).pixmap(16, 16));
    }
    return images;
}

CGruppeWaehlenDlg::CGruppeWaehlenDlg(int kind, uint32_t currentId, QWidget* parent)
    : QDialog(parent), m_kind(kind), m_list(new CNewListCtrl3(this))
{
    setObjectName(QStringLiteral("categoryChooserDialog"));
    setWindowTitle(uiText("Rubrik wählen"));
    auto* layout = new QVBoxLayout(this);
    m_list->setObjectName(QStringLiteral("categoryList"));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setColumns({{uiText("Rubrik"), Qt::AlignLeft, 0}}, {100});
    m_list->setImages(smallSymbolImages());
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(m_list, 1);

    auto* buttons = new QHBoxLayout;
    auto* add = new QPushButton(uiText("&Neue Rubrik hinzufügen..."), this);
    add->setObjectName(QStringLiteral("newCategoryButton"));
    // Not auto-default, so pressing Enter does not trigger these buttons.
    add->setAutoDefault(false);
    auto* edit = new QPushButton(uiText("&Bearbeiten"), this);
    edit->setObjectName(QStringLiteral("editCategoryButton"));
    edit->setAutoDefault(false);
    buttons->addWidget(add);
    buttons->addWidget(edit);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    addOkCancel(this, layout, uiText("&Übernehmen"));

    connect(add, &QPushButton::clicked, this, &CGruppeWaehlenDlg::addCategory);
    connect(edit, &QPushButton::clicked, this, &CGruppeWaehlenDlg::editCategory);
    // Activating a row accepts the dialog with that row selected.
    connect(m_list, &CNewListCtrl3::rowActivated, this, &CGruppeWaehlenDlg::accept);
    connect(m_list, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        QMenu menu(this);
        menu.addAction(uiText("&Neue Rubrik hinzufügen..."), this, &CGruppeWaehlenDlg::addCategory);
        menu.addAction(uiText("&Bearbeiten"), this, &CGruppeWaehlenDlg::editCategory);
        menu.addAction(uiText("&Übernehmen"), this, &CGruppeWaehlenDlg::accept);
        menu.exec(m_list->viewport()->mapToGlobal(pos));
    });
    fill(currentId);
    resize(420, 480);
    m_list->setFocus();
}

void CGruppeWaehlenDlg::fill(uint32_t selectId)
{
    const CategoryList& categories = GetMasterData().categories;
    QVector<ListRow> rows;
    for (const CategoryEntry& entry : categories.entries()) {
        const int kind = categories.GetEffectiveKind(entry);
        // Kind 0 shows every category. Otherwise rows whose effective kind differs are dropped,
        // but categories for both income and expenses always stay.
        if (m_kind != 0 && kind != m_kind && kind != CategoryKind::None) {
            continue;
        }
        ListRow row;
        // The cell text starts with "<tab>" for a subcategory and "<b>" for a main category.
        row.cells << (entry.parent ? QStringLiteral("<tab>") : QStringLiteral("<b>")) + fromAnsi(entry.name);
        row.key = entry.id;
        row.image = entry.symbol;
        rows.append(row);
    }
    m_list->rowModel()->setRows(rows);
    m_list->selectOnly(m_list->rowModel()->findKey(selectId));
}

void CGruppeWaehlenDlg::accept()
{
    const QVector<int> selected = m_list->selectedRowNumbers();
    // With nothing selected, OK does nothing and the dialog stays open.
    if (selected.isEmpty()) {
        return;
    }
    m_chosen = m_list->rowKey(selected.first());
    QDialog::accept();
}

void CGruppeWaehlenDlg::addCategory()
{
    CGruppen category;
    // A new category takes the dialog's kind, or expense when all kinds are shown.
    category.m_kind = m_kind == 0 ? CategoryKind::Expense : m_kind;
    if (CGruppeEditDlg(category, this).exec() == QDialog::Accepted) {
        m_changed = true;
        // Selects category.m_id as the edit dialog left it.
        fill(category.m_id);
    }
}

void CGruppeWaehlenDlg::editCategory()
{
    const QVector<int> selected = m_list->selectedRowNumbers();
    if (selected.isEmpty()) {
        return;
    }
    CGruppen category;
    // A row whose category can no longer be read is ignored.
    if (!category.Read(m_list->rowKey(selected.first()))) {
        return;
    }
    if (CGruppeEditDlg(category, this).exec() == QDialog::Accepted) {
        m_changed = true;
        fill(category.m_id);
    }
}
