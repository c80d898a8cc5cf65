/*
 * Tests the message box CUniBoxDlg, built from a text and a numeric style. The tests cover which
 * buttons each style creates, and the answer that each button, Return, Escape and closing give.
 * They also cover the layout of the button row and the heading, and how the box grows with long
 * text up to a cap. The static answer queue is covered too: setNextAnswer, clearAnswers, lastText
 * and lastStyle let code under test get an answer without a window. UiMessageSink routes the free
 * ShowMessage to the box, including calls from a worker thread. runBox opens each box without
 * blocking, so a test can act on the shown window and then read its finished code.
 */
#include "base/MessageSink.h"
#include "base/StringTable.h"
#include "ui/controls/MarkupRenderer.h"
#include "ui/controls/NewHtmlCtrl.h"
#include "ui/Theme.h"
#include "ui/UiMessageSink.h"
#include "ui/dialogs/UniBoxDlg.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <atomic>

// The message box: buttons, answers, default button and Escape for every style in use,
// its growth with the text, and the seams through which core code and tests reach it.
class TestUniBoxDlg : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void buttonsPerStyle_data();
    void buttonsPerStyle();
    void escapeAnswers_data();
    void escapeAnswers();
    void buttonsAreRightAlignedInOneRow();
    void titleBecomesHeading();
    void growsWithItsText();
    void nextAnswerSeam();
    void messageSinkShowsTheBox();
    void messageSinkFromWorkerThread();
    void screenshots();
};

namespace {

// Passes a layout length through markupScale with 96 as the second argument, so expected positions
// are compared in the same scaled units as the box's geometry.
int px(int v)
{
    return markupScale(v, 96);
}

// Opens the box without blocking, lets the test act on it and answers its result.
template <typename Action> int runBox(CUniBoxDlg& box, Action action)
{
    // -1 means not finished yet. -2 and -3 report that the window never showed, or never finished
    // within 2000 ms, so a hang becomes a failed comparison instead of a stuck test.
    int result = -1;
    // Connected before open, so a finished signal caused by the action is caught.
    QObject::connect(&box, &QDialog::finished, [&result](int r) { result = r; });
    // QDialog::open shows the box modally and returns at once, unlike exec, so the action can run
    // on the visible box.
    box.open();
    if (!QTest::qWaitForWindowExposed(&box))
        return -2;
    action(box);
    if (!QTest::qWaitFor([&result] { return result != -1; }, 2000))
        return -3;
    return result;
}

QStringList buttonTexts(const CUniBoxDlg& box)
{
    QStringList texts;
    for (QPushButton* b : box.buttons())
        texts << b->text();
    return texts;
}

} // namespace

void TestUniBoxDlg::initTestCase()
{
    // Resources are read from the source tree, so Theme::init finds its files without an installed
    // copy.
    qputenv("ZALDERO_RESOURCES", ZALDERO_SOURCE_RESOURCES);
    Theme::init();
}

void TestUniBoxDlg::buttonsPerStyle_data()
{
    QTest::addColumn<unsigned>("style");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QList<int>>("results");
    QTest::addColumn<int>("defaultIndex");

    // Each row holds a style, the German button texts from left to right, the result each button
    // returns in the same order, and the index of the default button.
    const QString ok = QStringLiteral("OK");
    const QString cancel = QStringLiteral("Abbrechen");
    const QString yes = QStringLiteral("Ja");
    const QString no = QStringLiteral("Nein");
    QTest::newRow("64 information") << 64u << QStringList{ok} << QList<int>{1} << 0;
    QTest::newRow("289 question ok/cancel, cancel default") << 289u << QStringList{ok, cancel} << QList<int>{1, 2} << 1;
    QTest::newRow("305 exclamation ok/cancel, cancel default")
        << 305u << QStringList{ok, cancel} << QList<int>{1, 2} << 1;
    QTest::newRow("36 question yes/no") << 36u << QStringList{yes, no} << QList<int>{6, 7} << 0;
    QTest::newRow("33 question ok/cancel") << 33u << QStringList{ok, cancel} << QList<int>{1, 2} << 0;
    QTest::newRow("48 exclamation") << 48u << QStringList{ok} << QList<int>{1} << 0;
    QTest::newRow("65 information ok/cancel") << 65u << QStringList{ok, cancel} << QList<int>{1, 2} << 0;
    QTest::newRow("547 yes/no/cancel, third default")
        << 547u << QStringList{yes, no, cancel} << QList<int>{6, 7, 2} << 2;
    QTest::newRow("4 yes/no") << 4u << QStringList{yes, no} << QList<int>{6, 7} << 0;
    QTest::newRow("35 yes/no/cancel") << 35u << QStringList{yes, no, cancel} << QList<int>{6, 7, 2} << 0;
    QTest::newRow("32 question ok") << 32u << QStringList{ok} << QList<int>{1} << 0;
}

void TestUniBoxDlg::buttonsPerStyle()
{
    QFETCH(unsigned, style);
    QFETCH(QStringList, texts);
    QFETCH(QList<int>, results);
    QFETCH(int, defaultIndex);

    // A fresh box is built for each button, since one click finishes a box. Clicking button i must
    // return results[i], and the default must be the button at defaultIndex with isDefault set.
    for (int i = 0; i < results.size(); ++i) {
        CUniBoxDlg box("Soll der Eintrag gel\xf6scht werden?", style);
        QCOMPARE(buttonTexts(box), texts);
        QCOMPARE(box.defaultButton(), box.buttons().at(defaultIndex));
        QVERIFY(box.defaultButton()->isDefault());
        const int result = runBox(box, [i](CUniBoxDlg& b) { QTest::mouseClick(b.buttons().at(i), Qt::LeftButton); });
        QCOMPARE(result, results.at(i));
    }
    // Return presses the default button, which also has the focus.
    CUniBoxDlg box("Text", style);
    const int result = runBox(box, [](CUniBoxDlg& b) {
        // Focus is checked inside the action, while the box is shown, since a widget has focus
        // only once its window is up.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(b.defaultButton()));
        QTest::keyClick(&b, Qt::Key_Return);
    });
    // Return must give the same code as clicking the default. For style 547 the default is at
    // index 2, so the expected code is results[2], which is 2.
    QCOMPARE(result, results.at(defaultIndex));
}

void TestUniBoxDlg::escapeAnswers_data()
{
    QTest::addColumn<unsigned>("style");
    QTest::addColumn<int>("expected");
    QTest::newRow("ok/cancel") << 289u << 2;
    QTest::newRow("yes/no/cancel") << 547u << 2;
    // Without a Cancel button Escape gives the answer that does nothing.
    QTest::newRow("yes/no") << 36u << 7;
    QTest::newRow("ok") << 64u << 1;
}

void TestUniBoxDlg::escapeAnswers()
{
    QFETCH(unsigned, style);
    QFETCH(int, expected);
    CUniBoxDlg box("Text", style);
    // Pressing Escape and closing the window must both give the expected code. For the yes/no
    // style 36 that is 7, the code of the Nein button.
    QCOMPARE(runBox(box, [](CUniBoxDlg& b) { QTest::keyClick(&b, Qt::Key_Escape); }), expected);
    CUniBoxDlg closed("Text", style);
    QCOMPARE(runBox(closed, [](CUniBoxDlg& b) { b.close(); }), expected);
}

void TestUniBoxDlg::buttonsAreRightAlignedInOneRow()
{
    CUniBoxDlg box("Text", 547);
    const auto buttons = box.buttons();
    QCOMPARE(buttons.size(), 3);
    // All buttons share one width and one top edge. Each button starts px(10) after the previous
    // one ends, and the last one ends px(10) before the box's right edge.
    const int w = buttons[0]->width();
    for (int i = 0; i < buttons.size(); ++i) {
        QCOMPARE(buttons[i]->width(), w);
        QCOMPARE(buttons[i]->y(), buttons[0]->y());
        if (i > 0)
            QCOMPARE(buttons[i]->x(), buttons[i - 1]->geometry().right() + 1 + px(10));
    }
    QCOMPARE(buttons.last()->geometry().right() + 1, box.width() - px(10));
    // They sit in the 45-pixel band at the bottom.
    QVERIFY(buttons[0]->y() > box.height() - px(45));
    QVERIFY(buttons[0]->geometry().bottom() < box.height());
    // Hidden buttons are not created at all for an OK box.
    CUniBoxDlg ok("Text", 64);
    QCOMPARE(ok.buttons().size(), 1);
    QCOMPARE(ok.windowTitle(), QStringLiteral("Hinweis"));
}

void TestUniBoxDlg::titleBecomesHeading()
{
    CUniBoxDlg box("<strong>Symbol w\xe4hlen</strong><br>Bitte w\xe4hlen Sie ein Symbol in der Liste.", 64);
    box.view()->resize(box.view()->size());
    // A leading strong block followed by br becomes an h1 heading. Every line is prefixed with a
    // 45 tab, the first line also with the icon image, and the text ends with br.
    QCOMPARE(box.view()->text(), QStringLiteral("<img0><tab45><h1>Symbol w\u00e4hlen</h1><br><tab45><br><tab45>Bitte "
                                                "w\u00e4hlen Sie ein Symbol in der Liste.<br>"));
    const DrawRecorder& rec = box.view()->recorder();
    box.view()->layout();
    // After layout, find returns the recorded drawing of a text, with its colour and pixel
    // rectangle.
    const DrawRecorder::Item* title = rec.find(QStringLiteral("Symbol"));
    const DrawRecorder::Item* body = rec.find(QStringLiteral("Bitte"));
    QVERIFY(title && body);
    QCOMPARE(title->colour, QColor(0, 51, 153));
    // Heading, an empty line, then the sentence; every line 45 pixels in, beside the icon.
    QCOMPARE(title->pixels.left(), px(3) + px(45));
    QCOMPARE(body->pixels.left(), px(3) + px(45));
    // The body starts more than 10 pixels below the heading's bottom, a gap made by the empty line
    // between them.
    QVERIFY(body->pixels.top() > title->pixels.bottom() + 10);
}

void TestUniBoxDlg::growsWithItsText()
{
    // A one-line text needs no growth, so its height is the base that the other boxes are measured
    // against.
    CUniBoxDlg shortBox("Kurz.", 64);
    QCOMPARE(shortBox.growth(), 0);
    const int baseHeight = shortBox.height();

    QByteArray medium;
    for (int i = 0; i < 6; ++i)
        medium += "Zeile<br>";
    CUniBoxDlg mediumBox(medium.toStdString(), 64);
    // Six lines grow the box by more than 0 and at most px(200), and still fit without scrolling,
    // since scrollMaximum stays 0.
    QVERIFY(mediumBox.growth() > 0);
    QVERIFY(mediumBox.growth() <= px(200));
    QCOMPARE(mediumBox.height(), baseHeight + mediumBox.growth());
    QCOMPARE(mediumBox.view()->scrollMaximum(), 0);

    QByteArray longText;
    for (int i = 0; i < 60; ++i)
        longText += "Eine von vielen Zeilen<br>";
    CUniBoxDlg longBox(longText.toStdString(), 48);
    // Sixty lines need more room than the box may add. Growth stops at exactly px(300), and the
    // rest of the text is reached by scrolling once the box is shown.
    QCOMPARE(longBox.growth(), px(300));
    QCOMPARE(longBox.height(), baseHeight + px(300));
    longBox.show();
    QVERIFY(QTest::qWaitForWindowExposed(&longBox));
    QVERIFY(longBox.view()->scrollMaximum() > 0);
    // The buttons moved down with the box.
    QVERIFY(longBox.buttons().first()->y() > shortBox.buttons().first()->y() + px(290));
    longBox.close();
}

void TestUniBoxDlg::nextAnswerSeam()
{
    // clearAnswers drops answers left by earlier tests. Answers are then used in queue order, the
    // first call taking No and the next Yes. lastText and lastStyle describe the call just
    // answered.
    CUniBoxDlg::clearAnswers();
    CUniBoxDlg::setNextAnswer(MessageResult::No);
    CUniBoxDlg::setNextAnswer(MessageResult::Yes);
    QCOMPARE(CUniBoxDlg::ShowMessage("Erste Frage", 36), MessageResult::No);
    QCOMPARE(CUniBoxDlg::lastText(), std::string("Erste Frage"));
    QCOMPARE(CUniBoxDlg::lastStyle(), 36u);
    // ShowMessageId loads its text by id, so lastText equals LoadText of that id, which in this
    // string table is Ja.
    QCOMPARE(CUniBoxDlg::ShowMessageId(29027, 4), MessageResult::Yes);
    QCOMPARE(CUniBoxDlg::lastText(), LoadText(29027));
    QCOMPARE(CUniBoxDlg::lastText(), std::string("Ja"));
}

void TestUniBoxDlg::messageSinkShowsTheBox()
{
    // After install, the free ShowMessage goes to the box, and a queued answer still answers it
    // without a window.
    UiMessageSink::install();
    CUniBoxDlg::setNextAnswer(MessageResult::Cancel);
    QCOMPARE(ShowMessage("Wirklich l\xf6schen?", 289), MessageResult::Cancel);
    QCOMPARE(CUniBoxDlg::lastText(), std::string("Wirklich l\xf6schen?"));

    // Without a queued answer the real box opens; answer it by clicking its default.
    QTimer::singleShot(0, [] {
        const bool shown =
            QTest::qWaitFor([] { return qobject_cast<CUniBoxDlg*>(QApplication::activeModalWidget()) != nullptr; });
        if (auto* box = shown ? qobject_cast<CUniBoxDlg*>(QApplication::activeModalWidget()) : nullptr)
            QTest::mouseClick(box->defaultButton(), Qt::LeftButton);
    });
    QCOMPARE(ShowMessage("Wirklich l\xf6schen?", 289), MessageResult::Cancel);
    // Undoes install, so later tests run without the installed sink.
    setMessageSink(nullptr);
}

void TestUniBoxDlg::messageSinkFromWorkerThread()
{
    UiMessageSink::install();
    CUniBoxDlg::setNextAnswer(MessageResult::Yes);
    std::atomic<int> answer{-1};
    // ShowMessage is called on another thread, and the queued Yes must come back there.
    // QTRY_COMPARE processes events while it polls, so any work that the sink hands to the main
    // thread can run.
    QThread* worker = QThread::create([&answer] { answer = ShowMessage("Vom Hintergrund", 36); });
    worker->start();
    QTRY_COMPARE(answer.load(), MessageResult::Yes);
    // The thread is waited for before it is deleted, since a running QThread must not be
    // destroyed.
    worker->wait();
    delete worker;
    setMessageSink(nullptr);
}

void TestUniBoxDlg::screenshots()
{
    // Pictures are written only when this environment variable names a folder; otherwise the test
    // is skipped.
    const QString dir = qEnvironmentVariable("ZALDERO_SHOTS");
    if (dir.isEmpty())
        QSKIP("set ZALDERO_SHOTS to a folder to write screenshots");
    QDir().mkpath(dir);
    const struct
    {
        const char* name;
        const char* text;
        unsigned style;
    } shots[] = {
        {"box_info", "Bitte geben Sie einen Betrag ein.", 64},
        {"box_delete", "<strong>Buchung l\xf6schen</strong><br>Soll die markierte Buchung wirklich gel\xf6scht werden?",
         289},
        {"box_error",
         "<h1>Dateifehler</h1><br><br>Beim Dateizugriff ist ein Fehler aufgetreten:<br>daten/kelvor4.vdt<br><br>"
         "Zugriff verweigert",
         16},
        {"box_yesnocancel", "Sollen die \xc4nderungen gespeichert werden? Weitere Hinweise unter www.example.org", 547},
    };
    for (const auto& shot : shots) {
        CUniBoxDlg box(shot.text, shot.style);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        // Each picture is named after its table entry, in the given folder.
        box.grab().save(dir + QLatin1Char('/') + QLatin1String(shot.name) + QStringLiteral(".png"));
        box.close();
    }
}

QTEST_MAIN(TestUniBoxDlg)
#include "tst_UniBoxDlg.moc"
