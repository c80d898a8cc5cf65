#include "app/MainFrame.h"
#include "app/PlaceholderView.h"
#include "app/ViewRegistry.h"
#include "base/Folders.h"
#include "store/UniStammdaten.h"
#include "store/VarBase.h"
#include "ui/dialogs/AutoNotizenDlg.h"
#include "ui/CsvExportSupport.h"
#include "ui/views/BankingDlg.h"
#include "ui/views/BuchenDlg.h"
#include "ui/dialogs/HandbuchDlg.h"
#include "ui/views/OptionDlg.h"
#include "ui/dialogs/OptionStandardDlg.h"
#include "ui/dialogs/OptionWaehrungDlg.h"
#include "ui/dialogs/StammdatenListDlg.h"

#include <QDialog>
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

} // namespace

void registerProgramViews()
{
    ViewRegistry::registerView(1, [](QWidget* parent) { return new CBuchenDlg(parent); });
    ViewRegistry::registerView(5, [](QWidget* parent) { return new CBankingDlg(parent); });
    // Print, CSV export and search come with their own dialogs; until one is registered
    // the booking view shows them as not available yet.
    CBuchenDlg::setOutsideCommandAvailability([](int command) { return CommandRegistry::hasCommand(command); });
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
            CsvExportSupport::exportTable(frame, table, kind);
        }
    });

    registerMasterDataDialog<CGruppenDlg>(32784);
    registerMasterDataDialog<COptionWaehrungDlg>(32788);
    registerMasterDataDialog<CKontenDlg>(32790);
    registerMasterDataDialog<CPersonenDlg>(32792);
    registerMasterDataDialog<CAutoNotizenDlg>(32828);
    registerMasterDataDialog<COptionStandardDlg>(32839);
}
