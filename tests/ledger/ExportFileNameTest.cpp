/*
 * Checks ExportFileName on the LedgerBook fixture, here named ExportNames. periodStamp turns a
 * Period into a year-first stamp, make joins a name, stamp and extension, and backupName builds a
 * backup name from a local time.
 */
#include "ledger/ExportFileName.h"

#include "LedgerFixture.h"

namespace {

using ExportNames = LedgerBook;

// A saved file says what it holds and when, year first so that names sort by time.
TEST_F(ExportNames, PeriodStamps)
{
    // A whole month gives YYYY-MM and a whole year YYYY. Whole years give YYYY-YYYY, any other
    // range both dates joined by bis, and an open end only its start after ab.
    struct Case
    {
        Period period;
        bool openEnd;
        const char* stamp;
    };
    const Case cases[] = {
        {Period::month(1, 2026), false, "2026-01"},
        {Period::month(2, 2024), false, "2024-02"},   // ends on the 29th of a leap year
        {Period::year(2025), false, "2025"},
        {Period(Date(1, 1, 2024), Date(31, 12, 2025)), false, "2024-2025"},
        {Period(Date(5, 1, 2026), Date(10, 2, 2026)), false, "2026-01-05 bis 2026-02-10"},
        {Period(Date(5, 1, 2026), Date(31, 1, 2026)), false, "2026-01-05 bis 2026-01-31"},
        {Period(Date(1, 3, 2024), Date(31, 3, 2024)), true, "ab 2024-03-01"},
    };
    for (const Case& c : cases) {
        Period p = c.period;
        p.setOpenEnd(c.openEnd);
        EXPECT_EQ(ExportFileName::periodStamp(p), c.stamp);
    }
}

TEST_F(ExportNames, NamesHoldNoCharacterAFileNameCannot)
{
    // make puts a space only before a non-empty stamp and turns / : * ? into -, keeping spaces.
    EXPECT_EQ(ExportFileName::make("Buchungen", "2026-01", "pdf"), "Buchungen 2026-01.pdf");
    EXPECT_EQ(ExportFileName::make("Giro/Bar: A*B?", "", "csv"), "Giro-Bar- A-B-.csv");
    std::tm local{};
    local.tm_year = 2026 - 1900;
    local.tm_mon = 0;
    local.tm_mday = 5;
    local.tm_hour = 9;
    local.tm_min = 7;
    EXPECT_EQ(ExportFileName::backupName(local), "zaldero4 2026-01-05 09-07.bk3");
}

} // namespace
