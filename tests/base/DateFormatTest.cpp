#include "base/DateFormat.h"

#include "BaseTestSupport.h"

#include <gtest/gtest.h>

namespace {

struct ReadCase
{
    int format;
    const char* text;
    Date expected; // unset: rejected
};

class ReadDateTest : public ::testing::TestWithParam<ReadCase>
{
};

// What the test runner and CTest show of a case: its format and text in letters, never the
// struct's raw bytes (which hold a pointer and so changed from build to build).
std::string caseName(const ::testing::TestParamInfo<ReadCase>& info)
{
    std::string name = "Format" + std::to_string(info.param.format) + "_";
    for (const char* p = info.param.text; *p; ++p) {
        const char c = *p;
        if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
            name += c;
        else if (c == '.')
            name += "Dot";
        else if (c == '-')
            name += "Dash";
        else if (c == '/')
            name += "Slash";
        else if (c == ',')
            name += "Comma";
        else if (c == ' ')
            name += "Blank";
        else
            name += "X";
    }
    if (*info.param.text == '\0')
        name += "Empty";
    return name;
}

void PrintTo(const ReadCase& c, std::ostream* out)
{
    *out << "format " << c.format << " \"" << c.text << "\"";
}

TEST_P(ReadDateTest, Reads)
{
    ScopedToday today(Date(14, 5, 2026));
    const ReadCase& c = GetParam();
    const Date got = ReadDate(c.text, c.format);
    if (!c.expected.isSet()) {
        EXPECT_FALSE(got.isSet()) << "format " << c.format << " \"" << c.text << "\" gave " << got;
        return;
    }
    EXPECT_EQ(got.day, c.expected.day) << "format " << c.format << " \"" << c.text << "\"";
    EXPECT_EQ(got.month, c.expected.month) << "format " << c.format << " \"" << c.text << "\"";
    EXPECT_EQ(got.year, c.expected.year) << "format " << c.format << " \"" << c.text << "\"";
}

// Today is 14 May 2026 in every case.
// clang-format off
INSTANTIATE_TEST_SUITE_P(DayMonthYearDot, ReadDateTest, ::testing::Values(
    // the dotted form, with today's month and year filling in
    ReadCase{0, "1.3", {1, 3, 2026}},
    ReadCase{0, "1.3.30", {1, 3, 2030}},
    ReadCase{0, "1.3.199", {1, 3, 1999}},
    ReadCase{0, "1.3.250", {1, 3, 2050}},
    ReadCase{0, "31.2.2011", {28, 2, 2011}},
    ReadCase{0, "29.2.2012", {29, 2, 2012}},
    ReadCase{0, "0.3.2011", {}},
    ReadCase{0, "1.13.2011", {}},
    ReadCase{0, "1.1.2101", {}},
    ReadCase{0, "7.", {}},                  // an empty month part is month 0
    ReadCase{0, "7.8.", {7, 8, 2026}},      // an empty year part is 0, the current year
    ReadCase{0, "7.8.0", {7, 8, 2026}},
    ReadCase{0, "7.8.150", {7, 8, 2026}},   // a three-digit year outside 190..299 is today's
    ReadCase{0, "7.8.47", {7, 8, 1947}},    // two-digit years go through the setter's window
    ReadCase{0, "7.8.46", {7, 8, 2046}},
    ReadCase{0, " 01.03.2011 ", {1, 3, 2011}},
    ReadCase{0, "1.3.20x", {}},
    ReadCase{0, "abc", {}},
    ReadCase{0, "", {}},
    ReadCase{0, "   ", {}},
    // digits only
    ReadCase{0, "5", {5, 5, 2026}},
    ReadCase{0, "31", {31, 5, 2026}},
    ReadCase{0, "32", {}},
    ReadCase{0, "0103", {1, 3, 2026}},
    ReadCase{0, "010330", {1, 3, 2030}},    // today's window: 30 is within 2026 + 20
    ReadCase{0, "010350", {1, 3, 1950}},
    ReadCase{0, "01032011", {1, 3, 2011}},
    ReadCase{0, "01031799", {}},
    ReadCase{0, "123", {}},
    ReadCase{0, "12345", {}},
    ReadCase{0, "0113", {}},
    // periods: the first day of the range
    ReadCase{0, "15.12-15.01.2011", {15, 12, 2010}},
    ReadCase{0, "15.11-15.12.2011", {15, 11, 2011}},
    ReadCase{0, "1.3.2011-31.3.2011", {1, 3, 2011}},
    ReadCase{0, "1.3-1.4", {}},             // no year anywhere: step 2 meets "3-1"
    ReadCase{0, "1-2-3", {}}), caseName);

INSTANTIATE_TEST_SUITE_P(OtherFormats, ReadDateTest, ::testing::Values(
    ReadCase{1, "01-03-2011", {1, 3, 2011}},
    ReadCase{1, "1-3", {1, 3, 2026}},
    ReadCase{1, "7", {7, 5, 2026}},
    ReadCase{1, "1-3-0", {1, 3, 2026}},
    ReadCase{1, "1/3/11", {1, 3, 2011}},
    ReadCase{1, "31-4-2011", {30, 4, 2011}},
    ReadCase{1, "010330", {}},              // no digits-only forms outside format 0
    ReadCase{2, "01/03/2011", {1, 3, 2011}},
    ReadCase{2, "1,3,2011", {1, 3, 2011}},
    ReadCase{2, "1.3.2011", {1, 3, 2011}},
    ReadCase{2, "15.12-15.01.2011", {}},    // no range form either
    ReadCase{3, "3/1", {1, 3, 2026}},
    ReadCase{3, "03/01/2011", {1, 3, 2011}},
    ReadCase{3, "3", {14, 3, 2026}},        // a missing day is today's day
    ReadCase{3, "13/1/2011", {}},
    ReadCase{4, "12-31-2010", {31, 12, 2010}},
    ReadCase{4, "2-30-2012", {29, 2, 2012}},
    ReadCase{5, "2011-03", {}},
    ReadCase{5, "2011-03-01", {1, 3, 2011}},
    ReadCase{5, "0-3-1", {1, 3, 2026}},
    ReadCase{5, "11-3-1", {1, 3, 2011}},
    ReadCase{5, "1799-3-1", {}},
    ReadCase{5, "2011/3/x", {}}), caseName);
// clang-format on

TEST(DateFormat, FormatsAllSixPatternsWithEffectiveDay)
{
    const Date d(31, 2, 2011); // shows as the 28th
    const char* expected[] = {"28.02.2011", "28-02-2011", "28/02/2011", "02/28/2011", "02-28-2011", "2011-02-28"};
    for (int format = 0; format < DateFormat::Count; ++format) {
        EXPECT_EQ(FormatDate(d, format), expected[format]) << format;
        EXPECT_EQ(FormatDate(Date(), format), "") << format;
        // What a field shows reads back as the same day.
        EXPECT_EQ(ReadDate(FormatDate(Date(5, 7, 1999), format), format), Date(5, 7, 1999)) << format;
    }
    EXPECT_EQ(FormatDate(Date(1, 1, 1850), 0), "01.01.1850");
}

TEST(DateFormat, CurrentFormatIsGlobal)
{
    ScopedToday today(Date(14, 5, 2026));
    SetDateFormat(3);
    EXPECT_EQ(GetDateFormat(), 3);
    EXPECT_EQ(FormatDate(Date(1, 3, 2011)), "03/01/2011");
    EXPECT_EQ(ReadDate("3/1/2011"), Date(1, 3, 2011));
    SetDateFormat(17); // out of range reads as 0
    EXPECT_EQ(GetDateFormat(), 0);
    EXPECT_EQ(FormatDate(Date(1, 3, 2011)), "01.03.2011");
    SetDateFormat(0);
}

TEST(DateFormat, FromShortDatePattern)
{
    const std::pair<const char*, int> cases[] = {
        {"dd.MM.yyyy", 0}, {"d.M.yyyy", 0},   {"dd-MM-yyyy", 1}, {"dd/MM/yyyy", 2}, {"M/d/yyyy", 3}, {"MM.dd.yyyy", 3},
        {"MM-dd-yyyy", 4}, {"yyyy-MM-dd", 5}, {"YYYY/MM/DD", 5}, {"y/m", 0},        {"", 0},
    };
    for (const auto& [pattern, format] : cases)
        EXPECT_EQ(dateFormatFromPattern(pattern), format) << pattern;
}

} // namespace
