// One program per book: a second start on a book that is open already brings the first
// window to the front and ends, instead of opening the book a second time (where each
// window showed stale data of the other).
#include "app/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <thread>

class TestSingleInstance : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void namesFollowTheBookNotThePath();
    void aListeningProgramIsAskedToShowItself();
    void secondStartOnTheSameBookEnds();

private:
    QTemporaryDir m_home;
};

void TestSingleInstance::initTestCase()
{
    QVERIFY(m_home.isValid());
    qputenv("HOME", m_home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (m_home.path() + "/config").toUtf8());
    qputenv("TMPDIR", m_home.path().toUtf8());
}

void TestSingleInstance::namesFollowTheBookNotThePath()
{
    QTemporaryDir a, b;
    QVERIFY(QFile::link(a.path(), m_home.path() + "/link"));
    const QString name = SingleInstance::serverName(a.path().toStdString());
    QCOMPARE(SingleInstance::serverName((m_home.path() + "/link").toStdString()), name);
    QCOMPARE(SingleInstance::serverName((a.path() + "/").toStdString()), name);
    QVERIFY(SingleInstance::serverName(b.path().toStdString()) != name);
}

void TestSingleInstance::aListeningProgramIsAskedToShowItself()
{
    QTemporaryDir book;
    const QString name = SingleInstance::serverName(book.path().toStdString());
    QVERIFY(!SingleInstance::showRunning(name, 300));
    int shown = 0;
    SingleInstance first;
    QVERIFY(first.listen(name, [&] { ++shown; }));
    // The asking side blocks on its socket, as a second process would: another thread.
    std::atomic<bool> answered{false};
    std::thread asking([&] { answered = SingleInstance::showRunning(name, 5000); });
    QTRY_VERIFY(answered.load());
    asking.join();
    QTRY_COMPARE(shown, 1);
}

void TestSingleInstance::secondStartOnTheSameBookEnds()
{
    QTemporaryDir book;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    QProcess first;
    first.setProcessEnvironment(env);
    first.start(ZALDERO_APP_PATH, {"--base", book.path()});
    QVERIFY(first.waitForStarted(10000));
    const QString name = SingleInstance::serverName(book.path().toStdString());
    QTRY_VERIFY_WITH_TIMEOUT(SingleInstance::showRunning(name, 200), 60000);

    QProcess second;
    second.setProcessEnvironment(env);
    second.start(ZALDERO_APP_PATH, {"--base", book.path(), "--quit-after-start"});
    QVERIFY(second.waitForFinished(30000));
    QCOMPARE(second.exitCode(), 0);
    QVERIFY2(second.readAllStandardError().contains("open in a running Zaldero"), "no word on the open book");
    QCOMPARE(first.state(), QProcess::Running);
    first.kill();
    first.waitForFinished(10000);
}

QTEST_MAIN(TestSingleInstance)
#include "tst_SingleInstance.moc"
