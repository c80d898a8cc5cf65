#pragma once

#include <QString>

#include <string>

// Texts between the core (Windows-1252 byte strings with the inline markup) and the
// widgets of the bookkeeping views (QString).

// A Windows-1252 text as QString, markup kept.
QString fromAnsi(const std::string& text);
// A QString as Windows-1252; characters the code page lacks become "?".
std::string toAnsi(const QString& text);
// A dialog text, written here in German (UTF-8), in the program's language.
QString uiText(const char* german);
// The string-table text with this id, in the program's language.
QString idText(int id);
// A markup text for a plain widget (button, window title, list entry): "<br>" becomes a
// line break, "&lt;"-style entities are resolved, every other tag is removed.
QString plainText(const QString& markup);
QString plainText(const std::string& markup);

// A markup text as Qt rich text for labels: headings, bold, colours, links (href "link"),
// line breaks. Unknown tags are dropped.
QString markupToHtml(const QString& markup);
QString markupToHtml(const std::string& markup);
