#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <string>

class QLocalServer;

// One program per book: the first program on a book listens on a local socket named after
// the book's folder (and the user), and a second start on the same book asks it to show its
// window instead of opening the book a second time, where each window would show the other's
// changes only after a restart. Other books, and other users, have other names.
class SingleInstance : public QObject
{
public:
    explicit SingleInstance(QObject* parent = nullptr);

    // The socket name of the book below baseFolder.
    static QString serverName(const std::string& baseFolder);
    // Asks a program running on that book to bring its window to the front; true when one
    // answered (this start should then end).
    static bool showRunning(const QString& name, int timeoutMs = 1500);

    // Listens under name; onShow runs (on this thread) whenever another start asks. A name
    // left behind by a crashed program is taken over. False when another live program holds it.
    bool listen(const QString& name, std::function<void()> onShow);

private:
    QLocalServer* m_server = nullptr;
    std::function<void()> m_onShow;
};
