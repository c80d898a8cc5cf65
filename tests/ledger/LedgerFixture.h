#pragma once

#include "../support/TestBook.h"
#include "ledger/LedgerSession.h"
#include "store/Stammdaten.h"
#include "store/StandardBuchung.h"
#include "store/Waehrung.h"

#include <gtest/gtest.h>
#include <string>

// Records every message and answers from a script (the box's default when the script is
// empty), so a test can see which questions were asked in which order.
using ScriptedSink = testbook::RecordingSink;

// Reports a record the book could not write or read as a failure of the running test.
struct GtestCheck
{
    static void failed(const std::string& what) { ADD_FAILURE() << what; }
};

// A small book of its own in a fresh base folder: today 15.03.2024, German texts,
// dates "dd.mm.yyyy", amounts with "," and EUR, current period March 2024.
class LedgerBook : public ::testing::Test, public testbook::BookRecords<GtestCheck>
{
protected:
    void SetUp() override
    {
        m_dir = testbook::makeTempFolder("zaldero-ledger");
        ASSERT_FALSE(m_dir.empty());
        testbook::openBook(m_dir, Date(15, 3, 2024), &sink, testbook::Formats::German);
        LedgerSession::reset();
    }
    void TearDown() override
    {
        LedgerSession::reset();
        testbook::closeBook(m_dir);
    }

    std::string m_dir;
    ScriptedSink sink;
};
