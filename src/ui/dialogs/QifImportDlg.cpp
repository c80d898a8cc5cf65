/*
 * Imports a QIF file in two steps. run lets the user choose a file and prepares a QifImport for
 * it, and only a file that prepares is shown in the dialog with the import's summary. The
 * payees-as-persons box plans the file again with the new option and swaps in the new import, and
 * accept writes whichever import is current. run answers true only when the write succeeded.
 */
#include "ui/dialogs/QifImportDlg.h"

#include "base/DateFormat.h"
#include "base/MessageSink.h"
#include "ledger/QifImport.h"
#include "ui/UiText.h"
#include "ui/dialogs/FileDialog.h"
#include "ui/dialogs/LedgerDialogParts.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr int TitleId = 92127;
constexpr int FilterId = 92128;
constexpr int PayeesAsPersonsId = 92129;

QifImport::Options options(bool payeesAsPersons)
{
    QifImport::Options o;
    o.payeesAsPersons = payeesAsPersons;
    const int format = GetDateFormat();
    // Day-first unless the user's date format puts the month first: MonthDayYearDash or
    // MonthDayYearSlash give false, and every other format gives true.
    o.dayFirstPreferred = format != DateFormat::MonthDayYearSlash && format != DateFormat::MonthDayYearDash;
    return o;
}

QString chooseFile(QWidget* parent)
{
    // The file-dialog seam of the tests answers here too (a queued name, no window).
    if (FileDialog::hasNextFileName())
        return FileDialog::getSaveFileName(parent, QString(), QString(), QString(), QString());
    const QString filter =
        idText(FilterId) + QStringLiteral(" (*.qif *.QIF);;") + uiText("Alle Dateien") + QStringLiteral(" (*)");
    return QFileDialog::getOpenFileName(parent, idText(TitleId), QDir::homePath(), filter);
}

} // namespace

CQifImportDlg::CQifImportDlg(const QString& path, std::unique_ptr<QifImport> import, QWidget* parent)
    : QDialog(parent), m_path(path), m_import(std::move(import)), m_summary(nullptr),
      m_payeesAsPersons(new QCheckBox(idText(PayeesAsPersonsId), this))
{
    setObjectName(QStringLiteral("qifImportDialog"));
    setWindowTitle(idText(TitleId));
    auto* layout = new QVBoxLayout(this);
    m_summary = makeMarkupLabel(QString(), this);
    m_summary->setObjectName(QStringLiteral("summaryLabel"));
    m_summary->setMinimumWidth(440);
    layout->addWidget(m_summary);
    m_payeesAsPersons->setObjectName(QStringLiteral("payeesAsPersonsCheckBox"));
    layout->addSpacing(6);
    layout->addWidget(m_payeesAsPersons);
    addOkCancel(this, layout);
    connect(m_payeesAsPersons, &QCheckBox::toggled, this, [this] { replan(); });
    // The summary names just the file, not its folder.
    m_summary->setText(fromAnsi(m_import->summaryText(toAnsi(QFileInfo(m_path).fileName()))));
}

CQifImportDlg::~CQifImportDlg() = default;

// The option changes what is created, so the file is planned again and the counts follow.
void CQifImportDlg::replan()
{
    auto import = std::make_unique<QifImport>(options(m_payeesAsPersons->isChecked()));
    // If the file no longer prepares, the old import and its summary stay and only the warning is
    // shown.
    if (!import->prepareFile(QFile::encodeName(m_path).toStdString())) {
        ShowMessage(import->errorText(), MessageStyle::Ok | MessageStyle::IconWarning);
        return;
    }
    // Replaced only after preparing succeeded, so a failed plan never replaces the current import.
    m_import = std::move(import);
    m_summary->setText(fromAnsi(m_import->summaryText(toAnsi(QFileInfo(m_path).fileName()))));
}

void CQifImportDlg::accept()
{
    const QifImport::Outcome outcome = m_import->write();
    if (outcome == QifImport::Outcome::Written) {
        ShowMessage(m_import->resultText(), MessageStyle::Ok | MessageStyle::IconInformation);
        QDialog::accept();
        return;
    }
    // Any other outcome is shown and the dialog is rejected, which makes run return false.
    ShowMessage(QifImport::outcomeText(outcome), MessageStyle::Ok | MessageStyle::IconWarning);
    QDialog::reject();
}

bool CQifImportDlg::run(QWidget* parent)
{
    const QString path = chooseFile(parent);
    if (path.isEmpty())
        return false;
    // The first plan uses false, matching the box, which starts unchecked.
    auto import = std::make_unique<QifImport>(options(false));
    if (!import->prepareFile(QFile::encodeName(path).toStdString())) {
        ShowMessage(import->errorText(), MessageStyle::Ok | MessageStyle::IconWarning);
        return false;
    }
    CQifImportDlg dialog(path, std::move(import), parent);
    return dialog.exec() == QDialog::Accepted;
}
