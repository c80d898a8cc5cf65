#include "ui/MailClient.h"

#include <QProcess>
#include <QTimer>
#include <QUrl>
#include <memory>

namespace {

constexpr int MaxAttachments = 5;
constexpr int MaxSubject = 255;
// xdg-email's exit code when no tool to compose a mail was found.
constexpr int NoToolExitCode = 3;
// How long xdg-email may run before the mail program counts as opened.
constexpr int OpenedAfterMs = 4000;

QString& programName()
{
    static QString name;
    return name;
}

} // namespace

namespace MailClient {

void setProgram(const QString& program)
{
    programName() = program;
}

void sendMail(const QStringList& attachments, const QString& recipient, const QString& subject, const QString& body,
              std::function<void(Result)> done)
{
    QStringList arguments{QStringLiteral("--utf8")};
    if (!subject.isEmpty()) {
        arguments << QStringLiteral("--subject") << subject.left(MaxSubject);
    }
    if (!body.isEmpty()) {
        arguments << QStringLiteral("--body") << body;
    }
    for (const QString& attachment : attachments.mid(0, MaxAttachments)) {
        arguments << QStringLiteral("--attach") << attachment;
    }
    if (!recipient.trimmed().isEmpty()) {
        QUrl address;
        address.setScheme(QStringLiteral("mailto"));
        address.setPath(recipient.trimmed());
        arguments << address.toString(QUrl::FullyEncoded);
    }

    // No parent: a process object destroyed with the application would kill xdg-email and
    // with it a mail program it still waits for. It deletes itself when xdg-email ends.
    auto* process = new QProcess;
    auto answered = std::make_shared<bool>(false);
    auto answer = [process, answered, done](Result result) {
        if (*answered) {
            return;
        }
        *answered = true;
        if (done) {
            done(result);
        }
    };
    QObject::connect(process, &QProcess::finished, process,
                     [process, answer](int exitCode, QProcess::ExitStatus status) {
                         if (status != QProcess::NormalExit) {
                             answer(Result::Failed);
                         } else if (exitCode == 0) {
                             answer(Result::Opened);
                         } else {
                             answer(exitCode == NoToolExitCode ? Result::NoMailProgram : Result::Failed);
                         }
                         process->deleteLater();
                     });
    QObject::connect(process, &QProcess::errorOccurred, process, [process, answer](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            answer(Result::NoMailProgram);
            process->deleteLater();
        }
    });
    QTimer::singleShot(OpenedAfterMs, process, [answer] { answer(Result::Opened); });
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->start(programName().isEmpty() ? QStringLiteral("xdg-email") : programName(), arguments);
}

} // namespace MailClient
