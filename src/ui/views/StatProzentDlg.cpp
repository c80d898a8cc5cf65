/*
 * Builds a pie-and-list view from DistributionModel and rebuilds all of it whenever the tab,
 * period, account, person or drill level changes. Each handler first changes session or model
 * state and then calls rebuild, which runs the model's build before anything reads entries or
 * rows. Each row's data holds an id above the low byte and a pie colour index in the low byte, and
 * 255 marks the total row. Activating a row either drills one level down or fills the shared
 * search criteria and asks for the search command. Printing places the pie as a picture with the
 * list beside it on one page.
 */
#include "ui/views/StatProzentDlg.h"

#include "base/Amount.h"
#include "ledger/BookingListModel.h"
#include "ledger/LedgerSession.h"
#include "ledger/SearchCriteria.h"
#include "output/ListPrinter.h"
#include "store/Buchung.h"
#include "store/MasterData.h"
#include "ui/PrintSupport.h"
#include "ui/Theme.h"
#include "ui/UiText.h"
#include "ui/controls/BitmapCombo.h"
#include "ui/controls/EAStatCtrl.h"
#include "ui/controls/HtmlTextCtrl.h"
#include "ui/controls/MyTabCtrl.h"
#include "ui/controls/StatCtrl3D.h"
#include "ui/controls/SymbolStrip.h"
#include "ui/dialogs/UniZeitraumDlg.h"

#include <algorithm>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

constexpr int PeriodCommand = 32796;
constexpr int BackCommand = 32904;
constexpr int PrintCommand = 32818;
constexpr int ShowSearchCommand = 32851; // the booking list in search mode
constexpr int AllPersonsId = 189;
constexpr int EmptyTextId = 95015;
constexpr int BackTextId = 95016;
constexpr int NameColumnId = 95017;
constexpr int AmountColumnId = 95018;

// Returns a small framed square in the pie colour for this entry index, so each list row matches
// its slice; the square is 14 logical pixels wide and is scaled by the ratio below.
QIcon colourBox(int index)
{
    // Drawn at the screen's pixel ratio, so that the box stays sharp on dense screens.
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    QPixmap pixmap(QSize(14, 14) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(Qt::black);
    p.setBrush(C3DStatCtrl::faceColour(index));
    p.drawRect(1, 1, 11, 11);
    return QIcon(pixmap);
}

} // namespace

// The controls are built before the first rebuild because rebuild writes into all of them.
CStatProzentDlg::CStatProzentDlg(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("distributionView"));
    buildControls();
    rebuild();
}

void CStatProzentDlg::buildControls()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 4);
    layout->setSpacing(6);
    m_tabs = new CMyTabCtrl(this);
    m_tabs->setObjectName(QStringLiteral("distributionTabs"));
    QStringList names;
    for (const std::string& name : DistributionModel::tabNames())
        names << fromAnsi(name);
    m_tabs->setText(names.join(QLatin1Char('|')));
    // A tab click goes through setTab, so switching tabs also leaves any drill-down.
    connect(m_tabs, &CMyTabCtrl::clicked, this, [this] { setTab(m_tabs->selectedIndex()); });
    layout->addWidget(m_tabs);

    auto* top = new QHBoxLayout;
    m_header = new CHtmlTextCtrl(this);
    m_header->setObjectName(QStringLiteral("headerLine"));
    // The header's link takes the same path as the period command and opens the period dialog.
    connect(m_header, &CHtmlTextCtrl::linkActivated, this, [this] { handleCommand(PeriodCommand); });
    m_back = new QToolButton(this);
    m_back->setObjectName(QStringLiteral("periodBackButton"));
    m_back->setArrowType(Qt::UpArrow);
    m_forward = new QToolButton(this);
    m_forward->setObjectName(QStringLiteral("periodForwardButton"));
    m_forward->setArrowType(Qt::DownArrow);
    for (QToolButton* button : {m_back, m_forward}) {
        button->setFixedSize(18, 12);
        button->setFocusPolicy(Qt::NoFocus);
    }
    // step reports whether the period moved, and the view is rebuilt only then; a step that does
    // not move redraws nothing.
    connect(m_back, &QToolButton::clicked, this, [this] {
        if (LedgerSession::reportPeriod().step(false))
            rebuild();
    });
    connect(m_forward, &QToolButton::clicked, this, [this] {
        if (LedgerSession::reportPeriod().step(true))
            rebuild();
    });
    auto* spinner = new QVBoxLayout;
    spinner->setSpacing(0);
    spinner->addWidget(m_back);
    spinner->addWidget(m_forward);
    m_accounts = new CBitmapCombo(this);
    m_accounts->setObjectName(QStringLiteral("accountCombo"));
    m_accounts->setMinimumContentsLength(16);
    connect(m_accounts, &QComboBox::activated, this, [this] {
        // The item data holds the account id times 256, so the division gives the id; for example,
        // data 1792 selects account 7.
        LedgerSession::setCurrentAccount(m_accounts->currentData().toUInt() / 256);
        rebuild();
    });
    m_persons = new QComboBox(this);
    m_persons->setObjectName(QStringLiteral("personCombo"));
    m_persons->setMinimumContentsLength(14);
    connect(m_persons, &QComboBox::activated, this, [this] {
        EvaluationSession::setPersonFilter(m_persons->currentData().toUInt());
        rebuild();
    });
    top->addWidget(m_header, 1);
    top->addLayout(spinner);
    top->addSpacing(8);
    top->addWidget(m_accounts);
    top->addWidget(m_persons);
    layout->addLayout(top);

    auto* body = new QHBoxLayout;
    m_pie = new C3DStatCtrl(this);
    body->addWidget(m_pie, 3);
    auto* side = new QVBoxLayout;
    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("distributionList"));
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setColumnCount(2);
    m_list->setHeaderLabels({idText(NameColumnId), idText(AmountColumnId)});
    m_list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_list->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    m_list->header()->setStretchLastSection(false);
    // The top-level index lines up with m_model.rows() because rebuild adds exactly one item per
    // row, separators included.
    connect(m_list, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem* item) { activateRow(m_list->indexOfTopLevelItem(item)); });
    m_empty = new QLabel(idText(EmptyTextId), this);
    m_empty->setObjectName(QStringLiteral("emptyLabel"));
    m_empty->setWordWrap(true);
    QFont big = m_empty->font();
    big.setPointSizeF(big.pointSizeF() + 2);
    m_empty->setFont(big);
    m_up = new QPushButton(plainText(idText(BackTextId)), this);
    m_up->setObjectName(QStringLiteral("drillBackButton"));
    connect(m_up, &QPushButton::clicked, this, [this] { handleCommand(BackCommand); });
    side->addWidget(m_list, 1);
    side->addWidget(m_empty, 1);
    side->addWidget(m_up, 0, Qt::AlignLeft);
    body->addLayout(side, 2);
    layout->addLayout(body, 1);
}

// Both choosers are cleared and refilled on every rebuild so they follow the master data and the
// session; the last item whose id matches the session becomes current.
void CStatProzentDlg::fillChoosers()
{
    m_accounts->clear();
    for (const BookingListModel::ChooserItem& item : BookingListModel::accountChooserItems()) {
        const uint32_t id = item.data / 256;
        const int symbol = id == 0 ? -1 : GetMasterData().accounts.find(id).symbol;
        m_accounts->addEntry(fromAnsi(item.text), SymbolStrip::icon(symbol), item.data);
        // An item with id 0 counts as the current account only when its data is exactly 255, so no
        // other id-0 entry is selected by this test.
        if (id == LedgerSession::currentAccount() && (id != 0 || item.data == 255))
            m_accounts->setCurrentIndex(m_accounts->count() - 1);
    }
    m_persons->clear();
    m_persons->addItem(idText(AllPersonsId), 0u);
    for (const PersonEntry& person : GetMasterData().persons.entries()) {
        m_persons->addItem(fromAnsi(person.name), person.id);
        if (person.id == EvaluationSession::personFilter())
            m_persons->setCurrentIndex(m_persons->count() - 1);
    }
}

void CStatProzentDlg::setTab(int tab)
{
    m_model.setTab(tab);
    // The drill category is reset, so no drill-down carries over to the new tab.
    m_model.setDrillCategory(0);
    rebuild();
}

void CStatProzentDlg::rebuild()
{
    // The model is built first, because everything below reads its tab, header, entries and rows.
    m_model.build();
    m_tabs->setSelectedIndex(m_model.tab());
    fillChoosers();
    // The person filter is hidden while the model itself splits by persons.
    m_persons->setVisible(!m_model.isPersons());
    m_header->setMarkup(m_model.headerText());
    m_up->setVisible(m_model.drillCategory() != 0);

    QVector<double> values;
    for (double v : m_model.pieValues())
        values.append(v);
    m_pie->setValues(values);
    QStringList labels;
    for (const DistributionModel::Entry& entry : m_model.entries())
        labels.append(plainText(entry.name));
    m_pie->setLabels(labels);
    // The on-screen pie has no title; fillDocument sets one only while it paints for print.
    m_pie->setTitle(QString());

    m_list->clear();
    // Emptiness is judged by the entries, not the rows, and it swaps the list for the empty-text
    // label.
    const bool empty = m_model.entries().empty();
    m_list->setVisible(!empty);
    m_empty->setVisible(empty);
    for (const DistributionModel::Row& row : m_model.rows()) {
        auto* item = new QTreeWidgetItem(m_list);
        // For example, data 2563 (0x0A03) gives id 10 and colour index 3; index 255 is the total
        // row, which is drawn bold and without a colour box.
        const int index = static_cast<int>(row.data & 0xFF);
        item->setData(0, Qt::UserRole, row.data);
        // A "<line>" row becomes a thin, disabled spacer; it still takes an item so that item
        // indexes stay aligned with rows.
        if (row.name == "<line>") {
            item->setFlags(Qt::NoItemFlags);
            item->setSizeHint(0, QSize(10, 6));
            continue;
        }
        QString amount = fromAnsi(row.amount);
        // The five-character "<red>" prefix is stripped, and the amount is drawn dark red as
        // adjusted by Theme::textOnScreen.
        if (amount.startsWith(QStringLiteral("<red>"))) {
            amount.remove(0, 5);
            item->setForeground(1, Theme::textOnScreen(QColor(192, 0, 0)));
        }
        item->setText(0, fromAnsi(row.name));
        item->setText(1, amount);
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        if (index != 255)
            item->setIcon(0, colourBox(index));
        else {
            QFont bold = item->font(0);
            bold.setBold(true);
            item->setFont(0, bold);
            item->setFont(1, bold);
        }
    }
    // When a navigation panel exists, the total goes into the income bar or the expense bar,
    // depending on the model's side, and the other bar is zero.
    if (CEAStatCtrl* panel = GetNavigationPanel()) {
        panel->setCurrencySymbol(fromAnsi(GetAmountFormat().symbol)); // Windows-1252, as every book text
        const int64_t total = m_model.total();
        panel->setBars(m_tabs->tabText(m_model.tab()), fromAnsi(LedgerSession::reportPeriod().text()),
                       m_model.isIncome() ? total : 0, m_model.isIncome() ? 0 : total);
    }
}

void CStatProzentDlg::activateRow(int row)
{
    // Works on a copy of the rows and ignores indexes outside it as well as the total row.
    const std::vector<DistributionModel::Row> rows = m_model.rows();
    if (row < 0 || row >= static_cast<int>(rows.size()))
        return;
    const uint32_t data = rows[static_cast<size_t>(row)].data;
    if ((data & 0xFF) == 255)
        return;
    const uint32_t id = data / 256;
    // A drillable id replaces the view with its sub-entries, and nothing else happens on that
    // activation.
    if (m_model.canDrillInto(id)) {
        m_model.setDrillCategory(id);
        rebuild();
        return;
    }
    // A category's bookings in the period; "Sonstige" sums several and has none of its own.
    const size_t index = data & 0xFF;
    // Persons, indexes beyond the entries and the summed others entry open no search.
    if (m_model.isPersons() || index >= m_model.entries().size() || m_model.entries()[index].others)
        return;
    // All criteria fields are set on the shared object returned here before the signal is emitted.
    SearchCriteria& search = SearchCriteria::startProgrammatic();
    search.usePeriod = true;
    search.period = LedgerSession::reportPeriod();
    search.account = LedgerSession::currentAccount();
    search.kind = m_model.isIncome() ? BookingKind::Income : BookingKind::Expense;
    // Id 0 searches bookings without a category; a main category (parent 0) also takes its
    // sub-categories, while a sub-category searches only itself.
    search.withoutCategory = id == 0;
    search.category = id;
    search.withSubcategories = id != 0 && GetMasterData().categories.find(id).parent == 0;
    emit commandRequested(ShowSearchCommand);
}

// The period command counts as handled even when the dialog is cancelled; Back returns false
// outside a drill-down.
bool CStatProzentDlg::handleCommand(int command)
{
    switch (command) {
    case PeriodCommand:
        if (ChoosePeriod(LedgerSession::reportPeriod(), this))
            rebuild();
        return true;
    case BackCommand:
        if (m_model.drillCategory() == 0)
            return false;
        m_model.setDrillCategory(0);
        rebuild();
        return true;
    default:
        return false;
    }
}

bool CStatProzentDlg::fillPrintDocument(PrintDocument& document)
{
    return fillDocument(document, false);
}

bool CStatProzentDlg::fillLandscapeDocument(PrintDocument& document)
{
    return fillDocument(document, true);
}

bool CStatProzentDlg::fillDocument(PrintDocument& document, bool landscape)
{
    // Reset and page setup run before the empty check, so an empty model leaves a blank document
    // and returns false.
    document.reset();
    document.setName("Zaldero");
    document.setLandscape(landscape);
    if (m_model.rows().empty())
        return false;
    // The pie with the title in the left 65 % of the area inside the margins, the list
    // from 70 % to the right edge. The pie goes in as a picture: the preview, the printer
    // and the PDF writer all draw pictures of the document.
    const PrintMargins margins = PrintSupport::storedMargins();
    const int pageWidth = document.pageWidth();
    // Stored margins are multiplied by ten to reach page units; for example, a page 2100 wide with
    // margins of 20 on each side leaves 1700 inside.
    const int inner = pageWidth - margins.left * 10 - margins.right * 10;
    // The pie is square: across the page it is as high as the area inside the margins allows.
    const int innerHeight = document.pageHeight() - margins.top * 10 - margins.bottom * 10;
    // With those numbers the pie side is min(1105, innerHeight).
    const int side = std::min(inner * 65 / 100, innerHeight);
    const bool pictured =
        PrintSupport::addChartPicture(document, "verteilung", margins.left * 10, margins.top * 10, side, side, *m_pie,
                                      [this](QPainter& painter, const QRect& area) {
                                          m_pie->setTitle(fromAnsi(m_model.printTitle()));
                                          m_pie->paintPie(painter, area);
                                          m_pie->setTitle(QString());
                                      });
    // When the picture cannot be added, no list is printed either.
    if (!pictured)
        return false;

    ListTable table;
    table.headers = {toAnsi(idText(NameColumnId)), toAnsi(idText(AmountColumnId))};
    table.align = {0, 2};
    for (const DistributionModel::Row& row : m_model.rows())
        table.rows.push_back({row.name, row.amount});
    // listLeft is in margin units: with the numbers above, 20 + (210 − 40) × 70 / 100 = 139, which
    // is 1390 page units and lies right of the pie's edge at 200 + 1105 = 1305.
    const int listLeft = margins.left + (pageWidth / 10 - margins.left - margins.right) * 70 / 100;
    printList(table, document, landscape, PrintMargins{listLeft, margins.top, margins.right, margins.bottom}, 7, "");
    return true;
}

bool CStatProzentDlg::isCommandEnabled(int command) const
{
    // Print stays enabled even with no rows, and fillDocument then returns false.
    return command == PeriodCommand || command == PrintCommand ||
           (command == BackCommand && m_model.drillCategory() != 0);
}
