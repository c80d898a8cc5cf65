#pragma once

// A book of its own for the widget tests of the bookkeeping views: a fresh base folder,
// today 15.03.2024, German texts, "dd.mm.yyyy", amounts with "," and EUR, the current
// period March 2024. Message boxes are answered through CUniBoxDlg's seam and every text
// shown is recorded in order.

#include "base/Amount.h"
#include "base/Cp1252.h"
#include "base/DateFormat.h"
#include "base/Folders.h"
#include "base/Language.h"
#include "base/MessageSink.h"
#include "base/StringTable.h"
#include "ledger/AutoNotes.h"
#include "ledger/LedgerSession.h"
#include "store/Buchung.h"
#include "store/Gruppen.h"
#include "store/Konto.h"
#include "store/MasterData.h"
#include "store/Person.h"
#include "store/Stammdaten.h"
#include "store/StandardBuchung.h"
#include "store/VarBase.h"
#include "ui/Theme.h"
#include "ui/UniBoxDlg.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// Shows every message through the message box (whose seam answers it in tests) and keeps
// the texts, so a test can check which messages came in which order.
class RecordingBoxSink : public MessageSink
{
public:
    int showMessage(const std::string& text, unsigned style) override
    {
        texts.push_back(text);
        styles.push_back(style);
        return CUniBoxDlg::ShowMessage(text, style);
    }
    // The ids among candidates whose texts were shown, in the order shown.
    std::vector<int> shownIds(std::initializer_list<int> candidates) const
    {
        std::vector<int> ids;
        for (const std::string& t : texts) {
            for (int id : candidates) {
                if (t == LoadText(id))
                    ids.push_back(id);
            }
        }
        return ids;
    }
    void clear()
    {
        texts.clear();
        styles.clear();
    }
    std::vector<std::string> texts;
    std::vector<unsigned> styles;
};

class LedgerUiBook
{
public:
    LedgerUiBook()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "zaldero-ledgerui-XXXXXX").string();
        if (::mkdtemp(pattern.data()))
            m_dir = pattern;
        SetBaseFolder(m_dir);
        GetGlobalBase().SetFileName(GetDataPath("kelvor4.vdt"));
        Clock::setToday(Date(15, 3, 2024));
        SetLanguage(Language::German);
        SetDateFormat(DateFormat::DayMonthYearDot);
        SetAmountFormat(AmountFormat{",", "EUR"});
        Theme::init();
        setMessageSink(&sink);
        CUniBoxDlg::clearAnswers();
        GetMasterData() = MasterData();
        LedgerSession::reset();
        startWatchdog();
    }
    ~LedgerUiBook()
    {
        CUniBoxDlg::clearAnswers();
        LedgerSession::reset();
        GetGlobalBase().DeleteFile();
        GetGlobalBase().SetFileName("daten.vdt");
        GetMasterData() = MasterData();
        setMessageSink(nullptr);
        Clock::setToday(Date());
        resetBaseFolder();
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }

    uint32_t addAccount(const std::string& name, int32_t opening = 0, int symbol = 9)
    {
        CKonto k;
        k.m_name = name;
        k.m_openingBalance = opening;
        k.m_symbol = symbol;
        k.Add();
        GetMasterData().accounts.put(k);
        return k.m_id;
    }
    uint32_t addPerson(const std::string& name)
    {
        CPerson p;
        p.m_name = name;
        p.Add();
        GetMasterData().persons.put(p);
        return p.m_id;
    }
    uint32_t addCategory(const std::string& name, int kind, uint32_t parent = 0, const std::string& note = {})
    {
        CGruppen g;
        g.m_name = name;
        g.m_kind = kind;
        g.m_parent = parent;
        g.m_defaultNote = note;
        g.Add();
        GetMasterData().categories.rebuild();
        return g.m_id;
    }
    uint32_t addBooking(const Date& date, int kind, uint32_t account, int32_t amount, const std::string& note = {},
                        uint32_t target = 0, uint32_t category = 0, uint32_t person = 0)
    {
        CBuchung b;
        b.m_date = date;
        b.m_kind = kind;
        b.m_account = account;
        b.m_targetAccount = target;
        b.m_amount = amount;
        b.m_note = note;
        b.m_category = category;
        b.m_person = person;
        b.markEnteredByHand();
        b.Add();
        return b.m_id;
    }
    static CBuchung load(uint32_t id)
    {
        CBuchung b;
        b.Read(id);
        return b;
    }
    static bool exists(uint32_t id)
    {
        CBuchung b;
        return b.Read(id);
    }
    // Every booking in the book, in store order.
    static std::vector<CBuchung> allBookings()
    {
        std::vector<CBuchung> all;
        CBuchung b;
        while (b.Next())
            all.push_back(b);
        return all;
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
