#pragma once

#include "banking/transfer/DataTransfer.h"

#include <QDialog>
#include <memory>
#include <thread>

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTimer;

// "Daten übernehmen": carries the data of an earlier version over into this book. The
// user picks the generation and the old program folder (found ones are offered, any other
// can be typed or chosen), then "Starten" runs the transfer on a worker thread while a
// progress bar follows it. The dialog closes by itself when the worker ends; "Abbrechen"
// while it runs asks the worker to stop and waits for it. Until the worker has ended the
// dialog touches neither the record store nor the settings.
class CDatenUebernahmeDlg : public QDialog
{
    Q_OBJECT

public:
    enum class Mode
    {
        Command, // from the options: asks before it overwrites, rolls back when stopped
        Startup, // the offer at start: the book is new, a stop keeps what was carried over
    };

    CDatenUebernahmeDlg(Mode mode, QWidget* parent = nullptr, int generation = DataTransfer::Generation23);
    ~CDatenUebernahmeDlg() override;

    // After the dialog: whether a transfer ran, and how it ended.
    bool transferRan() const { return m_ran; }
    const DataTransfer::Result& result() const { return m_result; }

    // Tests and screenshots: the pause between groups of records (the default lets a person
    // follow the progress).
    static void setPauseMs(int ms);
    // Test seam: the folder the next "Durchsuchen..." answers ("" = cancelled).
    static void setNextFolder(const QString& folder);

public slots:
    void start();
    void reject() override;

private:
    void fillFolders();
    void poll();
    void browse();
    int generation() const;

    Mode m_mode;
    QRadioButton* m_version1;
    QRadioButton* m_version23;
    QComboBox* m_folder;
    QPushButton* m_browse;
    QPushButton* m_start;
    QLabel* m_runningLabel;
    QProgressBar* m_progress;
    QTimer* m_timer;
    DataTransfer::Control m_control;
    DataTransfer::Result m_result;
    std::unique_ptr<std::thread> m_worker;
    std::atomic<bool> m_workerDone{false};
    bool m_ran = false;
};
