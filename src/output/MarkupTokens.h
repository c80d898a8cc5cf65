#pragma once

#include <string>
#include <string_view>
#include <vector>

// The token syntax shared by every text renderer.
//
// A markup text is a byte string (Windows-1252 in the core; the renderers also feed it
// UTF-8, which is safe because every byte the syntax looks at is ASCII and never part of
// a multi-byte sequence). It splits into three kinds of token:
//  - a tag: "<" up to and including the next ">", provided no blank comes first;
//  - a word: a run up to the next blank or "<", with the blanks that follow it;
//  - blanks: a run of blanks at the start of the text or right after a tag.
// A "<" that does not open a tag starts a word like any other character.

enum class MarkupTokenKind
{
    Tag,
    Word,
    Blanks,
};

struct MarkupToken
{
    MarkupTokenKind kind = MarkupTokenKind::Word;
    std::string text; // exactly as in the source, tags with their angle brackets
};

std::vector<MarkupToken> tokenizeMarkup(std::string_view text);

// The three renderers that read tags; each knows its own set (the simple label reads
// only leading prefixes, see MarkupPrefixes.h).
enum class MarkupDialect
{
    RichText,   // CNewHtmlCtrl
    HyperLabel, // CHtmlTextCtrl
    HelpPane,   // CNewHelpCtrl
};

enum class MarkupTag
{
    Unknown,
    Br,
    Bold,
    BoldOff,
    Strong,
    StrongOff,
    Underline,
    UnderlineOff,
    H1,
    H1Off,
    Big,
    BigOff,
    Red,
    RedOff,
    Blue,
    BlueOff,
    Green,
    GreenOff,
    Link,
    LinkOff,
    Line,
    GrayLine,
    Right,
    MarkerWhite,
    MarkerBlue,
    MarkerGreen,
    MarkerYellow,
    MarkerRed,
    Hr,
    SmallHr,
    YellowLine,
    Tab,      // <tabx>
    RightTab, // <rtabx>
    NewLine,  // <newlinex>
    Image,    // <imgx>
    Bitmap,   // <bmpx>
    OwnerBitmap,
    Button,
    ButtonOff,
};

struct ParsedTag
{
    MarkupTag tag = MarkupTag::Unknown;
    int number = 0; // the parameter of <tabx>, <rtabx>, <newlinex>, <imgx>, <bmpx>
};

// Classifies a tag token ("<...>") for a renderer. Names compare case-insensitively.
// A tag the renderer does not know, and a <tab>, <rtab> or <newline> whose number is
// below 1, is Unknown; the spellings with the letter x ("<tabx>") mean the number 0.
// The distances of <tabx>, <rtabx> and <newlinex> are capped at this many pixels.
ParsedTag parseTag(std::string_view token, MarkupDialect dialect);
constexpr int MaxTagDistance = 30000;

// The usual leading-digits conversion: optional blanks, an optional sign, digits; 0 when
// there are none. Saturates instead of overflowing.
int leadingNumber(std::string_view text);

// Which kind of automatic link a word of the rich text view is.
enum class MarkupLinkKind
{
    None,
    Web,  // begins with "http://" (length >= 7) or "www." (length >= 5)
    Mail, // begins with "mailto:" (length >= 8)
};

MarkupLinkKind detectLink(std::string_view word);
// The word as shown: a mail link loses its "mailto:" prefix.
std::string linkDisplayText(std::string_view word, MarkupLinkKind kind);

// Case-insensitive ASCII helpers used by the markup code.
bool startsWithNoCase(std::string_view text, std::string_view prefix);
std::string trimTrailingBlanks(std::string_view text);
