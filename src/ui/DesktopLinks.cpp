/*
 * Turns link texts into web or mailto: URLs and opens web links through the desktop, refusing any
 * target that is not an http or https address with a host.
 */
#include "ui/DesktopLinks.h"

#include <QDesktopServices>

namespace DesktopLinks {

QUrl webUrl(const QString& target)
{
    const QString trimmed = target.trimmed();
    // fromUserInput turns a path into a file: URL; a web link is never a path.
    if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('/')) || trimmed.startsWith(QLatin1Char('~')) ||
        trimmed.startsWith(QLatin1Char('.')))
        return {};
    // fromUserInput supplies a scheme for bare host names; the scheme and host checks after it
    // then reject file:, other schemes and host-less results.
    const QUrl url = QUrl::fromUserInput(trimmed);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty())
        return {};
    return url;
}

QUrl mailUrl(const QString& address)
{
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(address.trimmed(), QUrl::DecodedMode);
    return url;
}

bool openWeb(const QString& target)
{
    const QUrl url = webUrl(target);
    // A refused target never reaches QDesktopServices, because validity is tested first.
    return url.isValid() && QDesktopServices::openUrl(url);
}

} // namespace DesktopLinks
