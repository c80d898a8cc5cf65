/*
 * Drives the markup widgets through real Qt events and checks the results against the layout each
 * widget reports. Most tests size a widget, set markup text, show it and wait until it is exposed,
 * then click at the centres of the area or word rectangles the layout computed. Link opening goes
 * through a process-wide URL opener that initTestCase installs once; it appends to m_opened, so a
 * test clears that vector before counting opens. Pixel checks grab widgets or paint into images as
 * RGB32, and screenshots are written only when an environment variable names a folder.
 */
#include "ui/controls/HtmlTextCtrl.h"
#include "ui/controls/NewHelpCtrl.h"
#include "ui/controls/NewHtmlCtrl.h"
#include "ui/controls/NewTextCtrl.h"
#include "ui/Theme.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>

// The Qt side of the markup controls: that clicks, links, selection, scrolling and the
// recorder follow the layout the core computed, with real fonts.
class TestMarkup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void richTextOpensLinks();
    void richTextButtonAreas();
    void richTextSelectsAndCopies();
    void richTextScrolls();
    void richTextRecordsWords();
    void richTextScalesWithDpi();
    void labelLinksAndClicks();
    void labelMeasures();
    void labelAlignment();
    void helpPaneToggles();
    void simpleLabelKnowsOnlyPrefixes();
    void screenshots();

private:
    // Every URL handed to the opener that initTestCase installs. It is shared by all tests, so
    // each test that counts opens clears it first.
    QVector<QUrl> m_opened;
};

namespace {

QImage grabImage(QWidget& w)
{
    // Converting to RGB32 makes pixel() return opaque colours whatever format the grab produced,
    // so QColor comparisons against plain colours hold.
    return w.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

void saveShot(QWidget& w, const QString& name)
{
    const QString dir = qEnvironmentVariable("ZALDERO_SHOTS");
    // With the variable unset or empty nothing is written, so ordinary runs leave no files; mkpath
    // creates the folder and any parents on demand.
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    w.grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

QPoint centre(const MarkupRect& r)
{
    // Integer midpoint of a markup rectangle, used as a click target inside an area or word; for
    // example left 10 and right 31 give x 20 after truncation.
    return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

} // namespace

void TestMarkup::initTestCase()
{
    Theme::init();
    // A fixed font and size keep measured widths and line heights the same from machine to
    // machine, which the layout and pixel checks depend on.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSize(9);
    QApplication::setFont(font);
    // Link clicks are recorded here instead of being launched, for every CNewHtmlCtrl in the
    // process.
    CNewHtmlCtrl::setUrlOpener([this](const QUrl& url) { m_opened.push_back(url); });
}

void TestMarkup::richTextOpensLinks()
{
    CNewHtmlCtrl view;
    view.resize(500, 200);
    view.setText(QStringLiteral("Mehr unter www.example.org oder mailto:info@example.org und http://example.net/x"));
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const MarkupLayout& layout = view.layout();
    // The bare host, the mailto address and the http URL each become one clickable area, three in
    // all, in text order.
    QCOMPARE(layout.areas.size(), size_t(3));

    m_opened.clear();
    QSignalSpy links(&view, &CNewHtmlCtrl::linkActivated);
    QTest::mouseClick(&view, Qt::LeftButton, {}, centre(layout.areas[0].rect));
    QTest::mouseClick(&view, Qt::LeftButton, {}, centre(layout.areas[1].rect));
    QTest::mouseClick(&view, Qt::LeftButton, {}, centre(layout.areas[2].rect));
    QCOMPARE(m_opened.size(), 3);
    // The bare host reaches the opener with an http scheme added.
    QCOMPARE(m_opened[0], QUrl(QStringLiteral("http://www.example.org")));
    QCOMPARE(m_opened[1].scheme(), QStringLiteral("mailto"));
    QCOMPARE(m_opened[1].path(), QStringLiteral("info@example.org"));
    QCOMPARE(m_opened[2], QUrl(QStringLiteral("http://example.net/x")));
    // linkActivated fires once per click, in addition to the opener call.
    QCOMPARE(links.count(), 3);
    // The mail link shows the address only.
    QVERIFY(view.recorder().find(QStringLiteral("info@example.org")));
    QVERIFY(!view.recorder().find(QStringLiteral("mailto")));

    // A click beside the links opens nothing.
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(490, 190));
    QCOMPARE(m_opened.size(), 3);
}

void TestMarkup::richTextButtonAreas()
{
    CNewHtmlCtrl view;
    view.resize(400, 200);
    view.setText(QStringLiteral("<button>Erster Knopf</button><br>Text<br><button>Zweiter</button>"));
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const MarkupLayout& layout = view.layout();
    QCOMPARE(layout.areas.size(), size_t(2));
    QSignalSpy clicked(&view, &CNewHtmlCtrl::clicked);
    QTest::mouseClick(&view, Qt::LeftButton, {}, centre(layout.areas[1].rect));
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(view.lastClickedButton(), 1);
    QTest::mouseClick(&view, Qt::LeftButton, {}, centre(layout.areas[0].rect));
    QCOMPARE(view.lastClickedButton(), 0);
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(390, 190));
    QCOMPARE(view.lastClickedButton(), -1);
    // Buttons are click areas too, and lastClickedButton holds the area index. A click outside
    // every button sets it to -1 and still emits clicked, so three clicks leave the count at 2.
    QCOMPARE(clicked.count(), 2);
}

void TestMarkup::richTextSelectsAndCopies()
{
    CNewHtmlCtrl view;
    view.resize(400, 120);
    view.setText(QStringLiteral("eins zwei drei<br>vier f\u00fcnf"));
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    // Without selection enabled a drag selects nothing.
    const MarkupLayout first = view.layout();
    QTest::mousePress(&view, Qt::LeftButton, {}, QPoint(1, 1));
    QTest::mouseMove(&view, centre(first.wordRects[1]));
    QTest::mouseRelease(&view, Qt::LeftButton, {}, centre(first.wordRects[1]));
    QVERIFY(view.selectedText().isEmpty());

    view.enableWordSelection(true);
    QTest::mousePress(&view, Qt::LeftButton, {}, QPoint(1, 1));
    // QTest::mouseMove sends no button state; send the drag move ourselves.
    const QPoint to = centre(first.wordRects[4]);
    // The buttons argument Qt::LeftButton marks the button as held, so the widget treats the move
    // as a drag.
    QMouseEvent move(QEvent::MouseMove, to, view.mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &move);
    QTest::mouseRelease(&view, Qt::LeftButton, {}, to);
    // The expected text leaves out drei, which lies to the right of the release point on the first
    // line.
    QCOMPARE(view.selectedText(), QStringLiteral("eins zwei vier f\u00fcnf"));
    // The selected words are painted on the selection colour.
    const QImage image = grabImage(view);
    const MarkupRect r = view.layout().wordRects[0];
    // Sampled just inside the first word's lower-left corner, where the expected colour is the
    // selection background rather than glyph ink.
    QCOMPARE(QColor(image.pixel(r.left + 1, r.bottom - 2)), QColor(36, 112, 174));

    view.copySelection();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("eins zwei vier f\u00fcnf"));

    // A new press clears the selection.
    QTest::mousePress(&view, Qt::LeftButton, {}, QPoint(390, 110));
    // The press at the far corner lies away from every word, and the selection is already empty
    // before the release.
    QVERIFY(view.selectedText().isEmpty());
    QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(390, 110));
}

void TestMarkup::richTextScrolls()
{
    CNewHtmlCtrl view;
    view.resize(300, 100);
    QString text;
    for (int i = 0; i < 40; ++i)
        text += QStringLiteral("Zeile %1<br>").arg(i);
    view.setText(text);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const int height = view.contentHeight();
    QVERIFY(height > 100);
    // Forty lines overflow the 100-pixel view. The scroll maximum is the content height minus the
    // view height; for example, 700 pixels of content give 600.
    QCOMPARE(view.scrollMaximum(), height - 100);
    // Positions are clamped into 0..scrollMaximum at both ends.
    view.setScrollPosition(100000);
    QCOMPARE(view.scrollPosition(), view.scrollMaximum());
    view.setScrollPosition(-5);
    QCOMPARE(view.scrollPosition(), 0);
    // A scroll bar is shown and the text makes room for it.
    auto* bar = view.findChild<QWidget*>(QStringLiteral("htmlScrollBar"));
    QVERIFY(bar && bar->isVisible());
    // Measuring leaves room for a scroll bar and does not change the view.
    QVERIFY(view.measure() >= height);

    view.setText(QStringLiteral("kurz"));
    // Short text removes the scroll range and hides the same bar that was found by object name.
    QCOMPARE(view.scrollMaximum(), 0);
    QVERIFY(!bar->isVisible());
}

void TestMarkup::richTextRecordsWords()
{
    CNewHtmlCtrl view;
    view.resize(400, 100);
    view.setText(QStringLiteral("<h1>Titel</h1><br><b>fett</b> <red>rot</red> <green>gr\u00fcn</green> schwarz"));
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // layout() is called for its effect of filling the recorder; the returned layout is not used.
    view.layout();
    const DrawRecorder& rec = view.recorder();
    // One item per drawn word: Titel, fett, rot, grün and schwarz; the line break adds none.
    QCOMPARE(rec.items().size(), 5);
    const DrawRecorder::Item* title = rec.find(QStringLiteral("Titel"));
    QVERIFY(title);
    QCOMPARE(title->colour, QColor(0, 51, 153));
    QCOMPARE(title->face, QStringLiteral("Arial"));
    QCOMPARE(title->pointSize, 10);
    QVERIFY(rec.find(QStringLiteral("fett"))->bold);
    QCOMPARE(rec.find(QStringLiteral("rot"))->colour, QColor(200, 10, 0));
    QCOMPARE(rec.find(QStringLiteral("gr\u00fcn"))->colour, QColor(0, 100, 0));
    const DrawRecorder::Item* black = rec.find(QStringLiteral("schwarz"));
    QCOMPARE(black->colour, QColor(Qt::black));
    QVERIFY(!black->bold);
    // Pixels become tenths of a millimetre at no more than 72 dpi: 1 pixel = 254/72.
    QCOMPARE(black->tenthsOfMm.left(), black->pixels.left() * 254 / 72);
    // Worked cases: 72 pixels at 600 dpi are converted as if at 72 dpi, giving 254; 60 pixels at
    // 60 dpi, one inch, also give 254.
    QCOMPARE(DrawRecorder::toTenthsOfMm(72, 600), 254);
    QCOMPARE(DrawRecorder::toTenthsOfMm(60, 60), 254);
    // Every layout starts a fresh record.
    view.setText(QStringLiteral("neu"));
    view.layout();
    // rec is a reference into the view, so it shows the new record, which holds only the single
    // new word.
    QCOMPARE(rec.items().size(), 1);
}

void TestMarkup::richTextScalesWithDpi()
{
    // Constants are 96-dpi pixels; the default face at the widget's dpi gives the rest.
    CNewHtmlCtrl view;
    view.resize(400, 100);
    // The widget is never shown; layout() works on the size alone. The expected left edge of b is
    // markupScale(3) plus markupScale(45), each rounded on its own, as the widget is expected to
    // do.
    view.setText(QStringLiteral("a<tab45>b"));
    const MarkupLayout& layout = view.layout();
    const int dpi = markupDpi(&view);
    QCOMPARE(layout.wordRects[1].left, markupScale(3, dpi) + markupScale(45, dpi));
}

void TestMarkup::labelLinksAndClicks()
{
    CHtmlTextCtrl label;
    label.resize(300, 40);
    label.setText(QStringLiteral("Bitte <link>Monat w\u00e4hlen</link> oder <link>Jahr</link>"));
    label.show();
    QVERIFY(QTest::qWaitForWindowExposed(&label));
    QCOMPARE(label.linkCount(), 2);
    QSignalSpy clicked(&label, &CHtmlTextCtrl::clicked);
    // linkRect returns widget coordinates. Clicking link 1 emits clicked and records index 1.
    QTest::mouseClick(&label, Qt::LeftButton, {}, label.linkRect(1).center());
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(label.lastClickedLink(), 1);
    QCOMPARE(label.linkText(0), QStringLiteral("Monat w\u00e4hlen"));
    // Beside the links of a label that has links: ignored.
    QTest::mouseClick(&label, Qt::LeftButton, {}, QPoint(2, 35));
    QCOMPARE(clicked.count(), 1);

    CHtmlTextCtrl plain;
    plain.resize(200, 30);
    plain.setText(QStringLiteral("Ohne Verweis"));
    plain.show();
    QSignalSpy plainClicked(&plain, &CHtmlTextCtrl::clicked);
    // A label without links treats a click anywhere as a click on itself and reports link index
    // -1.
    QTest::mouseClick(&plain, Qt::LeftButton, {}, QPoint(150, 20));
    QCOMPARE(plainClicked.count(), 1);
    QCOMPARE(plain.lastClickedLink(), -1);
}

void TestMarkup::labelMeasures()
{
    CHtmlTextCtrl label;
    label.setText(QStringLiteral("Ein etwas l\u00e4ngerer Text, der umbrechen kann"));
    // At its measured width the text takes one line; one pixel less breaks the last word.
    const int wide = label.contentWidth();
    label.resize(wide, 100);
    const int oneLine = label.contentHeight();
    // contentHeight(width) measures at another width without resizing the label; at a third of the
    // width, at least three lines are needed.
    QCOMPARE(label.contentHeight(wide - 1), 2 * oneLine);
    QVERIFY(label.contentHeight(wide / 3) >= 3 * oneLine);
    // An icon moves the text right by side + side / 5.
    const MarkupLayout withoutIcon = label.layout();
    label.setIcon(QPixmap(32, 32), 32);
    const int dpi = markupDpi(&label);
    // The pixmap's contents do not matter; the side 32 sets the shift. At 96 dpi that is 32 + 32 /
    // 5 = 32 + 6 = 38 pixels.
    QCOMPARE(label.layout().items.front().rect.left,
             withoutIcon.items.front().rect.left + markupScale(32, dpi) + markupScale(32, dpi) / 5);
}

void TestMarkup::labelAlignment()
{
    CHtmlTextCtrl label;
    label.resize(200, 80);
    label.setText(QStringLiteral("Unten"));
    label.setBackgroundColour(Qt::white);
    label.setVerticalAlignment(MarkupVAlign::Bottom);
    label.show();
    QVERIFY(QTest::qWaitForWindowExposed(&label));
    const int content = label.contentHeight();
    // The text ends one pixel above the bottom edge: nothing drawn in the top half.
    const QImage image = grabImage(label);
    int firstInk = -1;
    for (int y = 0; y < image.height() && firstInk < 0; ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (QColor(image.pixel(x, y)) != QColor(Qt::white)) {
                firstInk = y;
                break;
            }
        }
    }
    // firstInk is the top row holding any non-white pixel. With bottom alignment it can be no
    // higher than 80 - 1 - content; for example, a 15-pixel line gives row 64.
    QVERIFY(firstInk >= 80 - 1 - content);
}

void TestMarkup::helpPaneToggles()
{
    CNewHelpCtrl help;
    help.resize(200, 300);
    help.setText(QStringLiteral("<h1>Konto</h1><br><br>Geben Sie als Anfangssaldo den Kontostand vor der ersten "
                                "Buchung an.<br><br><link>Mehr dazu</link>"));
    help.show();
    QVERIFY(QTest::qWaitForWindowExposed(&help));
    QVERIFY(help.contentHeight() > 0);
    QCOMPARE(help.linkCount(), 1);
    QSignalSpy clicked(&help, &CNewHelpCtrl::clicked);
    QTest::mouseClick(&help, Qt::LeftButton, {}, help.linkRect(0).center());
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(help.lastClickedLink(), 0);

    QSignalSpy toggled(&help, &CNewHelpCtrl::collapsedChanged);
    // While expanded, the toggle sits at the top right of the 200-wide pane.
    QVERIFY(help.toggleRect().right() > 150); // top right while expanded
    QTest::mouseClick(&help, Qt::LeftButton, {}, help.toggleRect().center());
    QVERIFY(help.isCollapsed());
    QCOMPARE(toggled.count(), 1);
    QVERIFY(help.toggleRect().left() < 10); // top left when collapsed
    // Collapsing hides the text, so no link areas remain, and the toggle moves to the top left; a
    // second click on it expands the pane again.
    QCOMPARE(help.linkCount(), 0);
    QTest::mouseClick(&help, Qt::LeftButton, {}, help.toggleRect().center());
    QVERIFY(!help.isCollapsed());
}

void TestMarkup::simpleLabelKnowsOnlyPrefixes()
{
    // "<b>Wort</b>" draws exactly what a bold label with the text "Wort</b>" draws.
    CNewTextCtrl::Style style;
    style.background = Qt::white;
    QImage a(200, 30, QImage::Format_RGB32);
    QImage b(200, 30, QImage::Format_RGB32);
    {
        QPainter p(&a);
        CNewTextCtrl::drawLabel(p, a.rect(), QStringLiteral("<b>Wort</b>"), style);
    }
    {
        QPainter p(&b);
        CNewTextCtrl::Style bold = style;
        // labelFont of a plain parse gives the default label font, which is then made bold by hand
        // to match what the prefix should produce.
        bold.font = CNewTextCtrl::labelFont(parseSimpleLabel("x"), style);
        bold.font.setWeight(QFont::Bold);
        CNewTextCtrl::drawLabel(p, b.rect(), QStringLiteral("Wort</b>"), bold);
    }
    // Equal images show that <b> works only as a leading prefix; the closing tag is drawn as
    // ordinary text.
    QCOMPARE(a, b);

    // "<r>" puts the text at the right edge; the default alignment moves in by the indent.
    CNewTextCtrl::Style indented = style;
    indented.indent = 10;
    QImage right(200, 30, QImage::Format_RGB32);
    QImage left(200, 30, QImage::Format_RGB32);
    {
        QPainter p(&right);
        CNewTextCtrl::drawLabel(p, right.rect(), QStringLiteral("<r>123,45"), indented);
    }
    {
        QPainter p(&left);
        CNewTextCtrl::drawLabel(p, left.rect(), QStringLiteral("123,45"), indented);
    }
    const auto inkRange = [](const QImage& img) {
        // Leftmost and rightmost non-white columns over all rows; an all-white image yields width
        // and -1.
        int minX = img.width();
        int maxX = -1;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (QColor(img.pixel(x, y)) != QColor(Qt::white)) {
                    minX = std::min(minX, x);
                    maxX = std::max(maxX, x);
                }
        return std::pair(minX, maxX);
    };
    // Right-aligned ink reaches within 10 pixels of the 200-wide edge, while default-aligned ink
    // starts at the indent of 10 and no more than 3 pixels past it.
    QVERIFY(inkRange(right).second >= 190);
    QVERIFY(inkRange(left).first >= 10);
    QVERIFY(inkRange(left).first < 14);
}

void TestMarkup::screenshots()
{
    if (qEnvironmentVariableIsEmpty("ZALDERO_SHOTS"))
        QSKIP("set ZALDERO_SHOTS to a folder to write screenshots");
    CNewHtmlCtrl view;
    view.resize(460, 220);
    view.setText(QStringLiteral(
        "<h1>Kontoauszug abrufen</h1><br><img0><tab45>Die Ums\u00e4tze werden von Ihrer Bank geladen. Weitere "
        "Informationen unter www.example.org oder mailto:hilfe@example.org.<br><hr><yellowline><b>Saldo</b>"
        "<rtab300><green>1.234,56</green><br>Offene Posten<rtab300><red>-45,00</red><br><smallhr>"
        "<tab20>Einger\u00fcckter Text, der in einer Zeile nicht Platz hat und deshalb am Tabstopp weiterl\u00e4uft."));
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    saveShot(view, QStringLiteral("richtext"));

    QWidget panel;
    panel.resize(460, 230);
    // A white panel holds hand-placed children so that one shot shows every kind of label; the
    // panel owns and deletes them.
    panel.setAutoFillBackground(true);
    QPalette pal = panel.palette();
    pal.setColor(QPalette::Window, Qt::white);
    panel.setPalette(pal);
    auto* label = new CHtmlTextCtrl(&panel);
    label->setGeometry(10, 10, 260, 110);
    label->setText(QStringLiteral("<h1><blue>Haben Sie sich vertippt?</blue></h1><br><br>Sie haben einen negativen "
                                  "Betrag angegeben. <link>Betrag \u00e4ndern</link><line><iblue>Einnahmen "
                                  "<ired>Ausgaben"));
    auto* icon = new CHtmlTextCtrl(&panel);
    icon->setGeometry(10, 130, 260, 40);
    icon->setIcon(QApplication::style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    icon->setVerticalAlignment(MarkupVAlign::Center);
    icon->setText(QStringLiteral("<b>Hinweis</b><br>Mit Symbol, vertikal zentriert"));
    auto* help = new CNewHelpCtrl(&panel);
    help->setGeometry(280, 0, 180, 230);
    help->setText(QStringLiteral("<h1>Konto</h1><br><br>Geben Sie als Anfangssaldo den Kontostand vor der ersten "
                                 "Buchung an.<br><br><link>Mehr erfahren</link>"));
    auto* text = new CNewTextCtrl(&panel);
    text->setGeometry(10, 180, 260, 40);
    CNewTextCtrl::Style st;
    // A rounded, indented frame that centres single lines, on a tinted background, so the shot
    // shows each style option.
    st.background = QColor(237, 233, 217);
    st.roundedFrame = true;
    st.indent = 8;
    st.centreSingleLine = true;
    text->setStyle(st);
    text->setText(QStringLiteral("<big><b>Einfaches Etikett</b>"));
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    saveShot(panel, QStringLiteral("labels"));
}

// QTEST_MAIN creates the QApplication that the widgets and the clipboard need, then runs the
// private slots in declaration order.
QTEST_MAIN(TestMarkup)
#include "tst_Markup.moc"
