#pragma once

// A book of its own for the widget tests of the bookkeeping views: a fresh base folder,
// today 15.03.2024, German texts, "dd.mm.yyyy", amounts with "," and EUR, the current
// period March 2024. Message boxes are answered through CUniBoxDlg's seam and every text
// shown is recorded in order.

#include "../support/TestBook.h"
#include "base/Cp1252.h"
#include "ledger/AutoNotes.h"
#include "ledger/LedgerSession.h"
#include "store/Stammdaten.h"
#include "store/StandardBuchung.h"
#include "ui/Theme.h"
#include "ui/dialogs/UniBoxDlg.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <functional>
#include <string>
#include <vector>

// Shows every message through the message box (whose seam answers it in tests) and keeps
// the texts, so a test can check which messages came in which order.
class RecordingBoxSink : public testbook::RecordingSink
{
protected:
    int fallbackAnswer(const std::string& text, unsigned style) override
    {
        return CUniBoxDlg::ShowMessage(text, style);
    }
};

class LedgerUiBook : public testbook::BookRecords<testbook::Unchecked>
{
public:
    LedgerUiBook()
    {
        m_dir = testbook::makeTempFolder("zaldero-ledgerui");
        testbook::openBook(m_dir, Date(15, 3, 2024), &sink, testbook::Formats::German);
        Theme::init();
        CUniBoxDlg::clearAnswers();
        LedgerSession::reset();
        startWatchdog();
    }
    ~LedgerUiBook()
    {
        CUniBoxDlg::clearAnswers();
        LedgerSession::reset();
        testbook::closeBook(m_dir);
    }

    std::string m_dir;
    RecordingBoxSink sink;
    // The class of a dialog that stayed up with nobody to close it (closed by the
    // watchdog so that the test fails instead of hanging); empty when none did.
    QString stuckDialog;

private:
    void startWatchdog()
    {
        m_watchdog.setInterval(200);
        QObject::connect(&m_watchdog, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || modal != m_lastModal) {
                m_lastModal = modal;
                m_ticks = 0;
                return;
            }
            if (++m_ticks > 40) {
                stuckDialog = QString::fromLatin1(modal->metaObject()->className());
                if (auto* dialog = qobject_cast<QDialog*>(modal))
                    dialog->reject();
                m_ticks = 0;
            }
        });
        m_watchdog.start();
    }
    QTimer m_watchdog;
    QPointer<QWidget> m_lastModal;
    int m_ticks = 0;
};

// Runs action on the next modal dialog of type T once it shows (the code under test
// opens it with exec()). Polls the event loop; gives up after a few seconds.
// notThis: a dialog still up that is not meant (it may be gone and its successor take its
// address, so it is tracked by QPointer).
template <typename T>
void onNextDialog(std::function<void(T*)> action, QWidget* notThis = nullptr)
{
    auto* timer = new QTimer;
    timer->setInterval(20);
    auto tries = std::make_shared<int>(0);
    QPointer<QWidget> previous(notThis);
    const bool hadPrevious = notThis != nullptr;
    QObject::connect(timer, &QTimer::timeout, [timer, action, tries, previous, hadPrevious] {
        auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        const bool isPrevious = hadPrevious && previous && static_cast<QWidget*>(previous) == dialog;
        if (dialog && !isPrevious && dialog->isVisible()) {
            timer->stop();
            timer->deleteLater();
            // As on a desktop, the dialog that comes up is the active window, so focus
            // moves (Tab selecting a field's text) behave as the user sees them.
            QApplication::setActiveWindow(dialog);
            action(dialog);
            return;
        }
        if (++*tries > 250) {
            timer->stop();
            timer->deleteLater();
            if (QWidget* stuck = QApplication::activeModalWidget()) {
                if (auto* d = qobject_cast<QDialog*>(stuck))
                    d->reject();
            }
        }
    });
    timer->start();
}

// The widget the user's keys reach: the focus widget of the dialog on top (the offscreen
// platform activates windows late, so the application's focus can lag behind).
inline QWidget* keyTarget()
{
    if (QWidget* modal = QApplication::activeModalWidget()) {
        if (QWidget* focus = modal->focusWidget())
            return focus;
        return modal;
    }
    return QApplication::focusWidget();
}
// Types text into the widget with the focus.
inline void typeText(const QString& text)
{
    QTest::keyClicks(keyTarget(), text);
}
inline void pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(keyTarget(), key, modifiers);
}

inline QString qs(const std::string& ansi)
{
    return QString::fromStdString(cp1252ToUtf8(ansi));
}
