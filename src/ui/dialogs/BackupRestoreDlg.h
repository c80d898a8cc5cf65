#pragma once

#include <QDialog>
#include <QStringList>

class QLabel;

// "Sichern und Wiederherstellen": backs the book up into a ".bk3" file or restores it
// from one. After a successful restore the dialog closes with Accepted, and the caller
// must end the program at once without writing anything, so that no state of the old
// book reaches the restored files; a backup or a failed restore leaves it Rejected.
//
// It also holds this workplace's settings of the automatic backup made at exit.
//
// Tests choose files without the file dialogs: setNextFileName() queues the names the
// next save, open or folder dialogs answer (an empty name is a cancelled dialog).
class CBackupRestoreDlg : public QDialog
{
    Q_OBJECT

public:
    explicit CBackupRestoreDlg(QWidget* parent = nullptr);

    static void setNextFileName(const QString& fileName);

    // The restore offered by the start-up question on a damaged or empty book, before any
    // window exists: asks for the backup file and restores it. True when the book's files
    // were replaced (the start then checks them again).
    static bool restoreAtStart();
    // Restores the named backup after the question whether to replace the book; true when
    // it was restored (the caller then ends the program without storing anything).
    static bool restoreFile(const QString& fileName);
    static void clearFileNames();

public slots:
    void backUp();
    void restore();
    void chooseFolder();

private:
    QString askFileName(bool save);
    void showFolder();

    QLabel* m_folderLabel = nullptr;

    static QStringList s_fileNames;
};
