#include "app/PlaceholderView.h"
#include "app/ViewRegistry.h"
#include "ui/BuchenDlg.h"
#include "ui/HandbuchDlg.h"
#include "ui/OptionDlg.h"

namespace {

// Commands the options page can run without a registered dialog: the main window
// handles them itself.
bool optionCommandAvailable(int command)
{
    return command == 53252 || CommandRegistry::hasCommand(command);
}

} // namespace

void registerProgramViews()
{
    ViewRegistry::registerView(1, [](QWidget* parent) { return new CBuchenDlg(parent); });
    for (int index : {1, 2, 3, 4, 5, 6, 7, 8, 10, 101}) {
        if (!ViewRegistry::hasView(index)) {
            ViewRegistry::registerView(index, [index](QWidget* parent) { return new CPlaceholderView(index, parent); });
        }
    }
    ViewRegistry::registerView(0, [](QWidget* parent) { return new COptionDlg(parent, &optionCommandAvailable); });
    ViewRegistry::registerView(9, [](QWidget* parent) { return new CHandbuchDlg(parent); });
}
