// The Datei menu's commands that open a dialog of their own: the bank file import, backup
// and restore, and the first-steps page of the Hilfe menu.

#include "app/MainFrame.h"
#include "app/ViewRegistry.h"
#include "ui/dialogs/BackupRestoreDlg.h"
#include "ui/views/WelcomeView.h"

#include <QDialog>
#include <QMetaObject>

namespace {

namespace Command {
constexpr int BankFile = 99710;
constexpr int Backup = 99713;
constexpr int Restore = 99714;
} // namespace Command

constexpr int BookingView = 1;
constexpr int WelcomeViewIndex = 12;
constexpr int BankingView = 5;
constexpr int NewBooking = 32804;
constexpr int BankAccounts = 32890;

// Shows a view and hands it one of its own commands, as its button would.
void runInView(QWidget* frame, int view, int command)
{
    auto* mainFrame = qobject_cast<CMainFrame*>(frame);
    if (!mainFrame)
        return;
    if (mainFrame->currentView() != view && !mainFrame->ShowView(view))
        return;
    bool handled = false;
    QMetaObject::invokeMethod(mainFrame->currentViewWidget(), "handleCommand", Q_RETURN_ARG(bool, handled),
                              Q_ARG(int, command));
}

} // namespace

void registerFileCommands()
{
    ViewRegistry::registerView(WelcomeViewIndex, [](QWidget* parent) { return new WelcomeView(parent); });
    CommandRegistry::registerCommand(WelcomeView::FirstBookingCommand,
                                     [](QWidget* frame) { runInView(frame, BookingView, NewBooking); });
    CommandRegistry::registerCommand(WelcomeView::BankAccountCommand,
                                     [](QWidget* frame) { runInView(frame, BankingView, BankAccounts); });
    // A bank's statement file is read in the online banking view, where its transactions
    // then wait to be booked.
    CommandRegistry::registerCommand(Command::BankFile, [](QWidget* frame) {
        auto* mainFrame = qobject_cast<CMainFrame*>(frame);
        if (!mainFrame)
            return;
        if (mainFrame->currentView() != BankingView && !mainFrame->ShowView(BankingView))
            return;
        QMetaObject::invokeMethod(mainFrame->currentViewWidget(), "importBankFile");
    });
    CommandRegistry::registerCommand(Command::Backup, [](QWidget* frame) {
        CBackupRestoreDlg dialog(frame);
        dialog.backUp();
    });
    // A restore replaced the book's files: end at once, as the backup dialog's restore does.
    CommandRegistry::registerCommand(Command::Restore, [](QWidget* frame) {
        CBackupRestoreDlg dialog(frame);
        dialog.restore();
        if (dialog.result() == QDialog::Accepted) {
            if (auto* mainFrame = qobject_cast<CMainFrame*>(frame))
                mainFrame->closeWithoutStoring();
        }
    });
}
