/*
 * Keeps one program per book through a named local socket. serverName builds the name from the
 * book folder and the user id; showRunning connects as a client and sends a one-line request;
 * listen takes the name as server and answers that request by running the stored callback. A start
 * calls showRunning first and listens only when nothing answered. Both sides share the request and
 * answer constants, so the bytes must match exactly.
 */
#include "app/SingleInstance.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <unistd.h>

namespace {

// The trailing newline ends the line that the server waits for with canReadLine and that the
// client reads up to.
const QByteArray ShowRequest = QByteArrayLiteral("show\n");
const QByteArray ShowAnswer = QByteArrayLiteral("shown\n");

} // namespace

SingleInstance::SingleInstance(QObject* parent) : QObject(parent) {}

QString SingleInstance::serverName(const std::string& baseFolder)
{
    const QString folder = QString::fromStdString(baseFolder);
    // canonicalFilePath resolves links and relative parts, so two paths to one folder give one
    // name; it is empty for a folder that does not exist, hence the absolute path.
    QString canonical = QFileInfo(folder).canonicalFilePath();
    if (canonical.isEmpty())
        canonical = QFileInfo(folder).absoluteFilePath();
    // The first 20 hex characters (10 bytes) of the SHA-256 keep the name short and free of path
    // characters; the user id keeps users apart.
    const QByteArray hash = QCryptographicHash::hash(canonical.toUtf8(), QCryptographicHash::Sha256).toHex().left(20);
    return QStringLiteral("zaldero-book-%1-%2").arg(static_cast<qulonglong>(getuid())).arg(QString::fromLatin1(hash));
}

bool SingleInstance::showRunning(const QString& name, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    // flush() writes at once, so there is nothing left for waitForBytesWritten to wait for.
    socket.write(ShowRequest);
    socket.flush();
    // Only a program of ours answers; a stale or foreign socket does not.
    QByteArray answer;
    // The reply may come in pieces, so reading goes on until a newline arrives or a wait times
    // out. A reply with more after its newline does not equal ShowAnswer and counts as no answer.
    while (!answer.contains('\n') && socket.waitForReadyRead(timeoutMs))
        answer += socket.readAll();
    return answer == ShowAnswer;
}

bool SingleInstance::listen(const QString& name, std::function<void()> onShow)
{
    m_onShow = std::move(onShow);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(name)) {
        // listen fails when the name is taken; a probe connection tells a live holder from a
        // socket left behind.
        QLocalSocket probe;
        probe.connectToServer(name);
        if (probe.waitForConnected(200))
            return false;
        // Deletes the stale name so the second listen can take it.
        QLocalServer::removeServer(name);
        if (!m_server->listen(name))
            return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        // One signal may stand for several pending connections, so all of them are taken.
        while (QLocalSocket* socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                // readyRead may fire before the whole line is there; a later readyRead tries
                // again.
                if (!socket->canReadLine())
                    return;
                if (socket->readLine() == ShowRequest) {
                    socket->write(ShowAnswer);
                    socket->flush();
                    if (m_onShow)
                        m_onShow();
                }
                // Any other line also ends the connection, unanswered.
                socket->disconnectFromServer();
            });
        }
    });
    return true;
}
