#pragma once

#include <QString>
#include <QUrl>

// The one way the program opens a web page or a new mail for the user: through the desktop
// (QDesktopServices), and only for addresses that cannot start a program. Link targets come
// from texts that may carry outside data (bank messages, the update server's reply), so a
// web link must be http or https and a mail link becomes a plain mailto: address.
namespace DesktopLinks {

// The web address a link text names ("www.example.org" reads as http), or an invalid URL
// when it names anything but an http or https address on a host (files, other schemes).
QUrl webUrl(const QString& target);

// The mailto: URL of an address; a "?" or "&" in it stays part of the address, so a link
// cannot add headers or attachments to the mail.
QUrl mailUrl(const QString& address);

// Opens what webUrl answers with the desktop's browser; false when the target was refused
// or the desktop could not open it.
bool openWeb(const QString& target);

} // namespace DesktopLinks
