#include "app/MainFrame.h"
#include "app/Menus.h"
#include "app/PlaceholderView.h"
#include "app/ViewRegistry.h"
#include "base/TextFill.h"
#include "base/Folders.h"
#include "base/MessageSink.h"
#include "base/StringTable.h"
#include "ledger/ExportFileName.h"
#include "ledger/LedgerSession.h"
#include "ledger/SearchCriteria.h"
#include "store/Stammdaten.h"
#include "store/UniStammdaten.h"
#include "store/VarBase.h"
#include "ui/CsvExportSupport.h"
#include "ui/PrintSupport.h"
#include "ui/ReadOnlyMode.h"
#include "ui/UiText.h"
#include "ui/controls/HtmlTextCtrl.h"
#include "ui/controls/ListRowModel.h"
#include "ui/dialogs/AutoNotizenDlg.h"
#include "ui/dialogs/BackupRestoreDlg.h"
#include "ui/dialogs/BudgetEditDlg.h"
#include "ui/dialogs/DauerEditDlg.h"
#include "ui/dialogs/GruppeEditDlg.h"
#include "ui/dialogs/HandbuchDlg.h"
#include "ui/dialogs/OptionStandardDlg.h"
#include "ui/dialogs/OptionWaehrungDlg.h"
#include "ui/dialogs/QifImportDlg.h"
#include "ui/dialogs/StammdatenListDlg.h"
#include "ui/dialogs/SuchenDlg.h"
#include "ui/views/BankingDlg.h"
#include "ui/views/BerichtDlg.h"
#include "ui/views/BuchenDlg.h"
#include "ui/views/BudgetDlg.h"
#include "ui/views/DauerDlg.h"
#include "ui/views/OptionDlg.h"
#include "ui/views/ScheckDlg.h"
#include "ui/views/StatProzentDlg.h"
#include "ui/views/StatistikDlg.h"
#include "ui/views/UniDruckenDlg.h"

#include <QDialog>
#include <QTableView>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace {

// Commands the options page can run without a registered dialog: the main window
// handles them itself.
bool optionCommandAvailable(int command)
{
    if (ReadOnlyMode::blocks(command)) {
        return false;
    }
    return command == 53252 || CommandRegistry::hasCommand(command);
}

// Size and time of the record file and the settings file. The master-data dialogs write
// each change at once (records into the one, the currency settings into the other), so a
// differing fingerprint after the dialog means the book changed.
using DataFingerprint = std::vector<std::pair<std::uintmax_t, std::filesystem::file_time_type>>;

DataFingerprint dataFingerprint()
{
    DataFingerprint files;
    for (const std::string& name : {GetGlobalBase().GetFileName(), CUniStammdaten().fileName()}) {
        std::error_code error;
        const std::uintmax_t size = std::filesystem::file_size(name, error);
        const auto time = std::filesystem::last_write_time(name, error);
        files.emplace_back(error ? 0 : size, error ? std::filesystem::file_time_type() : time);
    }
    return files;
}

// Opens a master-data dialog over the main window; when it changed anything, the
// current view and the navigation panel are shown again from the store.
template <typename Dialog> void registerMasterDataDialog(int command)
{
    CommandRegistry::registerCommand(command, [](QWidget* frame) {
        const DataFingerprint before = dataFingerprint();
        {
            Dialog dialog(frame);
            dialog.exec();
        }
        if (dataFingerprint() != before) {
            if (auto* mainFrame = qobject_cast<CMainFrame*>(frame)) {
                mainFrame->reloadData();
            }
        }
    });
}

// When the contents of a file of the view shown are from: the period of the list, the
// report period, or today for views without a period.
std::string viewFileWhen(CMainFrame* mainFrame)
{
    switch (mainFrame->currentView()) {
    case 1:
    case 4:
    case 10:
        return ExportFileName::periodStamp(LedgerSession::currentPeriod());
    case 6:
    case 7:
    case 8:
        return ExportFileName::periodStamp(LedgerSession::reportPeriod());
    default:
        return ExportFileName::periodStamp(Period(Date::today(), Date::today()));
    }
}

// A file of the view shown: what the navigation calls it ("Buchungen") and when.
std::string viewFileName(CMainFrame* mainFrame, const std::string& what, const std::string& extension)
{
    std::string name = what;
    if (name.empty())
        name = toAnsi(QString(Menus::commandLabel(ViewRegistry::commandForView(mainFrame->currentView())))
                          .remove(QLatin1Char('&')));
    if (name.empty())
        name = LoadText(29125);
    return ExportFileName::make(name, viewFileWhen(mainFrame), extension);
}

// The print documents of the view shown: a view with pages of its own fills the upright
// document; any other view prints its list, titled by its header line, upright and across.
// Answers false when the view has nothing to print.
bool fillPrintDocuments(CMainFrame* mainFrame)
{
    QWidget* view = mainFrame ? mainFrame->currentViewWidget() : nullptr;
    if (!view)
        return false;
    PrintDocument& portrait = CUniDruckenDlg::document(false);
    PrintDocument& landscape = CUniDruckenDlg::document(true);
    portrait.reset();
    landscape.reset();
    landscape.setLandscape(true);
    CUniDruckenDlg::setOpensAcross(false);
    if (auto* printable = dynamic_cast<PrintableView*>(view)) {
        if (!printable->fillPrintDocument(portrait))
            return false;
        if (!printable->fillLandscapeDocument(landscape)) {
            landscape.reset();
            landscape.setLandscape(true);
        }
        CUniDruckenDlg::setOpensAcross(printable->opensAcross());
        CUniDruckenDlg::setDocumentName(viewFileName(mainFrame, portrait.name(), "pdf"));
        return true;
    }
    auto* table = view->findChild<QTableView*>();
    if (!table)
        return false;
    auto* header = view->findChild<CHtmlTextCtrl*>(QStringLiteral("headerLine"));
    const QString title = header ? plainText(header->text()) : view->windowTitle();
    const ListTable list = PrintSupport::listFromModel(*table->model(), title, ListRowModel::RawTextRole);
    bool adjusted = false;
    for (PrintDocument* document : {&portrait, &landscape}) {
        adjusted = printList(list, *document, document == &landscape, PrintSupport::storedMargins(),
                             CStammdaten().GetMinFontsize(), LoadCheckedText(29000))
                       .adjusted ||
                   adjusted;
    }
    CUniDruckenDlg::setDocumentName(viewFileName(mainFrame, {}, "pdf"));
    // Told once, before the pages are used: where the smallest print size is chosen.
    if (adjusted)
        ShowMessageId(352, MessageStyle::Ok | MessageStyle::IconInformation);
    return true;
}

// Print (32818) for the view shown: its pages go to the print preview (view 101), from
// where they are printed, saved or mailed.
void printCurrentView(QWidget* frame)
{
    auto* mainFrame = qobject_cast<CMainFrame*>(frame);
    if (fillPrintDocuments(mainFrame))
        mainFrame->ShowView(101);
}

// "PDF-Datei erstellen..." of the Datei menu: the view's pages straight into a PDF file,
// asked for in the user's documents folder.
void savePdfOfCurrentView(QWidget* frame)
{
    auto* mainFrame = qobject_cast<CMainFrame*>(frame);
    if (!mainFrame)
        return;
    // The print preview saves what it shows.
    if (mainFrame->currentView() == 101) {
        if (auto* preview = qobject_cast<CUniDruckenDlg*>(mainFrame->currentViewWidget()))
            preview->savePdf();
        return;
    }
    if (!fillPrintDocuments(mainFrame)) {
        ShowMessageId(99741, MessageStyle::Ok | MessageStyle::IconInformation);
        return;
    }
    CUniDruckenDlg::savePdfOf(CUniDruckenDlg::document(false), frame);
}

} // namespace

QString currentViewFileName(QWidget* frame, const QString& extension)
{
    auto* mainFrame = qobject_cast<CMainFrame*>(frame);
    return mainFrame ? fromAnsi(viewFileName(mainFrame, {}, toAnsi(extension))) : QString();
}

void registerProgramViews()
{
    ViewRegistry::registerView(1, [](QWidget* parent) { return new CBuchenDlg(parent); });
    ViewRegistry::registerView(6, [](QWidget* parent) { return new CBerichtDlg(parent); });
    ViewRegistry::registerView(7, [](QWidget* parent) { return new CStatistikDlg(parent); });
    ViewRegistry::registerView(8, [](QWidget* parent) { return new CStatProzentDlg(parent); });
    ViewRegistry::registerView(101, [](QWidget* parent) { return new CUniDruckenDlg(parent); });
    if (!CommandRegistry::hasCommand(32818))
        CommandRegistry::registerCommand(32818, &printCurrentView);
    ViewRegistry::registerView(3, [](QWidget* parent) { return new CDauerDlg(parent); });
    ViewRegistry::registerView(10, [](QWidget* parent) { return new CScheckDlg(parent); });
    // A planned row of the booking list opens its standing order in the standing-order dialog.
    CBuchenDlg::setStandingOrderEditor(
        [](CBuchung& order, QWidget* parent) { return CDauerEditDlg(order, parent).exec() == QDialog::Accepted; });
    // The search result: the booking list filtered by the program's search criteria.
    ViewRegistry::registerView(
        2, [](QWidget* parent) { return new CBuchenDlg(parent, makeSearch(SearchCriteria::programWide())); });
    CommandRegistry::registerCommand(32830, [](QWidget* frame) {
        if (CSuchenDlg::run(SearchCriteria::programWide(), frame)) {
            if (auto* mainFrame = qobject_cast<CMainFrame*>(frame)) {
                mainFrame->ShowView(2);
            }
        }
    });
    ViewRegistry::registerView(5, [](QWidget* parent) { return new CBankingDlg(parent); });
    // Print, CSV export and search come with their own dialogs; until one is registered
    // the booking view shows them as not available yet.
    CBuchenDlg::setOutsideCommandAvailability([](int command) { return CommandRegistry::hasCommand(command); });
    ViewRegistry::registerView(4, [](QWidget* parent) { return new CBudgetDlg(parent); });
    CBudgetDlg::setOutsideCommandAvailability([](int command) { return CommandRegistry::hasCommand(command); });
    CGruppeEditDlg::setBudgetEditor(&CBudgetEditDlg::edit);
    for (int index : {1, 2, 3, 4, 5, 6, 7, 8, 10, 101}) {
        if (!ViewRegistry::hasView(index)) {
            ViewRegistry::registerView(index, [index](QWidget* parent) { return new CPlaceholderView(index, parent); });
        }
    }
    ViewRegistry::registerView(0, [](QWidget* parent) { return new COptionDlg(parent, &optionCommandAvailable); });
    ViewRegistry::registerView(9, [](QWidget* parent) { return new CHandbuchDlg(parent); });

    // CSV export (32823): the list of the view shown, if it has one to export.
    CommandRegistry::registerCommand(32823, [](QWidget* frame) {
        auto* mainFrame = qobject_cast<CMainFrame*>(frame);
        auto* view = mainFrame ? dynamic_cast<ExportableView*>(mainFrame->currentViewWidget()) : nullptr;
        CsvTable table;
        CsvExportKind kind = CsvExportKind::Bookings;
        if (view && view->csvExportTable(table, kind)) {
            CsvExportSupport::exportTable(frame, table, kind, currentViewFileName(frame, QStringLiteral("csv")));
        } else {
            ShowMessageId(99742, MessageStyle::Ok | MessageStyle::IconInformation);
        }
    });
    CommandRegistry::registerCommand(99712, &savePdfOfCurrentView);

    // The cheque book option: asks, switches, and shows the navigation with or without it.
    CommandRegistry::registerCommand(93010, [](QWidget* frame) {
        CStammdaten settings;
        const bool on = settings.GetScheckbuch();
        const unsigned question = MessageStyle::YesNo | MessageStyle::IconQuestion;
        if (ShowMessageId(on ? 93002 : 340, question) != MessageResult::Yes)
            return;
        settings.SetScheckbuch(!on);
        if (auto* mainFrame = qobject_cast<CMainFrame*>(frame)) {
            mainFrame->retranslate();
            if (on && mainFrame->currentView() == 10)
                mainFrame->ShowView(1);
        }
    });
    registerMasterDataDialog<CGruppenDlg>(32784);
    registerMasterDataDialog<COptionWaehrungDlg>(32788);
    registerMasterDataDialog<CKontenDlg>(32790);
    registerMasterDataDialog<CPersonenDlg>(32792);
    registerMasterDataDialog<CAutoNotizenDlg>(32828);
    registerMasterDataDialog<COptionStandardDlg>(32839);

    // Moving in from another household program: the views show the book anew afterwards.
    CommandRegistry::registerCommand(92150, [](QWidget* frame) {
        if (CQifImportDlg::run(frame)) {
            if (auto* mainFrame = qobject_cast<CMainFrame*>(frame)) {
                mainFrame->reloadData();
            }
        }
    });

    // A restore replaced the book's files: end at once so that nothing of the old state
    // is written back; the restored book is read at the next start.
    CommandRegistry::registerCommand(32916, [](QWidget* frame) {
        CBackupRestoreDlg dialog(frame);
        if (dialog.exec() == QDialog::Accepted) {
            if (auto* mainFrame = qobject_cast<CMainFrame*>(frame)) {
                mainFrame->closeWithoutStoring();
            }
        }
    });
    registerSafetyCommands();
    registerFileCommands();
}
