// The start-up steps that wait for the user: a book with a password shows nothing but the
// options page until the right password is given (in any letter case), giving up ends the
// program, and at the first start an earlier version's book found in a Wine prefix is
// offered and carried over.
#include <algorithm>
#include "../support/TestBook.h"
#include "app/Kelvor4App.h"
#include "app/MainFrame.h"
#include "app/SafetyCommands.h"
#include "banking/transfer/OldBookWriter.h"
#include "store/Buchung.h"
#include "store/Password.h"
#include "store/Stammdaten.h"
#include "ui/dialogs/DatenUebernahmeDlg.h"
#include "ui/dialogs/KennwortDlg.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>

class TestStartupGate : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void passwordIsAskedBeforeTheBookShows();
    void givingUpAtThePasswordEndsTheProgram();
    void earlierVersionFoundAtFirstStartIsCarriedOver();
    void restoreCutShortIsFinishedAtStartAndSaid();
    void passwordDialogsSayWhatThePasswordProtects();
    void newProductIsAskedAboutBeforeTheBrowserOpens();

private:
    // Runs action on the next modal dialog of type T once it is up (polling the event loop).
    template <typename T> void whenModal(std::function<void(T*)> action)
    {
        auto* timer = new QTimer(this);
        timer->setInterval(20);
        connect(timer, &QTimer::timeout, this, [timer, action] {
            if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget())) {
                timer->stop();
                timer->deleteLater();
                action(dialog);
            }
        });
        timer->start();
    }
    bool start(const QString& base, Ckelvor4App& app)
    {
        Ckelvor4App::Options options;
        options.base = base;
        return app.prepare(options) && app.InitInstance(options);
    }

    QTemporaryDir m_home;
    testbook::RecordingSink m_sink;
};

void TestStartupGate::initTestCase()
{
    QVERIFY(m_home.isValid());
    qputenv("HOME", m_home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (m_home.path() + "/config").toUtf8());
    qputenv("TMPDIR", m_home.path().toUtf8());
    setMessageSink(&m_sink);
    CDatenUebernahmeDlg::setPauseMs(0);
}

void TestStartupGate::cleanup()
{
    m_sink.clear();
}

void TestStartupGate::passwordIsAskedBeforeTheBookShows()
{
    QTemporaryDir base;
    QVERIFY(QDir().mkpath(base.path() + "/daten"));
    QVERIFY(Password::SetPassword("Sommer", (base.path() + "/daten/data.ini").toStdString()));
    CStammdaten((base.path() + "/daten/data.ini").toStdString()).SetLastChild(1);

    Ckelvor4App app;
    int viewWhileAsked = -1;
    bool wrongKeptOpen = false;
    whenModal<CKennwortDlg>([&](CKennwortDlg* dialog) {
        viewWhileAsked = qobject_cast<CMainFrame*>(dialog->parentWidget())->currentView();
        dialog->passwordEdit()->setText(QStringLiteral("Winter"));
        dialog->accept();
        wrongKeptOpen = dialog->isVisible();
        dialog->passwordEdit()->setText(QStringLiteral("sOMMER"));
        dialog->accept();
    });
    QVERIFY(start(base.path(), app));
    QCOMPARE(viewWhileAsked, 0);
    QVERIFY(wrongKeptOpen);
    QVERIFY(m_sink.shown(321));
    // Then the book shows: a new one, still without bookings, on its first steps.
    QCOMPARE(app.mainFrame()->currentView(), int(CMainFrame::WelcomeView));
}

void TestStartupGate::givingUpAtThePasswordEndsTheProgram()
{
    QTemporaryDir base;
    QVERIFY(QDir().mkpath(base.path() + "/daten"));
    QVERIFY(Password::SetPassword("Sommer", (base.path() + "/daten/data.ini").toStdString()));
    Ckelvor4App app;
    whenModal<CKennwortDlg>([](CKennwortDlg* dialog) { dialog->reject(); });
    QVERIFY(!start(base.path(), app));
    QVERIFY(app.quitChosen());
}

void TestStartupGate::earlierVersionFoundAtFirstStartIsCarriedOver()
{
    const QString old = m_home.path() + "/.wine/drive_c/Program Files/Zaldero2";
    QVERIFY(OldBookWriter::write(old.toStdString(), 20));
    QTemporaryDir base;
    Ckelvor4App app;
    whenModal<CDatenUebernahmeDlg>(
        [](CDatenUebernahmeDlg* dialog) { dialog->findChild<QPushButton*>(QStringLiteral("startButton"))->click(); });
    QVERIFY(start(base.path(), app)); // the recording sink answers the offer with its default, yes
    // The offer may add that the transfer cannot be undone.
    const std::string offer = LoadText(337);
    QVERIFY(std::any_of(m_sink.texts.begin(), m_sink.texts.end(),
                        [&](const std::string& t) { return t.compare(0, offer.size(), offer) == 0; }));
    QVERIFY(m_sink.shown(338));
    int bookings = 0;
    CBuchung booking;
    while (booking.Next())
        ++bookings;
    QCOMPARE(bookings, 20);
    QDir(m_home.path() + "/.wine").removeRecursively();
}


void TestStartupGate::restoreCutShortIsFinishedAtStartAndSaid()
{
    QTemporaryDir base;
    {
        Ckelvor4App first;
        QVERIFY(start(base.path(), first));
    }
    const QString data = base.path() + "/daten/";
    QFile bookFile(data + "kelvor4.vdt");
    QVERIFY(bookFile.open(QIODevice::ReadOnly));
    const QByteArray book = bookFile.readAll();
    bookFile.close();
    // Killed between the renames of a restore: the book moved aside, the backup's checked copy
    // staged, the swap's marker on the disk. The start used to make a new, empty book here.
    QVERIFY(QFile::rename(data + "kelvor4.vdt", data + ".kelvor4.vdt.restore-old"));
    QVERIFY(QFile::copy(data + ".kelvor4.vdt.restore-old", data + ".kelvor4.vdt.restore-new"));
    QFile marker(data + "restore.unfinished");
    QVERIFY(marker.open(QIODevice::WriteOnly));
    marker.write("kind=restore\nphase=swap\nbackup=/x/sicherung.bk3\nentry=0|1|kelvor4.vdt\n");
    marker.close();
    m_sink.clear();
    Ckelvor4App app;
    QVERIFY(start(base.path(), app));
    const std::string prefix = LoadText(99408).substr(0, LoadText(99408).find("%s"));
    QVERIFY(!m_sink.texts.empty());
    QVERIFY2(m_sink.texts.front().rfind(prefix, 0) == 0, m_sink.texts.front().c_str());
    QFile after(data + "kelvor4.vdt");
    QVERIFY(after.open(QIODevice::ReadOnly));
    QCOMPARE(after.readAll(), book);
    QVERIFY(!QFile::exists(data + "restore.unfinished"));
    QVERIFY(!QFile::exists(data + ".kelvor4.vdt.restore-old"));
}

void TestStartupGate::passwordDialogsSayWhatThePasswordProtects()
{
    CKennwortDlg ask;
    CKennwortFestlegenDlg set;
    for (QDialog* dialog : {static_cast<QDialog*>(&ask), static_cast<QDialog*>(&set)}) {
        auto* scope = dialog->findChild<QLabel*>("scopeLabel");
        QVERIFY(scope);
        QVERIFY2(scope->text().contains(QStringLiteral("nicht verschlüsselt")), qPrintable(scope->text()));
    }
}

void TestStartupGate::newProductIsAskedAboutBeforeTheBrowserOpens()
{
    UpdateCheck::Reply reply;
    reply.version = 500;
    reply.downloadPage = "https://example.invalid/neu";
    for (UpdateCheck::Outcome outcome : {UpdateCheck::Outcome::NewProduct, UpdateCheck::Outcome::NewVersion}) {
        for (int answer : {MessageResult::Cancel, MessageResult::Ok}) {
            m_sink.clear();
            m_sink.answers.push_back(answer);
            QCOMPARE(askToOpenDownloadPage(outcome, reply), answer == MessageResult::Ok);
            QCOMPARE(m_sink.styles.size(), size_t(1));
            QVERIFY(m_sink.styles.front() & MessageStyle::OkCancel);
        }
    }
    m_sink.clear();
    QVERIFY(!askToOpenDownloadPage(UpdateCheck::Outcome::Current, reply));
}

QTEST_MAIN(TestStartupGate)
#include "tst_StartupGate.moc"
