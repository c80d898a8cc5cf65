/*
 * Offers saving a backup, restoring one and the settings of the automatic backup, each action
 * calling Backup or AutoBackup. Every file or folder choice first takes the next name queued by
 * setNextFileName from the static s_fileNames, in order, and opens a dialog only when the queue is
 * empty; clearFileNames empties it. Restoring asks first, naming the file and its modification
 * time, and accepts the dialog on success, while a finished backup rejects it. restoreAtStart
 * restores with neither the dialog nor the question.
 */
#include "ui/dialogs/BackupRestoreDlg.h"

#include "base/Cp1252.h"
#include "base/DateFormat.h"
#include "base/MessageSink.h"
#include "base/StringTable.h"
#include "store/AutoBackup.h"
#include "store/Backup.h"
#include "ledger/ExportFileName.h"
#include "ui/SavedFiles.h"
#include "ui/UiText.h"
#include "ui/dialogs/FileDialog.h"
#include "ui/dialogs/LedgerDialogParts.h"
#include "store/UndoHistory.h"

#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// Shared by every instance and by restoreAtStart; queued names stay until taken or cleared.
QStringList CBackupRestoreDlg::s_fileNames;

namespace {

constexpr int RestoreQuestionId = 99770;

// Paths handed to the store code use QFile's local file-name encoding, unlike the texts shown,
// which go through toAnsi.
std::string fileSystemName(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

QString backupFilter()
{
    return QStringLiteral("%1 (*.bk3)").arg(plainText(LoadText(327)));
}

// Backups are looked for where the automatic ones lie; the user may go anywhere from there.
QString restoreFolder()
{
    const QString folder = QFile::decodeName(AutoBackup::folder().c_str());
    // When the automatic folder is not an existing directory, the documents folder is offered
    // instead.
    return QFileInfo(folder).isDir() ? folder : SavedFiles::documentsFolder();
}

QString askRestoreFile(QWidget* parent)
{
    return FileDialog::getOpenFileName(parent, uiText("Daten wiederherstellen"), restoreFolder(), backupFilter(),
                                       true);
}

// "Sicherung vom ..." names the file and when it was made, so that the user replaces the
// book knowingly.
std::string restoreQuestion(const QString& fileName)
{
    const QFileInfo info(fileName);
    const QDateTime made = info.lastModified();
    const QDate day = made.date();
    const std::string when = FormatDate(Date(day.day(), day.month(), day.year())) + ", " +
                             made.time().toString(QStringLiteral("HH:mm")).toStdString();
    std::string text = LoadText(RestoreQuestionId);
    // Each value fills the first %s left in the text, in turn: the file name first, then date and
    // time. A text with a single %s gets only the file name.
    for (const std::string& value : {toAnsi(info.fileName()), when}) {
        const size_t at = text.find("%s");
        if (at != std::string::npos)
            text.replace(at, 2, value);
    }
    return text;
}

QPushButton* actionButton(int id, const char* german, QWidget* parent)
{
    auto* button = new QPushButton(uiText(german), parent);
    button->setProperty("controlId", id);
    button->setMinimumWidth(220);
    return button;
}

} // namespace

CBackupRestoreDlg::CBackupRestoreDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("backupRestoreDialog"));
    setWindowTitle(uiText("Sichern und Wiederherstellen"));
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(10);

    // Each section is a markup text with its button left-aligned below it.
    auto addSection = [&](const QString& text, QPushButton* button, const char* name) {
        QLabel* label = makeMarkupLabel(text, this);
        label->setMinimumWidth(420);
        layout->addWidget(label);
        button->setObjectName(QString::fromLatin1(name));
        auto* row = new QHBoxLayout;
        row->addWidget(button);
        row->addStretch(1);
        layout->addLayout(row);
        layout->addSpacing(8);
    };
    addSection(uiText("<b>Daten sichern</b><br>Speichert alle Buchungen, Konten und Einstellungen in eine "
                      "Sicherungsdatei (*.bk3). Bewahren Sie Sicherungen am besten auf einem anderen Datenträger auf."),
               actionButton(1234, "Daten jetzt sichern", this), "backupButton");
    addSection(uiText("<b>Daten wiederherstellen</b><br>Ersetzt die aktuellen Daten durch den Stand einer "
                      "Sicherungsdatei. Danach wird Zaldero beendet."),
               actionButton(1235, "Daten wiederherstellen", this), "restoreButton");
    // The buttons are found by the object names addSection gave them, since their pointers are not
    // kept.
    connect(findChild<QPushButton*>(QStringLiteral("backupButton")), &QPushButton::clicked, this,
            &CBackupRestoreDlg::backUp);
    connect(findChild<QPushButton*>(QStringLiteral("restoreButton")), &QPushButton::clicked, this,
            &CBackupRestoreDlg::restore);

    // The automatic backup: settings of this workplace, stored as soon as they change.
    auto* automatic = new QCheckBox(
        uiText(
            "Beim Beenden automatisch sichern (höchstens einmal am Tag, die letzten 10 Sicherungen bleiben erhalten)"),
        this);
    automatic->setObjectName(QStringLiteral("autoBackupCheckBox"));
    automatic->setChecked(AutoBackup::enabled());
    // The setting is stored on each toggle, not when the dialog closes.
    connect(automatic, &QCheckBox::toggled, this, [](bool on) { AutoBackup::setEnabled(on); });
    layout->addWidget(automatic);
    auto* folderRow = new QHBoxLayout;
    m_folderLabel = new QLabel(this);
    m_folderLabel->setObjectName(QStringLiteral("autoBackupFolderLabel"));
    m_folderLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* choose = new QPushButton(uiText("Ordner wählen..."), this);
    choose->setObjectName(QStringLiteral("autoBackupFolderButton"));
    connect(choose, &QPushButton::clicked, this, &CBackupRestoreDlg::chooseFolder);
    folderRow->addWidget(m_folderLabel, 1);
    folderRow->addWidget(choose);
    layout->addLayout(folderRow);
    showFolder();
    layout->addSpacing(8);

    auto* closeRow = new QHBoxLayout;
    closeRow->addStretch(1);
    auto* close = new QPushButton(uiText("Schliessen"), this);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    closeRow->addWidget(close);
    layout->addLayout(closeRow);
}

void CBackupRestoreDlg::setNextFileName(const QString& fileName)
{
    s_fileNames.append(fileName);
}

void CBackupRestoreDlg::clearFileNames()
{
    s_fileNames.clear();
}

QString CBackupRestoreDlg::askFileName(bool save)
{
    if (!s_fileNames.isEmpty())
        return s_fileNames.takeFirst();
    if (!save)
        return askRestoreFile(this);
    // The date and time in the name tell one backup from the next.
    const QDateTime now = QDateTime::currentDateTime();
    // std::tm counts months from 0 and years from 1900; seconds and the remaining fields stay 0.
    std::tm local{};
    local.tm_year = now.date().year() - 1900;
    local.tm_mon = now.date().month() - 1;
    local.tm_mday = now.date().day();
    local.tm_hour = now.time().hour();
    local.tm_min = now.time().minute();
    const QString proposed = fromAnsi(ExportFileName::backupName(local));
    // The proposed name lies in the documents folder, and the dialog's default suffix is bk3.
    return FileDialog::getSaveFileName(this, uiText("Daten jetzt sichern"),
                                       QDir(SavedFiles::documentsFolder()).filePath(proposed), backupFilter(),
                                       QStringLiteral("bk3"));
}

void CBackupRestoreDlg::showFolder()
{
    m_folderLabel->setText(
        uiText("Ordner: %1").arg(QDir::toNativeSeparators(QFile::decodeName(AutoBackup::folder().c_str()))));
}

void CBackupRestoreDlg::chooseFolder()
{
    QString chosen;
    if (!s_fileNames.isEmpty())
        chosen = s_fileNames.takeFirst();
    else
        chosen = QFileDialog::getExistingDirectory(this, uiText("Ordner wählen..."),
                                                   QFile::decodeName(AutoBackup::folder().c_str()));
    // An empty name, from a cancelled dialog, leaves the folder unchanged.
    if (chosen.isEmpty())
        return;
    AutoBackup::setFolder(fileSystemName(chosen));
    showFolder();
}

void CBackupRestoreDlg::backUp()
{
    QString name = askFileName(true);
    if (name.isEmpty())
        return;
    // The suffix is added only when there is none: "daten" becomes "daten.bk3" and "daten.zip"
    // stays as it is.
    if (QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".bk3");
    // When writing fails the dialog stays open and this method shows no message.
    if (!Backup::WriteBackup(Backup::fileList(), fileSystemName(name)))
        return;
    std::string text = LoadText(329);
    // The first %s of message 329 receives the path in the platform's separators.
    const size_t at = text.find("%s");
    if (at != std::string::npos)
        text.replace(at, 2, toAnsi(QDir::toNativeSeparators(name)));
    ShowMessage(text, MessageStyle::Ok | MessageStyle::IconInformation);
    // Even after a successful backup the dialog ends with reject.
    reject();
}

bool CBackupRestoreDlg::restoreAtStart()
{
    QString name;
    if (!s_fileNames.isEmpty()) {
        name = s_fileNames.takeFirst();
    } else {
        name = askRestoreFile(nullptr);
    }
    // An empty name gives false without calling RestoreBackup.
    return !name.isEmpty() && Backup::RestoreBackup(fileSystemName(name));
}

bool CBackupRestoreDlg::restoreFile(const QString& fileName)
{
    // DefaultButton2 makes Cancel the default; any answer but Ok leaves the data as they are.
    if (ShowMessage(restoreQuestion(fileName) + GetUndoHistory().irreversibleNote(),
                    MessageStyle::OkCancel | MessageStyle::IconQuestion | MessageStyle::DefaultButton2) !=
        MessageResult::Ok)
        return false;
    if (!Backup::RestoreBackup(fileSystemName(fileName)))
        return false;
    ShowMessageId(331, MessageStyle::Ok | MessageStyle::IconInformation);
    return true;
}

void CBackupRestoreDlg::restore()
{
    const QString name = askFileName(false);
    // The dialog is accepted only after a restore that went through; a cancelled or failed one
    // leaves it open.
    if (!name.isEmpty() && restoreFile(name))
        accept();
}
