// Start-up of the real program and of the application object: first run in an empty
// folder, "/version", --quit-after-start, and a walk through every navigation command.
#include "app/Kelvor4App.h"
#include "app/MainFrame.h"
#include "app/ViewRegistry.h"
#include "base/Cp1252.h"
#include "base/Folders.h"
#include "base/MessageSink.h"
#include "store/Backup.h"
#include "store/MasterData.h"
#include "store/Person.h"
#include "store/Stammdaten.h"
#include "ui/UiMessageSink.h"
#include "ui/controls/GroupCtrl2.h"
#include "ui/dialogs/HandbuchDlg.h"
#include "ui/dialogs/UniBoxDlg.h"
#include "ui/views/OptionDlg.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void programStartsAndQuitsAfterFirstPaint();
    void versionRequestWritesNoBook();
    void firstRunCreatesDefaultRecords();
    void everyNavigationCommandShowsItsView();
    void manualPdfWithoutViewerSaysSo();
    void backupFileOnTheCommandLineIsOfferedForRestore();

private:
    QProcessEnvironment programEnvironment() const;

    QTemporaryDir m_home;
    QTemporaryDir m_base;
    std::unique_ptr<Ckelvor4App> m_app;
};

void TestStartup::initTestCase()
{
    QVERIFY(m_home.isValid() && m_base.isValid());
    qputenv("HOME", m_home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (m_home.path() + "/config").toUtf8());
    // The closing-request socket lives in the temporary folder; a folder of our own keeps
    // test binaries that run at the same time from reaching each other's windows.
    qputenv("TMPDIR", m_home.path().toUtf8());
}

// A backup double-clicked in the file manager: the program starts with the file, asks,
// and replaces the book only when the user agrees.
void TestStartup::backupFileOnTheCommandLineIsOfferedForRestore()
{
    QTemporaryDir base;
    QVERIFY(base.isValid());
    QDir::setCurrent(m_home.path());
    QByteArray relative = "sicherung.bk3";
    QByteArray baseArg = base.path().toUtf8();
    char* argv[] = {const_cast<char*>("zaldero"), const_cast<char*>("--base"), baseArg.data(),
                    const_cast<char*>("notiz.txt"), relative.data()};
    const Ckelvor4App::Options options = Ckelvor4App::parseArguments(5, argv);
    QCOMPARE(options.backupFile, m_home.path() + "/sicherung.bk3");

    m_app = std::make_unique<Ckelvor4App>();
    QVERIFY(m_app->prepare(options));
    QVERIFY(m_app->InitInstance(options));
    QVERIFY(Backup::WriteBackup(Backup::fileList(), options.backupFile.toStdString()));
    CPerson later;
    later.m_name = "Nach der Sicherung";
    QVERIFY(later.Add());

    // Declined: nothing changes and the program goes on.
    UiMessageSink::install();
    CUniBoxDlg::clearAnswers();
    CUniBoxDlg::setNextAnswer(MessageResult::Cancel);
    m_app->offerBackupRestore(options.backupFile);
    QVERIFY(m_app->mainFrame()->storesOnClose());
    CPerson still;
    QVERIFY(still.Read(later.m_id));

    // Agreed: the book is the backup's and the program ends without storing.
    CUniBoxDlg::setNextAnswer(MessageResult::Ok);
    CUniBoxDlg::setNextAnswer(MessageResult::Ok);
    m_app->offerBackupRestore(options.backupFile);
    QVERIFY(!m_app->mainFrame()->storesOnClose());
    CPerson gone;
    QVERIFY(!gone.Read(later.m_id));
    m_app.reset();
    setMessageSink(nullptr);
}

// "Handbuch als PDF öffnen" did nothing visible on a desktop without a PDF program.
void TestStartup::manualPdfWithoutViewerSaysSo()
{
    QTemporaryDir emptyPath;
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", emptyPath.path().toUtf8()); // no xdg-mime, no opener
    CUniBoxDlg::clearAnswers();
    CUniBoxDlg::setNextAnswer(MessageResult::Ok);
    QVERIFY(!CHandbuchDlg::openManualPdf("de"));
    qputenv("PATH", path);
    const QString shown = QString::fromStdString(cp1252ToUtf8(CUniBoxDlg::lastText()));
    QVERIFY2(shown.contains("PDF"), qPrintable(shown));
    QVERIFY2(shown.contains(CHandbuchDlg::manualPath("de")), qPrintable(shown));
}

QProcessEnvironment TestStartup::programEnvironment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", m_home.path());
    env.insert("XDG_CONFIG_HOME", m_home.path() + "/config");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    return env;
}

void TestStartup::programStartsAndQuitsAfterFirstPaint()
{
    QTemporaryDir base;
    const QString folder = base.path() + "/new/book"; // created by the program
    QProcess p;
    p.setProcessEnvironment(programEnvironment());
    p.start(ZALDERO_APP_PATH, {"--base", folder, "--quit-after-start"});
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 0);
    QVERIFY(QFileInfo(folder + "/daten/kelvor4.vdt").size() > 0);

    // A second start reuses the book and shows the stored view.
    p.start(ZALDERO_APP_PATH, {"--base", folder, "--quit-after-start"});
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 0);
}

void TestStartup::versionRequestWritesNoBook()
{
    QTemporaryDir base;
    QProcess p;
    p.setProcessEnvironment(programEnvironment());
    p.start(ZALDERO_APP_PATH, {"--base", base.path(), "/VERSION"});
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 0);
    QCOMPARE(QString::fromUtf8(p.readAllStandardOutput()).trimmed(), QString("Version 408"));
    QVERIFY(!QFile::exists(base.path() + "/daten/kelvor4.vdt"));
    const QString versionFile = QFileInfo(ZALDERO_APP_PATH).absolutePath() + "/version.htm";
    QFile f(versionFile);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll().trimmed(), QByteArray("408"));
}

void TestStartup::firstRunCreatesDefaultRecords()
{
    Ckelvor4App::Options options;
    options.base = m_base.path();
    m_app = std::make_unique<Ckelvor4App>();
    QVERIFY(m_app->prepare(options));
    QVERIFY(m_app->InitInstance(options));
    QVERIFY(m_app->mainFrame());
    // A book without bookings opens on its first steps, whatever "LastChild" says.
    QCOMPARE(m_app->mainFrame()->currentView(), int(CMainFrame::WelcomeView));

    QStringList accounts;
    for (const AccountEntry& a : GetMasterData().accounts.entries()) {
        accounts << QString::fromStdString(cp1252ToUtf8(a.name));
    }
    QCOMPARE(accounts, (QStringList{"Bar", "Bank", "Kreditkarte"}));
    QCOMPARE(GetMasterData().persons.size(), size_t(1));
    QCOMPARE(QString::fromStdString(cp1252ToUtf8(GetMasterData().persons.entries()[0].name)), QString("Ich"));
    QVERIFY(GetMasterData().categories.size() >= 28);
}

void TestStartup::everyNavigationCommandShowsItsView()
{
    QVERIFY(m_app && m_app->mainFrame());
    CMainFrame* frame = m_app->mainFrame();
    CGroupCtrl2* group = frame->navigationGroup();
    QTRY_VERIFY(group->isVisible());

    int itemRows = 0;
    int quitRow = -1;
    for (int i = 0; i < group->rows().size(); ++i) {
        const CGroupCtrl2::Row& row = group->rows()[i];
        if (row.header) {
            continue;
        }
        ++itemRows;
        if (row.command == 53256) {
            quitRow = i;
            continue;
        }
        QTest::mouseClick(group, Qt::LeftButton, {}, row.rect.center());
        const int view = ViewRegistry::viewForCommand(row.command);
        QTRY_COMPARE(frame->currentView(), view);
        QVERIFY(frame->currentViewWidget()->isVisible());
        QCOMPARE(group->currentCommand(), row.command);
    }
    QCOMPARE(itemRows, 9);

    // The views this part builds itself, and the rest through the menu commands.
    QVERIFY(frame->handleCommand(32826));
    QVERIFY(qobject_cast<CHandbuchDlg*>(frame->currentViewWidget()));
    QVERIFY(qobject_cast<CHandbuchDlg*>(frame->currentViewWidget())->pageCount() >= 1);
    QVERIFY(frame->handleCommand(32779));
    QVERIFY(qobject_cast<COptionDlg*>(frame->currentViewWidget()));
    for (int command : {32930, 32818}) {
        QVERIFY(frame->handleCommand(command));
        QCOMPARE(frame->currentView(), ViewRegistry::viewForCommand(command));
    }

    QVERIFY(frame->ShowView(4));
    QVERIFY(quitRow >= 0);
    QTest::mouseClick(group, Qt::LeftButton, {}, group->rows()[quitRow].rect.center());
    QTRY_VERIFY(!frame->isVisible());
    QCOMPARE(CStammdaten().GetLastChild(), 4);
}

QTEST_MAIN(TestStartup)
#include "tst_Startup.moc"
