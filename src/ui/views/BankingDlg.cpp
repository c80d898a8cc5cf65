/*
 * Builds the banking view: a button bar, a header line beside a bank-account chooser, tabs for new
 * and booked turnovers, a two-line turnover list and a footer with totals. All data lives in
 * m_model. loadBankAccounts, setTab, recognize and fill update it; showRows copies its rows into
 * the list, and updateHeaderAndFooter refreshes the texts and the navigation panel chart. Buttons,
 * the context menu, row activation and the delete signal all go through handleCommand, and
 * commands it does not handle are passed on through commandRequested. After fetching, booking or
 * removing, the view refills the model or drops rows and then shows them again.
 */
#include "ui/views/BankingDlg.h"

#include "banking/BankingRun.h"
#include "banking/BankingText.h"
#include "banking/ManualBooking.h"
#include "banking/Recognition.h"
#include "banking/TurnoverCsv.h"
#include "banking/TurnoverStore.h"
#include "banking/paypal/PaypalFile.h"
#include "base/Folders.h"
#include "base/MessageSink.h"
#include "base/StringTable.h"
#include "ledger/LedgerSession.h"
#include "store/MasterData.h"
#include "ui/CommandIcons.h"
#include "ui/ReadOnlyMode.h"
#include "ui/UiText.h"
#include "ui/controls/BitmapCombo.h"
#include "ui/controls/ButtonBar.h"
#include "ui/controls/EAStatCtrl.h"
#include "ui/controls/HtmlTextCtrl.h"
#include "ui/controls/MyTabCtrl.h"
#include "ui/controls/NewListCtrl3.h"
#include "ui/controls/SymbolStrip.h"
#include "ui/dialogs/BankKontenDlg.h"
#include "ui/dialogs/BankingRunDlg.h"
#include "ui/dialogs/BuchungDlg.h"
#include "ui/dialogs/CsvImportDlg.h"
#include "ui/dialogs/FileDialog.h"
#include "ui/dialogs/GruppeWaehlenDlg.h"
#include "ui/dialogs/PaypalDlg.h"
#include "ui/dialogs/RegelDlgs.h"
#include "ui/dialogs/TurnoverDlgs.h"
#include "ui/dialogs/LedgerDialogParts.h"
#include "ui/dialogs/UniZeitraumDlg.h"

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <filesystem>

namespace {

namespace Command {
// Command numbers shared by the button bar, the context menu and ReadOnlyMode::blocks.
// handleCommand has no case for Print and Csv, so those are always passed on.
constexpr int BankAccounts = 32890;
constexpr int Fetch = 32865;
constexpr int Details = 32881;
constexpr int Manual = 32883;
constexpr int Remove = 32885;
constexpr int Rules = 32896;
constexpr int NewRule = 32892;
constexpr int AutoBook = 32894;
constexpr int Period = 32796;
constexpr int Print = 32818;
constexpr int Csv = 32823;
} // namespace Command

constexpr unsigned Info = MessageStyle::IconInformation;

} // namespace

CBankingDlg::CBankingDlg(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("bankingView"));
    buildControls();
    // Accounts are loaded before the chooser is filled. showTab then fills the new-turnover tab
    // and runs recognition on it.
    m_model.loadBankAccounts();
    fillAccountChooser();
    showTab(TurnoverListModel::NewTab);
}

void CBankingDlg::buildControls()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 4);
    layout->setSpacing(6);

    m_buttons = new CButtonBar(this);
    m_buttons->setObjectName(QStringLiteral("buttonBar"));
    m_buttons->setText(
        uiText("Bankkonten|<b>Umsätze abrufen|Manuell buchen|Automatisch|Neue Regel|Regeln|Anzeigen|Entfernen"));
    // The order matches the eight captions given to setText, because the loop indexes this array
    // by button position.
    const int commands[] = {Command::BankAccounts, Command::Fetch, Command::Manual,  Command::AutoBook,
                            Command::NewRule,      Command::Rules, Command::Details, Command::Remove};
    for (int i = 0; i < m_buttons->count(); ++i) {
        m_buttons->setCommand(i, commands[i]);
        // A book open read-only shows its changing commands disabled.
        if (ReadOnlyMode::blocks(commands[i]))
            m_buttons->setDisabled(i, true);
    }
    // A command handled here stops; any other command goes out through commandRequested.
    connect(m_buttons, &CButtonBar::commandTriggered, this, [this](int command) {
        if (!handleCommand(command))
            emit commandRequested(command);
    });
    layout->addWidget(m_buttons);

    auto* top = new QHBoxLayout;
    m_header = new CHtmlTextCtrl(this);
    m_header->setObjectName(QStringLiteral("headerLine"));
    // The header link opens the bank account setup when there are no accounts. Otherwise it
    // fetches on the new tab and chooses the period on the booked tab.
    connect(m_header, &CHtmlTextCtrl::linkActivated, this, [this] {
        if (m_model.bankAccounts().empty())
            handleCommand(Command::BankAccounts);
        else
            handleCommand(m_model.tab() == TurnoverListModel::NewTab ? Command::Fetch : Command::Period);
    });
    m_accounts = new CBitmapCombo(this);
    m_accounts->setObjectName(QStringLiteral("bankAccountCombo"));
    m_accounts->setMinimumContentsLength(18);
    // Choosing an account refills the list without recognition. Data 0 is the leading entry, which
    // fetch treats as all accounts rather than one.
    connect(m_accounts, &QComboBox::activated, this, [this] {
        m_model.setBankAccount(m_accounts->currentData().toUInt());
        refill(false);
    });
    top->addWidget(m_header, 1);
    top->addWidget(m_accounts);
    layout->addLayout(top);

    m_tabs = new CMyTabCtrl(this);
    m_tabs->setObjectName(QStringLiteral("turnoverTabs"));
    m_tabs->setText(plainText(idText(245)) + QLatin1Char('|') + uiText("Gebuchte Umsätze"));
    connect(m_tabs, &CMyTabCtrl::clicked, this, [this] { showTab(m_tabs->selectedIndex()); });
    layout->addWidget(m_tabs);

    m_list = new CNewListCtrl3(this);
    m_list->setObjectName(QStringLiteral("turnoverList"));
    m_list->setImages(smallSymbolImages());
    // Name and purpose, bank account and its number, amount and fee: two lines each.
    m_list->setLinesPerRow(2);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_list, &QWidget::customContextMenuRequested, this, &CBankingDlg::showContextMenu);
    connect(m_list, &CNewListCtrl3::rowActivated, this,
            [this] { handleCommand(m_model.tab() == TurnoverListModel::NewTab ? Command::Manual : Command::Details); });
    connect(m_list, &CNewListCtrl3::deletePressed, this, [this] { handleCommand(Command::Remove); });
    layout->addWidget(m_list, 1);

    m_footer = new QLabel(this);
    m_footer->setObjectName(QStringLiteral("footerLabel"));
    m_footer->setTextFormat(Qt::RichText);
    m_footer->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(m_footer);
}

void CBankingDlg::fillAccountChooser()
{
    m_accounts->clear();
    // The entry with data 0 comes first; every other entry carries a bank account id.
    m_accounts->addEntry(idText(144), QIcon(), 0u);
    for (const CBankingKonto& account : m_model.bankAccounts())
        m_accounts->addEntry(fromAnsi(PlainInMarkup(account.m_name)), SymbolStrip::icon(account.m_symbol),
                             account.m_id);
    m_accounts->selectData(m_model.bankAccount());
}

void CBankingDlg::showTab(int tab)
{
    m_model.setTab(tab);
    // The tab control is set from what the model reports after setTab, not from the argument.
    m_tabs->setSelectedIndex(m_model.tab());
    const auto titles = m_model.columnTitles();
    // Five columns with relative widths 16, 35, 25, 20 and 18; only the last one is right-aligned.
    m_list->setColumns({{fromAnsi(titles[0]), Qt::AlignLeft, 2},
                        {fromAnsi(titles[1]), Qt::AlignLeft, 0},
                        {fromAnsi(titles[2]), Qt::AlignLeft, 0},
                        {fromAnsi(titles[3]), Qt::AlignLeft, 0},
                        {fromAnsi(titles[4]), Qt::AlignRight, 1}},
                       {16, 35, 25, 20, 18});
    // Only the new-turnover tab runs recognition before filling.
    refill(m_model.tab() == TurnoverListModel::NewTab);
}

void CBankingDlg::refill(bool recognize)
{
    if (recognize)
        m_model.recognize();
    m_model.fill();
    showRows();
}

void CBankingDlg::showRows()
{
    QVector<ListRow> rows;
    rows.reserve(m_model.rowCount());
    // Each row id becomes the list key, which lets selectedIds map selected rows back to turnover
    // ids.
    for (const TurnoverRow& row : m_model.rows()) {
        ListRow out;
        out.key = row.id;
        out.image = row.symbol;
        for (const std::string& cell : row.cells)
            out.cells.append(fromAnsi(cell));
        rows.append(std::move(out));
    }
    m_list->rowModel()->setRows(std::move(rows));
    updateHeaderAndFooter();
}

void CBankingDlg::updateHeaderAndFooter()
{
    m_header->setMarkup(m_model.headerText());
    QString footer =
        markupToHtml(m_model.sumText()) + QStringLiteral("&nbsp;&nbsp;&nbsp;") + markupToHtml(m_model.countText());
    // The recognised count appears only on the new tab.
    if (m_model.tab() == TurnoverListModel::NewTab)
        footer += QStringLiteral("&nbsp;&nbsp;&nbsp;") + markupToHtml(m_model.recognisedText());
    m_footer->setText(footer);
    // The chart is updated only when a navigation panel exists.
    if (CEAStatCtrl* panel = GetNavigationPanel()) {
        panel->setBars(plainText(m_model.chartTitle()), plainText(m_model.chartSubtitle()),
                       m_model.incomeTotal(), m_model.expenseTotal());
    }
}

std::vector<uint32_t> CBankingDlg::selectedIds() const
{
    std::vector<uint32_t> ids;
    for (const int row : m_list->selectedRowNumbers())
        ids.push_back(m_list->rowKey(row));
    return ids;
}

// Decides whether a context menu entry is enabled, and read-only blocking comes before every other
// rule. Example: on the booked tab with a row selected, Details and Remove are enabled, but Manual
// and NewRule are not.
bool CBankingDlg::isCommandEnabled(int command) const
{
    if (ReadOnlyMode::blocks(command))
        return false;
    const bool newTab = m_model.tab() == TurnoverListModel::NewTab;
    const bool selection = !m_list->selectedRowNumbers().isEmpty();
    switch (command) {
    case Command::Manual:
    case Command::NewRule:
        return newTab && selection;
    case Command::AutoBook:
        return newTab && !m_model.bankAccounts().empty();
    case Command::Details:
    case Command::Remove:
        return selection;
    case Command::Period:
        return !newTab && !m_model.bankAccounts().empty();
    case Command::Fetch:
        return !m_model.bankAccounts().empty();
    default:
        return true;
    }
}

bool CBankingDlg::handleCommand(int command)
{
    // Double clicks, keys and menus reach here too; a read-only book takes no change.
    if (ReadOnlyMode::blocks(command))
        return true;
    // Commands not listed here, such as Print and Csv, return false so the caller forwards them.
    // Blocked commands return true above and are therefore not forwarded.
    switch (command) {
    case Command::BankAccounts:
        bankAccounts();
        return true;
    case Command::Fetch:
        fetch();
        return true;
    case Command::Details:
        details();
        return true;
    case Command::Manual:
        manualBooking();
        return true;
    case Command::Rules:
        rules();
        return true;
    case Command::NewRule:
        newRule();
        return true;
    case Command::AutoBook:
        autoBook();
        return true;
    case Command::Remove:
        removeTurnovers();
        return true;
    case Command::Period:
        choosePeriod();
        return true;
    default:
        return false;
    }
}

void CBankingDlg::showContextMenu(const QPoint& pos)
{
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("turnoverContextMenu"));
    // An entry with a null text stands for a separator.
    const struct
    {
        int command;
        const char* text;
    } entries[] = {{Command::Details, "Umsatz &anzeigen"},
                   {Command::Manual, "&Manuell buchen"},
                   {Command::NewRule, "&Neue Regel aus Umsatz"},
                   {Command::AutoBook, "&Erkannte Umsätze buchen"},
                   {0, nullptr},
                   {Command::Remove, "Umsätze &entfernen"},
                   {0, nullptr},
                   {Command::Rules, "&Erkennungsregeln..."},
                   {Command::BankAccounts, "&Bankkonten"},
                   {Command::Fetch, "&Umsätze abrufen"},
                   {0, nullptr},
                   {Command::Print, "&Drucken"},
                   {Command::Csv, "&CSV-Export"}};
    for (const auto& entry : entries) {
        if (!entry.text) {
            menu.addSeparator();
            continue;
        }
        QAction* action = menu.addAction(CommandIcons::icon(entry.command), uiText(entry.text));
        // Printing and the CSV export belong to the main window, which asks the view for its list.
        const bool output = entry.command == Command::Print || entry.command == Command::Csv;
        action->setEnabled(output || isCommandEnabled(entry.command));
        const int command = entry.command;
        // Uses the same routing as the button bar: handle the command here, or forward it.
        connect(action, &QAction::triggered, this, [this, command] {
            if (!handleCommand(command))
                emit commandRequested(command);
        });
    }
    // pos arrives in viewport coordinates, as the list is a scroll area, so it is mapped from the
    // viewport.
    menu.exec(m_list->viewport()->mapToGlobal(pos));
}

void CBankingDlg::bankAccounts()
{
    CBankKontenDlg dialog(this);
    dialog.exec();
    // Nothing reloads unless the dialog reports a change. After a change, the accounts, the
    // chooser and the current tab are all rebuilt.
    if (!dialog.changed())
        return;
    m_model.loadBankAccounts();
    fillAccountChooser();
    showTab(m_model.tab());
}

// Fetches turnovers for one account according to its kind. A CSV account goes through the import
// dialog, a file-based PayPal account reads a chosen file, and an online PayPal account needs
// credentials. Any other account needs a PIN and a banking run. A true result tells the caller
// that new turnovers may be there and the list should be refilled.
bool CBankingDlg::fetchAccount(CBankingKonto& account)
{
    if (account.m_kind == BankKind::Csv) {
        CUniCsvImportDlg dialog(account, this);
        return dialog.exec() == QDialog::Accepted && !dialog.result().added.empty();
    }
    if (account.m_kind == BankKind::Paypal && account.m_paypalFromFiles) {
        // The filter's label is the text with anything between angle brackets removed. It is
        // followed by csv and txt patterns in both cases and by an all-files entry.
        const QString filter = idText(29103).remove(QRegularExpression(QStringLiteral("<[^>]*>"))) +
                               QStringLiteral(" (*.csv *.txt *.CSV *.TXT);;") + idText(29081) + QStringLiteral(" (*)");
        const QString path = FileDialog::getOpenFileName(this, plainText(idText(91526)),
                                                         QString::fromStdString(account.m_csv.importPath), filter);
        if (path.isEmpty())
            return false;
        return !ImportPaypalFile(account, path.toStdString()).added.empty();
    }
    if (account.m_kind == BankKind::Paypal) {
        PaypalNvp::Credentials credentials;
        if (!EnsurePaypalCredentials(account, credentials, this))
            return false;
        const BankingRunResult result = RunPaypal(account, credentials, this);
        // Password and signature are overwritten with zero bytes once the run is over, whatever
        // its result.
        for (std::string* secret : {&credentials.password, &credentials.signature})
            secret->assign(secret->size(), '\0');
        // A cancelled run keeps what it stored; the list shows it.
        if (!result.ok)
            return result.imported.added > 0;
        if (result.errorCode > 0) {
            CUniBankingErrorDlg::Show(account.m_name, result.errorCode, result.errorText, this);
            return false;
        }
        const std::string refused = TurnoverStore::RefusedTurnoversText(result.imported.refused, account.m_name);
        if (!refused.empty())
            ShowMessage(refused, MessageStyle::IconWarning);
        return result.imported.added > 0;
    }
    if (!EnsurePin(account, this))
        return false;
    const BankingRunResult result = RunBanking(account, false, this);
    // The typed PIN is cleared right after the run, whatever the result.
    account.m_typedPin.clear();
    if (!result.ok)
        return false;
    if (result.errorCode > 0) {
        // The account is written on the error path as well as after success; a run that does not
        // end ok returns before any write.
        account.Write();
        CUniBankingErrorDlg::Show(account.m_name, result.errorCode, result.errorText, this);
        return false;
    }
    account.Write();
    const std::string refused = TurnoverStore::RefusedTurnoversText(result.imported, account.m_name);
    if (!refused.empty())
        ShowMessage(refused, MessageStyle::IconWarning);
    const std::string failed = TurnoverStore::FailedStoreText(result.imported, account.m_name);
    if (!failed.empty())
        ShowMessage(failed, MessageStyle::IconWarning);
    return true;
}

void CBankingDlg::fetch()
{
    if (m_model.bankAccounts().empty()) {
        bankAccounts();
        return;
    }
    // The protocol log holds only this fetch.
    std::error_code error;
    // The error_code overload of remove does not throw, so a missing or locked log file does not
    // stop the fetch.
    std::filesystem::remove(GetBaseFolder() + "/protokoll.txt", error);
    bool fetched = false;
    // A chosen account is fetched alone. With id 0, every online account is fetched in turn,
    // followed by the file imports.
    if (m_model.bankAccount()) {
        CBankingKonto account;
        if (account.Read(m_model.bankAccount()))
            fetched = fetchAccount(account);
    } else {
        int answer = 0;
        for (CBankingKonto account : TurnoverStore::LoadBankAccounts()) {
            account.m_typedPin.clear();
            if (!account.isOnline())
                continue;
            // The question is asked once, before the first online account. Any answer but Yes
            // stops the loop, and Cancel also skips the file import. Without online accounts the
            // answer stays 0 and the files are still offered.
            if (answer == 0)
                answer = ShowMessageId(273, MessageStyle::YesNoCancel | MessageStyle::IconQuestion);
            if (answer != MessageResult::Yes)
                break;
            // fetchAccount comes first in the expression, so the short-circuit cannot skip it once
            // fetched is already true.
            fetched = fetchAccount(account) || fetched;
        }
        if (answer == MessageResult::Cancel)
            return;
        fetched = importFiles() || fetched;
    }
    // Accounts are reloaded in every case, because a run can write account data.
    m_model.loadBankAccounts();
    fillAccountChooser();
    // Recognition and a refill happen only when something was fetched while the new tab is
    // showing; otherwise only the texts are updated.
    if (fetched && m_model.tab() == TurnoverListModel::NewTab)
        refill(true);
    else
        updateHeaderAndFooter();
}

// Picks an account that takes files: the one chosen in the chooser if it qualifies, else the first
// such account in the store. If there is none, it shows message 99740 and opens the account setup.
void CBankingDlg::importBankFile()
{
    if (ReadOnlyMode::blocks(Command::Fetch))
        return;
    auto takesFiles = [](const CBankingKonto& account) {
        return account.m_kind == BankKind::Csv || (account.m_kind == BankKind::Paypal && account.m_paypalFromFiles);
    };
    CBankingKonto chosen;
    bool found = false;
    if (m_model.bankAccount() && chosen.Read(m_model.bankAccount()) && takesFiles(chosen)) {
        found = true;
    } else {
        for (const CBankingKonto& account : TurnoverStore::LoadBankAccounts()) {
            if (takesFiles(account)) {
                chosen = account;
                found = true;
                break;
            }
        }
    }
    if (!found) {
        ShowMessageId(99740, Info);
        bankAccounts();
        return;
    }
    chosen.m_typedPin.clear();
    const bool fetched = fetchAccount(chosen);
    m_model.loadBankAccounts();
    fillAccountChooser();
    if (fetched && m_model.tab() == TurnoverListModel::NewTab)
        refill(true);
    else
        updateHeaderAndFooter();
}

// If the details dialog is confirmed while the new tab is showing, the selection goes on to manual
// booking.
void CBankingDlg::details()
{
    const std::vector<uint32_t> ids = selectedIds();
    if (ids.empty())
        return;
    CDetailsDlg dialog(ids, this);
    if (dialog.exec() == QDialog::Accepted && m_model.tab() == TurnoverListModel::NewTab)
        manualBooking();
}

void CBankingDlg::manualBooking()
{
    if (m_model.tab() != TurnoverListModel::NewTab)
        return;
    const std::vector<uint32_t> ids = selectedIds();
    if (ids.empty())
        return;
    // Two or more turnovers go to the multi-booking dialog; a single one takes the paths below.
    if (ids.size() >= 2) {
        CMultiManuellDlg dialog(ids, this);
        if (dialog.exec() == QDialog::Accepted)
            refill(false);
        return;
    }
    CBankingItem item;
    // An unreadable or already booked turnover is skipped without a message.
    if (!item.Read(ids.front()) || item.m_booked)
        return;
    // A pending turnover only gets message 99012.
    if (item.m_pending) {
        ShowMessageId(99012, MessageStyle::Ok | MessageStyle::IconInformation);
        return;
    }
    // A recognised cheque has its own prepare and apply steps, and its row is removed only when
    // apply succeeds.
    if (item.m_chequeMark && item.m_recognisedBy) {
        CBuchung booking;
        if (!ManualBooking::PrepareCheque(item, booking))
            return;
        CBuchungDlg dialog(booking, this);
        if (dialog.exec() == QDialog::Accepted && ManualBooking::ApplyCheque(item, booking)) {
            m_model.removeRow(item.m_id);
            showRows();
        }
        return;
    }
    // A proposed account of 0 means none is known, so the user is asked once and the answer is
    // stored on the bank account.
    uint32_t proposed = ManualBooking::ProposedAccount(item);
    if (proposed == 0 && !chooseBookingAccount(item.m_bankAccount, proposed))
        return;
    // The booking dialog repeats for the same turnover until Apply reports FullyBooked or the user
    // cancels the dialog.
    while (true) {
        CBuchung booking;
        ManualBooking::Prepare(item, proposed, booking);
        CBuchungDlg dialog(booking, this);
        if (dialog.exec() != QDialog::Accepted)
            break;
        const ManualBooking::Outcome outcome = ManualBooking::Apply(item, booking, proposed);
        // The note is added to the master data after every applied booking, whatever the outcome.
        GetMasterData().notes.Add(booking.m_note);
        if (outcome == ManualBooking::Outcome::FullyBooked) {
            m_model.removeRow(item.m_id);
            showRows();
            break;
        }
    }
}

void CBankingDlg::rules()
{
    CRegelnDlg dialog(this);
    dialog.exec();
    // Changed rules re-run recognition only while the new tab is showing.
    if (dialog.changed() && m_model.tab() == TurnoverListModel::NewTab)
        refill(true);
}

void CBankingDlg::newRule()
{
    const std::vector<uint32_t> ids = selectedIds();
    if (ids.empty())
        return;
    CBankingItem item;
    if (!item.Read(ids.front()))
        return;
    CRegel rule;
    if (!InitRuleFromTurnover(rule, &item, this))
        return;
    // The list is refilled only when the rule was added and recognize returns true.
    if (rule.Add() && m_model.recognize()) {
        m_model.fill();
        showRows();
    }
}

void CBankingDlg::autoBook()
{
    // Recognition runs before AutoBook, so booking works on the current matches for the chosen
    // account.
    m_model.recognize();
    const AutoBookResult result = AutoBook(m_model.bankAccount());
    if (result.count > 0)
        refill(false);
    // The result message is shown even when nothing was booked.
    ShowMessage(AutoBookMessage(result), Info);
}

void CBankingDlg::removeTurnovers()
{
    const std::vector<uint32_t> ids = selectedIds();
    // New turnovers are removed and booked ones are deleted, using two separate store calls. Rows
    // leave the model only after the store call succeeds.
    const bool done = m_model.tab() == TurnoverListModel::NewTab ? TurnoverStore::RemoveTurnovers(ids)
                                                                 : TurnoverStore::DeleteTurnovers(ids);
    if (!done)
        return;
    for (const uint32_t id : ids)
        m_model.removeRow(id);
    showRows();
}

void CBankingDlg::choosePeriod()
{
    // Only the booked tab has a period. The dialog edits the session's current period in place, so
    // confirming needs nothing more than a refill.
    if (m_model.tab() != TurnoverListModel::BookedTab)
        return;
    CUniZeitraumDlg dialog(LedgerSession::currentPeriod(), this);
    if (dialog.exec() == QDialog::Accepted)
        refill(false);
}

// Always returns true, and the table is built from the model as it stands, whichever tab is
// showing.
bool CBankingDlg::csvExportTable(CsvTable& table, CsvExportKind& kind) const
{
    table = turnoversCsvTable(m_model);
    kind = CsvExportKind::Turnovers;
    return true;
}

bool CBankingDlg::chooseBookingAccount(uint32_t bankAccountId, uint32_t& chosen)
{
    // Without a booking account the entry would start on the book's first account (often the
    // cash box): the user says once where this bank account's turnovers go.
    CBankingKonto bank;
    if (!bank.Read(bankAccountId))
        return false;
    // A modal dialog on the stack; the label, combo and buttons are its children and are destroyed
    // with it.
    QDialog ask(this);
    ask.setObjectName(QStringLiteral("bookingAccountDialog"));
    ask.setWindowTitle(plainText(idText(99241)));
    auto* layout = new QVBoxLayout(&ask);
    layout->addWidget(makeMarkupLabel(fromAnsi(FillText(99247, {bank.m_name})), &ask));
    auto* combo = new QComboBox(&ask);
    combo->setObjectName(QStringLiteral("bookingAccountCombo"));
    for (const AccountEntry& entry : GetMasterData().accounts.entries())
        combo->addItem(fromAnsi(entry.name), entry.id);
    layout->addWidget(combo);
    auto* buttons = new QDialogButtonBox(&ask);
    buttons->addButton(uiText("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(uiText("Abbrechen"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, &ask, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &ask, &QDialog::reject);
    layout->addWidget(buttons);
    // With no accounts to offer, this returns false without showing the dialog.
    if (combo->count() == 0 || ask.exec() != QDialog::Accepted)
        return false;
    // The choice is stored on the bank account before returning, and only a non-zero id counts as
    // chosen.
    chosen = combo->currentData().toUInt();
    bank.m_bookingAccount = chosen;
    bank.Write();
    return chosen != 0;
}

bool CBankingDlg::importFiles()
{
    // The accounts whose turnovers come from files, offered again and again until "Beenden".
    std::vector<CBankingKonto> accounts;
    for (const CBankingKonto& account : TurnoverStore::LoadBankAccounts())
        if (account.importsFiles())
            accounts.push_back(account);
    bool fetched = false;
    int last = 0;
    // The chooser comes back after every import with the last account preselected. It stops when
    // the user takes the reject button or an account can no longer be read.
    while (!accounts.empty()) {
        QDialog chooser(this);
        chooser.setObjectName(QStringLiteral("importChooser"));
        chooser.setWindowTitle(plainText(idText(91501)));
        auto* layout = new QVBoxLayout(&chooser);
        layout->addWidget(new QLabel(plainText(idText(99250)), &chooser));
        auto* combo = new QComboBox(&chooser);
        combo->setObjectName(QStringLiteral("importAccountCombo"));
        for (const CBankingKonto& account : accounts)
            combo->addItem(SymbolStrip::icon(account.m_symbol), fromAnsi(account.m_name));
        combo->setCurrentIndex(last);
        layout->addWidget(combo);
        auto* buttons = new QDialogButtonBox(&chooser);
        buttons->addButton(plainText(idText(99248)), QDialogButtonBox::AcceptRole)
            ->setObjectName(QStringLiteral("importNowButton"));
        buttons->addButton(plainText(idText(99249)), QDialogButtonBox::RejectRole);
        connect(buttons, &QDialogButtonBox::accepted, &chooser, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, &chooser, &QDialog::reject);
        layout->addWidget(buttons);
        if (chooser.exec() != QDialog::Accepted)
            break;
        last = combo->currentIndex();
        CBankingKonto account;
        if (!account.Read(accounts[static_cast<size_t>(last)].m_id))
            break;
        fetched = fetchAccount(account) || fetched;
        // Each account is written back after its import, whether it brought turnovers or not.
        account.Write();
    }
    return fetched;
}
