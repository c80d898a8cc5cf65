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
#include "ui/UiText.h"
#include "ui/dialogs/UniBoxDlg.h"
#include "ui/views/BankingDlg.h"

#include "base/Language.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QTimer>
#include <QLabel>
#include <QTableWidget>

class TestCsvImportDlg : public QObject
{
    Q_OBJECT

private slots:
    // Each test gets a fresh book. cleanup fails the test if the fixture noted a dialog that
    // stayed open.
    void init() { m_book = std::make_unique<LedgerUiBook>(); }
    void cleanup()
    {
        QVERIFY2(m_book->stuckDialog.isEmpty(), qPrintable(m_book->stuckDialog));
        m_book.reset();
    }
    void previewFollowsTheCorrectedMapping();
    void importFromTheBankingView();
    void refusedMappingIsSaidPlainly();
    void asksBeforeLeavingLinesOut();

private:
    // Sample files are looked up in the bankcsv folder under the test data directory compiled into
    // the build.
    static QString data(const char* name)
    {
        return QString::fromUtf8(ZALDERO_TEST_DATA) + QStringLiteral("/bankcsv/") + QString::fromLatin1(name);
    }
    // Stores a new account of the CSV kind and returns the id that Add assigned, so each call
    // gives a separate account. The name set here is the one the status line quotes when another
    // account takes over the profile.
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
    // Three preview rows, one per turnover in the sample. Amounts keep the German separators and
    // the currency, as in 1.402,11 EUR.
    QCOMPARE(preview->rowCount(), 3);
    QCOMPARE(preview->item(0, 0)->text(), QStringLiteral("03.06.2024"));
    QCOMPARE(preview->item(0, 1)->text(), QStringLiteral("-123,40 EUR"));
    QCOMPARE(preview->item(1, 1)->text(), QStringLiteral("1.402,11 EUR"));
    // The counterparty, not the holder who stands in the other name column on every line.
    QCOMPARE(preview->item(0, 2)->text(), QStringLiteral("Gemeindekasse"));
    QVERIFY(dialog.findChild<QLabel*>(QStringLiteral("statusLabel"))->text().contains(QStringLiteral("Salden gepr")));

    // The user gives the name role to the holder's column (column 3) all the same.
    auto* columns = dialog.findChild<QTableWidget*>(QStringLiteral("columnTable"));
    // Row 0 of the column table holds one role combo per file column. cellWidget(0, 2) is the
    // combo of the third column, counting from 0.
    auto* role = qobject_cast<QComboBox*>(columns->cellWidget(0, 2));
    QVERIFY(role);
    // The combo index is the role plus one, because index 0 means no role. setCurrentIndex does
    // not emit activated, so the signal is emitted by hand to make the dialog apply the new role.
    role->setCurrentIndex(CsvRole::Name + 1);
    emit role->activated(CsvRole::Name + 1);
    QCOMPARE(dialog.settings().columnOfRole[CsvRole::Name], 2);
    // The preview table is looked up again after the change rather than reusing the earlier
    // pointer.
    preview = dialog.findChild<QTableWidget*>(QStringLiteral("previewTable"));
    QCOMPARE(preview->item(0, 2)->text(), QStringLiteral("Max Muster"));

    // Without the amount column nothing can be imported; the status says so.
    auto* amount = qobject_cast<QComboBox*>(columns->cellWidget(0, 11));
    // Activating index 0 on the twelfth column's combo takes the amount role away.
    emit amount->activated(0);
    QCOMPARE(dialog.previewCount(), 0);
    QVERIFY(dialog.findChild<QLabel*>(QStringLiteral("statusLabel"))->text().contains(QStringLiteral("nicht alle")));
    CUniBoxDlg::setNextAnswer(MessageResult::Ok);
    // Accepting without an amount column shows message 29115 instead of importing. The preset Ok
    // closes that box.
    dialog.accept();
    QVERIFY(m_book->sink.shown(29115));
    // Giving the amount role back restores all three preview rows.
    emit qobject_cast<QComboBox*>(columns->cellWidget(0, 11))->activated(CsvRole::Amount + 1);
    QCOMPARE(dialog.previewCount(), 3);

    CUniBoxDlg::setNextAnswer(MessageResult::Ok);
    dialog.accept();
    // The last recorded text is message 29124 filled with the count 3. The dialog's result and the
    // turnover store both hold exactly three turnovers.
    QCOMPARE(m_book->sink.texts.back(), FillText(29124, {"3"}));
    QCOMPARE(dialog.result().added.size(), size_t(3));
    QCOMPARE(TurnoverStore::LoadTurnovers(account.m_id).size(), size_t(3));
    CBankingKonto stored;
    QVERIFY(stored.Read(account.m_id));
    // The corrected name column is saved with the account when the import is accepted.
    QCOMPARE(stored.m_csv.columnOfRole[CsvRole::Name], 2);

    // The next file of that bank keeps the account's mapping; another account gets it from
    // the profile.
    CUniCsvImportDlg again(stored);
    QVERIFY(again.openFile(data("coop_de_mark.csv")));
    QCOMPARE(again.settings().columnOfRole[CsvRole::Name], 2);
    CBankingKonto other;
    other.m_kind = BankKind::Csv;
    other.m_name = "Zweitkonto";
    QVERIFY(other.Add());
    CUniCsvImportDlg next(other);
    QVERIFY(next.openFile(data("coop_de_mark.csv")));
    QCOMPARE(next.settings().columnOfRole[CsvRole::Name], 2);
    // For an account without its own mapping, the status names the account the profile came from.
    QVERIFY(next.findChild<QLabel*>(QStringLiteral("statusLabel"))->text().contains(QStringLiteral("Volksbank")));
}

void TestCsvImportDlg::importFromTheBankingView()
{
    const uint32_t id = addCsvAccount();
    CBankingDlg view;
    view.resize(900, 500);
    view.show();
    view.model().setBankAccount(id);
    // The handler runs when the next import dialog opens. It loads the sample and accepts, so the
    // modal dialog started by the command finishes without a user.
    onNextDialog<CUniCsvImportDlg>([this](CUniCsvImportDlg* d) {
        QVERIFY(d->openFile(data("nl_afbij.csv")));
        d->accept();
    });
    CUniBoxDlg::setNextAnswer(MessageResult::Ok);
    // handleCommand must report the command as handled. Handling it opens the dialog that the
    // handler above answers.
    QVERIFY(view.handleCommand(32865));
    QVERIFY2(m_book->stuckDialog.isEmpty(), qPrintable(m_book->stuckDialog));
    QCOMPARE(m_book->sink.texts.back(), FillText(29124, {"3"}));
    // The view's list shows the three turnovers just imported.
    QCOMPARE(view.list()->model()->rowCount(), 3);
}

// Where screenshots go when asked for (ZALDERO_SHOTS); empty otherwise.
static QString shotPath(const QString& name)
{
    const QByteArray folder = qgetenv("ZALDERO_SHOTS");
    return folder.isEmpty() ? QString() : QString::fromLocal8Bit(folder) + QLatin1Char('/') + name;
}

// Writes the bytes exactly as given, so the non-ASCII bytes in the test strings reach the file
// unconverted. If the file cannot be opened, nothing is written but the path is still returned,
// and the caller's openFile check then fails.
static QString writeTemp(const std::string& dir, const char* name, const std::string& text)
{
    const QString path = QString::fromStdString(dir) + QLatin1Char('/') + QLatin1String(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(text.data(), static_cast<qint64>(text.size()));
    return path;
}

// A file the recognition cannot read safely: the status says so in words, never that all
// fields are assigned, and the leftover lines are listed.
void TestCsvImportDlg::refusedMappingIsSaidPlainly()
{
    // The dates switch between two formats from line to line, so no single date format fits every
    // line. Three lines use dots and two use ISO form, which is why leftOutCount must be 2.
    const std::string text = "Buchungstag;Empf\xE4nger;Verwendungszweck;Betrag\n01.03.2025;Wohnbau eG;Miete M\xE4rz;-800,00\n"
                             "2025-03-02;Stadtwerke;Abschlag;-86,00\n03.03.2025;Arbeitgeber GmbH;Gehalt;2.850,00\n"
                             "2025-03-04;Kino am Markt;Karten;-21,00\n05.03.2025;B\xE4" "ckerei;Br\xF6tchen;-4,80\n";
    const QString path = writeTemp(m_book->m_dir, "gemischt.csv", text);
    // Each pass builds its own account and dialog, so the same checks hold in both program
    // languages. German is loaded again after the loop so the switch does not outlast the test.
    for (const int language : {Language::German, Language::English}) {
        LoadLanguage(language);
        CBankingKonto account;
        QVERIFY(account.Read(addCsvAccount()));
        CUniCsvImportDlg dialog(account);
        dialog.resize(1000, 720);
        QVERIFY(dialog.openFile(path));
        auto* status = dialog.findChild<QLabel*>(QStringLiteral("statusLabel"));
        const QString said = status->text();
        // The status is compared with the program's own texts in the current language, so one
        // check serves both passes.
        QVERIFY2(!said.contains(plainText(idText(29111))), qPrintable(said));
        QVERIFY2(said.contains(plainText(idText(99220)).left(20)), qPrintable(said));
        QVERIFY(dialog.leftOutCount() == 2);
        auto* leftOut = dialog.findChild<QLabel*>(QStringLiteral("leftOutLabel"));
        QVERIFY2(leftOut->text().contains(language == Language::German ? QStringLiteral("Zeile 3")
                                                                        : QStringLiteral("Line 3")),
                 qPrintable(leftOut->text()));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const QString shot = shotPath(language == Language::German ? QStringLiteral("refused-mapping-de.png")
                                                                   : QStringLiteral("refused-mapping-en.png"));
        // Only saved when a screenshot folder was set in the environment.
        if (!shot.isEmpty())
            dialog.grab().save(shot);
    }
    LoadLanguage(Language::German);
}

// One line that cannot be read: the import asks, lists it with its number, and No imports nothing.
void TestCsvImportDlg::asksBeforeLeavingLinesOut()
{
    std::string text = "Buchungstag;Empf\xE4nger;Verwendungszweck;Betrag\n";
    for (int day = 1; day <= 12; ++day)
        text += (day < 10 ? "0" : "") + std::to_string(day) + ".03.2025;Laden " + std::to_string(day) +
                ";Einkauf;-" + std::to_string(day) + ",00\n";
    text += "13.03.2025;Versandhaus;Storno;k. A.\n";
    const QString path = writeTemp(m_book->m_dir, "eine-zeile.csv", text);
    for (const int language : {Language::German, Language::English}) {
        LoadLanguage(language);
        CBankingKonto account;
        QVERIFY(account.Read(addCsvAccount()));
        CUniCsvImportDlg dialog(account);
        QVERIFY(dialog.openFile(path));
        QCOMPARE(dialog.previewCount(), 12);
        // No answers the question shown first. The Ok is kept for any box that follows it.
        CUniBoxDlg::setNextAnswer(MessageResult::No);
        CUniBoxDlg::setNextAnswer(MessageResult::Ok);
        dialog.accept();
        QVERIFY(!m_book->sink.texts.empty());
        const std::string question = m_book->sink.texts.front();
        QVERIFY2(question.find(language == Language::German ? "Zeile 14" : "Line 14") != std::string::npos,
                 question.c_str());
        QVERIFY(TurnoverStore::LoadTurnovers(account.m_id).empty());
        // Either the dialog stays open or it closed without an ok result. Both ways, the store
        // stays empty.
        QVERIFY(dialog.isVisible() || !dialog.result().ok);
        const QString shot = shotPath(language == Language::German ? QStringLiteral("leftover-question-de.png")
                                                                   : QStringLiteral("leftover-question-en.png"));
        if (!shot.isEmpty()) {
            dialog.resize(1000, 720);
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            // The preview picture takes the question's file name with question replaced by
            // preview.
            dialog.grab().save(QString(shot).replace(QStringLiteral("question"), QStringLiteral("preview")));
            // The question is rebuilt as a Yes/No box with the second button as default, only to
            // be shown and grabbed. It is never answered.
            CUniBoxDlg box(question, MessageStyle::YesNo | MessageStyle::IconQuestion | MessageStyle::DefaultButton2,
                           &dialog);
            box.show();
            QVERIFY(QTest::qWaitForWindowExposed(&box));
            box.grab().save(shot);
        }
        // Cleared so that front() in the next pass finds that pass's own question.
        m_book->sink.texts.clear();
    }
    LoadLanguage(Language::German);
}

QTEST_MAIN(TestCsvImportDlg)
#include "tst_CsvImportDlg.moc"
