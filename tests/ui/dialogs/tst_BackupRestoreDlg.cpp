/*
 * Checks the backup dialog against a small fixture book that init builds anew for each test. Each
 * test clicks the dialog's named buttons. The file chooser and the message boxes are answered in
 * advance through the static setNextFileName and setNextAnswer calls, which must come before the
 * click that uses them. Results are judged in two ways: by the texts the fixture's sink recorded,
 * and by comparing the book file's raw bytes before and after. cleanup clears any preset file
 * names and fails the test if the fixture reports a dialog left open.
 */
#include "../LedgerUiFixture.h"
#include "store/Backup.h"
#include "store/Person.h"
#include "ui/dialogs/BackupRestoreDlg.h"

#include <QPushButton>
#include <filesystem>
#include <fstream>
#include <iterator>

// The backup dialog: a backup made here restores the book as it was, the question before
// a restore can be declined, and a restore that fails says so and keeps the dialog open
// with the book untouched.
class TestBackupRestoreDlg : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void backupThenRestore();
    void failedRestoreKeepsDialogOpen();

private:
    // Reads the whole file as raw bytes so that two snapshots of the book can be compared exactly.
    // A file that cannot be opened gives an empty string.
    static std::string readAll(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    bool shown(int id) const { return m_book->sink.shown(id); }
    // Tests only for a prefix: the first 40 characters of the loaded text. A recorded message
    // whose later part was filled in at run time still matches. A text shorter than 40 characters
    // is compared whole, since substr stops at its end.
    bool shownStartingWith(int id) const
    {
        const std::string head = LoadText(id).substr(0, 40);
        for (const std::string& text : m_book->sink.texts) {
            if (text.rfind(head, 0) == 0)
                return true;
        }
        return false;
    }
    QPushButton* button(CBackupRestoreDlg& dialog, const char* name)
    {
        return dialog.findChild<QPushButton*>(QString::fromLatin1(name));
    }

    // Created in init and released in cleanup, so no test sees another test's bookings or files.
    std::unique_ptr<LedgerUiBook> m_book;
};

void TestBackupRestoreDlg::init()
{
    m_book = std::make_unique<LedgerUiBook>();
    m_book->addAccount("Girokonto");
    m_book->addPerson("Ich");
    // Preset file names are cleared at both ends of a test, so a name left over from one test
    // cannot answer the next test's file chooser.
    CBackupRestoreDlg::clearFileNames();
}

void TestBackupRestoreDlg::cleanup()
{
    CBackupRestoreDlg::clearFileNames();
    // The stuck-dialog note is copied before the reset, because the fixture is gone afterwards.
    // The check comes last, so the book is released even when the check fails.
    const QString stuck = m_book->stuckDialog;
    m_book.reset();
    QVERIFY2(stuck.isEmpty(), qPrintable(QStringLiteral("a dialog stayed open: ") + stuck));
}

void TestBackupRestoreDlg::backupThenRestore()
{
    const std::string book = GetGlobalBase().GetFileName();
    // Snapshot of the book file before any change, which a successful restore must reproduce byte
    // for byte.
    const std::string before = readAll(book);
    const QString file = QString::fromStdString(m_book->m_dir + "/mein buch");

    {
        CBackupRestoreDlg dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // The file name and the answer are preset before the click, because the click handler
        // consumes them.
        CBackupRestoreDlg::setNextFileName(file);
        CUniBoxDlg::setNextAnswer(MessageResult::Ok);
        QTest::mouseClick(button(dialog, "backupButton"), Qt::LeftButton);
        // A name without extension gets ".bk3"; the dialog closes after the message.
        QVERIFY(shownStartingWith(329));
        QVERIFY(!dialog.isVisible());
        // A finished backup closes the dialog as Rejected, whereas the completed restore further
        // down ends as Accepted.
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }
    const std::string backup = m_book->m_dir + "/mein buch.bk3";
    // The backup must be complete before the book changes, or the later byte comparison would
    // prove nothing.
    QVERIFY(Backup::readDirectory(backup).complete());

    // Adding a person and closing the base puts a change on disk, so the file now differs from the
    // snapshot.
    m_book->addPerson("Nach der Sicherung");
    GetGlobalBase().Close();
    QVERIFY(readAll(book) != before);

    CBackupRestoreDlg dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Declining the question changes nothing.
    CBackupRestoreDlg::setNextFileName(QString::fromStdString(backup));
    CUniBoxDlg::setNextAnswer(MessageResult::Cancel);
    QTest::mouseClick(button(dialog, "restoreButton"), Qt::LeftButton);
    QVERIFY(shownStartingWith(330));
    QVERIFY(readAll(book) != before);
    QVERIFY(dialog.isVisible());

    CBackupRestoreDlg::setNextFileName(QString::fromStdString(backup));
    // Two Ok answers cover the two message boxes this restore shows.
    CUniBoxDlg::setNextAnswer(MessageResult::Ok);
    CUniBoxDlg::setNextAnswer(MessageResult::Ok);
    QTest::mouseClick(button(dialog, "restoreButton"), Qt::LeftButton);
    QVERIFY(shownStartingWith(331));
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // Byte equality proves that the person added after the backup is gone again.
    QCOMPARE(readAll(book), before);
}

void TestBackupRestoreDlg::failedRestoreKeepsDialogOpen()
{
    const std::string book = GetGlobalBase().GetFileName();
    const std::string before = readAll(book);
    const std::string damaged = m_book->m_dir + "/kaputt.bk3";
    // A backup of the current file list is written and then cut short by 10 bytes, so restoring it
    // has to fail.
    QVERIFY(Backup::WriteBackup(Backup::fileList(), damaged));
    std::filesystem::resize_file(damaged, std::filesystem::file_size(damaged) - 10);

    CBackupRestoreDlg dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    CBackupRestoreDlg::setNextFileName(QString::fromStdString(damaged));
    CUniBoxDlg::setNextAnswer(MessageResult::Ok);
    CUniBoxDlg::setNextAnswer(MessageResult::Ok);
    QTest::mouseClick(button(dialog, "restoreButton"), Qt::LeftButton);
    QVERIFY(shownStartingWith(98001));
    // The failure text appears instead of message 331 from the successful case. The dialog stays
    // open for another choice, and the book's bytes are untouched.
    QVERIFY(!shown(331));
    QVERIFY(dialog.isVisible());
    QCOMPARE(readAll(book), before);
}

QTEST_MAIN(TestBackupRestoreDlg)
#include "tst_BackupRestoreDlg.moc"
