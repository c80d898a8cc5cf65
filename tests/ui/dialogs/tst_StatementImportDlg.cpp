// Statement files in the file import of a CSV bank account: a camt .zip and an MT940 file
// from a bank's download open in the same dialog as CSV files (no mapping, their own
// preview) and import from the online banking view; a camt report's pending turnover shows
// grey as "vorgemerkt"; a broken file says why and imports nothing.

#include "../LedgerUiFixture.h"
#include "banking/BankingKonto.h"
#include "banking/BankingText.h"
#include "banking/TurnoverStore.h"
#include "ui/controls/NewListCtrl3.h"
#include "ui/dialogs/CsvImportDlg.h"
#include "ui/views/BankingDlg.h"

#include <QComboBox>
#include <QLabel>
#include <QTableWidget>

class TestStatementImportDlg : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_book = std::make_unique<LedgerUiBook>(); }
    // Fails the test when a dialog stayed open without an answer, naming it, before the book is
    // destroyed.
    void cleanup()
    {
        QVERIFY2(m_book->stuckDialog.isEmpty(), qPrintable(m_book->stuckDialog));
        m_book.reset();
    }
    void previewOfStatementFiles();
    void importFromTheBankingView();
    void brokenFileImportsNothing();

private:
    // Joins a file name onto the test data directory.
    static QString data(const char* name)
    {
        return QString::fromUtf8(ZALDERO_TEST_DATA) + QLatin1Char('/') + QString::fromLatin1(name);
    }
    // Adds a CSV account named "Sparkasse" and returns the id that Add assigned.
    static uint32_t addCsvAccount()
    {
        CBankingKonto account;
        account.m_kind = BankKind::Csv;
        account.m_name = "Sparkasse";
        account.Add();
        return account.m_id;
    }
    // Imports a file through the view's fetch command, answering the result message.
    void importFile(CBankingDlg& view, const char* name)
    {
        // Runs inside the import dialog the fetch command opens: the file must open and be taken
        // as a statement file before the dialog is accepted; the Ok answer then closes the result
        // message.
        onNextDialog<CUniCsvImportDlg>([name](CUniCsvImportDlg* d) {
            QVERIFY(d->openFile(data(name)));
            QVERIFY(d->isStatementFile());
            d->accept();
        });
        CUniBoxDlg::setNextAnswer(MessageResult::Ok);
        QVERIFY(view.handleCommand(32865));
        QVERIFY2(m_book->stuckDialog.isEmpty(), qPrintable(m_book->stuckDialog));
    }

    std::unique_ptr<LedgerUiBook> m_book;
};

void TestStatementImportDlg::previewOfStatementFiles()
{
    const uint32_t id = addCsvAccount();
    CBankingKonto account;
    QVERIFY(account.Read(id));
    CUniCsvImportDlg dialog(account);
    QVERIFY(dialog.openFile(data("camt/report-052-08.xml")));
    auto* preview = dialog.findChild<QTableWidget*>(QStringLiteral("previewTable"));
    // The camt report shows six rows; the last one is pending, and the status counts one of them
    // ("davon 1"), while the separator choice is disabled.
    QCOMPARE(preview->rowCount(), 6);
    QCOMPARE(preview->item(0, 2)->text(), QStringLiteral("Brückner Maschinenbau GmbH"));
    QVERIFY(preview->item(5, 3)->text().startsWith(QStringLiteral("vorgemerkt: ")));
    QVERIFY(!dialog.findChild<QComboBox*>(QStringLiteral("separatorCombo"))->isEnabled());
    QVERIFY(dialog.findChild<QLabel*>(QStringLiteral("statusLabel"))->text().contains(QStringLiteral("davon 1")));
    // A CSV file afterwards gets its mapping back.
    QVERIFY(dialog.openFile(QString::fromUtf8(ZALDERO_TEST_DATA) + QStringLiteral("/bankcsv/nl_afbij.csv")));
    // Opening a CSV file in the same dialog leaves statement mode and enables the separator again.
    QVERIFY(!dialog.isStatementFile());
    QVERIFY(dialog.findChild<QComboBox*>(QStringLiteral("separatorCombo"))->isEnabled());
    QCOMPARE(dialog.previewCount(), 3);
}

void TestStatementImportDlg::importFromTheBankingView()
{
    const uint32_t id = addCsvAccount();
    CBankingDlg view;
    view.resize(900, 500);
    view.show();
    view.model().setBankAccount(id);
    importFile(view, "camt/statements-2026-11.zip");
    // Each import's result message is text 99016 filled with three counts; only the camt report
    // has a nonzero third count, matching its one pending turnover.
    QCOMPARE(m_book->sink.texts.back(), FillText(99016, {"3", "0", "0"}));
    importFile(view, "mt940/ing-header.sta");
    QCOMPARE(m_book->sink.texts.back(), FillText(99016, {"1", "0", "0"}));
    importFile(view, "camt/report-052-08.xml");
    QCOMPARE(m_book->sink.texts.back(), FillText(99016, {"5", "0", "1"}));
    // After the three imports the list holds 10 rows, and exactly one pending row must show its
    // fourth cell greyed as "vorgemerkt".
    QCOMPARE(view.list()->model()->rowCount(), 10);
    int pending = 0;
    for (const TurnoverRow& row : view.model().rows())
        if (row.pending) {
            ++pending;
            QCOMPARE(row.cells[3], std::string("<gray>vorgemerkt"));
        }
    QCOMPARE(pending, 1);
}

void TestStatementImportDlg::brokenFileImportsNothing()
{
    const uint32_t id = addCsvAccount();
    CBankingKonto account;
    QVERIFY(account.Read(id));
    CUniCsvImportDlg dialog(account);
    CUniBoxDlg::setNextAnswer(MessageResult::Ok);
    // openFile returns false, the message names a document type declaration, the dialog stays out
    // of statement mode and the store stays empty.
    QVERIFY(!dialog.openFile(data("camt/hostile-external-entity.xml")));
    QVERIFY(m_book->sink.texts.back().find("document type declaration") != std::string::npos);
    QVERIFY(!dialog.isStatementFile());
    QVERIFY(TurnoverStore::LoadTurnovers(id).empty());
}

QTEST_MAIN(TestStatementImportDlg)
#include "tst_StatementImportDlg.moc"
