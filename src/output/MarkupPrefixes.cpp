/*
 * Turns the leading tags of a control's text into a control kind and its settings, strips layout
 * tags before text is measured, and builds the button set and view text of a message box.
 * parseControlText walks the kPrefixes table and branches on the kind it finds; parseSimpleLabel
 * reads the plain label prefixes instead. Every function is pure: the helpers only shrink the
 * caller's string_view or return a new string, and no state is kept between calls.
 */
#include "output/MarkupPrefixes.h"

#include "base/MessageSink.h"
#include "output/MarkupTokens.h"

#include <array>

namespace {

// Matches case-sensitively and shrinks the caller's view only on a match, so a failed try leaves
// the text as it was for the next try.
bool takePrefix(std::string_view& text, std::string_view prefix)
{
    if (text.substr(0, prefix.size()) != prefix)
        return false;
    text.remove_prefix(prefix.size());
    return true;
}

// The case-insensitive twin of takePrefix; it removes prefix.size() characters once
// startsWithNoCase has matched.
bool takePrefixNoCase(std::string_view& text, std::string_view prefix)
{
    if (!startsWithNoCase(text, prefix))
        return false;
    text.remove_prefix(prefix.size());
    return true;
}

// The search resumes after the inserted text, so a replacement that contains the searched text is
// not found again. For example, "<br>" becoming "<br><tab45>" would otherwise loop for ever.
std::string replaceAll(std::string text, std::string_view from, std::string_view to)
{
    size_t pos = 0;
    while ((pos = text.find(from, pos)) != std::string::npos) {
        text.replace(pos, from.size(), to);
        pos += to.size();
    }
    return text;
}

struct PrefixEntry
{
    std::string_view prefix;
    ControlKind kind;
};

// Every prefix ends in its closing bracket, so none is the start of another and the order
// does not matter. "<line>" and "<grayline>" carry a number after the bracket.
constexpr std::array<PrefixEntry, 25> kPrefixes = {{
    {"<html>", ControlKind::RichText},
    {"<text>", ControlKind::Text},
    {"<head>", ControlKind::Head},
    {"<htext>", ControlKind::HyperText},
    {"<btext>", ControlKind::BottomText},
    {"<ctext>", ControlKind::CenterText},
    {"<itext>", ControlKind::IconText},
    {"<stext>", ControlKind::SmallIconText},
    {"<xtext>", ControlKind::ExtraIconText},
    {"<ptext>", ControlKind::PictureText},
    {"<colored>", ControlKind::Colored},
    {"<group>", ControlKind::Group},
    {"<optionctrl>", ControlKind::OptionCtrl},
    {"<colwnd>", ControlKind::ColumnHeader},
    {"<colwnd2>", ControlKind::ColumnHeader2},
    {"<tab>", ControlKind::Tab},
    {"<textwnd>", ControlKind::TextWindow},
    {"<bluewnd>", ControlKind::BlueWindow},
    {"<headwnd>", ControlKind::HeadWindow},
    {"<buttonbar>", ControlKind::ButtonBar},
    {"<line>", ControlKind::Line},
    {"<grayline>", ControlKind::GrayLine},
    {"<img>", ControlKind::ImageButton},
    {"<imgbt>", ControlKind::ImageButton24},
    {"<help>", ControlKind::Help},
}};

} // namespace

// The prefixes are read in a fixed order (big, then bold, then one alignment), each at most once.
// "<big><c>Title" gives big, centred, text "Title", while "<b><big>X" is bold with "<big>X" left
// in the text.
SimpleLabelText parseSimpleLabel(std::string_view text)
{
    SimpleLabelText out;
    out.big = takePrefix(text, "<big>");
    out.bold = takePrefix(text, "<b>");
    if (takePrefix(text, "<c>"))
        out.align = LabelAlign::Center;
    else if (takePrefix(text, "<r>"))
        out.align = LabelAlign::Right;
    out.text = std::string(text);
    return out;
}

// Each table prefix is tried against the untouched text and the first match decides the kind. With
// no match the kind keeps its default and the whole text is kept.
ControlText parseControlText(std::string_view text)
{
    ControlText out;
    for (const PrefixEntry& entry : kPrefixes) {
        std::string_view rest = text;
        if (!takePrefixNoCase(rest, entry.prefix))
            continue;
        out.kind = entry.kind;
        switch (entry.kind) {
        case ControlKind::Head:
            // A heading without any markup of its own is shown big.
            out.text = rest.find('<') == std::string_view::npos ? "<big>" + std::string(rest) : std::string(rest);
            return out;
        case ControlKind::IconText:
        case ControlKind::SmallIconText:
        case ControlKind::ExtraIconText:
        case ControlKind::PictureText: {
            // The icon side follows the tag: itext gives 32, ptext gives 24, and stext and xtext
            // give 16.
            out.iconSide = entry.kind == ControlKind::IconText ? 32 : entry.kind == ControlKind::PictureText ? 24 : 16;
            // "<itext>sym:12Hello" gives symbol 12 and text "Hello"; the digits are counted here
            // so they can be cut off after leadingNumber has read them.
            if (takePrefixNoCase(rest, "sym:")) {
                size_t digits = 0;
                while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9')
                    ++digits;
                out.symbol = leadingNumber(rest.substr(0, digits));
                rest.remove_prefix(digits);
            }
            out.text = std::string(rest);
            return out;
        }
        case ControlKind::Colored: {
            // The indices are positions in the light marker palette of LabelColors (blue 1, green
            // 2, yellow 3, red 4, orange 7). The first tag in this list that occurs anywhere in
            // the text wins, and only that one occurrence is removed.
            static constexpr std::array<std::pair<std::string_view, int>, 5> colours = {
                {{"<blue>", 1}, {"<green>", 2}, {"<red>", 4}, {"<yellow>", 3}, {"<orange>", 7}}};
            std::string rest2(rest);
            for (const auto& [tag, index] : colours) {
                const size_t pos = rest2.find(tag);
                if (pos != std::string::npos) {
                    out.markerColor = index;
                    rest2.erase(pos, tag.size());
                    break;
                }
            }
            out.text = rest2;
            return out;
        }
        case ControlKind::HeadWindow:
            out.bold = takePrefixNoCase(rest, "<b>");
            out.text = std::string(rest);
            return out;
        case ControlKind::Line:
        case ControlKind::GrayLine:
            // The number is read from the start of the rest, but the text keeps those digits.
            out.number = leadingNumber(rest);
            out.text = std::string(rest);
            return out;
        default:
            out.text = std::string(rest);
            return out;
        }
    }
    out.text = std::string(text);
    return out;
}

// Removes only these exact, case-sensitive tags, wherever they occur; any other tag stays in the
// measured text.
std::string stripForMeasure(std::string_view text)
{
    std::string out(text);
    for (std::string_view tag :
         {"<htext>", "<text>", "<html>", "<line>", "<strong>", "</strong>", "</big>", "<link>", "</link>"})
        out = replaceAll(std::move(out), tag, "");
    return out;
}

// The button group bits choose the buttons and what Escape answers, the default bits choose the
// focused button, and the icon bits choose the image.
MessageBoxLayout describeMessageBox(unsigned style)
{
    MessageBoxLayout box;
    const unsigned kind = style & MessageStyle::ButtonMask;
    // The template's own texts (no string-table id) for the buttons that are not Yes/No.
    const MessageButton ok{49159, 0, "OK", MessageResult::Ok};
    switch (kind) {
    case MessageStyle::YesNo:
        box.buttons = {{49159, 29027, "", MessageResult::Yes}, {49160, 29028, "", MessageResult::No}};
        // No cancel button: Escape and the close box answer No, never an answer the
        // caller did not offer.
        box.escapeResult = MessageResult::No;
        break;
    case MessageStyle::YesNoCancel:
        box.buttons = {{49159, 29027, "", MessageResult::Yes},
                       {49160, 29028, "", MessageResult::No},
                       {3, 0, "Abbrechen", MessageResult::Cancel}};
        box.escapeResult = MessageResult::Cancel;
        break;
    case MessageStyle::OkCancel:
        box.buttons = {ok, {49160, 0, "Abbrechen", MessageResult::Cancel}};
        box.escapeResult = MessageResult::Cancel;
        break;
    case MessageStyle::AbortRetryIgnore:
        box.buttons = {{49159, 0, "Abbrechen", MessageResult::Abort},
                       {49160, 0, "Wiederholen", MessageResult::Retry},
                       {3, 0, "Ignorieren", MessageResult::Ignore}};
        box.escapeResult = MessageResult::Abort;
        break;
    case MessageStyle::RetryCancel:
        box.buttons = {{49159, 0, "Wiederholen", MessageResult::Retry}, {49160, 0, "Abbrechen", MessageResult::Cancel}};
        box.escapeResult = MessageResult::Cancel;
        break;
    default:
        box.buttons = {ok};
        box.escapeResult = MessageResult::Ok;
        break;
    }
    const unsigned defaultButton = (style & MessageStyle::DefaultMask) >> 8;
    // A default index past the last button falls back to the first: a default value of 2 with
    // OK/Cancel gives index 0.
    box.defaultIndex = defaultButton < box.buttons.size() ? static_cast<int>(defaultButton) : 0;

    switch (style & MessageStyle::IconMask) {
    case MessageStyle::IconQuestion:
        box.image = 1;
        break;
    case MessageStyle::IconInformation:
        box.image = 0;
        break;
    case MessageStyle::IconError:
        box.image = 2;
        break;
    default:
        // Any other icon value, including none, shows image 3.
        box.image = 3;
        break;
    }
    return box;
}

// The part before the first "<br>" becomes a heading only when it holds "<strong>", and every
// break then gets a tab so that each line lines up past the image.
// "<strong>Title</strong><br>Text" with image 2 gives
// "<img2><tab45><h1>Title</h1><br><tab45><br><tab45>Text<br>".
std::string messageBoxViewText(std::string_view text, int image)
{
    std::string body(text);
    const size_t firstBreak = body.find("<br>");
    if (firstBreak != std::string::npos) {
        std::string title = body.substr(0, firstBreak);
        if (title.find("<strong>") != std::string::npos) {
            title = replaceAll(std::move(title), "<strong>", "<h1>");
            title = replaceAll(std::move(title), "</strong>", "</h1><br>");
            body = title + body.substr(firstBreak);
        }
    }
    body = replaceAll(std::move(body), "<br>", "<br><tab45>");
    return "<img" + std::to_string(image) + "><tab45>" + body + "<br>";
}
