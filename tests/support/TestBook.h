#pragma once

// A book of its own for tests of the core and of the widgets: a fresh base folder, a fixed
// "today", German texts, and helpers that put records into it. Free of Qt and of any test
// framework, so GoogleTest fixtures and QTest fixtures share it; a fixture says through a
// check policy how a record that could not be written or read is reported.

#include "base/Amount.h"
#include "base/Date.h"
#include "base/DateFormat.h"
#include "base/Folders.h"
#include "base/Language.h"
#include "base/MessageSink.h"
#include "base/StringTable.h"
#include "store/Buchung.h"
#include "store/Gruppen.h"
#include "store/Konto.h"
#include "store/MasterData.h"
#include "store/Person.h"
#include "store/VarBase.h"

#include <cstdint>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <system_error>
#include <vector>

namespace testbook {

// Keeps every text shown, in order, and answers from a script; once the script is used
// up, fallbackAnswer decides (the box's default unless a sink says otherwise).
class RecordingSink : public MessageSink
{
public:
    int showMessage(const std::string& text, unsigned style) override
    {
        texts.push_back(text);
        styles.push_back(style);
        if (answers.empty())
            return fallbackAnswer(text, style);
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }
    // Whether the string-table text id was shown.
    bool shown(int id) const
    {
        const std::string text = LoadText(id);
        for (const std::string& t : texts) {
            if (t == text)
                return true;
        }
        return false;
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
        answers.clear();
    }

    std::vector<std::string> texts;
    std::vector<unsigned> styles;
    std::deque<int> answers;

protected:
    virtual int fallbackAnswer(const std::string& /*text*/, unsigned style) { return defaultAnswer(style); }
};

// A fresh folder under the temporary folder whose name starts with prefix; empty when none
// could be made.
inline std::string makeTempFolder(const std::string& prefix)
{
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (!::mkdtemp(pattern.data()))
        return {};
    return pattern;
}

enum class Formats
{
    Untouched, // the store's own defaults
    German,    // "dd.mm.yyyy", amounts with "," and EUR
};

// Points the program at a book in dir: its base folder, "kelvor4.vdt" in it, today, German
// texts, the sink for messages and empty master data.
inline void openBook(const std::string& dir, const Date& today, MessageSink* sink, Formats formats)
{
    SetBaseFolder(dir);
    GetGlobalBase().SetFileName(GetDataPath("kelvor4.vdt"));
    Clock::setToday(today);
    SetLanguage(Language::German);
    if (formats == Formats::German) {
        SetDateFormat(DateFormat::DayMonthYearDot);
        SetAmountFormat(AmountFormat{",", "EUR"});
    }
    setMessageSink(sink);
    GetMasterData() = MasterData();
}

// Undoes openBook and removes dir with everything the test left in it.
inline void closeBook(const std::string& dir)
{
    GetGlobalBase().DeleteFile();
    GetGlobalBase().SetFileName("daten.vdt");
    GetMasterData() = MasterData();
    setMessageSink(nullptr);
    Clock::setToday(Date());
    resetBaseFolder();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

// Check policy that lets a failed write or read pass unreported.
struct Unchecked
{
    static void failed(const std::string& /*what*/) {}
};

// Record helpers of a test book. Check::failed(what) is called for a record that could not
// be added or read.
template <typename Check>
class BookRecords
{
public:
    static uint32_t addAccount(const std::string& name, int32_t opening = 0, int symbol = 9)
    {
        CKonto k;
        k.m_name = name;
        k.m_openingBalance = opening;
        k.m_symbol = symbol;
        if (!k.Add())
            Check::failed("account \"" + name + "\" not added");
        GetMasterData().accounts.put(k);
        return k.m_id;
    }
    static uint32_t addPerson(const std::string& name)
    {
        CPerson p;
        p.m_name = name;
        if (!p.Add())
            Check::failed("person \"" + name + "\" not added");
        GetMasterData().persons.put(p);
        return p.m_id;
    }
    static uint32_t addCategory(const std::string& name, int kind, uint32_t parent = 0, const std::string& note = {})
    {
        CGruppen g;
        g.m_name = name;
        g.m_kind = kind;
        g.m_parent = parent;
        g.m_defaultNote = note;
        if (!g.Add())
            Check::failed("category \"" + name + "\" not added");
        GetMasterData().categories.rebuild();
        return g.m_id;
    }
    static uint32_t addBooking(const Date& date, int kind, uint32_t account, int32_t amount,
                               const std::string& note = {}, uint32_t target = 0, uint32_t category = 0,
                               uint32_t person = 0)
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
        if (!b.Add())
            Check::failed("booking \"" + note + "\" not added");
        return b.m_id;
    }
    static uint32_t addStandingOrder(const Date& next, int interval, int kind, uint32_t account, int32_t amount,
                                     const std::string& note = {}, const Date& end = Date())
    {
        CBuchung b;
        b.m_standingOrder = 1;
        b.m_nextDue = next;
        b.m_endDate = end;
        b.m_interval = interval;
        b.m_kind = kind;
        b.m_account = account;
        b.m_amount = amount;
        b.m_note = note;
        if (!b.Add())
            Check::failed("standing order \"" + note + "\" not added");
        return b.m_id;
    }
    static CBuchung load(uint32_t id)
    {
        CBuchung b;
        if (!b.Read(id))
            Check::failed("booking " + std::to_string(id) + " not read");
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
};

} // namespace testbook
