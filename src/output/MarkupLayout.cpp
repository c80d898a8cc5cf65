/*
 * Turns markup text into a MarkupLayout of positioned items, click areas and word rectangles,
 * without drawing anything. Two layouters walk the tokens of tokenizeMarkup. RichTextLayouter
 * handles the rich-text dialect with selectable words, images and buttons; LabelLayouter handles
 * the hyper label and the help pane with link spans, separators and markers. Each keeps a pen
 * position and the current line's height: tags change the font, colour or pen, a word that would
 * pass the right limit moves the pen to a new line, and run() sizes the layout from the last line
 * and the widest x reached. The free functions scale 96-dpi pixels, hit-test drags and place the
 * help toggle and vertical offset.
 */
#include "output/MarkupLayout.h"

#include <algorithm>

// Rounds half away from zero. At 144 dpi, 10 gives (1440 + 48) / 96 = 15; at 120 dpi, -3 gives
// (-360 - 48) / 96 = -4. A dpi of 0 or less is treated as 96.
int markupScale(int pixelsAt96, int dpi)
{
    if (dpi <= 0 || dpi == 96)
        return pixelsAt96;
    const long long scaled = static_cast<long long>(pixelsAt96) * dpi;
    return static_cast<int>(scaled >= 0 ? (scaled + 48) / 96 : (scaled - 48) / 96);
}

// The base line height is 1.25 times the line height of the default font.
int richTextBaseLine(const MarkupMetrics& metrics)
{
    const int h = metrics.lineHeight(MarkupFont{});
    return h + h / 4;
}

namespace {

// CRLF becomes one space, and a lone CR or LF becomes one space, so in rich text only tags start a
// new line.
std::string normaliseLineBreaks(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            if (i + 1 < text.size() && text[i + 1] == '\n')
                continue;
            out += ' ';
        } else if (text[i] == '\n') {
            out += ' ';
        } else {
            out += text[i];
        }
    }
    return out;
}

// Lays out the rich-text dialect; one instance serves one run() call, which moves m_out out.
class RichTextLayouter
{
public:
    // There is a 3-pixel margin on each side and the first line starts 2 pixels down, all scaled
    // by dpi.
    RichTextLayouter(const MarkupMetrics& metrics, const RichTextParams& params)
        : m_metrics(metrics), m_params(params), m_color(params.textColor)
    {
        m_leftMargin = px(3);
        m_right = params.width - px(3);
        m_x = m_leftMargin;
        m_y = px(2);
        m_base = richTextBaseLine(metrics);
        m_lineHeight = m_base;
        m_maxX = m_x;
    }

    MarkupLayout run(std::string_view source)
    {
        const std::string text = normaliseLineBreaks(source);
        for (const MarkupToken& token : tokenizeMarkup(text)) {
            if (token.kind == MarkupTokenKind::Tag)
                tag(token.text);
            else
                word(token.text, token.kind == MarkupTokenKind::Word);
        }
        // The height reaches the bottom of the last line, and the width adds the right margin to
        // the widest x that any item reached.
        m_out.height = m_y + m_lineHeight;
        m_out.width = m_maxX + px(3);
        return std::move(m_out);
    }

private:
    int px(int v) const { return markupScale(v, m_params.dpi); }

    // A new line also cancels the tab indent and any pending right tab.
    void newLine(int advance)
    {
        m_x = m_leftMargin;
        m_y += advance;
        m_lineHeight = m_base;
        m_tabIndent = 0;
        m_rightTab = 0;
    }

    void tag(const std::string& raw)
    {
        const ParsedTag t = parseTag(raw, MarkupDialect::RichText);
        switch (t.tag) {
        case MarkupTag::Unknown:
            // An unknown tag is shown as plain text and is never checked for a link.
            word(raw, false);
            break;
        case MarkupTag::Br:
            newLine(m_lineHeight);
            break;
        case MarkupTag::NewLine:
            newLine(px(t.number));
            break;
        case MarkupTag::Bold:
        case MarkupTag::Strong: {
            // Bold raises the current line to 1.25 times the bold line height, and never lowers
            // it.
            m_font = MarkupFont{MarkupFontSize::Normal, true, false};
            const int h = m_metrics.lineHeight(m_font);
            m_lineHeight = std::max(m_lineHeight, h + h / 4);
            break;
        }
        case MarkupTag::BoldOff:
        case MarkupTag::StrongOff:
            m_font = MarkupFont{};
            break;
        case MarkupTag::H1:
            m_font = MarkupFont{MarkupFontSize::Heading, false, false};
            m_color = MarkupColors::HeadingBlue;
            m_lineHeight = std::max(m_lineHeight, m_metrics.lineHeight(m_font));
            break;
        case MarkupTag::H1Off:
            m_font = MarkupFont{};
            m_color = m_params.textColor;
            break;
        case MarkupTag::Red:
            m_color = MarkupColors::RichRed;
            break;
        case MarkupTag::Blue:
            m_color = MarkupColors::HeadingBlue;
            break;
        case MarkupTag::Green:
            m_color = MarkupColors::Green;
            break;
        case MarkupTag::RedOff:
        case MarkupTag::BlueOff:
        case MarkupTag::GreenOff:
            m_color = m_params.textColor;
            break;
        case MarkupTag::Hr:
        // A rule first ends a line that has content. A full rule sits half a base line down and
        // advances one base line; a small one sits 2 pixels down and advances 5 pixels.
        case MarkupTag::SmallHr: {
            if (m_x > m_leftMargin) {
                m_x = m_leftMargin;
                m_y += m_lineHeight;
                m_lineHeight = m_base;
                m_tabIndent = 0;
            }
            const bool full = t.tag == MarkupTag::Hr;
            const int lineY = m_y + (full ? m_base / 2 : px(2));
            MarkupItem line;
            line.kind = MarkupItemKind::Line;
            line.rect = {m_x, lineY, m_right, lineY};
            line.color = MarkupColors::Black;
            m_out.items.push_back(line);
            m_y += full ? m_base : px(5);
            break;
        }
        case MarkupTag::YellowLine: {
            MarkupItem band;
            band.kind = MarkupItemKind::Fill;
            // The band covers the current line at its height when the tag is read, with a pixel to
            // spare on each side.
            band.rect = {m_leftMargin - px(1), m_y - px(1), m_right + px(1), m_y + m_lineHeight + px(1)};
            band.color = MarkupColors::YellowBand;
            m_out.items.push_back(band);
            break;
        }
        case MarkupTag::Tab:
            // A tab only ever moves the pen forward, and lines that wrap later start at the tab
            // indent until the next explicit new line.
            m_x = std::max(m_x, m_leftMargin + px(t.number));
            m_tabIndent = px(t.number);
            break;
        case MarkupTag::RightTab:
            // A right tab applies to the next word only; word() clears it.
            m_rightTab = px(t.number);
            break;
        case MarkupTag::Image: {
            // Images with a negative number are skipped. Any other image moves to a new line when
            // it would pass the right limit, except at the start of a line, and leaves a 4-pixel
            // gap after itself.
            if (t.number < 0)
                break;
            const int side = px(m_params.imageSide);
            if (m_x + side > m_right && m_x > m_leftMargin) {
                m_y += m_lineHeight;
                m_x = m_leftMargin;
            }
            MarkupItem image;
            image.kind = MarkupItemKind::Image;
            image.number = t.number;
            image.rect = {m_x, m_y, m_x + side, m_y + side};
            m_out.items.push_back(image);
            m_x += side + px(4);
            m_maxX = std::max(m_maxX, m_x);
            break;
        }
        case MarkupTag::Bitmap:
        case MarkupTag::OwnerBitmap: {
            // Bitmaps get an empty rectangle at the pen and do not move it; only Bitmap skips
            // negative numbers, while OwnerBitmap keeps them.
            if (t.tag == MarkupTag::Bitmap && t.number < 0)
                break;
            MarkupItem bitmap;
            bitmap.kind = t.tag == MarkupTag::Bitmap ? MarkupItemKind::Bitmap : MarkupItemKind::OwnerBitmap;
            bitmap.number = t.number;
            bitmap.rect = {m_x, m_y, m_x, m_y};
            m_out.items.push_back(bitmap);
            break;
        }
        case MarkupTag::Button:
            m_buttonX = m_x;
            m_buttonY = m_y;
            m_buttonOpen = true;
            break;
        case MarkupTag::ButtonOff:
            // The button area runs from the pen at "<button>" to the widest x so far and the
            // bottom of the current line. Once areas reach RichTextMaxAreas, no more are added,
            // and a close without an open adds nothing.
            if (m_buttonOpen && static_cast<int>(m_out.areas.size()) < RichTextMaxAreas) {
                m_out.areas.push_back(
                    {{m_buttonX, m_buttonY, m_maxX, m_y + m_lineHeight}, MarkupAreaKind::Button, std::string()});
            }
            m_buttonOpen = false;
            break;
        default:
            break;
        }
    }

    void word(const std::string& raw, bool mayBeLink)
    {
        MarkupLinkKind link = MarkupLinkKind::None;
        const std::string trimmed = trimTrailingBlanks(raw);
        // Link detection stops once the areas reach RichTextMaxAutoLinks.
        if (mayBeLink && static_cast<int>(m_out.areas.size()) < RichTextMaxAutoLinks)
            link = detectLink(trimmed);
        const std::string shown = link == MarkupLinkKind::None ? raw : linkDisplayText(raw, link);
        const std::string shownTrimmed = trimTrailingBlanks(shown);
        const MarkupFont font = link == MarkupLinkKind::None ? m_font : MarkupFont{MarkupFontSize::Normal, false, true};

        const int w = m_metrics.textWidth(shown, font);
        // Trailing blanks may hang over the right limit; only the visible part must fit.
        const int visible = shownTrimmed.size() == shown.size() ? w : m_metrics.textWidth(shownTrimmed, font);
        const int h = m_metrics.lineHeight(font);

        // A word at the start of a line is never wrapped, even when it is wider than the line.
        if (m_x > m_leftMargin && m_x + visible > m_right) {
            m_x = m_leftMargin;
            m_y += m_lineHeight;
            m_lineHeight = m_base;
            if (m_tabIndent >= 1)
                m_x = m_leftMargin + m_tabIndent;
        }
        // The line height only grows, so words placed earlier on the line keep the shorter
        // rectangles they were given.
        m_lineHeight = std::max(m_lineHeight, h);

        // Tokens made only of blanks get no index, so selection indexes count visible words only;
        // wordsInDrag and selectedText use the same numbering.
        const int wordIndex = shownTrimmed.empty() ? -1 : static_cast<int>(m_out.wordRects.size());
        const bool selected = wordIndex >= 0 && std::find(m_params.selectedWords.begin(), m_params.selectedWords.end(),
                                                          wordIndex) != m_params.selectedWords.end();
        MarkupItem item;
        item.kind = MarkupItemKind::Text;
        item.font = font;
        item.color = link != MarkupLinkKind::None ? MarkupColors::HeadingBlue : m_color;
        item.selected = selected;
        item.textWidth = visible;
        int advance = w;
        // Example: with left margin 3, right tab 200, pen at 50 and visible width 40, the box ends
        // at 203 and the word starts at 163, leaving the pen at 203. With the pen already at 180,
        // the box ends at 220 and the word stays at 180.
        if (m_rightTab >= 1) {
            // A right tab the pen has already passed must not draw over what stands there.
            const int boxRight = std::max(m_leftMargin + m_rightTab, m_x + visible);
            item.rect = {m_x, m_y, boxRight, m_y + m_lineHeight};
            item.align = MarkupAlign::Right;
            item.text = shownTrimmed;
            m_x = boxRight - visible;
            advance = visible;
            m_rightTab = 0;
        } else {
            item.rect = {m_x, m_y, std::max(m_x, m_right), m_y + m_lineHeight};
            // A link's underline stops at its last character.
            item.text = link != MarkupLinkKind::None ? shownTrimmed : shown;
        }
        // The selection background is pushed before the word so that it lies under it; it uses the
        // word's own height, not the line height.
        if (selected) {
            MarkupItem back;
            back.kind = MarkupItemKind::Fill;
            back.rect = {m_x, m_y, m_x + visible, m_y + h};
            back.color = MarkupColors::SelectionBack;
            m_out.items.push_back(back);
        }
        m_out.items.push_back(item);

        const MarkupRect wordRect{m_x, m_y, m_x + visible, m_y + h};
        if (link != MarkupLinkKind::None) {
            m_out.areas.push_back({wordRect,
                                   link == MarkupLinkKind::Web ? MarkupAreaKind::WebLink : MarkupAreaKind::MailLink,
                                   shownTrimmed});
        }
        if (wordIndex >= 0) {
            m_out.wordRects.push_back(wordRect);
            m_out.words.push_back(shownTrimmed);
        }
        m_maxX = std::max(m_maxX, m_x + visible);
        m_x += advance;
    }

    const MarkupMetrics& m_metrics;
    const RichTextParams& m_params;
    MarkupLayout m_out;
    MarkupFont m_font;
    MarkupColor m_color;
    int m_leftMargin = 0;
    int m_right = 0;
    int m_x = 0;
    int m_y = 0;
    int m_base = 0;
    int m_lineHeight = 0;
    int m_tabIndent = 0;
    int m_rightTab = 0;
    int m_maxX = 0;
    int m_buttonX = 0;
    int m_buttonY = 0;
    bool m_buttonOpen = false;
};

// The hypertext label and the help pane share their word wrapping, links and fonts; they
// differ in margins, line heights and a few tags.
class LabelLayouter
{
public:
    // The help pane's normal line is the default font's height plus 2 pixels; the label's normal
    // line is the Big font's height.
    LabelLayouter(const MarkupMetrics& metrics, MarkupDialect dialect, int width, int dpi, int textStart,
                  int rightMargin, bool enabled, const LabelColors& colors)
        : m_metrics(metrics), m_dialect(dialect), m_dpi(dpi), m_width(width), m_enabled(enabled), m_colors(colors),
          m_color(colors.text)
    {
        m_xStart = textStart;
        m_rightLimit = width - rightMargin;
        m_x = m_xStart;
        m_maxX = m_xStart;
        if (dialect == MarkupDialect::HelpPane) {
            m_normalLine = metrics.lineHeight(MarkupFont{}) + px(2);
            m_headingLine = metrics.lineHeight(MarkupFont{MarkupFontSize::Heading, false, false});
        } else {
            m_normalLine = metrics.lineHeight(MarkupFont{MarkupFontSize::Big, false, false});
            m_headingLine = metrics.lineHeight(MarkupFont{MarkupFontSize::Heading, false, false});
        }
        m_lineHeight = m_normalLine;
    }

    MarkupLayout run(std::string_view text)
    {
        for (const MarkupToken& token : tokenizeMarkup(text)) {
            // afterBr is true only when the token just before was a "<br>", so only two breaks in
            // a row are recognised.
            const bool afterBr = m_lastWasBr;
            m_lastWasBr = false;
            if (token.kind == MarkupTokenKind::Tag)
                tag(token.text, afterBr);
            else
                word(token.text);
        }
        // A link still open at the end is closed so that its area is recorded.
        if (m_linkOpen)
            closeLink();
        m_out.height = m_y + m_lineHeight;
        m_out.width = m_maxX + (m_width - m_rightLimit);
        return std::move(m_out);
    }

private:
    int px(int v) const { return markupScale(v, m_dpi); }

    void newLine()
    {
        m_x = m_xStart;
        m_y += m_lineHeight;
        m_lineHeight = m_normalLine;
    }

    // The line is drawn 2 pixels under the current line, from fromX to the full width rather than
    // the right limit, and the pen moves 4 pixels below the line.
    void separator(MarkupColor color, int fromX)
    {
        const int bandTop = m_y + m_lineHeight;
        MarkupItem line;
        line.kind = MarkupItemKind::Line;
        line.rect = {fromX, bandTop + px(2), m_width, bandTop + px(2)};
        line.color = color;
        m_out.items.push_back(line);
        m_y = bandTop + px(4);
        m_x = m_xStart;
        m_lineHeight = m_normalLine;
    }

    // On one line, the area spans from the link's start to the pen; the link text is trimmed, and
    // the underline falls back to the one set by "<u>".
    void closeLink()
    {
        MarkupRect rect;
        if (m_y == m_linkY)
            rect = {m_linkX, m_linkY, m_x, m_y + m_lineHeight};
        else // the link wrapped: its area covers the lines it runs over
            rect = {m_xStart, m_linkY, m_rightLimit, m_y + m_lineHeight};
        m_out.areas.push_back({rect, MarkupAreaKind::Link, trimTrailingBlanks(m_linkText)});
        m_linkOpen = false;
        m_font.underline = m_underline;
        m_color = m_colors.text;
    }

    void tag(const std::string& raw, bool afterBr)
    {
        const ParsedTag t = parseTag(raw, m_dialect);
        const bool help = m_dialect == MarkupDialect::HelpPane;
        switch (t.tag) {
        case MarkupTag::Unknown:
            // Shown as text, without its closing bracket.
            word(raw.substr(0, raw.size() - 1));
            break;
        case MarkupTag::Br:
            // In the help pane, a second "<br>" in a row adds only half a line; in a heading it
            // keeps the heading's line height.
            if (help && afterBr) {
                m_x = m_xStart;
                m_y += m_lineHeight / 2;
            } else {
                newLine();
                if (help && m_font.size == MarkupFontSize::Heading)
                    m_lineHeight = m_headingLine;
            }
            m_lastWasBr = true;
            break;
        case MarkupTag::Bold:
            m_font.bold = true;
            break;
        case MarkupTag::BoldOff:
            m_font.bold = false;
            break;
        case MarkupTag::Underline:
            m_underline = true;
            m_font.underline = true;
            break;
        case MarkupTag::UnderlineOff:
            m_underline = false;
            m_font.underline = m_linkOpen;
            break;
        case MarkupTag::H1:
            m_font.size = MarkupFontSize::Heading;
            m_lineHeight = m_headingLine;
            if (help) {
                m_color = m_colors.blue;
            } else {
                // In a label, a heading moves the pen back to the top of the first line.
                m_x = m_xStart;
                m_y = 0;
            }
            break;
        case MarkupTag::H1Off:
            m_font.size = MarkupFontSize::Normal;
            if (help)
                m_color = m_colors.text;
            break;
        case MarkupTag::Big:
            // In the help pane, "<big>" means the heading size.
            m_font.size = help ? MarkupFontSize::Heading : MarkupFontSize::Big;
            break;
        case MarkupTag::BigOff:
            m_font.size = MarkupFontSize::Normal;
            break;
        case MarkupTag::Red:
            m_color = m_colors.red;
            break;
        case MarkupTag::Blue:
            m_color = m_colors.blue;
            break;
        case MarkupTag::Green:
            m_color = m_colors.green;
            break;
        case MarkupTag::RedOff:
        case MarkupTag::BlueOff:
        case MarkupTag::GreenOff:
            m_color = m_colors.text;
            break;
        case MarkupTag::Link:
            // A new link first closes an open one, so links never nest; a disabled label draws
            // links in the disabledLink colour.
            if (m_linkOpen)
                closeLink();
            m_linkOpen = true;
            m_linkX = m_x;
            m_linkY = m_y;
            m_linkText.clear();
            m_font.underline = true;
            m_color = m_enabled ? m_colors.link : m_colors.disabledLink;
            break;
        case MarkupTag::LinkOff:
            if (m_linkOpen)
                closeLink();
            break;
        case MarkupTag::Line:
            separator(m_colors.line, help ? px(10) : 0);
            break;
        case MarkupTag::GrayLine:
            separator(m_colors.grayLine, 0);
            break;
        case MarkupTag::Right:
            m_rightPending = true;
            break;
        case MarkupTag::MarkerWhite:
        case MarkupTag::MarkerBlue:
        case MarkupTag::MarkerGreen:
        case MarkupTag::MarkerYellow:
        case MarkupTag::MarkerRed: {
            // The marker colour index relies on the marker tags following MarkerWhite in enum
            // order. A marker moves to a new line when fewer than 20 pixels remain, unless the
            // whole line is no wider than that.
            const int index = static_cast<int>(t.tag) - static_cast<int>(MarkupTag::MarkerWhite);
            if (m_rightLimit - m_x < px(20) && m_rightLimit - m_xStart > px(20))
                newLine();
            MarkupItem box;
            box.kind = MarkupItemKind::Fill;
            box.rect = {m_x + px(4), m_y + px(1), m_x + px(16), m_y + px(14)};
            box.color = m_colors.markers[static_cast<size_t>(index)];
            box.outline = MarkupColors::MarkerOutline;
            box.hasOutline = true;
            m_out.items.push_back(box);
            m_x += px(20);
            m_maxX = std::max(m_maxX, m_x);
            break;
        }
        default:
            break;
        }
    }

    void word(const std::string& raw)
    {
        const std::string trimmed = trimTrailingBlanks(raw);
        const int w = m_metrics.textWidth(raw, m_font);
        const int visible = trimmed.size() == raw.size() ? w : m_metrics.textWidth(trimmed, m_font);
        // Wrap only a word that would fit on an empty line; a longer one is clipped.
        if (m_x > m_xStart && m_x + visible > m_rightLimit && m_xStart + visible <= m_rightLimit)
            newLine();
        // Words in the normal size are drawn 2 pixels lower than larger sizes.
        const int drop = m_font.size == MarkupFontSize::Normal ? px(2) : 0;
        MarkupItem item;
        item.kind = MarkupItemKind::Text;
        item.font = m_font;
        item.color = m_color;
        item.rect = {m_x, m_y + drop, std::max(m_x, m_rightLimit), m_y + m_lineHeight + drop};
        item.textWidth = visible;
        if (m_linkOpen)
            m_linkText += raw;
        // After "<right>", the next word is aligned to the right limit without its trailing
        // blanks, and the line then ends.
        if (m_rightPending) {
            item.align = MarkupAlign::Right;
            item.text = trimmed;
            m_out.items.push_back(item);
            m_maxX = std::max(m_maxX, m_x + visible);
            m_rightPending = false;
            newLine();
            return;
        }
        item.text = raw;
        m_out.items.push_back(item);
        m_maxX = std::max(m_maxX, m_x + visible);
        m_x += w;
    }

    const MarkupMetrics& m_metrics;
    MarkupDialect m_dialect;
    int m_dpi;
    int m_width;
    bool m_enabled;
    const LabelColors& m_colors;
    MarkupLayout m_out;
    MarkupFont m_font;
    MarkupColor m_color;
    bool m_underline = false;
    int m_xStart = 0;
    int m_rightLimit = 0;
    int m_x = 0;
    int m_y = 0;
    int m_maxX = 0;
    int m_normalLine = 0;
    int m_headingLine = 0;
    int m_lineHeight = 0;
    bool m_lastWasBr = false;
    bool m_rightPending = false;
    bool m_linkOpen = false;
    int m_linkX = 0;
    int m_linkY = 0;
    std::string m_linkText;
};

} // namespace

MarkupLayout layoutRichText(std::string_view text, const MarkupMetrics& metrics, const RichTextParams& params)
{
    return RichTextLayouter(metrics, params).run(text);
}

std::vector<int> wordsInDrag(const MarkupLayout& layout, int x1, int y1, int x2, int y2)
{
    // The spanned rectangle includes both points, so a click-sized drag still hits a word.
    const MarkupRect drag{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2) + 1, std::max(y1, y2) + 1};
    std::vector<int> result;
    for (size_t i = 0; i < layout.wordRects.size(); ++i) {
        if (layout.wordRects[i].intersects(drag))
            result.push_back(static_cast<int>(i));
    }
    return result;
}

std::string selectedText(const MarkupLayout& layout, const std::vector<int>& selection)
{
    std::string text;
    // Indexes outside the word list are skipped, and the other words are joined by single spaces
    // in the order they are given.
    for (int index : selection) {
        if (index < 0 || index >= static_cast<int>(layout.words.size()))
            continue;
        if (!text.empty())
            text += ' ';
        text += layout.words[static_cast<size_t>(index)];
    }
    return text;
}

MarkupLayout layoutHyperLabel(std::string_view text, const MarkupMetrics& metrics, const HyperLabelParams& params)
{
    const int side = markupScale(params.iconSide, params.dpi);
    // The text starts after the icon, a fifth of its side and 4 pixels: a 32-pixel icon at 96 dpi
    // gives 32 + 6 + 4 = 42.
    const int textLeft = side > 0 ? side + side / 5 : 0;
    return LabelLayouter(metrics, MarkupDialect::HyperLabel, params.width, params.dpi,
                         textLeft + markupScale(4, params.dpi), markupScale(4, params.dpi), params.enabled,
                         params.colors)
        .run(text);
}

MarkupLayout layoutHelpPane(std::string_view text, const MarkupMetrics& metrics, const HelpPaneParams& params)
{
    return LabelLayouter(metrics, MarkupDialect::HelpPane, params.width, params.dpi, markupScale(14, params.dpi),
                         markupScale(4, params.dpi), params.enabled, params.colors)
        .run(text);
}

MarkupRect helpToggleRect(int width, bool collapsed, int dpi)
{
    const int side = markupScale(16, dpi);
    const int margin = markupScale(2, dpi);
    // Collapsed, the toggle sits in the top-left corner; expanded, it sits in the top-right
    // corner, both with a 2-pixel margin.
    if (collapsed)
        return {margin, margin, margin + side, margin + side};
    return {width - margin - side, margin, width - margin, margin + side};
}

int markupVerticalOffset(MarkupVAlign align, int contentHeight, int clientHeight)
{
    // Content that fills the client area or is taller always starts at the top. Otherwise, 80
    // pixels in 100 give 10 when centred and 19 at the bottom.
    if (contentHeight >= clientHeight)
        return 0;
    switch (align) {
    case MarkupVAlign::Top:
        return 0;
    case MarkupVAlign::Center:
        return (clientHeight - contentHeight) / 2;
    case MarkupVAlign::Bottom:
        return clientHeight - 1 - contentHeight;
    }
    return 0;
}
