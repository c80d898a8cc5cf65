#pragma once

#include <QApplication>

// The program's application object: the edge of the event loop. Memory that runs out while
// an event is handled (a huge file read by a command, a list built too large) ends that
// command with a message instead of ending the program: every record written before stays
// in the book, and the user can go on or save a backup.
class GuardedApplication : public QApplication
{
public:
    GuardedApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};
