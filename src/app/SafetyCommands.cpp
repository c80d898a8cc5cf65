#include "app/SafetyCommands.h"

#include "app/MainFrame.h"
#include "app/ViewRegistry.h"
#include "banking/UpdateCheck.h"
#include "base/Amount.h"
#include "base/Language.h"
#include "base/MessageSink.h"
#include "base/StringTable.h"
#include "ledger/LedgerSession.h"
#include "store/BookReset.h"
#include "store/Stammdaten.h"
#include "ui/DesktopLinks.h"
#include "ui/UiText.h"
#include "ui/dialogs/DatenUebernahmeDlg.h"
#include "ui/dialogs/EinstellungenDlg.h"
#include "ui/dialogs/KennwortDlg.h"
#include "store/UndoHistory.h"

#include <QApplication>
#include <QUrl>

namespace {

using Outcome = DataTransfer::Result::Outcome;

void reloadAfterTransfer(QWidget* frame)
{
    CStammdaten settings;
    SetAmountFormat(AmountFormat{settings.GetKomma(), settings.GetWaehrung()});
    LedgerSession::reset();
    if (auto* mainFrame = qobject_cast<CMainFrame*>(frame))
        mainFrame->reloadData();
}

// 333 says the book is as it was; when the rollback itself failed the message says what the
// book holds and where the safety copy lies instead.
void showRollbackResult(const DataTransfer::Result& result)
{
    if (!result.rolledBack && !result.message.empty())
        ShowMessage(result.message, MessageStyle::IconWarning);
    else
        ShowMessageId(333, MessageStyle::IconWarning);
}

void endProgram(QWidget* frame)
{
    if (auto* mainFrame = qobject_cast<CMainFrame*>(frame))
        mainFrame->closeWithoutStoring();
}

} // namespace

bool askPasswordAtStart(QWidget* frame)
{
    CKennwortDlg dialog(frame);
    return dialog.exec() == QDialog::Accepted;
}

bool offerTransferAtStart(QWidget* frame, int generation)
{
    if (ShowMessage(LoadText(337) + GetUndoHistory().irreversibleNote(),
                    MessageStyle::YesNo | MessageStyle::IconQuestion) != MessageResult::Yes)
        return true;
    CDatenUebernahmeDlg dialog(CDatenUebernahmeDlg::Mode::Startup, frame, generation);
    dialog.exec();
    if (!dialog.transferRan())
        return true;
    const DataTransfer::Result& result = dialog.result();
    if (result.outcome == Outcome::Failed) {
        showRollbackResult(result);
        return false;
    }
    if (result.outcome == Outcome::Completed)
        ShowMessageId(result.rulesLeftOut > 0 ? 339 : 338, MessageStyle::IconInformation);
    reloadAfterTransfer(frame);
    return true;
}

bool askToOpenDownloadPage(UpdateCheck::Outcome outcome, const UpdateCheck::Reply& reply)
{
    switch (outcome) {
    case UpdateCheck::Outcome::NoAnswer:
        ShowMessageId(29035, MessageStyle::IconInformation);
        return false;
    case UpdateCheck::Outcome::Current:
        ShowMessageId(29036, MessageStyle::IconInformation);
        return false;
    case UpdateCheck::Outcome::NewProduct:
        // Asked first, as for a new version: the browser opens only when the user agrees.
        return ShowMessage(LoadText(29037) + LoadText(99417), MessageStyle::OkCancel | MessageStyle::IconQuestion) ==
               MessageResult::Ok;
    case UpdateCheck::Outcome::NewVersion:
        break;
    }
    std::string text = LoadText(93106);
    for (int version : {reply.version, UpdateCheck::ownVersion()}) {
        const size_t at = text.find("%s");
        if (at != std::string::npos)
            text.replace(at, 2, std::to_string(version));
    }
    return ShowMessage(text, MessageStyle::OkCancel | MessageStyle::IconQuestion) == MessageResult::Ok;
}

void registerSafetyCommands()
{
    CommandRegistry::registerCommand(32914, [](QWidget* frame) {
        CEinstellungenDlg dialog(frame);
        dialog.exec();
    });

    // The reset works on the running book: the view shown reads the fresh book at once.
    CommandRegistry::registerCommand(32910, [](QWidget* frame) {
        CZuruecksetzenDlg dialog(frame);
        if (dialog.exec() != QDialog::Accepted)
            return;
        if (!BookReset::ResetBook(GetLanguage()))
            return;
        LedgerSession::reset();
        ShowMessageId(301, MessageStyle::IconInformation);
        if (auto* mainFrame = qobject_cast<CMainFrame*>(frame))
            mainFrame->reloadData();
    });

    // The transfer replaces the book; the program ends after it either way, so that no
    // state from before survives (the new settings are read at the next start).
    CommandRegistry::registerCommand(32912, [](QWidget* frame) {
        CDatenUebernahmeDlg dialog(CDatenUebernahmeDlg::Mode::Command, frame);
        dialog.exec();
        if (!dialog.transferRan())
            return;
        const DataTransfer::Result& result = dialog.result();
        if (result.outcome == Outcome::Completed)
            ShowMessageId(result.rulesLeftOut > 0 ? 316 : 315, MessageStyle::IconInformation);
        else
            showRollbackResult(result);
        endProgram(frame);
    });

    // The update check only tells and points the browser at the download page: the
    // program never fetches or starts an installer itself.
    CommandRegistry::registerCommand(32918, [](QWidget*) {
        UpdateCheck::Reply reply;
        std::string error;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const UpdateCheck::Outcome outcome = UpdateCheck::check(UpdateCheck::Config(), reply, error);
        QApplication::restoreOverrideCursor();
        if (askToOpenDownloadPage(outcome, reply))
            DesktopLinks::openWeb(QString::fromStdString(reply.downloadPage));
    });
}
