#pragma once

#include "base/Amount.h"
#include "base/DateFormat.h"
#include "base/Folders.h"
#include "base/Language.h"
#include "base/MessageSink.h"
#include "base/StringTable.h"
#include "ledger/LedgerSession.h"
#include "store/Buchung.h"
#include "store/Gruppen.h"
#include "store/Konto.h"
#include "store/MasterData.h"
#include "store/Person.h"
#include "store/Stammdaten.h"
#include "store/StandardBuchung.h"
#include "store/VarBase.h"
#include "store/Waehrung.h"

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

// Records every message and answers from a script (the box's default when the script is
// empty), so a test can see which questions were asked in which order.
class ScriptedSink : public MessageSink
{
public:
    int showMessage(const std::string& text, unsigned style) override
    {
        texts.push_back(text);
        styles.push_back(style);
        if (answers.empty())
            return defaultAnswer(style);
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }
    // The string-table ids of the texts shown, as far as they are ledger texts.
    bool shown(int id) const
    {
        const std::string text = LoadText(id);
        for (const std::string& t : texts) {
            if (t == text)
                return true;
        }
        return false;
    }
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
};

// A small book of its own in a fresh base folder: today 15.03.2024, German texts,
// dates "dd.mm.yyyy", amounts with "," and EUR, current period March 2024.
class LedgerBook : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "zaldero-ledger-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
        SetBaseFolder(m_dir);
        GetGlobalBase().SetFileName(GetDataPath("kelvor4.vdt"));
        Clock::setToday(Date(15, 3, 2024));
        SetLanguage(Language::German);
        SetDateFormat(DateFormat::DayMonthYearDot);
        SetAmountFormat(AmountFormat{",", "EUR"});
        setMessageSink(&sink);
        GetMasterData() = MasterData();
        LedgerSession::reset();
    }
    void TearDown() override
    {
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
        EXPECT_TRUE(k.Add());
        GetMasterData().accounts.put(k);
        return k.m_id;
    }
    uint32_t addPerson(const std::string& name)
    {
        CPerson p;
        p.m_name = name;
        EXPECT_TRUE(p.Add());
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
        EXPECT_TRUE(g.Add());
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
        EXPECT_TRUE(b.Add());
        return b.m_id;
    }
    uint32_t addStandingOrder(const Date& next, int interval, int kind, uint32_t account, int32_t amount,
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
        EXPECT_TRUE(b.Add());
        return b.m_id;
    }
    static CBuchung load(uint32_t id)
    {
        CBuchung b;
        EXPECT_TRUE(b.Read(id)) << id;
        return b;
    }
    static bool exists(uint32_t id)
    {
        CBuchung b;
        return b.Read(id);
    }

    std::string m_dir;
    ScriptedSink sink;
};
