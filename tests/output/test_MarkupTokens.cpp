/*
 * Checks the markup helpers that split text into tokens, classify tags for each renderer, detect
 * links, read leading numbers, and strip prefix tags off label and control texts. The token test
 * turns tokenizeMarkup's output into a compact string through describe, so each case is one string
 * comparison. The tag table runs parseTag once per dialect and checks the number only for
 * recognised tags. The prefix tests compare every field that parseSimpleLabel and parseControlText
 * fill. Each row reports its input text when it fails.
 */
#include "output/MarkupPrefixes.h"
#include "output/MarkupTokens.h"

#include <gtest/gtest.h>

namespace {

// Writes each token as T for a tag, W for a word or S for any other kind, followed by its text in
// brackets. For example, "<b>fett" gives "T[<b>]W[fett]", and an empty list gives an empty string.
std::string describe(const std::vector<MarkupToken>& tokens)
{
    std::string out;
    for (const MarkupToken& t : tokens) {
        out += t.kind == MarkupTokenKind::Tag ? 'T' : t.kind == MarkupTokenKind::Word ? 'W' : 'S';
        out += '[' + t.text + ']';
    }
    return out;
}

TEST(MarkupTokens, SplitsTagsWordsAndBlanks)
{
    struct Case
    {
        const char* text;
        const char* tokens;
    };
    // A word keeps the blanks that follow it. Blanks at the start, or right after a tag as in the
    // fourth row, form their own token. Bytes above 0x7F count as word characters.
    const Case cases[] = {
        {"", ""},
        {"Hallo Welt", "W[Hallo ]W[Welt]"},
        {"  vorne", "S[  ]W[vorne]"},
        {"<b>fett</b> normal", "T[<b>]W[fett]T[</b>]S[ ]W[normal]"},
        {"a<br>b", "W[a]T[<br>]W[b]"},
        {"Wort   mit   Blanks", "W[Wort   ]W[mit   ]W[Blanks]"},
        // A "<" followed by a blank before any ">" is text.
        {"a < b>", "W[a ]W[< ]W[b>]"},
        {"x<y", "W[x]W[<y]"},
        {"<tab45>%s", "T[<tab45>]W[%s]"},
        {"<h1>Dateifehler</h1><br><br>Beim", "T[<h1>]W[Dateifehler]T[</h1>]T[<br>]T[<br>]W[Beim]"},
        {"\xe4nderung \xfc", "W[\xe4nderung ]W[\xfc]"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(describe(tokenizeMarkup(c.text)), c.tokens) << c.text;
}

// The same tag can mean different things per dialect: <strong> is known to RichText but not
// HyperLabel, <u> only to HelpPane, and <green> only to HyperLabel. Names compare without case.
// tab and newline reject a number of 0 or below, and a bare <tab>, yet a non-digit after them
// still counts with number 0, as in <tabx>. img keeps negative numbers.
TEST(MarkupTokens, ClassifiesTagsPerRenderer)
{
    using D = MarkupDialect;
    using T = MarkupTag;
    struct Case
    {
        const char* tag;
        D dialect;
        T expected;
        int number;
    };
    const Case cases[] = {
        {"<BR>", D::RichText, T::Br, 0},
        {"<Strong>", D::RichText, T::Strong, 0},
        {"<strong>", D::HyperLabel, T::Unknown, 0},
        {"<u>", D::RichText, T::Unknown, 0},
        {"<u>", D::HelpPane, T::Underline, 0},
        {"<green>", D::HelpPane, T::Unknown, 0},
        {"<green>", D::HyperLabel, T::Green, 0},
        {"<link>", D::RichText, T::Unknown, 0},
        {"<grayline>", D::HelpPane, T::Unknown, 0},
        {"<iyellow>", D::HyperLabel, T::MarkerYellow, 0},
        {"<tab45>", D::RichText, T::Tab, 45},
        {"<tab45>", D::HyperLabel, T::Unknown, 0},
        {"<TAB12px>", D::RichText, T::Tab, 12},
        {"<tab0>", D::RichText, T::Unknown, 0},
        {"<tab-3>", D::RichText, T::Unknown, 0},
        {"<tab>", D::RichText, T::Unknown, 0},
        {"<table>", D::RichText, T::Unknown, 0},
        {"<tabx>", D::RichText, T::Tab, 0},
        {"<rtab300>", D::RichText, T::RightTab, 300},
        {"<rtabx>", D::RichText, T::RightTab, 0},
        {"<newline5>", D::RichText, T::NewLine, 5},
        {"<newlinex>", D::RichText, T::NewLine, 0},
        {"<newline0>", D::RichText, T::Unknown, 0},
        {"<img2>", D::RichText, T::Image, 2},
        {"<imgx>", D::RichText, T::Image, 0},
        {"<img-1>", D::RichText, T::Image, -1},
        {"<bmp24591>", D::RichText, T::Bitmap, 24591},
        {"<hbmp>", D::RichText, T::OwnerBitmap, 0},
        {"<button>", D::RichText, T::Button, 0},
        {"<foo>", D::RichText, T::Unknown, 0},
    };
    for (const Case& c : cases) {
        const ParsedTag t = parseTag(c.tag, c.dialect);
        EXPECT_EQ(t.tag, c.expected) << c.tag << " dialect " << static_cast<int>(c.dialect);
        // Rows for Unknown carry no meaningful number, so the number is only compared for
        // recognised tags.
        if (c.expected != T::Unknown) {
            EXPECT_EQ(t.number, c.number) << c.tag;
        }
    }
}

TEST(MarkupTokens, DetectsLinks)
{
    struct Case
    {
        const char* word;
        MarkupLinkKind kind;
        const char* shown;
    };
    const Case cases[] = {
        {"http://example.org", MarkupLinkKind::Web, "http://example.org"},
        {"HTTP://x", MarkupLinkKind::Web, "HTTP://x"},
        {"http://", MarkupLinkKind::Web, "http://"},
        {"https://example.org", MarkupLinkKind::Web, "https://example.org"},
        {"www.example.org", MarkupLinkKind::Web, "www.example.org"},
        {"www.", MarkupLinkKind::None, "www."},
        {"mailto:a@b.de", MarkupLinkKind::Mail, "a@b.de"},
        {"MAILTO:x", MarkupLinkKind::Mail, "x"},
        {"mailto:", MarkupLinkKind::None, "mailto:"},
        {"Webseite", MarkupLinkKind::None, "Webseite"},
    };
    for (const Case& c : cases) {
        const MarkupLinkKind kind = detectLink(c.word);
        EXPECT_EQ(kind, c.kind) << c.word;
        EXPECT_EQ(linkDisplayText(c.word, kind), c.shown) << c.word;
    }
}

// Leading blanks are skipped and a sign is read before the digits. Reading stops at the first
// non-digit, no leading digit gives 0, and a value too large for int is clamped to its maximum.
TEST(MarkupTokens, LeadingNumber)
{
    EXPECT_EQ(leadingNumber("45"), 45);
    EXPECT_EQ(leadingNumber("  -7x"), -7);
    EXPECT_EQ(leadingNumber("x7"), 0);
    EXPECT_EQ(leadingNumber(""), 0);
    EXPECT_EQ(leadingNumber("99999999999999"), 2147483647);
}

TEST(MarkupPrefixes, SimpleLabelTakesOnlyLeadingPrefixes)
{
    struct Case
    {
        const char* text;
        bool big;
        bool bold;
        LabelAlign align;
        const char* rest;
    };
    // Prefixes are taken only in the order <big>, <b>, then one of <c> or <r>. For example,
    // "<b><big>x" stops after <b> and leaves "<big>x", and "<c><r>x" keeps the <r>.
    const Case cases[] = {
        {"Konto", false, false, LabelAlign::Default, "Konto"},
        {"<big><b><c>Titel", true, true, LabelAlign::Center, "Titel"},
        {"<b><r>123,45", false, true, LabelAlign::Right, "123,45"},
        // Only at the very start, only in this order, compared exactly.
        {"<b>Wort</b>", false, true, LabelAlign::Default, "Wort</b>"},
        {"<b><big>x", false, true, LabelAlign::Default, "<big>x"},
        {"<B>x", false, false, LabelAlign::Default, "<B>x"},
        {"<c><r>x", false, false, LabelAlign::Center, "<r>x"},
        {" <b>x", false, false, LabelAlign::Default, " <b>x"},
    };
    for (const Case& c : cases) {
        const SimpleLabelText parsed = parseSimpleLabel(c.text);
        EXPECT_EQ(parsed.big, c.big) << c.text;
        EXPECT_EQ(parsed.bold, c.bold) << c.text;
        EXPECT_EQ(parsed.align, c.align) << c.text;
        EXPECT_EQ(parsed.text, c.rest) << c.text;
    }
}

TEST(MarkupPrefixes, ControlTextPrefixes)
{
    struct Case
    {
        const char* text;
        ControlKind kind;
        const char* rest;
    };
    // The first tag picks the control kind and is removed, matched without case as in <HTEXT>.
    // Kinds that carry no text leave an empty rest. For <head>, plain text gains a <big> prefix,
    // while text starting with <b> is left as it is.
    const Case cases[] = {
        {"OK", ControlKind::Plain, "OK"},
        {"<html>x", ControlKind::RichText, "x"},
        {"<HTEXT><link>Monat w\xe4hlen</link>", ControlKind::HyperText, "<link>Monat w\xe4hlen</link>"},
        {"<ctext><link>W\xe4hlen...</link>", ControlKind::CenterText, "<link>W\xe4hlen...</link>"},
        {"<btext>x", ControlKind::BottomText, "x"},
        {"<text>Betrag:", ControlKind::Text, "Betrag:"},
        {"<textwnd>x", ControlKind::TextWindow, "x"},
        {"<head>Konto", ControlKind::Head, "<big>Konto"},
        {"<head><b>Konto", ControlKind::Head, "<b>Konto"},
        {"<tab>Einnahme|Ausgabe|Umbuchen", ControlKind::Tab, "Einnahme|Ausgabe|Umbuchen"},
        {"<buttonbar>Neu|L\xf6schen", ControlKind::ButtonBar, "Neu|L\xf6schen"},
        {"<colwnd2>", ControlKind::ColumnHeader2, ""},
        {"<imgbt>", ControlKind::ImageButton24, ""},
        {"<img>", ControlKind::ImageButton, ""},
        {"<help><h1>Konto</h1>", ControlKind::Help, "<h1>Konto</h1>"},
        {"<optionctrl>", ControlKind::OptionCtrl, ""},
        {"<group>", ControlKind::Group, ""},
    };
    for (const Case& c : cases) {
        const ControlText parsed = parseControlText(c.text);
        EXPECT_EQ(parsed.kind, c.kind) << c.text;
        EXPECT_EQ(parsed.text, c.rest) << c.text;
    }
}

TEST(MarkupPrefixes, ControlTextParameters)
{
    // The tag sets iconSide: 32 for itext, 16 for stext and xtext, 24 for ptext. A "sym:" field
    // right after the tag sets symbol and is removed from the text. Without that field, symbol
    // stays -1.
    ControlText icon = parseControlText("<itext>sym:12Konten verwalten");
    EXPECT_EQ(icon.kind, ControlKind::IconText);
    EXPECT_EQ(icon.iconSide, 32);
    EXPECT_EQ(icon.symbol, 12);
    EXPECT_EQ(icon.text, "Konten verwalten");
    EXPECT_EQ(parseControlText("<stext>x").iconSide, 16);
    EXPECT_EQ(parseControlText("<xtext>x").iconSide, 16);
    EXPECT_EQ(parseControlText("<ptext>x").iconSide, 24);
    EXPECT_EQ(parseControlText("<ptext>x").symbol, -1);

    // A colour tag inside <colored> may stand before or after the text and is removed either way.
    // Each colour gives its own marker number, and markerColor is -1 when no colour tag is given.
    const struct
    {
        const char* text;
        int marker;
        const char* rest;
    } coloured[] = {
        {"<colored><blue>Buchen", 1, "Buchen"},
        {"<colored>Buchen<green>", 2, "Buchen"},
        {"<colored><red>L\xf6schen", 4, "L\xf6schen"},
        {"<colored><yellow>x", 3, "x"},
        {"<colored><orange>x", 7, "x"},
        {"<colored>x", -1, "x"},
    };
    for (const auto& c : coloured) {
        const ControlText parsed = parseControlText(c.text);
        EXPECT_EQ(parsed.kind, ControlKind::Colored);
        EXPECT_EQ(parsed.markerColor, c.marker) << c.text;
        EXPECT_EQ(parsed.text, c.rest) << c.text;
    }

    // <line> and <grayline> read the digits that follow into number. <headwnd> takes a leading <b>
    // into the bold flag and drops it from the text.
    EXPECT_EQ(parseControlText("<line>2").number, 2);
    EXPECT_EQ(parseControlText("<grayline>1").kind, ControlKind::GrayLine);
    EXPECT_TRUE(parseControlText("<headwnd><b>Summe").bold);
    EXPECT_EQ(parseControlText("<headwnd><b>Summe").text, "Summe");
}

TEST(MarkupPrefixes, StripForMeasure)
{
    // The first row loses its <htext> prefix and its link, strong and closing big tags, leaving
    // only the words. The second row shows <b> markup coming back unchanged.
    EXPECT_EQ(stripForMeasure("<htext><link>Monat</link> <strong>w</strong></big>"), "Monat w");
    EXPECT_EQ(stripForMeasure("<b>fett</b>"), "<b>fett</b>");
}

} // namespace
