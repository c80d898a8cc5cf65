/*
 * Checks the money helpers on amounts kept in hundredths: formatting with thousands grouping for
 * either decimal separator, a process-wide format with a currency code, a plain field form that
 * reads back unchanged, conversion by rate with clamping, and reading typed text with or without a
 * currency code. Each case table runs through a loop that tags a failure with its input. The
 * refusal tests preload the output with a marker, so they can prove that a failed read writes
 * nothing.
 */
#include "base/Amount.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

TEST(Amount, FormatsWithGroupingAndSign)
{
    // The separator given is the decimal mark, and thousands are grouped with the other mark, so
    // 123456 gives "1.234,56" with a comma and "1,234.56" with a dot.
    struct Case
    {
        int64_t amount;
        const char* comma;
        const char* dot;
    };
    const Case cases[] = {
        {0, "0,00", "0.00"},
        {5, "0,05", "0.05"},
        {-50, "-0,50", "-0.50"}, // below one unit the sign must not get lost
        {-1, "-0,01", "-0.01"},
        {100, "1,00", "1.00"},
        {123456, "1.234,56", "1,234.56"},
        {-123456, "-1.234,56", "-1,234.56"},
        {99999, "999,99", "999.99"},
        {100000, "1.000,00", "1,000.00"},
        {123456789, "1.234.567,89", "1,234,567.89"},
        {std::numeric_limits<Amount>::max(), "21.474.836,47", "21,474,836.47"},
        {std::numeric_limits<Amount>::min(), "-21.474.836,48", "-21,474,836.48"},
        // Balances and totals pass 32 bits; they were clamped to it.
        {4294967295LL, "42.949.672,95", "42,949,672.95"},
        {-922337203685477580LL, "-9.223.372.036.854.775,80", "-9,223,372,036,854,775.80"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatAmount(c.amount, ","), c.comma) << c.amount;
        EXPECT_EQ(FormatAmount(c.amount, "."), c.dot) << c.amount;
    }
    // A true third argument appends the currency code after a blank, and the sign still leads the
    // number.
    EXPECT_EQ(FormatAmount(-123456, ",", true, "EUR"), "-1.234,56 EUR");
    EXPECT_EQ(FormatAmount(1250, AmountFormat{".", "USD"}, true), "12.50 USD");
}

TEST(Amount, ProcessWideFormat)
{
    // The format is shared by the whole process, so it is saved and restored. The final check
    // assumes that the format in force before this test uses a comma and EUR.
    const AmountFormat saved = GetAmountFormat();
    SetAmountFormat({".", "CHF"});
    EXPECT_EQ(FormatAmountWithSymbol(123456), "1,234.56 CHF");
    EXPECT_EQ(FormatAmount(-5), "-0.05");
    SetAmountFormat(saved);
    EXPECT_EQ(FormatAmountWithSymbol(123456), "1.234,56 EUR");
}

TEST(Amount, PlainFieldForm)
{
    EXPECT_EQ(formatAmountPlain(5, ","), "0,05");
    EXPECT_EQ(formatAmountPlain(-50, ","), "-0,50");
    EXPECT_EQ(formatAmountPlain(123456, "."), "1234.56");
    // What the field shows reads back unchanged.
    for (const Amount a : {0, 5, -50, 1250, -123456, 2000000000}) {
        // Starting at 1 rather than 0 lets the zero case prove that ReadAmount wrote the value.
        Amount back = 1;
        ASSERT_TRUE(ReadAmount(formatAmountPlain(a, ","), ",", back));
        EXPECT_EQ(back, a);
    }
}

TEST(Amount, ConvertsWithRate)
{
    // The rate is in ten-thousandths and divides: 10000 * 10000 / 12500 = 8000. A rate of zero or
    // below leaves the amount as it is. A result past MaxAmount clamps to MaxAmount or -MaxAmount,
    // never to the type's minimum. For example, 2000000000 at 5000 would be 4000000000, and only
    // ConvertAmountExact returns that.
    EXPECT_EQ(ConvertAmount(10000, 12500), 8000); // 100,00 at 1,2500 gives 80,00
    EXPECT_EQ(ConvertAmount(10000, 0), 10000);
    EXPECT_EQ(ConvertAmount(10000, 10000), 10000);
    EXPECT_EQ(ConvertAmount(10000, 30000), 3333);            // truncated
    EXPECT_EQ(ConvertAmount(-10000, 30000), -3333);          // toward zero
    EXPECT_EQ(ConvertAmount(2000000000, 20000), 1000000000); // the product needs 64 bits
    EXPECT_EQ(ConvertAmount(2000000000, 5000), std::numeric_limits<Amount>::max());
    EXPECT_EQ(ConvertAmount(-2000000000, 5000), -MaxAmount); // its negation must be an amount too
    EXPECT_EQ(ConvertAmountExact(-2000000000, 5000), -4000000000LL);
    EXPECT_EQ(ConvertAmount(777, -5), 777);
}

TEST(Amount, ReadsTypedAmounts)
{
    struct Case
    {
        const char* text;
        const char* separator;
        Amount expected;
    };
    // Either mark can act as the decimal point or as grouping. "12.5" reads as 12,50 with a comma
    // separator, "1.234" as one thousands group, and "1.234.56" as grouping followed by decimals.
    // Blanks around the text and after the sign are skipped, and "21474836,47" is the largest
    // amount accepted.
    const Case cases[] = {
        {"12,5", ",", 1250},
        {"12.5", ",", 1250},
        {"-0,50", ",", -50},
        {"12", ",", 1200},
        {"12,50", ",", 1250},
        {"-3,5", ",", -350},
        {"+7", ",", 700},
        {",5", ",", 50},
        {"5,", ",", 500},
        {"1.234,56", ",", 123456},
        {"1,234.56", ",", 123456},
        {"1.234", ",", 123400},
        {"1,234", ".", 123400},
        {"1.234.567", ",", 123456700},
        {"1.234.56", ",", 123456},
        {"  12,50  ", ",", 1250},
        {"- 3", ",", -300},
        {"0", ",", 0},
        {"-0", ",", 0},
        {"21474836,47", ",", 2147483647},
        {"-21474836,47", ",", -2147483647},
        {"0.05", ".", 5},
        {"1.5", ".", 150},
    };
    for (const auto& c : cases) {
        Amount got = -999;
        EXPECT_TRUE(ReadAmount(c.text, c.separator, got)) << c.text;
        EXPECT_EQ(got, c.expected) << c.text;
    }
}

TEST(Amount, RejectsGarbage)
{
    // The list refuses three decimals, a lone sign or mark, stray letters or blanks inside the
    // number, an exponent, a trailing currency code and anything past the largest amount.
    const char* bad[] = {"",    " ",     "-",           "+",           ".",        ",",          "abc",
                         "12a", "1 234", "12,505",      "1,234",       "1.2.3",    "1.234,56,7", "12-",
                         "--3", "1e5",   "21474836,48", "99999999999", "12,50 USD"};
    for (const char* text : bad) {
        Amount got = 4711;
        EXPECT_FALSE(ReadAmount(text, ",", got)) << text;
        EXPECT_EQ(got, 4711) << text; // untouched on failure
    }
}

// -21.474.836,48 read as an amount, but its negation (an expense, a transfer) wrapped and
// the list showed the wrong sign. Numbers beyond the largest amount say so, so that entry
// can tell "too large" from "not a number".
TEST(Amount, RefusesWhatCannotBeNegated)
{
    const struct
    {
        const char* text;
        bool tooLarge;
    } cases[] = {{"-21474836,48", true}, {"21474836,48", true}, {"-21.474.836,48 USD", true},
                 {"99999999999", true},  {"abc", false},        {"12,505", false}};
    for (const auto& c : cases) {
        Amount got = 4711;
        std::string code;
        // The flag is preset to the opposite of the expected value, so the check proves the
        // function wrote it. MaxAmount's negation must also be an amount, which is why the type's
        // minimum counts as too large.
        bool tooLarge = !c.tooLarge;
        EXPECT_FALSE(ReadAmountWithCurrency(c.text, ",", got, code, &tooLarge)) << c.text;
        EXPECT_EQ(tooLarge, c.tooLarge) << c.text;
        EXPECT_EQ(got, 4711) << c.text;
    }
    EXPECT_TRUE(AmountInRange(MaxAmount));
    EXPECT_TRUE(AmountInRange(-MaxAmount));
    EXPECT_FALSE(AmountInRange(-static_cast<int64_t>(MaxAmount) - 1));
}

TEST(Amount, ReadsCurrencyCodeAfterBlank)
{
    Amount a = 0;
    std::string code = "x";
    // A currency code follows the number after a blank. Without one the code is cleared, and a
    // failed read leaves the amount from the previous call in place.
    ASSERT_TRUE(ReadAmountWithCurrency("100,00 USD", ",", a, code));
    EXPECT_EQ(a, 10000);
    EXPECT_EQ(code, "USD");
    ASSERT_TRUE(ReadAmountWithCurrency("-0,50", ",", a, code));
    EXPECT_EQ(a, -50);
    EXPECT_EQ(code, "");
    ASSERT_TRUE(ReadAmountWithCurrency("- 5", ",", a, code));
    EXPECT_EQ(a, -500);
    EXPECT_FALSE(ReadAmountWithCurrency("abc USD", ",", a, code));
    EXPECT_EQ(a, -500);
}

} // namespace
