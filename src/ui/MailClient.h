#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// Hands a message to the user's own mail program through the desktop's xdg-email, which
// opens its compose window with the recipient, subject, body and attachments filled in. The
// program never sends anything itself: the user reviews and sends in the mail program.
namespace MailClient {

enum class Result
{
    Opened,        // the mail program took the message
    NoMailProgram, // no mail program is set up (or xdg-email itself is missing)
    Failed,        // xdg-email refused (an attachment it could not read, ...)
};

// Starts xdg-email and answers at once; `done` runs on the event loop when the outcome is
// known: the exit code of xdg-email, or Opened when the mail program is still open after a
// few seconds (xdg-email waits for some mail programs until they close). Attachments beyond
// five and a subject beyond 255 characters are left out. A recipient is passed as a mailto
// address, so that no text of it can be taken for an option.
void sendMail(const QStringList& attachments, const QString& recipient, const QString& subject, const QString& body,
              std::function<void(Result)> done);

// The program started instead of xdg-email (tests put a fake one in place); empty restores it.
void setProgram(const QString& program);

} // namespace MailClient
