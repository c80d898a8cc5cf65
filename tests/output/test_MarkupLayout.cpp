#include "output/MarkupLayout.h"

#include <gtest/gtest.h>

namespace {

// Monospaced test metrics: 7 pixels per character (8 bold, 9 big, 10 heading), "Abq"
// 12 pixels high (14 big, 16 heading).
class FixedMetrics : public MarkupMetrics
{
public:
    int textWidth(std::string_view text, const MarkupFont& font) const override
    {
        return static_cast<int>(text.size()) * charWidth(font);
    }
    int lineHeight(const MarkupFont& font) const override
    {
        switch (font.size) {
        case MarkupFontSize::Big:
            return 14;
        case MarkupFontSize::Heading:
            return 16;
        default:
            return 12;
        }
    }
    static int charWidth(const MarkupFont& font)
    {
        switch (font.size) {
        case MarkupFontSize::Big:
            return 9;
        case MarkupFontSize::Heading:
            return 10;
        default:
            return font.bold ? 8 : 7;
        }
    }
};

const FixedMetrics metrics;

std::vector<const MarkupItem*> texts(const MarkupLayout& layout)
{
    std::vector<const MarkupItem*> out;
    for (const MarkupItem& item : layout.items) {
        if (item.kind == MarkupItemKind::Text)
            out.push_back(&item);
    }
    return out;
}

const MarkupItem* findText(const MarkupLayout& layout, std::string_view start)
{
    for (const MarkupItem& item : layout.items) {
        if (item.kind == MarkupItemKind::Text && item.text.rfind(start, 0) == 0)
            return &item;
    }
    return nullptr;
}

MarkupLayout rich(std::string_view text, int width = 200, int dpi = 96)
{
    RichTextParams params;
    params.width = width;
    params.dpi = dpi;
    return layoutRichText(text, metrics, params);
}

// Base line B = 12 + 12/4 = 15; margins 3 left, 2 top, right limit width - 3.
TEST(MarkupRichText, WordPositions)
{
    struct Case
    {
        const char* text;
        const char* word;
        int x;
        int y;
    };
    const Case cases[] = {
        {"Hallo Welt", "Welt", 3 + 42, 2},
        // 200 wide: right limit 197; "aaaaaaaaaa " is 77 px, two fit (157), the third wraps.
        {"aaaaaaaaaa bbbbbbbbbb cccccccccc", "cccccccccc", 3, 17},
        {"a<br>b", "b", 3, 17},
        {"a<br><br>b", "b", 3, 32},
        {"a<newline5>b", "b", 3, 7},
        {"a<tab45>b", "b", 48, 2},
        // The tab stop never moves the pen back.
        {"aaaaaaaaaa<tab45>b", "b", 73, 2},
        // A wrapped line of the paragraph continues at the tab indent.
        {"<tab45>aaaaaaaaaa bbbbbbbbbb cccccccccc", "cccccccccc", 48, 17},
        // A new line clears the indent.
        {"<tab45>x<br>y", "y", 3, 17},
        {"x<img0>y", "x", 3, 2},
        {"<img0>y", "y", 3 + 32 + 4, 2},
        {"<img0><tab45>y", "y", 48, 2},
        // <bmpx> and <hbmp> do not move the pen.
        {"<bmp100>y", "y", 3, 2},
        {"<hbmp>y", "y", 3, 2},
        {"\n\nx", "x", 3 + 14, 2},
        // Unknown tags are words.
        {"<foo>x", "x", 3 + 35, 2},
        {"<tab0>x", "<tab0>", 3, 2},
    };
    for (const Case& c : cases) {
        const MarkupLayout layout = rich(c.text);
        const MarkupItem* item = findText(layout, c.word);
        ASSERT_NE(item, nullptr) << c.text;
        EXPECT_EQ(item->rect.left, c.x) << c.text;
        EXPECT_EQ(item->rect.top, c.y) << c.text;
    }
}

TEST(MarkupRichText, AbsurdDistancesStayBounded)
{
    const MarkupLayout layout = rich("<newline99999999999>a<tab99999999999>b<rtab2147483647>c<newline2000000000>d");
    EXPECT_EQ(findText(layout, "a")->rect.top, 2 + MaxTagDistance);
    EXPECT_EQ(findText(layout, "b")->rect.left, 3 + MaxTagDistance);
    // "b" and "c" stand beyond the right limit and wrap once each, to the tab indent.
    EXPECT_EQ(findText(layout, "d")->rect.top, 2 + 2 * MaxTagDistance + 2 * 15);
    EXPECT_EQ(layout.height, 2 + 2 * MaxTagDistance + 3 * 15);
}

TEST(MarkupRichText, LongWordIsClippedNotLooped)
{
    const std::string longWord(100, 'x');
    const MarkupLayout layout = rich("kurz " + longWord + " danach", 200);
    const auto items = texts(layout);
    ASSERT_EQ(items.size(), 3u);
    // It moves to its own line once and is clipped at the right limit there.
    EXPECT_EQ(items[1]->rect.top, 17);
    EXPECT_EQ(items[1]->rect.left, 3);
    EXPECT_EQ(items[1]->rect.right, 197);
    EXPECT_EQ(items[2]->rect.top, 32);
    EXPECT_EQ(layout.height, 32 + 15);
}

TEST(MarkupRichText, LineHeightsAndContentHeight)
{
    EXPECT_EQ(rich("x").height, 2 + 15);
    EXPECT_EQ(rich("x<br>y").height, 2 + 15 + 15);
    // Bold raises the line to its "Abq" height plus a quarter; the heading to its height.
    EXPECT_EQ(rich("<h1>Titel</h1><br>x").height, 2 + 16 + 15);
    EXPECT_EQ(rich("<b>x</b><br>").height, 2 + 15 + 15);
    // <hr> ends a started line and then takes one base line.
    EXPECT_EQ(rich("x<hr>").height, 2 + 15 + 15 + 15);
    EXPECT_EQ(rich("<hr>").height, 2 + 15 + 15);
    EXPECT_EQ(rich("<smallhr>").height, 2 + 5 + 15);
}

TEST(MarkupRichText, RulesAndBands)
{
    const MarkupLayout hr = rich("x<hr>", 200);
    ASSERT_EQ(hr.items.back().kind, MarkupItemKind::Line);
    EXPECT_EQ(hr.items.back().rect, (MarkupRect{3, 17 + 7, 197, 17 + 7}));
    const MarkupLayout small = rich("<smallhr>", 200);
    EXPECT_EQ(small.items.back().rect, (MarkupRect{3, 4, 197, 4}));
    const MarkupLayout band = rich("<yellowline>Summe", 200);
    ASSERT_EQ(band.items.front().kind, MarkupItemKind::Fill);
    EXPECT_EQ(band.items.front().rect, (MarkupRect{2, 1, 198, 18}));
    EXPECT_EQ(band.items.front().color, MarkupColors::YellowBand);
    // Text drawn afterwards lies on the band.
    EXPECT_EQ(band.items.back().kind, MarkupItemKind::Text);
}

TEST(MarkupRichText, RightTab)
{
    const MarkupLayout layout = rich("Summe<rtab150>123,45 Rest", 300);
    const MarkupItem* amount = findText(layout, "123,45");
    ASSERT_NE(amount, nullptr);
    EXPECT_EQ(amount->align, MarkupAlign::Right);
    EXPECT_EQ(amount->rect.right, 153);
    EXPECT_EQ(amount->text, "123,45");
    // The right tab is used once; the next word follows the right edge.
    EXPECT_EQ(findText(layout, "Rest")->rect.left, 153);
    EXPECT_EQ(findText(layout, "Rest")->align, MarkupAlign::Left);
}

TEST(MarkupRichText, ColoursAndFonts)
{
    const MarkupLayout layout = rich("<h1>T</h1> <red>r</red> <blue>b</blue> <green>g</green> <b>f</b> n");
    EXPECT_EQ(findText(layout, "T")->color, MarkupColors::HeadingBlue);
    EXPECT_EQ(findText(layout, "T")->font.size, MarkupFontSize::Heading);
    EXPECT_EQ(findText(layout, "r")->color, MarkupColors::RichRed);
    EXPECT_EQ(findText(layout, "b")->color, MarkupColors::HeadingBlue);
    EXPECT_EQ(findText(layout, "g")->color, MarkupColors::Green);
    EXPECT_TRUE(findText(layout, "f")->font.bold);
    EXPECT_FALSE(findText(layout, "n")->font.bold);
    EXPECT_EQ(findText(layout, "n")->color, MarkupColors::Black);
}

TEST(MarkupRichText, AutomaticLinks)
{
    const MarkupLayout layout = rich("Siehe http://example.org oder mailto:info@example.org bitte", 600);
    ASSERT_EQ(layout.areas.size(), 2u);
    EXPECT_EQ(layout.areas[0].kind, MarkupAreaKind::WebLink);
    EXPECT_EQ(layout.areas[0].target, "http://example.org");
    EXPECT_EQ(layout.areas[1].kind, MarkupAreaKind::MailLink);
    EXPECT_EQ(layout.areas[1].target, "info@example.org");
    // The mail link shows only the address, underlined in the link colour.
    const MarkupItem* mail = findText(layout, "info@");
    ASSERT_NE(mail, nullptr);
    EXPECT_TRUE(mail->font.underline);
    EXPECT_EQ(mail->color, MarkupColors::HeadingBlue);
    EXPECT_EQ(findText(layout, "mailto"), nullptr);
    EXPECT_EQ(mail->text, "info@example.org");
    EXPECT_EQ(findText(layout, "bitte")->rect.left, mail->rect.left + 17 * 7);
    EXPECT_EQ(layout.areas[1].rect.width(), 16 * 7);
    EXPECT_EQ(layout.areas[1].rect.left, mail->rect.left);
}

TEST(MarkupRichText, AtMostTenAutomaticLinks)
{
    std::string text;
    for (int i = 0; i < 12; ++i)
        text += "www.x" + std::to_string(i) + ".de ";
    const MarkupLayout layout = rich(text, 2000);
    EXPECT_EQ(layout.areas.size(), 10u);
    EXPECT_FALSE(findText(layout, "www.x11")->font.underline);
}

TEST(MarkupRichText, ButtonAreas)
{
    const MarkupLayout layout = rich("<button>Klick mich</button><br>x", 300);
    ASSERT_EQ(layout.areas.size(), 1u);
    EXPECT_EQ(layout.areas[0].kind, MarkupAreaKind::Button);
    EXPECT_EQ(layout.areas[0].rect, (MarkupRect{3, 2, 3 + 70, 17}));

    std::string many;
    for (int i = 0; i < 25; ++i)
        many += "<button>b</button>";
    EXPECT_EQ(rich(many, 2000).areas.size(), 20u);
}

TEST(MarkupRichText, SelectionByDrag)
{
    const MarkupLayout layout = rich("eins zwei drei<br>vier", 300);
    ASSERT_EQ(layout.words.size(), 4u);
    // Dragging from inside "zwei" to the left on the next line selects by rectangle:
    // every word the spanned rectangle touches, not the running text in between.
    const std::vector<int> drag = wordsInDrag(layout, 40, 5, 10, 20);
    EXPECT_EQ(drag, (std::vector<int>{0, 1, 3}));
    EXPECT_EQ(selectedText(layout, drag), "eins zwei vier");
    EXPECT_EQ(selectedText(layout, wordsInDrag(layout, 0, 0, 299, 40)), "eins zwei drei vier");

    RichTextParams params;
    params.width = 300;
    params.selectedWords = {1};
    const MarkupLayout selected = layoutRichText("eins zwei drei", metrics, params);
    const MarkupItem* zwei = findText(selected, "zwei");
    EXPECT_TRUE(zwei->selected);
    EXPECT_EQ(zwei->color, MarkupColors::Black);
    EXPECT_EQ(selected.items[1].kind, MarkupItemKind::Fill);
    EXPECT_EQ(selected.items[1].color, MarkupColors::SelectionBack);
    EXPECT_EQ(selected.items[1].rect, (MarkupRect{38, 2, 66, 14}));
    EXPECT_FALSE(findText(selected, "drei")->selected);
}

TEST(MarkupRichText, ScalesConstantsToTheDevice)
{
    // At 192 dpi margins and tab stops double; font metrics are the device's own.
    const MarkupLayout layout = rich("a<tab45>b", 400, 192);
    EXPECT_EQ(findText(layout, "a")->rect.left, 6);
    EXPECT_EQ(findText(layout, "a")->rect.top, 4);
    EXPECT_EQ(findText(layout, "b")->rect.left, 96);
    EXPECT_EQ(markupScale(45, 120), 56);
}

MarkupLayout label(std::string_view text, int width = 200, int iconSide = 0, bool enabled = true)
{
    HyperLabelParams params;
    params.width = width;
    params.iconSide = iconSide;
    params.enabled = enabled;
    return layoutHyperLabel(text, metrics, params);
}

// Label line height B = 14 ("Abq" at 10 points); pen from (4, 0), right limit width - 4;
// normal words are drawn 2 pixels low.
TEST(MarkupHyperLabel, WordPositions)
{
    struct Case
    {
        const char* text;
        const char* word;
        int x;
        int y;
    };
    const Case cases[] = {
        {"Hallo Welt", "Welt", 4 + 42, 2},
        {"aaaaaaaaaaaa bbbbbbbbbbbb cccc", "cccc", 4, 14 + 2},
        {"a<br>b", "b", 4, 16},
        {"<big>a</big>", "a", 4, 0},
        // <h1> returns the pen to the top-left; the heading line is 16 high.
        {"vorher <h1>Titel</h1><br>x", "Titel", 4, 0},
        {"<h1>Titel</h1><br>x", "x", 4, 16 + 2},
        // Unknown tags are text without their closing bracket.
        {"<foo>x", "<foo", 4, 2},
        {"<tab45>x", "<tab45", 4, 2},
        {"a<line>b", "b", 4, 14 + 4 + 2},
        {"<iblue>x", "x", 24, 2},
    };
    for (const Case& c : cases) {
        const MarkupLayout layout = label(c.text);
        const MarkupItem* item = findText(layout, c.word);
        ASSERT_NE(item, nullptr) << c.text;
        EXPECT_EQ(item->rect.left, c.x) << c.text;
        EXPECT_EQ(item->rect.top, c.y) << c.text;
    }
}

TEST(MarkupHyperLabel, IconMovesTheTextArea)
{
    // Icon 32: text area from 32 + 6; the pen 4 further in.
    EXPECT_EQ(findText(label("x", 200, 32), "x")->rect.left, 42);
    EXPECT_EQ(findText(label("x", 200, 16), "x")->rect.left, 23);
}

TEST(MarkupHyperLabel, MeasuresHeightAndWidth)
{
    EXPECT_EQ(label("x").height, 14);
    EXPECT_EQ(label("x<br>y").height, 28);
    EXPECT_EQ(label("<h1>Titel</h1><br>x").height, 16 + 14);
    EXPECT_EQ(label("aaaaaaaaaaaa bbbbbbbbbbbb cccc").height, 28);
    // The widest line plus both margins: a control that wide shows it unbroken.
    const MarkupLayout wide = label("aaaa bb<br>cccccc");
    EXPECT_EQ(wide.width, 4 + 49 + 4);
    const MarkupLayout again = label("aaaa bb<br>cccccc", wide.width);
    EXPECT_EQ(again.height, 28);
}

TEST(MarkupHyperLabel, LinksAndRightAlignment)
{
    const MarkupLayout layout = label("Bitte <link>Monat w\xe4hlen</link> jetzt", 300);
    ASSERT_EQ(layout.areas.size(), 1u);
    EXPECT_EQ(layout.areas[0].rect, (MarkupRect{4 + 42, 0, 4 + 42 + 84, 14}));
    EXPECT_EQ(layout.areas[0].target, "Monat w\xe4hlen");
    EXPECT_TRUE(findText(layout, "Monat")->font.underline);
    EXPECT_EQ(findText(layout, "Monat")->color, MarkupColors::HeadingBlue);
    EXPECT_FALSE(findText(layout, "jetzt")->font.underline);
    EXPECT_EQ(findText(layout, "jetzt")->color, MarkupColors::Black);
    EXPECT_EQ(findText(label("<link>x</link>", 100, 0, false), "x")->color, MarkupColors::DisabledLink);

    const MarkupLayout right = label("Saldo<right>12,00 danach", 200);
    EXPECT_EQ(findText(right, "12,00")->align, MarkupAlign::Right);
    EXPECT_EQ(findText(right, "12,00")->rect.right, 196);
    EXPECT_EQ(findText(right, "danach")->rect.top, 14 + 2);
}

TEST(MarkupHyperLabel, SeparatorsAndMarkers)
{
    const MarkupLayout line = label("a<line>", 100);
    ASSERT_EQ(line.items.back().kind, MarkupItemKind::Line);
    EXPECT_EQ(line.items.back().rect, (MarkupRect{0, 16, 100, 16}));
    EXPECT_EQ(line.items.back().color, markupRgb(200, 200, 200));
    EXPECT_EQ(label("<grayline>", 100).items.back().color, markupRgb(224, 224, 224));

    const MarkupLayout markers = label("<ired>x", 100);
    const MarkupItem& box = markers.items.front();
    EXPECT_EQ(box.kind, MarkupItemKind::Fill);
    EXPECT_EQ(box.rect, (MarkupRect{8, 1, 20, 14}));
    EXPECT_EQ(box.color, markupRgb(255, 200, 200));
    EXPECT_TRUE(box.hasOutline);
    EXPECT_EQ(box.outline, MarkupColors::MarkerOutline);
    // Less than 20 pixels left on the line: the marker starts a new line.
    const MarkupLayout wrapped = label("aaaaaaaaaaa<igreen>", 100);
    EXPECT_EQ(wrapped.items.back().rect.top, 14 + 1);
}

MarkupLayout help(std::string_view text, int width = 200)
{
    HelpPaneParams params;
    params.width = width;
    return layoutHelpPane(text, metrics, params);
}

// Help pane: text from 14 to width - 4, normal line 12 + 2 = 14, heading line 16.
TEST(MarkupHelpPane, Layout)
{
    struct Case
    {
        const char* text;
        const char* word;
        int x;
        int y;
    };
    const Case cases[] = {
        {"x", "x", 14, 2},
        {"a<br>b", "b", 14, 14 + 2},
        // One full line, then half lines.
        {"a<br><br>b", "b", 14, 14 + 7 + 2},
        {"a<br><br><br>b", "b", 14, 14 + 7 + 7 + 2},
        {"<h1>Konto</h1><br><br>Geben", "Geben", 14, 16 + 7 + 2},
        {"<h1>Konto</h1>", "Konto", 14, 0},
        {"<green>g", "<green", 14, 2},
    };
    for (const Case& c : cases) {
        const MarkupLayout layout = help(c.text);
        const MarkupItem* item = findText(layout, c.word);
        ASSERT_NE(item, nullptr) << c.text;
        EXPECT_EQ(item->rect.left, c.x) << c.text;
        EXPECT_EQ(item->rect.top, c.y) << c.text;
    }
    const MarkupLayout heading = help("<h1>Konto</h1> Text");
    EXPECT_EQ(findText(heading, "Konto")->color, MarkupColors::HeadingBlue);
    EXPECT_EQ(findText(heading, "Text")->color, MarkupColors::HelpText);
    EXPECT_EQ(help("a<br><br><br>b").height, 14 + 7 + 7 + 14);
    const MarkupLayout line = help("a<line>", 100);
    EXPECT_EQ(line.items.back().rect.left, 10);
    EXPECT_EQ(line.items.back().rect.right, 100);
}

TEST(MarkupHelpPane, ToggleAndAlignment)
{
    EXPECT_EQ(helpToggleRect(200, false, 96), (MarkupRect{182, 2, 198, 18}));
    EXPECT_EQ(helpToggleRect(200, true, 96), (MarkupRect{2, 2, 18, 18}));
    EXPECT_EQ(markupVerticalOffset(MarkupVAlign::Bottom, 20, 50), 29);
    EXPECT_EQ(markupVerticalOffset(MarkupVAlign::Center, 20, 50), 15);
    EXPECT_EQ(markupVerticalOffset(MarkupVAlign::Top, 20, 50), 0);
    EXPECT_EQ(markupVerticalOffset(MarkupVAlign::Bottom, 60, 50), 0);
}

} // namespace
