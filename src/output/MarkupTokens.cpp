/*
 * Splits markup text into tag, word and blank tokens and classifies tag tokens for each renderer
 * dialect. parseTag lowercases the name and looks it up first in the fixed-name table, whose
 * entries say which dialects accept them. Only for rich text does it then try the numbered
 * prefixes, so the "x" spellings are caught by the fixed table before the prefix rule reads a
 * number. The link helpers and the case-insensitive prefix test work on single words of the rich
 * text view, and lowercasing touches ASCII letters only.
 */
#include "output/MarkupTokens.h"

#include "base/TextNumber.h"

#include <algorithm>
#include <array>
#include <climits>

namespace {

// Only A to Z are folded; bytes above 127 (Windows-1252 umlauts, parts of UTF-8 sequences) pass
// through unchanged and so compare exactly.
char lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

struct FixedTag
{
    std::string_view name;
    MarkupTag tag;
    // Which dialects know it: rich text, hypertext label, help pane.
    bool rich;
    bool label;
    bool help;
};

// Searched linearly by exact lowercase name; a name found here ends the lookup, whether or not the
// dialect knows it.
constexpr std::array<FixedTag, 36> kFixedTags = {{
    {"br", MarkupTag::Br, true, true, true},
    {"b", MarkupTag::Bold, true, true, true},
    {"/b", MarkupTag::BoldOff, true, true, true},
    {"strong", MarkupTag::Strong, true, false, false},
    {"/strong", MarkupTag::StrongOff, true, false, false},
    {"u", MarkupTag::Underline, false, true, true},
    {"/u", MarkupTag::UnderlineOff, false, true, true},
    {"h1", MarkupTag::H1, true, true, true},
    {"/h1", MarkupTag::H1Off, true, true, true},
    {"big", MarkupTag::Big, false, true, true},
    {"/big", MarkupTag::BigOff, false, true, true},
    {"red", MarkupTag::Red, true, true, true},
    {"/red", MarkupTag::RedOff, true, true, true},
    {"blue", MarkupTag::Blue, true, true, true},
    {"/blue", MarkupTag::BlueOff, true, true, true},
    {"green", MarkupTag::Green, true, true, false},
    {"/green", MarkupTag::GreenOff, true, true, false},
    {"link", MarkupTag::Link, false, true, true},
    {"/link", MarkupTag::LinkOff, false, true, true},
    {"line", MarkupTag::Line, false, true, true},
    {"grayline", MarkupTag::GrayLine, false, true, false},
    {"right", MarkupTag::Right, false, true, false},
    {"iwhite", MarkupTag::MarkerWhite, false, true, false},
    {"iblue", MarkupTag::MarkerBlue, false, true, false},
    {"igreen", MarkupTag::MarkerGreen, false, true, false},
    {"iyellow", MarkupTag::MarkerYellow, false, true, false},
    {"ired", MarkupTag::MarkerRed, false, true, false},
    {"hr", MarkupTag::Hr, true, false, false},
    {"smallhr", MarkupTag::SmallHr, true, false, false},
    {"yellowline", MarkupTag::YellowLine, true, false, false},
    {"hbmp", MarkupTag::OwnerBitmap, true, false, false},
    {"button", MarkupTag::Button, true, false, false},
    {"/button", MarkupTag::ButtonOff, true, false, false},
    // The spellings with the letter x are table entries of their own and mean 0.
    {"tabx", MarkupTag::Tab, true, false, false},
    {"rtabx", MarkupTag::RightTab, true, false, false},
    {"newlinex", MarkupTag::NewLine, true, false, false},
}};

// A name that begins with prefix and carries its parameter right after it, as in "tab20".
struct NumberedTag
{
    std::string_view prefix;
    MarkupTag tag;
    bool needsPositive;
};

// None of these is a prefix of another, so the order does not matter.
constexpr std::array<NumberedTag, 5> kNumberedTags = {{
    {"tab", MarkupTag::Tab, true},
    {"rtab", MarkupTag::RightTab, true},
    {"newline", MarkupTag::NewLine, true},
    {"img", MarkupTag::Image, false},
    {"bmp", MarkupTag::Bitmap, false},
}};

// Picks the entry's flag for the renderer; a dialect value outside the enum knows no tag.
bool knows(const FixedTag& t, MarkupDialect dialect)
{
    switch (dialect) {
    case MarkupDialect::RichText:
        return t.rich;
    case MarkupDialect::HyperLabel:
        return t.label;
    case MarkupDialect::HelpPane:
        return t.help;
    }
    return false;
}

} // namespace

// An empty prefix matches any text; only the first prefix.size() bytes are compared, with ASCII
// case folded.
bool startsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (lower(text[i]) != lower(prefix[i]))
            return false;
    }
    return true;
}

// Only the space character counts as a blank; tabs and line breaks stay.
std::string trimTrailingBlanks(std::string_view text)
{
    size_t end = text.size();
    while (end > 0 && text[end - 1] == ' ')
        --end;
    return std::string(text.substr(0, end));
}

std::vector<MarkupToken> tokenizeMarkup(std::string_view text)
{
    std::vector<MarkupToken> tokens;
    size_t i = 0;
    const size_t n = text.size();
    // Each pass emits exactly one token and moves i past it, so the token texts joined in order
    // give back the input.
    while (i < n) {
        if (text[i] == '<') {
            // The scan stops at ">" or a blank but not at another "<", so "<<b>" becomes one tag
            // token whose name "<b" no table knows.
            size_t j = i + 1;
            while (j < n && text[j] != '>' && text[j] != ' ')
                ++j;
            // Without a ">" before a blank or the end, the "<" falls through to the word case: "<x
            // y>" gives the words "<x " and "y>".
            if (j < n && text[j] == '>') {
                tokens.push_back({MarkupTokenKind::Tag, std::string(text.substr(i, j - i + 1))});
                i = j + 1;
                continue;
            }
        }
        // Blanks reach this case only at the start or right after a tag, because a word swallows
        // the blanks that follow it.
        if (text[i] == ' ') {
            size_t j = i;
            while (j < n && text[j] == ' ')
                ++j;
            tokens.push_back({MarkupTokenKind::Blanks, std::string(text.substr(i, j - i))});
            i = j;
            continue;
        }
        // A word; a "<" that did not open a tag belongs to it.
        size_t j = i + 1;
        // Starting one past i keeps a stray "<" in the word, and stopping at the next "<" lets a
        // tag right after a word be seen: "a<b>" gives the word "a" and the tag "<b>".
        while (j < n && text[j] != ' ' && text[j] != '<')
            ++j;
        // Trailing blanks join the word: "c  d" gives "c  " and "d".
        while (j < n && text[j] == ' ')
            ++j;
        tokens.push_back({MarkupTokenKind::Word, std::string(text.substr(i, j - i))});
        i = j;
    }
    return tokens;
}

int leadingNumber(std::string_view text) { return static_cast<int>(LeadingNumber(text)); }

ParsedTag parseTag(std::string_view token, MarkupDialect dialect)
{
    // Anything not framed by angle brackets is Unknown; the name between them is lowercased, so
    // "<BR>" and "<br>" are the same tag.
    if (token.size() < 2 || token.front() != '<' || token.back() != '>')
        return {};
    std::string name;
    for (char c : token.substr(1, token.size() - 2))
        name += lower(c);

    for (const FixedTag& t : kFixedTags) {
        if (name == t.name)
            return knows(t, dialect) ? ParsedTag{t.tag, 0} : ParsedTag{};
    }
    // The numbered prefixes belong to the rich text view only.
    if (dialect != MarkupDialect::RichText)
        return {};
    for (const NumberedTag& t : kNumberedTags) {
        // The number is read from what follows the prefix: "tab12" gives 12, while "tab" or "tabq"
        // give 0 and so Unknown. "img" gives Image 0, because images take any number, negative
        // ones included.
        if (name.size() >= t.prefix.size() && name.compare(0, t.prefix.size(), t.prefix) == 0) {
            int number = leadingNumber(std::string_view(name).substr(t.prefix.size()));
            // This test runs before the cap, so a distance always ends up from 1 to 30000:
            // "<tab45000>" becomes Tab 30000 and "<tab0>" is Unknown.
            if (t.needsPositive && number < 1)
                return {};
            // Distances are pixels; a text (say, a bank's) with an absurd one must not push
            // the layout's coordinates past what an int holds.
            if (t.needsPositive)
                number = std::min(number, MaxTagDistance);
            return {t.tag, number};
        }
    }
    return {};
}

MarkupLinkKind detectLink(std::string_view word)
{
    if (word.size() >= 7 && startsWithNoCase(word, "http://"))
        return MarkupLinkKind::Web;
    // Secure addresses are links too: every web address today begins this way.
    if (word.size() >= 8 && startsWithNoCase(word, "https://"))
        return MarkupLinkKind::Web;
    if (word.size() >= 5 && startsWithNoCase(word, "www."))
        return MarkupLinkKind::Web;
    if (word.size() >= 8 && startsWithNoCase(word, "mailto:"))
        return MarkupLinkKind::Mail;
    return MarkupLinkKind::None;
}

std::string linkDisplayText(std::string_view word, MarkupLinkKind kind)
{
    // A Mail word is taken to start with the seven bytes of "mailto:", so "mailto:name" shows
    // "name"; Web words are shown unchanged.
    if (kind == MarkupLinkKind::Mail)
        return std::string(word.substr(7));
    return std::string(word);
}
