/*
 * Checks what DesktopLinks and MailClient hand to the desktop for opening. Two table-driven slots
 * pass each raw target or address through DesktopLinks::webUrl or mailUrl and inspect the QUrl
 * that comes back. The last slot drives the banking error dialog's mail button from end to end.
 * For that slot, MailClient::setProgram is pointed at a shell script written into the test book's
 * folder, and the support address is stored with CUniStammdaten. The arguments the script records
 * are then read back, and the program is set to empty again afterwards.
 */
#include "LedgerUiFixture.h"
#include "store/UniStammdaten.h"
#include "ui/DesktopLinks.h"
#include "ui/MailClient.h"
#include "ui/dialogs/BankingRunDlg.h"

#include <QFile>
#include <QPushButton>
#include <QTest>

// What the program hands the desktop to open: web links only as http(s) addresses, mail
// links only as plain mailto: addresses, whatever the text (a bank's message, a server's
// reply, a setting) carried.
class TestDesktopLinks : public QObject
{
    Q_OBJECT

private slots:
    void webLinks_data();
    void webLinks();
    void mailLinksCarryNothingButTheAddress_data();
    void mailLinksCarryNothingButTheAddress();
    void errorReportMailsTheLogThroughTheMailClient();
};

void TestDesktopLinks::webLinks_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("opened"); // empty: refused

    QTest::newRow("www") << "www.example.org"
                         << "http://www.example.org";
    QTest::newRow("https") << "https://bank.example/tan?x=1"
                           << "https://bank.example/tan?x=1";
    QTest::newRow("http with blanks") << "  http://example.net/x "
                                      << "http://example.net/x";
    QTest::newRow("file url") << "file:///usr/bin/xterm"
                              << "";
    QTest::newRow("absolute path") << "/usr/bin/xterm"
                                   << "";
    QTest::newRow("home path") << "~/.bashrc"
                               << "";
    QTest::newRow("relative path") << "./run.sh"
                                   << "";
    QTest::newRow("desktop file") << "file:///tmp/evil.desktop"
                                  << "";
    QTest::newRow("javascript") << "javascript:alert(1)"
                                << "";
    QTest::newRow("smb share") << "smb://server/share"
                               << "";
    QTest::newRow("mailto as web link") << "mailto:a@example.org"
                                        << "";
    QTest::newRow("no host") << "http://"
                             << "";
    QTest::newRow("empty") << ""
                           << "";
}

// For a refused row both the parsed URL and openWeb are checked, so openWeb must refuse the same
// targets. Accepted rows only compare the parsed URL and never call openWeb, so the test opens
// nothing on the desktop.
void TestDesktopLinks::webLinks()
{
    QFETCH(QString, target);
    QFETCH(QString, opened);
    const QUrl url = DesktopLinks::webUrl(target);
    if (opened.isEmpty()) {
        QVERIFY2(!url.isValid(), qPrintable(url.toString()));
        QVERIFY(!DesktopLinks::openWeb(target));
    } else {
        QCOMPARE(url, QUrl(opened));
    }
}

// Apart from the plain row, each address hides a query part or a leading option dash, and each
// must come out only as the mailto path.
void TestDesktopLinks::mailLinksCarryNothingButTheAddress_data()
{
    QTest::addColumn<QString>("address");
    QTest::newRow("plain") << "info@example.org";
    QTest::newRow("attachment query") << "info@example.org?attach=/home/user/.ssh/id_rsa";
    QTest::newRow("header query") << "info@example.org?cc=x@evil.example&body=hi";
    QTest::newRow("option-like") << "--attach=/etc/passwd";
}

void TestDesktopLinks::mailLinksCarryNothingButTheAddress()
{
    QFETCH(QString, address);
    // The whole input must come back unchanged as the path. A '?' is therefore kept as path text
    // instead of starting a query that could add headers such as cc or body.
    const QUrl url = DesktopLinks::mailUrl(address);
    QCOMPARE(url.scheme(), QStringLiteral("mailto"));
    QCOMPARE(url.path(), address);
    QVERIFY(!url.hasQuery());
    // What a mail program parses: the encoded form has no query either.
    const QUrl reread(url.toString(QUrl::FullyEncoded));
    QVERIFY(!reread.hasQuery());
    // Comparing the path after the round trip shows that decoding returns exactly the original
    // address.
    QCOMPARE(reread.path(), address);
}

// Builds the report dialog directly with a bank code and message, clicks its mail button and reads
// the arguments the script wrote. QTRY_VERIFY polls with the event loop running because the
// program may still run after click returns.
void TestDesktopLinks::errorReportMailsTheLogThroughTheMailClient()
{
    LedgerUiBook book;
    // A stand-in for xdg-email that writes its arguments, one a line, next to itself.
    const QString program = QString::fromStdString(book.m_dir) + QStringLiteral("/xdg-email");
    QFile script(program);
    QVERIFY(script.open(QIODevice::WriteOnly));
    // The loop prints each argument on its own line and redirects everything into the script's own
    // path with .args appended, the file opened below.
    script.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.args\"\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    MailClient::setProgram(program);
    // An address that would read as an option of the mail tool if passed bare.
    CUniStammdaten().WriteString("SupportAdresse", "--attach=/etc/passwd");

    CUniBankingErrorDlg report("Giro", 9050, "9931 PIN falsch.<br>");
    report.show();
    auto* mail = report.findChild<QPushButton*>(QStringLiteral("mailLogButton"));
    QVERIFY(mail);
    mail->click();
    QFile args(program + QStringLiteral(".args"));
    QTRY_VERIFY(args.exists() && args.size() > 0);
    QVERIFY(args.open(QIODevice::ReadOnly));
    // SkipEmptyParts drops the empty piece after the final newline, so lines.last() is the last
    // argument passed.
    const QStringList lines = QString::fromUtf8(args.readAll()).split(u'\n', Qt::SkipEmptyParts);
    MailClient::setProgram({});

    // The log must go in as two arguments, --attach followed by a path ending in /protokoll.txt.
    // The address must come last as a mailto: URL and never appear bare as '--attach=/etc/passwd'.
    const qsizetype attach = lines.indexOf(QStringLiteral("--attach"));
    QVERIFY(attach >= 0 && attach + 1 < lines.size());
    QVERIFY(lines.at(attach + 1).endsWith(QStringLiteral("/protokoll.txt")));
    QVERIFY2(lines.last().startsWith(QStringLiteral("mailto:")), qPrintable(lines.join(u'|')));
    QVERIFY(!lines.contains(QStringLiteral("--attach=/etc/passwd")));
}

QTEST_MAIN(TestDesktopLinks)
#include "tst_DesktopLinks.moc"
