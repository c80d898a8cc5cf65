// The text layer under the bank file imports: amounts, dates, records and encodings in the
// forms banks write them, including the forms that a naive reader gets wrong.

#include "banking/csvimport/CsvText.h"
#include "base/Cp1252.h"

#include <gtest/gtest.h>

using namespace CsvText;

TEST(CsvText, ReadsAmountForms)
{
    struct Case
    {
        const char* text;
        DecimalMark mark;
        int64_t cents;
        const char* currency;
    };
    const Case cases[] = {
        // The later of "," and "." is the decimal mark unless the file says otherwise.
        {"1.234,56 EUR", DecimalMark::Auto, 123456, "EUR"},
        {"EUR 1,234.56", DecimalMark::Auto, 123456, "EUR"},
        {"1234,56", DecimalMark::Auto, 123456, ""},
        {"-0,50", DecimalMark::Auto, -50, ""},
        {"12,5", DecimalMark::Auto, 1250, ""},
        {"100", DecimalMark::Auto, 10000, ""},
        {"+12", DecimalMark::Comma, 1200, ""},
        // In a file with decimal commas a lone point groups thousands.
        {"-1.001", DecimalMark::Comma, -100100, ""},
        {"-1.001", DecimalMark::Auto, -100, ""},
        {"1,234.56", DecimalMark::Point, 123456, ""},
        {"1 234,56", DecimalMark::Comma, 123456, ""},
        {"12345", DecimalMark::Cents, 12345, ""},
        {"-2599", DecimalMark::Cents, -2599, ""},
        {"12,00-", DecimalMark::Comma, -1200, ""},
        {"(12.00)", DecimalMark::Point, -1200, ""},
        {"\x80 7,90", DecimalMark::Comma, 790, ""},
        {"21474836,48", DecimalMark::Comma, 2147483648LL, ""}, // read in 64 bits; callers refuse it
    };
    for (const Case& c : cases) {
        const Amount a = readAmount(c.text, c.mark);
        EXPECT_TRUE(a.valid) << c.text;
        EXPECT_EQ(a.cents, c.cents) << c.text;
        EXPECT_EQ(a.currency, c.currency) << c.text;
    }
    for (const char* bad : {"", "abc", "EUR", "12a34", ",", "-"})
        EXPECT_FALSE(readAmount(bad, DecimalMark::Auto).valid) << bad;
    // Numbers of more digits than any amount used to wrap around in 64 bits once taken
    // into cents ("184467440737095517,00" read as 0,84) or to be no amount at all: they are
    // amounts beyond every limit, which the importers refuse and name.
    for (const char* huge : {"184467440737095517,00", "-184467440737095517,00", "1234567890123456789012",
                             "99999999999999999999"}) {
        for (const DecimalMark mark : {DecimalMark::Auto, DecimalMark::Comma, DecimalMark::Cents}) {
            const Amount a = readAmount(huge, mark);
            EXPECT_TRUE(a.valid) << huge;
            EXPECT_GT(a.cents < 0 ? -a.cents : a.cents, 2147483647LL) << huge;
            EXPECT_EQ(a.cents < 0, huge[0] == '-') << huge;
        }
    }
}

TEST(CsvText, ReadsDateForms)
{
    struct Case
    {
        const char* text;
        DateOrder order;
        Date date;
    };
    const Case cases[] = {
        {"31.12.2024", DateOrder::DayFirst, Date(31, 12, 2024)},
        {"02.04.24", DateOrder::DayFirst, Date(2, 4, 2024)},
        {"2024-09-02", DateOrder::YearFirst, Date(2, 9, 2024)},
        {"20240812", DateOrder::YearFirst, Date(12, 8, 2024)},
        {"01/31/2025", DateOrder::MonthFirst, Date(31, 1, 2025)},
        {"12.11.2024 18:03:11:227", DateOrder::DayFirst, Date(12, 11, 2024)},
        {"29.02.2024", DateOrder::DayFirst, Date(29, 2, 2024)},
    };
    for (const Case& c : cases) {
        Date d;
        EXPECT_TRUE(readDate(c.text, c.order, d)) << c.text;
        EXPECT_EQ(d, c.date) << c.text;
    }
    Date d;
    for (const char* bad : {"31.02.2024", "offen", "", "01/31/2025", "2024-13-01", "123456789", "12.11", "1.2.202"})
        EXPECT_FALSE(readDate(bad, DateOrder::DayFirst, d)) << bad;
    EXPECT_FALSE(readDate("24-09-02", DateOrder::YearFirst, d));
}

TEST(CsvText, SplitsQuotedFieldsAcrossLinesAndSurvivesStrayQuotes)
{
    const auto records = splitRecords("a;\"b;1\";c\r\n\"x\ny\";\"say \"\"hi\"\"\";z\n\n\"open;q\nnext;r;s\n", ';');
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0].fields, (std::vector<std::string>{"a", "b;1", "c"}));
    EXPECT_EQ(records[1].fields, (std::vector<std::string>{"x\ny", "say \"hi\"", "z"}));
    EXPECT_EQ(records[1].line, 2);
    // A quote that never closes runs to its line's end only; the next line stays a record.
    EXPECT_EQ(records[2].line, 5);
    EXPECT_EQ(records[3].fields, (std::vector<std::string>{"next", "r", "s"}));
    EXPECT_EQ(records[3].line, 6);
}

TEST(CsvText, DecodesByMarkAndContent)
{
    const Decoded bom = decode("\xEF\xBB\xBF"
                               "B\xC3\xA4"
                               "ckerei");
    EXPECT_TRUE(bom.utf8);
    EXPECT_EQ(bom.text, "B\xE4"
                        "ckerei");
    const Decoded plainUtf8 = decode("Chlo\xC3\xAB");
    EXPECT_TRUE(plainUtf8.utf8);
    EXPECT_EQ(plainUtf8.text, "Chlo\xEB");
    const Decoded ansi = decode("B\xE4"
                                "ckerei");
    EXPECT_FALSE(ansi.utf8);
    EXPECT_EQ(ansi.text, "B\xE4"
                         "ckerei");
    EXPECT_EQ(decode(std::string("a\0b", 3)).text, "a b");
}
