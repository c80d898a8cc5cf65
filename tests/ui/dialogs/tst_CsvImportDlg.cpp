// The CSV import dialog and its place in the online banking view: a bank file opened with
// the proposed mapping shown in the preview, a column's role corrected by the user, the
// mapping kept as a profile that the next file of that bank gets, and the import from the
// view's fetch command filling the list of new turnovers.

#include "../LedgerUiFixture.h"
#include "banking/BankingKonto.h"
#include "banking/BankingText.h"
#include "banking/TurnoverStore.h"
#include "banking/csvimport/CsvImport.h"
#include "ui/controls/NewListCtrl3.h"
#include "ui/dialogs/CsvImportDlg.h"
#include "ui/views/BankingDlg.h"

#include <QComboBox>
#include <QLabel>
#include <QTableWidget>

class TestCsvImportDlg : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_book = std::make_unique<LedgerUiBook>(); }
    void cleanup()
    {
        QVERIFY2(m_book->stuckDialog.isEmpty(), qPrintable(m_book->stuckDialog));
        m_book.reset();
    }
    void previewFollowsTheCorrectedMapping();
    void importFromTheBankingView();

private:
    static QString data(const char* name)
    {
        return QString::fromUtf8(ZALDERO_TEST_DATA) + QStringLiteral("/bankcsv/") + QString::fromLatin1(name);
    }
    static uint32_t addCsvAccount()
    {
        CBankingKonto account;
        account.m_kind = BankKind::Csv;
        account.m_name = "Volksbank";
        account.Add();
        return account.m_id;
    }

    std::unique_ptr<LedgerUiBook> m_book;
};

void TestCsvImportDlg::previewFollowsTheCorrectedMapping()
{
    CBankingKonto account;
    QVERIFY(account.Read(addCsvAccount()));
    CUniCsvImportDlg dialog(account);
    QVERIFY(dialog.openFile(data("coop_de_mark.csv")));
    auto* preview = dialog.findChild<QTableWidget*>(QStringLiteral("previewTable"));
    QCOMPARE(preview->rowCount(), 3);
    QCOMPARE(preview->item(0, 0)->text(), QStringLiteral("03.06.2024"));
    QCOMPARE(preview->item(0, 1)->text(), QStringLiteral("-123,40 EUR"));
    QCOMPARE(preview->item(1, 1)->text(), QStringLiteral("1.402,11 EUR"));
    QCOMPARE(preview->item(0, 2)->text(), QStringLiteral("Max Muster"));

    // The user gives the name role to the counterparty's column (column 4).
    auto* columns = dialog.findChild<QTableWidget*>(QStringLiteral("columnTable"));
    auto* role = qobject_cast<QComboBox*>(columns->cellWidget(0, 3));
    QVERIFY(role);
    role->setCurrentIndex(CsvRole::Name + 1);
    emit role->activated(CsvRole::Name + 1);
    QCOMPARE(dialog.settings().columnOfRole[CsvRole::Name], 3);
    preview = dialog.findChild<QTableWidget*>(QStringLiteral("previewTable"));
    QCOMPARE(preview->item(0, 2)->text(), QStringLiteral("Gemeindekasse"));

    // Without the amount column nothing can be imported; the status says so.
    auto* amount = qobject_cast<QComboBox*>(columns->cellWidget(0, 11));
    emit amount->activated(0);
    QCOMPARE(dialog.previewCount(), 0);
    QVERIFY(dialog.findChild<QLabel*>(QStringLiteral("statusLabel"))->text().contains(QStringLiteral("nicht alle")));
    CUniBoxDlg::setNextAnswer(MessageResult::Ok);
    dialog.accept();
    QVERIFY(m_book->sink.shown(29115));
    emit qobject_cast<QComboBox*>(columns->cellWidget(0, 11))->activated(CsvRole::Amount + 1);
    QCOMPARE(dialog.previewCount(), 3);

    CUniBoxDlg::setNextAnswer(MessageResult::Ok);
    dialog.accept();
    QCOMPARE(m_book->sink.texts.back(), FillText(29124, {"3"}));
    QCOMPARE(dialog.result().added.size(), size_t(3));
    QCOMPARE(TurnoverStore::LoadTurnovers(account.m_id).size(), size_t(3));
    CBankingKonto stored;
    QVERIFY(stored.Read(account.m_id));
    QCOMPARE(stored.m_csv.columnOfRole[CsvRole::Name], 3);

    // The next file of that bank gets the corrected mapping from the profile.
    CUniCsvImportDlg next(stored);
    QVERIFY(next.openFile(data("coop_de_mark.csv")));
    QCOMPARE(next.settings().columnOfRole[CsvRole::Name], 3);
    QVERIFY(next.findChild<QLabel*>(QStringLiteral("statusLabel"))->text().contains(QStringLiteral("Volksbank")));
}

void TestCsvImportDlg::importFromTheBankingView()
{
    const uint32_t id = addCsvAccount();
    CBankingDlg view;
    view.resize(900, 500);
    view.show();
    view.model().setBankAccount(id);
    onNextDialog<CUniCsvImportDlg>([this](CUniCsvImportDlg* d) {
        QVERIFY(d->openFile(data("nl_afbij.csv")));
        d->accept();
    });
    CUniBoxDlg::setNextAnswer(MessageResult::Ok);
    QVERIFY(view.handleCommand(32865));
    QVERIFY2(m_book->stuckDialog.isEmpty(), qPrintable(m_book->stuckDialog));
    QCOMPARE(m_book->sink.texts.back(), FillText(29124, {"3"}));
    QCOMPARE(view.list()->model()->rowCount(), 3);
}

QTEST_MAIN(TestCsvImportDlg)
#include "tst_CsvImportDlg.moc"
