#pragma once

// A book for the online banking tests: German texts, today 15.12.2026 (the mock bank's
// statements are of early December 2026), a booking account, a person, income and expense
// categories, and helpers that make bank accounts and turnovers.

#include "../support/TestBook.h"
#include "banking/BankingItem.h"
#include "banking/BankingKonto.h"
#include "banking/Regel.h"
#include "banking/TurnoverStore.h"
#include "banking/fints/HbciKonto.h"
#include "ledger/LedgerSession.h"
#include "store/Stammdaten.h"

#include <gtest/gtest.h>

struct BankingGtestCheck
{
    static void failed(const std::string& what) { ADD_FAILURE() << what; }
};

class BankingBook : public ::testing::Test, public testbook::BookRecords<BankingGtestCheck>
{
protected:
    void SetUp() override
    {
        m_dir = testbook::makeTempFolder("zaldero-banking");
        ASSERT_FALSE(m_dir.empty());
        testbook::openBook(m_dir, Date(15, 12, 2026), &sink, testbook::Formats::German);
        CStammdaten().SetWaehrung("EUR");
        LedgerSession::reset();
        giro = addAccount("Girokonto");
        cash = addAccount("Bargeld");
        person = addPerson("Anna");
        salary = addCategory("Gehalt", 1);
        rent = addCategory("Miete", 2);
        fees = addCategory("Gebühren", 2);
    }
    void TearDown() override
    {
        LedgerSession::reset();
        testbook::closeBook(m_dir);
    }

    // A FinTS account with complete access data (no PIN kept, no system id).
    uint32_t addBankAccount(const std::string& url = "https://bank.invalid/fints", const std::string& name = "Giro")
    {
        CHbciKonto konto;
        konto.bankCode = "12030000";
        konto.accountNumber = "1234567";
        konto.userId = "tester";
        konto.url = url;
        konto.hbciVersion = 300;
        CBankingKonto account;
        account.m_kind = BankKind::Hbci;
        account.m_name = name;
        account.m_fetchFrom = Date(1, 12, 2026);
        TurnoverStore::SaveHbciParams(account, konto);
        EXPECT_TRUE(account.Add());
        return account.m_id;
    }
    uint32_t addTurnover(uint32_t bankAccount, const Date& date, int32_t amount, const std::string& purpose,
                         const std::string& name = {}, int32_t fee = 0, const std::string& currency = "EUR")
    {
        CBankingItem item;
        item.m_bankAccount = bankAccount;
        item.m_date = date;
        item.m_amount = amount;
        item.m_fee = fee;
        item.m_currency = currency;
        item.m_purpose = purpose;
        item.m_counterName = name;
        item.m_new = 1;
        EXPECT_TRUE(item.Add());
        return item.m_id;
    }
    static CBankingItem turnover(uint32_t id)
    {
        CBankingItem item;
        EXPECT_TRUE(item.Read(id));
        return item;
    }
    // A rule that books with the book's account, person and the given category.
    CRegel bookingRule(const std::string& name, uint32_t category)
    {
        CRegel rule;
        rule.m_name = name;
        rule.m_account = giro;
        rule.m_person = person;
        rule.m_category = category;
        return rule;
    }

    std::string m_dir;
    testbook::RecordingSink sink;
    uint32_t giro = 0, cash = 0, person = 0, salary = 0, rent = 0, fees = 0;
};
