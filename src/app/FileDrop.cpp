/*
 * Turns a drop onto the window into a CSV bank import. DroppedBankFile picks the dropped file, and
 * ImportDroppedBankFile then needs an online banking account of the CSV kind, asks which one when
 * there are several, reads that account afresh by its id and opens the CSV import dialog on the
 * path.
 */
#include "app/FileDrop.h"

#include "banking/TurnoverStore.h"
#include "base/MessageSink.h"
#include "base/StringTable.h"
#include "ui/UiText.h"
#include "ui/dialogs/CsvImportDlg.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLabel>
#include <QMimeData>
#include <QUrl>
#include <QVBoxLayout>

// Returns the first dropped local regular file ending in .csv or .txt, or an empty string when
// there is none.
QString DroppedBankFile(const QMimeData* data)
{
    if (!data || !data->hasUrls())
        return {};
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile())
            continue;
        const QString path = url.toLocalFile();
        // The suffix is lowered so that "Bank.CSV" matches too; isFile leaves out a folder named
        // like "x.csv".
        const QString suffix = QFileInfo(path).suffix().toLower();
        if ((suffix == QLatin1String("csv") || suffix == QLatin1String("txt")) && QFileInfo(path).isFile())
            return path;
    }
    return {};
}

void ImportDroppedBankFile(const QString& path, QWidget* parent)
{
    // Only accounts of the CSV kind can take the file; accounts of any other kind are left out of
    // the choice.
    std::vector<CBankingKonto> accounts;
    for (const CBankingKonto& account : TurnoverStore::LoadBankAccounts())
        if (account.m_kind == BankKind::Csv)
            accounts.push_back(account);
    // Without such an account the user gets message 99252 and no dialog opens.
    if (accounts.empty()) {
        ShowMessageId(99252, MessageStyle::Ok | MessageStyle::IconInformation);
        return;
    }
    size_t chosen = 0;
    // With exactly one account it is taken without asking.
    if (accounts.size() > 1) {
        QDialog ask(parent);
        ask.setObjectName(QStringLiteral("dropAccountChooser"));
        ask.setWindowTitle(plainText(idText(91501)));
        auto* layout = new QVBoxLayout(&ask);
        layout->addWidget(new QLabel(plainText(idText(99250)), &ask));
        auto* combo = new QComboBox(&ask);
        for (const CBankingKonto& account : accounts)
            combo->addItem(fromAnsi(account.m_name));
        layout->addWidget(combo);
        auto* buttons = new QDialogButtonBox(&ask);
        buttons->addButton(plainText(idText(99248)), QDialogButtonBox::AcceptRole);
        buttons->addButton(uiText("Abbrechen"), QDialogButtonBox::RejectRole);
        QObject::connect(buttons, &QDialogButtonBox::accepted, &ask, &QDialog::accept);
        QObject::connect(buttons, &QDialogButtonBox::rejected, &ask, &QDialog::reject);
        layout->addWidget(buttons);
        if (ask.exec() != QDialog::Accepted)
            return;
        // std::max keeps the index at 0 should the box report -1 for no selection.
        chosen = static_cast<size_t>(std::max(0, combo->currentIndex()));
    }
    CBankingKonto account;
    // The account is read again by its id from the store; if that read fails, the import stops
    // without a word.
    if (!account.Read(accounts[chosen].m_id))
        return;
    CUniCsvImportDlg dialog(account, parent);
    // The dialog is shown only when it could open the file.
    if (dialog.openFile(path))
        dialog.exec();
}
