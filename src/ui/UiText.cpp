/*
 * Converts texts between the core's Windows-1252 strings and QString, looks up translated texts,
 * and turns the core's inline markup into either plain text or Qt rich text. Each std::string
 * overload first converts with fromAnsi and then takes the QString path. markupToHtml scans the
 * text once: it replaces known tags from a table, drops short unknown tags and escapes stray angle
 * brackets and ampersands.
 */
#include "ui/UiText.h"

#include "base/Cp1252.h"
#include "base/StringTable.h"
#include "ui/Theme.h"
#include "ui/controls/ListRowMarkup.h"

QString fromAnsi(const std::string& text)
{
    return QString::fromStdU16String(cp1252ToUtf16(text));
}

std::string toAnsi(const QString& text)
{
    return utf16ToCp1252(text.toStdU16String());
}

QString uiText(const char* german)
{
    // The German literal is UTF-8 in the source, so it goes into the code page before Translate
    // looks it up, and the result comes back through fromAnsi.
    return fromAnsi(Translate(utf8ToCp1252(german)));
}

QString idText(int id)
{
    return fromAnsi(LoadText(id));
}

QString plainText(const QString& markup)
{
    QString text = markup;
    // Line breaks become newlines before plainListText runs, and entities are resolved only
    // afterwards, so an escaped "&lt;" is never taken as a tag. "&amp;" comes last, so "&amp;lt;"
    // ends as the text "&lt;", not "<".
    text.replace(QLatin1String("<br>"), QLatin1String("\n"), Qt::CaseInsensitive);
    text = plainListText(text);
    text.replace(QLatin1String("&lt;"), QLatin1String("<"));
    text.replace(QLatin1String("&gt;"), QLatin1String(">"));
    text.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return text;
}

QString plainText(const std::string& markup)
{
    return plainText(fromAnsi(markup));
}

QString markupToHtml(const QString& markup)
{
    struct Tag
    {
        const char* markup;
        const char* html;
    };
    static const Tag tags[] = {
        {"<h1>", "<span style=\"font-size:13pt; font-weight:bold\">"},
        {"</h1>", "</span>"},
        {"<h2>", "<span style=\"font-size:11pt; font-weight:bold\">"},
        {"</h2>", "</span>"},
        {"<b>", "<b>"},
        {"</b>", "</b>"},
        {"<strong>", "<b>"},
        {"</strong>", "</b>"},
        {"<br>", "<br>"},
        {"<blue>", "<span style=\"color:#003399\">"},
        {"</blue>", "</span>"},
        {"<red>", "<span style=\"color:#c00000\">"},
        {"</red>", "</span>"},
        {"<green>", "<span style=\"color:#008100\">"},
        {"</green>", "</span>"},
        {"<gray>", "<span style=\"color:#6e6e6e\">"},
        {"</gray>", "</span>"},
        {"<link>", "<a href=\"link\" style=\"color:#1f5fa8\">"},
        {"</link>", "</a>"},
    };
    QString html;
    html.reserve(markup.size() + 64);
    int i = 0;
    while (i < markup.size()) {
        const QChar c = markup.at(i);
        if (c == u'<') {
            bool matched = false;
            for (const Tag& tag : tags) {
                const QLatin1String text(tag.markup);
                // Tags match without regard to case, so "<B>" gives "<b>". The first table entry
                // that is a prefix at this position wins.
                if (QStringView(markup).mid(i).startsWith(text, Qt::CaseInsensitive)) {
                    html += QLatin1String(tag.html);
                    i += static_cast<int>(text.size());
                    matched = true;
                    break;
                }
            }
            if (matched) {
                continue;
            }
            const int close = markup.indexOf(u'>', i);
            // A '<' followed by a letter and closed within 12 characters counts as a tag and is
            // dropped, e.g. "<tab>". A '<' as in "a < b" is escaped instead.
            if (close > i && close - i < 12 && markup.at(i + 1).isLetter()) {
                i = close + 1; // a tag without a look of its own here
                continue;
            }
            html += QLatin1String("&lt;");
        } else if (c == u'>') {
            html += QLatin1String("&gt;");
        } else if (c == u'&' && !QStringView(markup).mid(i).startsWith(QLatin1String("&lt;")) &&
                   !QStringView(markup).mid(i).startsWith(QLatin1String("&gt;")) &&
                   !QStringView(markup).mid(i).startsWith(QLatin1String("&amp;"))) {
            html += QLatin1String("&amp;");
        } else if (c == u'\n') {
            html += QLatin1String("<br>");
        } else {
            html += c;
        }
        ++i;
    }
    if (Theme::isDark()) {
        // The tags' colours are picked for light ground; the dark look gets their light twins.
        for (const char* colour : {"#003399", "#c00000", "#008100", "#6e6e6e", "#1f5fa8"}) {
            const QLatin1String light(colour);
            html.replace(light, Theme::textOnScreen(QColor(light)).name());
        }
    }
    return html;
}

QString markupToHtml(const std::string& markup)
{
    return markupToHtml(fromAnsi(markup));
}
