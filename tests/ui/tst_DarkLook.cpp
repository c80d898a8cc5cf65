/*
 * Checks the program's dark look, with the application palette switched to the dark scheme once
 * for the whole run. Theme colour pairs, and markup text colours on marker grounds, must reach a
 * minimum contrast ratio. Controls and symbol icons are drawn, grabbed, and measured by the
 * lightness of their pixels. A chart drawn for paper while the screen is dark must still come out
 * dark on white. Each test chooses its look with Theme::setDark, and cleanup returns to the light
 * look. contrast and lookOf are the measuring helpers shared by the tests.
 */
#include "base/Folders.h"
#include "output/MarkupLayout.h"
#include "output/PrintDocument.h"
#include "ui/ColorScheme.h"
#include "ui/PrintSupport.h"
#include "ui/Theme.h"
#include "ui/controls/LineStatCtrl.h"
#include "ui/controls/ListRowModel.h"
#include "ui/controls/MarkupRenderer.h"
#include "ui/controls/NewHtmlCtrl.h"
#include "ui/controls/NewListCtrl3.h"
#include "ui/controls/SymbolStrip.h"

#include <QApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <map>

// The dark look: no text the program draws may come out dark on a dark ground, and what
// goes to paper stays dark on white whatever the screen shows.
class TestDarkLook : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void tablePairsAreReadableInBothLooks();
    void markupTextsAreReadableOnEveryMarkerGround();
    void controlsDrawLightTextOnDarkGround();
    void symbolsStandOutFromTheirTiles();
    void chartPicturesForPaperStayDarkOnWhite();
};

namespace {

// Contrast ratio of two colours by their relative luminance (1 = none, 21 = black on white).
double contrast(const QColor& a, const QColor& b)
{
    // Each channel is made linear: values up to 0.03928 are divided by 12.92, and higher ones are
    // raised to the power 2.4. The channels are weighted 0.2126, 0.7152 and 0.0722. Adding 0.05 to
    // both luminances gives black on white (1 + 0.05) / (0 + 0.05) = 21.
    const auto luminance = [](const QColor& c) {
        const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

int lightness(QRgb pixel)
{
    return QColor(pixel).lightness();
}

// What a control's picture holds: the ground (its most common lightness), its brightest
// pixel, and how many pixels are clearly darker than the ground (text drawn dark).
struct PictureLook
{
    int ground = 0;
    int brightest = 0;
    int darkerThanGround = 0;
};

PictureLook lookOf(const QImage& image)
{
    // A 256-bin histogram of lightness. The first pass finds the commonest value as the ground,
    // and the second pass needs that ground to count darker pixels, hence two passes.
    std::array<int, 256> counts{};
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            ++counts[static_cast<size_t>(lightness(image.pixel(x, y)))];
    }
    PictureLook look;
    // max_element returns the first largest bin, so a tie goes to the darker lightness.
    look.ground = static_cast<int>(std::max_element(counts.begin(), counts.end()) - counts.begin());
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const int l = lightness(image.pixel(x, y));
            look.brightest = std::max(look.brightest, l);
            // Only pixels more than 12 below the ground count. With ground 30, for example, a
            // pixel counts at lightness 17 or less.
            if (l < look.ground - 12)
                ++look.darkerThanGround;
        }
    }
    return look;
}

} // namespace

void TestDarkLook::initTestCase()
{
    // The palette is set once for all tests, and isDark must recognise it as dark.
    QApplication::setPalette(ColorScheme::darkPalette());
    QVERIFY(ColorScheme::isDark(QApplication::palette()));
}

void TestDarkLook::cleanup()
{
    // Back to the light look after each test, so the next test starts from a known look.
    Theme::setDark(false);
}

void TestDarkLook::tablePairsAreReadableInBothLooks()
{
    // Text and the ground the controls draw it on.
    const std::pair<int, int> pairs[] = {
        {1, 0},   {3, 2},   {5, 4},   {8, 7},  {8, 11}, {13, 12}, {16, 15}, {25, 19}, {25, 21},
        {30, 29}, {34, 33}, {37, 36}, {39, 7}, {40, 7}, {43, 42}, {44, 4},  {46, 4},  {47, 4},
        {52, 51}, {57, 56}, {60, 59}, {65, 4}, {67, 4}, {69, 68}, {72, 4},
    };
    for (const bool dark : {false, true}) {
        Theme::setDark(dark);
        for (const auto& [text, ground] : pairs) {
            const double ratio = contrast(Theme::colour(text), Theme::colour(ground));
            QVERIFY2(ratio >= 4.5, qPrintable(QStringLiteral("%1 look: colour %2 on %3 has contrast %4")
                                                  .arg(dark ? "dark" : "light")
                                                  .arg(text)
                                                  .arg(ground)
                                                  .arg(ratio)));
        }
        // Grounds follow the look: the list and panel ground is dark exactly in the dark look.
        QCOMPARE(Theme::colour(Theme::PanelBackground).lightness() < 128, dark);
    }
}

void TestDarkLook::markupTextsAreReadableOnEveryMarkerGround()
{
    // The colours the core writes into markup, list rows and report rows.
    const MarkupColor texts[] = {MarkupColors::Black,  MarkupColors::RichRed,     MarkupColors::LabelRed,
                                 MarkupColors::Green,  MarkupColors::HeadingBlue, markupRgb(0, 129, 0),
                                 markupRgb(192, 0, 0), MarkupColors::HelpText,    markupRgb(0x6e, 0x6e, 0x6e)};
    // Each markup colour is first passed through textOnScreen for the dark look. It must then
    // reach 4.0 against every marker colour of the three palettes, and each of those grounds must
    // itself be dark.
    Theme::setDark(true);
    for (const Theme::Palette palette : {Theme::Palette::Light, Theme::Palette::Pale, Theme::Palette::Faint}) {
        for (int marker = 0; marker < Theme::PaletteSize; ++marker) {
            const QColor ground = Theme::palette(palette, marker);
            QVERIFY(ground.lightness() < 128);
            for (const MarkupColor text : texts) {
                const double ratio = contrast(Theme::textOnScreen(toQColor(text)), ground);
                // The colour is printed as six hex digits, padded with zeros.
                QVERIFY2(ratio >= 4.0, qPrintable(QStringLiteral("text %1 on marker %2 (%3): contrast %4")
                                                      .arg(text, 6, 16, QLatin1Char('0'))
                                                      .arg(marker)
                                                      .arg(ground.name())
                                                      .arg(ratio)));
            }
        }
    }
}

void TestDarkLook::controlsDrawLightTextOnDarkGround()
{
    Theme::setDark(true);
    CNewHtmlCtrl text;
    text.resize(520, 160);
    text.setText(QStringLiteral("<h1><blue>Budgetauswertung</blue></h1><br><b>Wohnen</b> <red>-750,00</red> "
                                "<green>1.250,00</green> schwarz www.example.org"));

    CNewListCtrl3 list;
    list.resize(480, 160);
    list.setColumns({{QStringLiteral("Rubrik"), Qt::AlignLeft, 0}, {QStringLiteral("Betrag"), Qt::AlignRight, 1}},
                    {60, 40});
    ListRow rent;
    rent.cells = {QStringLiteral("<tab>Miete"), QStringLiteral("<red>-750,00")};
    rent.key = 1;
    ListRow sum;
    sum.cells = {QStringLiteral("<b>Summe"), QStringLiteral("<green>1.250,00")};
    sum.key = 2;
    list.rowModel()->setRows({rent, sum});
    // Coloured rows too: the marked row takes a tint of the palette.
    list.setRowColouring([](quint32 key) { return key == 2 ? int(Theme::Yellow) : -1; }, false);

    const std::pair<const char*, QWidget*> controls[] = {{"rich text", &text}, {"list", &list}};
    for (const auto& [name, widget] : controls) {
        widget->show();
        QVERIFY(QTest::qWaitForWindowExposed(widget));
        // The list is measured on its viewport, the area its rows are drawn in.
        QWidget* surface = widget == &list ? list.viewport() : widget;
        const PictureLook look = lookOf(surface->grab().toImage());
        // The ground must be dark, below 80. The brightest pixel must be more than 120 above it,
        // and no pixel may be more than 12 darker than it.
        QVERIFY2(look.ground < 80, name);
        QVERIFY2(look.brightest - look.ground > 120, name);
        QVERIFY2(look.darkerThanGround == 0, qPrintable(QStringLiteral("%1: %2 pixels darker than the ground")
                                                            .arg(QLatin1String(name))
                                                            .arg(look.darkerThanGround)));
    }
}

void TestDarkLook::symbolsStandOutFromTheirTiles()
{
    Theme::setDark(true);
    for (int index = 0; index < SymbolStrip::Count; ++index) {
        // Each icon is drawn at 32 by 32. Only fully opaque pixels are counted, so the transparent
        // surround and soft edges cannot decide the tile colour.
        const QImage image = SymbolStrip::icon(index).pixmap(32, 32).toImage();
        // The tile's colour is the commonest one; the glyph must be far lighter than it.
        std::map<QRgb, int> counts;
        int brightest = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb pixel = image.pixel(x, y);
                if (qAlpha(pixel) == 255) {
                    ++counts[pixel];
                    brightest = std::max(brightest, lightness(pixel));
                }
            }
        }
        QVERIFY(!counts.empty());
        // The tile is the opaque colour with the most pixels. It must have lightness below 110,
        // and the brightest opaque pixel must be more than 90 above it.
        const QRgb tile =
            std::max_element(counts.begin(), counts.end(), [](auto a, auto b) { return a.second < b.second; })->first;
        QVERIFY2(lightness(tile) < 110, qPrintable(QString::number(index)));
        QVERIFY2(brightest - lightness(tile) > 90,
                 qPrintable(
                     QStringLiteral("symbol %1: glyph %2 on tile %3").arg(index).arg(brightest).arg(lightness(tile))));
    }
}

void TestDarkLook::chartPicturesForPaperStayDarkOnWhite()
{
    QTemporaryDir base;
    QVERIFY(base.isValid());
    // The base folder is a temporary directory. addChartPicture writes the picture to
    // tmp/dunkel.jpg beneath it, where the test reads it back.
    SetBaseFolder(base.path().toStdString() + "/");
    Theme::setDark(true);
    CLineStatCtrl chart;
    chart.setSeries({{QStringLiteral("Ausgaben"), QColor(200, 40, 20), {120, 340, 90, 410}}});
    chart.setLabels({QStringLiteral("Jan"), QStringLiteral("Feb"), QStringLiteral("Mär"), QStringLiteral("Apr")});

    PrintDocument document;
    // The callback draws the chart with the title Statistik while the theme is dark. The checks
    // below still require white paper with dark marks.
    QVERIFY(PrintSupport::addChartPicture(document, "dunkel", 100, 100, 1200, 800, chart,
                                          [&chart](QPainter& painter, const QRect& area) {
                                              chart.paintChart(painter, area, QStringLiteral("Statistik"));
                                          }));
    const QImage picture(base.path() + QStringLiteral("/tmp/dunkel.jpg"));
    QVERIFY(!picture.isNull());
    const PictureLook look = lookOf(picture);
    QVERIFY2(look.ground > 240, "paper is white");
    // darkest starts at 255 and can only fall, so a picture without any dark pixel fails the check
    // below.
    int darkest = 255;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x)
            darkest = std::min(darkest, lightness(picture.pixel(x, y)));
    }
    QVERIFY2(darkest < 80, "texts and axes print dark");
    // The screen keeps its own look afterwards.
    QVERIFY(Theme::isDark());
    // The chart's own Base colour is still dark, so drawing for paper did not change the widget's
    // look.
    QVERIFY(chart.palette().color(QPalette::Base).lightness() < 128);
}

QTEST_MAIN(TestDarkLook)
#include "tst_DarkLook.moc"
