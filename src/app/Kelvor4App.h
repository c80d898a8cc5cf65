#pragma once

#include <QString>
#include <memory>

class CMainFrame;
class SingleInstance;
class QApplication;

// The application object: starts the program in a fixed order (profile and language,
// theme and command pictures, the "/version" request, the record file, first-run
// records, the shared periods, master-data caches, amount format, the completion list,
// font size), then creates the main window and shows the last used view.
class Ckelvor4App
{
public:
    struct Options
    {
        bool version = false;        // "/version" anywhere, any case
        bool quitAfterStart = false; // "--quit-after-start"
        QString base;                // "--base DIR"
        QString backupFile;          // a ".bk3" file to restore, opened from the file manager
    };

    // Reads the command line; unknown arguments are left to Qt.
    static Options parseArguments(int argc, char** argv);

    Ckelvor4App();
    ~Ckelvor4App();

    // The whole run: answers the process's exit code.
    int run(int& argc, char** argv);

    // The start-up steps up to the version request (needs no display). Answers false
    // when the base folder cannot be used.
    bool prepare(const Options& options);
    // Writes the version text into "version.htm" beside the program and prints it.
    static int writeVersion();
    // The steps after it; needs the QApplication. Answers false when the main window
    // cannot be created or the user chose to quit over a damaged book (quitChosen()).
    bool InitInstance(const Options& options);
    // A backup file the program was started with: asks whether it replaces the book and,
    // when it did, ends the program without storing anything (the next start shows it).
    void offerBackupRestore(const QString& fileName);
    bool quitChosen() const { return m_quitChosen; }

    CMainFrame* mainFrame() const { return m_frame.get(); }

private:
    std::unique_ptr<CMainFrame> m_frame;
    std::unique_ptr<SingleInstance> m_instance;
    bool m_quitChosen = false;
};
