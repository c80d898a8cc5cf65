/*
 * Edits search criteria in a form built from the given criteria and from the master data's
 * categories, persons and accounts. The dialog keeps its own copy of the period in m_period, which
 * choosePeriod replaces and updatePeriodLink shows on the link button. collect builds fresh
 * criteria from the widgets. accept first demands a complete period when the period box is ticked,
 * then refuses criteria that restrict nothing, and only then writes into the caller's criteria.
 * run wraps construction and exec.
 */
#include "ui/dialogs/SuchenDlg.h"

#include "base/MessageSink.h"
#include "ledger/LedgerSession.h"
#include "store/Buchung.h"
#include "store/MasterData.h"
#include "ui/UiText.h"
#include "ui/controls/BitmapCombo.h"
#include "ui/controls/PickerFields.h"
#include "ui/controls/SymbolStrip.h"
#include "ui/dialogs/LedgerDialogParts.h"
#include "ui/dialogs/UniZeitraumDlg.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

constexpr int AllAccountsId = 144;
constexpr int AllPersonsId = 189;
constexpr int AllCategoriesId = 190;
constexpr int ChoosePeriodId = 191;
constexpr int NothingChosenId = 193;
constexpr int WithoutCategoryId = 276;
constexpr int KindTextBaseId = 4104;

} // namespace

CSuchenDlg::CSuchenDlg(SearchCriteria& criteria, QWidget* parent)
    : QDialog(parent), m_criteria(criteria), m_period(criteria.period), m_text(new QLineEdit(this)),
      m_category(new CBitmapCombo(this)),
      m_subcategories(new QCheckBox(uiText("Auch Unterrubriken einschliessen"), this)), m_kind(new CBitmapCombo(this)),
      m_person(new CBitmapCombo(this)), m_account(new CBitmapCombo(this)),
      m_usePeriod(new QCheckBox(uiText("Nur im angegebenen Zeitraum suchen:"), this)),
      m_periodLink(new LinkButton(QString(), this))
{
    setObjectName(QStringLiteral("searchDialog"));
    setWindowTitle(uiText("Suchen"));
    MasterData& master = GetMasterData();

    m_text->setObjectName(QStringLiteral("textEdit"));
    m_text->setMaxLength(250);
    m_text->setText(fromAnsi(criteria.text));

    m_category->setObjectName(QStringLiteral("categoryCombo"));
    // "All categories" carries data 0, which collect passes on as category 0.
    m_category->addEntry(plainText(idText(AllCategoriesId)), {}, 0u);
    m_category->addEntry(plainText(idText(WithoutCategoryId)), {}, WithoutCategoryData);
    for (const CategoryEntry& entry : master.categories.entries()) {
        const QString name = fromAnsi(entry.name);
        // Main categories get bold markup and subcategories a tab, so the tree shows in a flat
        // list.
        m_category->addEntry(entry.parent == 0 ? QStringLiteral("<b>") + name : QStringLiteral("<tab>") + name,
                             SymbolStrip::icon(entry.symbol), entry.id);
    }
    m_category->setMaxVisibleItems(20);
    // The without-category flag wins over any stored category id; an id that isn't listed falls
    // back to "all".
    if (criteria.withoutCategory) {
        m_category->selectData(WithoutCategoryData);
    } else if (!m_category->selectData(criteria.category)) {
        m_category->setCurrentIndex(0);
    }
    m_subcategories->setObjectName(QStringLiteral("subcategoriesCheckBox"));
    m_subcategories->setChecked(criteria.withSubcategories);

    m_kind->setObjectName(QStringLiteral("kindCombo"));
    m_kind->addEntry(uiText("Alle Buchungsarten"), {}, 0);
    // Each kind's text id is KindTextBaseId plus the kind value; only "all", income and expense
    // are offered.
    m_kind->addEntry(plainText(idText(KindTextBaseId + BookingKind::Income)), {}, BookingKind::Income);
    m_kind->addEntry(plainText(idText(KindTextBaseId + BookingKind::Expense)), {}, BookingKind::Expense);
    m_kind->selectData(criteria.kind);

    m_person->setObjectName(QStringLiteral("personCombo"));
    m_person->addEntry(plainText(idText(AllPersonsId)), {}, 0u);
    for (const PersonEntry& person : master.persons.entries()) {
        m_person->addEntry(fromAnsi(person.name), SymbolStrip::icon(person.symbol), person.id);
    }
    m_person->selectData(criteria.person);

    m_account->setObjectName(QStringLiteral("accountCombo"));
    m_account->addEntry(plainText(idText(AllAccountsId)), {}, 0u);
    for (const AccountEntry& account : master.accounts.entries()) {
        m_account->addEntry(fromAnsi(account.name), SymbolStrip::icon(account.symbol), account.id);
    }
    m_account->selectData(criteria.account);

    m_usePeriod->setObjectName(QStringLiteral("periodCheckBox"));
    m_usePeriod->setChecked(criteria.usePeriod);
    m_periodLink->setObjectName(QStringLiteral("periodLink"));

    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    form->setRowWrapPolicy(QFormLayout::WrapAllRows);
    form->addRow(uiText("Nach diesem Text oder Betrag suchen:"), m_text);
    form->addRow(uiText("Nur diese Rubrik durchsuchen:"), m_category);
    form->addRow(m_subcategories);
    form->addRow(uiText("Nur diese Buchungsart:"), m_kind);
    form->addRow(uiText("Nur Buchungen dieser Person:"), m_person);
    form->addRow(uiText("Nur dieses Konto durchsuchen:"), m_account);
    auto* periodRow = new QHBoxLayout;
    periodRow->addWidget(m_usePeriod);
    periodRow->addWidget(m_periodLink);
    periodRow->addStretch(1);
    form->addRow(periodRow);
    layout->addLayout(form);
    addOkCancel(this, layout);

    // The signal is connected and then categoryChanged is called directly, so the subcategory box
    // is set right at the start and on every change.
    connect(m_category, &QComboBox::currentIndexChanged, this, &CSuchenDlg::categoryChanged);
    connect(m_periodLink, &QPushButton::clicked, this, &CSuchenDlg::choosePeriod);
    categoryChanged();
    updatePeriodLink();
    setMinimumWidth(420);
    // The text gets focus with everything selected, so typing replaces the previous search text.
    m_text->setFocus();
    m_text->selectAll();
}

bool CSuchenDlg::run(SearchCriteria& criteria, QWidget* parent)
{
    CSuchenDlg dialog(criteria, parent);
    return dialog.exec() == QDialog::Accepted;
}

void CSuchenDlg::categoryChanged()
{
    const uint id = m_category->currentData().toUInt();
    // Only a real top-level category enables the subcategory box; "all", "without category" and
    // subcategories disable it.
    const bool main = id != 0 && id != WithoutCategoryData && GetMasterData().categories.find(id).parent == 0;
    m_subcategories->setEnabled(main);
}

void CSuchenDlg::updatePeriodLink()
{
    // A period counts as set with a start and either an end or an open end; otherwise the link
    // shows the choose text.
    const bool set = m_period.start().isSet() && (m_period.end().isSet() || m_period.isOpenEnd());
    m_periodLink->setText(set ? plainText(fromAnsi(m_period.text())) : plainText(idText(ChoosePeriodId)));
}

void CSuchenDlg::choosePeriod()
{
    // A first choice starts from the period the booking list shows.
    Period chosen = m_period.start().isSet() ? m_period : LedgerSession::currentPeriod();
    // Cancelling the period dialog changes nothing; choosing a period also ticks the period box.
    if (ChoosePeriod(chosen, this)) {
        m_period = chosen;
        m_usePeriod->setChecked(true);
        updatePeriodLink();
    }
}

SearchCriteria CSuchenDlg::collect() const
{
    SearchCriteria c;
    c.takeText(toAnsi(m_text->text().trimmed()));
    const uint category = m_category->currentData().toUInt();
    c.withoutCategory = category == WithoutCategoryData;
    // For "without category" the category id is stored as 0, and only the flag carries the choice.
    c.category = c.withoutCategory ? 0 : category;
    // A ticked but disabled box counts as unticked, for example when a subcategory is selected.
    c.withSubcategories = m_subcategories->isEnabled() && m_subcategories->isChecked();
    c.kind = m_kind->currentData().toInt();
    c.person = m_person->currentData().toUInt();
    c.account = m_account->currentData().toUInt();
    c.usePeriod = m_usePeriod->isChecked();
    c.period = m_period;
    return c;
}

void CSuchenDlg::accept()
{
    // An unticked period is not checked at all. With a ticked but incomplete period the chooser
    // opens once; if the period is still incomplete, the dialog stays open.
    if (m_usePeriod->isChecked()) {
        SearchCriteria probe;
        probe.period = m_period;
        if (!probe.periodComplete()) {
            choosePeriod();
            probe.period = m_period;
            if (!probe.periodComplete()) {
                return;
            }
        }
    }
    SearchCriteria c = collect();
    // Criteria that restrict nothing get a message, and the dialog stays open with the focus on
    // the text.
    if (c.isEmpty()) {
        ShowMessageId(NothingChosenId, MessageStyle::Ok | MessageStyle::IconInformation);
        m_text->setFocus();
        return;
    }
    // The caller's criteria change only here, after both checks have passed.
    m_criteria = c;
    QDialog::accept();
}
