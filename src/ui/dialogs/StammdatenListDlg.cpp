/*
 * Implements a shared list dialog for master data and its subclasses for categories, accounts and
 * persons. The base class wires New, Edit, Delete, double-click and the Del key to addRecord,
 * editRecord and deleteRecords. After a successful change it calls refresh(), which runs the
 * subclass's fill() and reselects the touched record. Each subclass constructor sets its columns
 * and then calls refresh(). CErsetzenDlg, opened by CGruppenDlg::chooseReplacement, offers every
 * other category as a replacement.
 */
#include "ui/dialogs/StammdatenListDlg.h"

#include "base/Amount.h"
#include "store/Gruppen.h"
#include "store/Konto.h"
#include "store/MasterData.h"
#include "store/Person.h"
#include "ui/UiText.h"
#include "ui/controls/BitmapCombo.h"
#include "ui/controls/NewListCtrl3.h"
#include "ui/controls/PickerFields.h"
#include "ui/controls/SymbolStrip.h"
#include "ui/dialogs/GruppeEditDlg.h"
#include "ui/dialogs/GruppeWaehlenDlg.h"
#include "ui/dialogs/KontoEditDlg.h"
#include "ui/dialogs/LedgerDialogParts.h"
#include "ui/dialogs/PersonEditDlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

CStammdatenListDlg::CStammdatenListDlg(const QString& title, QWidget* parent)
    : QDialog(parent), m_list(new CNewListCtrl3(this))
{
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    auto* body = new QHBoxLayout;
    m_list->setObjectName(QStringLiteral("recordList"));
    m_list->setImages(smallSymbolImages());
    m_list->rowDelegate()->setReserveImageSpace(true);
    body->addWidget(m_list, 1);
    auto* buttons = new QVBoxLayout;
    m_newButton = new QPushButton(uiText("&Neu..."), this);
    m_newButton->setObjectName(QStringLiteral("newButton"));
    m_editButton = new QPushButton(uiText("&Bearbeiten"), this);
    m_editButton->setObjectName(QStringLiteral("editButton"));
    m_deleteButton = new QPushButton(uiText("&Löschen"), this);
    m_deleteButton->setObjectName(QStringLiteral("deleteButton"));
    // No button is auto-default, so Enter in the list does not trigger one of them.
    for (QPushButton* button : {m_newButton, m_editButton, m_deleteButton}) {
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    auto* close = new QPushButton(uiText("Schliessen"), this);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setAutoDefault(false);
    buttons->addWidget(close);
    body->addLayout(buttons);
    layout->addLayout(body);

    // Closing counts as accept. Changes are already stored by the record dialogs.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    // addRecord returns the new id, or 0 when cancelled, and only a non-zero id refreshes.
    connect(m_newButton, &QPushButton::clicked, this, [this] {
        if (const uint32_t id = addRecord())
            refresh(id);
    });
    // Editing needs exactly one selected key. The list refreshes only when editRecord reports
    // success.
    auto edit = [this] {
        const std::vector<uint32_t> keys = selectedKeys();
        if (keys.size() == 1 && editRecord(keys.front()))
            refresh(keys.front());
    };
    // Delete runs for one or more selected keys. The list refreshes without a selection only when
    // deleteRecords succeeds.
    auto remove = [this] {
        const std::vector<uint32_t> keys = selectedKeys();
        if (!keys.empty() && deleteRecords(keys))
            refresh();
    };
    connect(m_editButton, &QPushButton::clicked, this, edit);
    connect(m_list, &CNewListCtrl3::rowActivated, this, edit);
    connect(m_deleteButton, &QPushButton::clicked, this, remove);
    connect(m_list, &CNewListCtrl3::deletePressed, this, remove);
    // Edit needs exactly one row, Delete at least one. Both start disabled until the first
    // selection change.
    connect(m_list, &CNewListCtrl3::selectionCountChanged, this, [this](int count) {
        m_editButton->setEnabled(count == 1);
        m_deleteButton->setEnabled(count > 0);
    });
    m_editButton->setEnabled(false);
    m_deleteButton->setEnabled(false);
    resize(560, 420);
}

void CStammdatenListDlg::refresh(uint32_t selectId)
{
    fill();
    // The list grows with its texts (a translated kind, a long name) rather than cutting
    // them; the user can still make the dialog wider.
    m_list->setMinimumWidth(std::min(m_list->contentWidthHint(), 900));
    // Without an id, or when the id is no longer in the list, -1 is passed to selectOnly.
    const int row = selectId ? m_list->rowModel()->findKey(selectId) : -1;
    m_list->selectOnly(row);
    m_list->setFocus();
}

std::vector<uint32_t> CStammdatenListDlg::selectedKeys() const
{
    std::vector<uint32_t> keys;
    for (int row : m_list->selectedRowNumbers())
        keys.push_back(m_list->rowKey(row));
    return keys;
}

// --- Categories ------------------------------------------------------------------

CGruppenDlg::CGruppenDlg(QWidget* parent) : CStammdatenListDlg(uiText("Rubriken"), parent)
{
    setObjectName(QStringLiteral("categoriesDialog"));
    // Single selection keeps deleteRecords down to one key, the only one it handles.
    list()->setSelectionMode(QAbstractItemView::SingleSelection);
    list()->setColumns({{uiText("Bezeichnung"), Qt::AlignLeft, 0}, {uiText("Typ"), Qt::AlignLeft, 0}}, {65, 35});
    refresh();
}

void CGruppenDlg::fill()
{
    const CategoryList& categories = GetMasterData().categories;
    QVector<ListRow> rows;
    for (const CategoryEntry& entry : categories.entries()) {
        ListRow row;
        const int kind = categories.GetEffectiveKind(entry);
        // The effective kind selects the type text. Anything other than Income or Expense shows
        // the combined text.
        const QString kindText = kind == CategoryKind::Income    ? plainText(idTextOr(4105, "Einnahmen"))
                                 : kind == CategoryKind::Expense ? plainText(idTextOr(4106, "Ausgaben"))
                                                                 : plainText(idTextOr(4104, "Einnahmen und Ausgaben"));
        // The name gets a prefix tag, one for child categories and another for top-level ones.
        row.cells << (entry.parent ? QStringLiteral("<tab>") : QStringLiteral("<b>")) + fromAnsi(entry.name)
                  << kindText;
        row.key = entry.id;
        row.image = entry.symbol;
        rows.append(row);
    }
    list()->rowModel()->setRows(rows);
}

uint32_t CGruppenDlg::addRecord()
{
    CGruppen category;
    // A new category starts as an expense category. Its id is returned only after OK.
    category.m_kind = CategoryKind::Expense;
    return CGruppeEditDlg(category, this).exec() == QDialog::Accepted ? category.m_id : 0;
}

bool CGruppenDlg::editRecord(uint32_t id)
{
    CGruppen category;
    // A record that cannot be read is reported as not edited.
    return category.Read(id) && CGruppeEditDlg(category, this).exec() == QDialog::Accepted;
}

bool CGruppenDlg::deleteRecords(const std::vector<uint32_t>& ids)
{
    // The maintenance object gets this dialog as its host and deletes the single selected
    // category.
    MasterDataMaintenance maintenance(static_cast<MasterDataHost*>(this));
    return maintenance.deleteCategory(ids.front());
}

// Returns false on Cancel and leaves replacementId untouched. A result of 0 is the "no category"
// entry.
bool CGruppenDlg::chooseReplacement(uint32_t categoryId, uint32_t& replacementId)
{
    CErsetzenDlg dialog(categoryId, this);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    replacementId = dialog.replacement();
    return true;
}

CErsetzenDlg::CErsetzenDlg(uint32_t categoryId, QWidget* parent) : QDialog(parent), m_chooser(new CBitmapCombo(this))
{
    setObjectName(QStringLiteral("replaceCategoryDialog"));
    setWindowTitle(uiText("Rubrik ersetzen"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(makeMarkupLabel(
        uiText("Diese Rubrik wird von Buchungen verwendet, bitte wählen Sie eine neue Rubrik für diese Buchungen:"),
        this));
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(uiText("Ersetzen durch:"), this);
    m_chooser->setObjectName(QStringLiteral("replacementCombo"));
    label->setBuddy(m_chooser);
    // The first entry, id 0, stands for removing the category from the bookings.
    m_chooser->addEntry(QStringLiteral("<n>") + plainText(idTextOr(318, "Keine Rubrik")), {}, 0u);
    for (const CategoryEntry& entry : GetMasterData().categories.entries()) {
        // The category being replaced is left out of the choices.
        if (entry.id == categoryId)
            continue;
        m_chooser->addEntry((entry.parent ? QStringLiteral("<tab>") : QStringLiteral("<b>")) + fromAnsi(entry.name),
                            SymbolStrip::icon(entry.symbol), entry.id);
    }
    row->addWidget(label);
    row->addWidget(m_chooser, 1);
    layout->addLayout(row);
    addOkCancel(this, layout);
    setMinimumWidth(440);
    m_chooser->setFocus();
}

uint32_t CErsetzenDlg::replacement() const
{
    return m_chooser->currentData().toUInt();
}

// --- Accounts --------------------------------------------------------------------

CKontenDlg::CKontenDlg(QWidget* parent) : CStammdatenListDlg(uiText("Konten"), parent)
{
    setObjectName(QStringLiteral("accountsDialog"));
    list()->setColumns({{uiText("Bezeichnung"), Qt::AlignLeft, 0}, {uiText("Anfangssaldo"), Qt::AlignRight, 1}},
                       {65, 35});
    refresh();
}

void CKontenDlg::fill()
{
    QVector<ListRow> rows;
    for (const AccountEntry& account : GetMasterData().accounts.entries()) {
        ListRow row;
        const QString amount = fromAnsi(FormatAmount(account.openingBalance));
        // Negative opening balances get a prefix tag that the positive ones lack.
        row.cells << fromAnsi(account.name) << (account.openingBalance < 0 ? QStringLiteral("<red>") + amount : amount);
        row.key = account.id;
        row.image = account.symbol;
        rows.append(row);
    }
    list()->rowModel()->setRows(rows);
}

uint32_t CKontenDlg::addRecord()
{
    CKonto account;
    return CKontoEditDlg(account, true, this).exec() == QDialog::Accepted ? account.m_id : 0;
}

bool CKontenDlg::editRecord(uint32_t id)
{
    CKonto account;
    return account.Read(id) && CKontoEditDlg(account, true, this).exec() == QDialog::Accepted;
}

bool CKontenDlg::deleteRecords(const std::vector<uint32_t>& ids)
{
    // Accounts and persons are deleted as a batch with all selected ids, unlike categories.
    return MasterDataMaintenance().deleteAccounts(ids);
}

// --- Persons ---------------------------------------------------------------------

CPersonenDlg::CPersonenDlg(QWidget* parent) : CStammdatenListDlg(uiText("Personen"), parent)
{
    setObjectName(QStringLiteral("personsDialog"));
    // Persons have one name column taking the full width.
    list()->setColumns({{uiText("Name"), Qt::AlignLeft, 0}}, {100});
    refresh();
}

void CPersonenDlg::fill()
{
    QVector<ListRow> rows;
    for (const PersonEntry& person : GetMasterData().persons.entries()) {
        ListRow row;
        row.cells << fromAnsi(person.name);
        row.key = person.id;
        row.image = person.symbol;
        rows.append(row);
    }
    list()->rowModel()->setRows(rows);
}

uint32_t CPersonenDlg::addRecord()
{
    CPerson person;
    return CPersonEditDlg(person, true, this).exec() == QDialog::Accepted ? person.m_id : 0;
}

bool CPersonenDlg::editRecord(uint32_t id)
{
    CPerson person;
    return person.Read(id) && CPersonEditDlg(person, true, this).exec() == QDialog::Accepted;
}

bool CPersonenDlg::deleteRecords(const std::vector<uint32_t>& ids)
{
    return MasterDataMaintenance().deletePersons(ids);
}
