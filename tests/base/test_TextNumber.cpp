#include "base/TextNumber.h"

#include <gtest/gtest.h>

// Numbers in settings, profiles and markup tags are read as atoi reads them, but a long
// run of digits must saturate instead of overflowing.
TEST(TextNumber, ReadsLikeAtoiAndSaturates)
{
    struct Case
    {
        const char* text;
        long long limit;
        long long expected;
    } const cases[] = {
        {"42", INT_MAX, 42},
        {"  \t-17abc", INT_MAX, -17},
        {"+8", INT_MAX, 8},
        {"", INT_MAX, 0},
        {"x12", INT_MAX, 0},
        {"-", INT_MAX, 0},
        {"2147483647", INT_MAX, 2147483647},
        {"2147483648", INT_MAX, 2147483647},
        {"-99999999999999999999999", INT_MAX, -2147483647},
        {"1234", 999, 999},
        {"99999999999999999999", 999999999999LL, 999999999999LL},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LeadingNumber(c.text, c.limit), c.expected) << c.text;
}
