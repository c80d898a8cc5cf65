#include "UiText.h"

#include "ListRowMarkup.h"
#include "base/Cp1252.h"
#include "base/StringTable.h"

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
    return fromAnsi(Translate(utf8ToCp1252(german)));
}

QString idText(int id)
{
    return fromAnsi(LoadText(id));
}

QString plainText(const QString& markup)
{
    QString text = markup;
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
