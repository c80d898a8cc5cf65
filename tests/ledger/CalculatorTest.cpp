/*
 * Drives the calculator with key sequences, checking its display and the value finish() returns in
 * hundredths. It then checks the static helpers that format results, convert text to hundredths,
 * round to two decimals and map key codes to commands and back.
 */
#include "ledger/Calculator.h"

#include <cstdint>
#include <gtest/gtest.h>

namespace {

struct KeyCase
{
    const char* keys;
    const char* display;
    int32_t result; // after OK
};

TEST(CalculatorTest, KeySequences)
{
    // finish() completes a pending operation, so "10/3" shows 3 yet returns 333. A second comma is
    // ignored, so "1,2,3=" reads 1.2. Input stops at twelve digits and a too-large result clamps
    // to INT32_MAX.
    const KeyCase cases[] = {
        {"", "0", 0},
        {"7++2=", "9", 900},
        {"5/0=", "0", 0},
        {"10/3", "3", 333},
        {"10/3=", "3.33", 333},
        {"200x5%", "10", 1000},
        {"200+5%", "2.05", 205},
        {"1,2,3=", "1.2", 120},
        {"L+", "", 0},
        {"1234567890123", "123456789012", INT32_MAX},
        {"2,5=", "2.5", 250},
        {"2-2,001=", "-0", 0},
        {"3-15,5=", "-12.5", -1250},
        {"12+3C", "12", 1200}, // C keeps the value before the last operation key
        {"12+3C+1=", "13", 1300},
        {"9x9=", "81", 8100},
        {"1/8=", "0.12", 12}, // an exact tie prints to even
        {"0,1+0,2=", "0.3", 30},
    };
    for (const auto& c : cases) {
        Calculator calc;
        for (const char* k = c.keys; *k; ++k)
            calc.press(*k);
        EXPECT_EQ(calc.display(), c.display) << c.keys;
        EXPECT_EQ(calc.finish(), c.result) << c.keys;
    }
}

TEST(CalculatorTest, ResultTextAndHundredths)
{
    EXPECT_EQ(Calculator::formatResult(2.5), "2.5");
    EXPECT_EQ(Calculator::formatResult(2.0), "2");
    EXPECT_EQ(Calculator::formatResult(0.333), "0.33");
    EXPECT_EQ(Calculator::formatResult(-0.001), "-0");
    EXPECT_EQ(Calculator::formatResult(100.0), "100");
    EXPECT_EQ(Calculator::toHundredths(""), 0);
    EXPECT_EQ(Calculator::toHundredths("-12.5"), -1250);
    EXPECT_EQ(Calculator::toHundredths("12."), 1200);
    // Digits past the second decimal are cut off, not rounded: 1.2345 becomes 123.
    EXPECT_EQ(Calculator::toHundredths("1.2345"), 123);
    // Ties round away from zero here for both signs, unlike the display of 1/8 above, which prints
    // 0.12.
    EXPECT_DOUBLE_EQ(Calculator::roundTwoDecimals(2.005), 2.01);
    EXPECT_DOUBLE_EQ(Calculator::roundTwoDecimals(-2.005), -2.01);
    EXPECT_DOUBLE_EQ(Calculator::roundTwoDecimals(2.004), 2.0);
}

TEST(CalculatorTest, VirtualKeys)
{
    struct
    {
        int vk;
        char key;
    } cases[] = {{0x30, '0'}, {0x39, '9'}, {0x60, '0'}, {0x65, '5'}, {0x2C, ','}, {0x2E, ','},
                 {0x6E, ','}, {0x6B, '+'}, {0x6D, '-'}, {0x6A, 'x'}, {0x6F, '/'}, {0x25, '%'},
                 {0x0D, '='}, {0x3D, '='}, {0x1B, 0},   {0x41, 0},   {0x135, '5'}};
    // Each code goes through commandForKey and back through keyForCommand; codes with no command
    // come back as 0.
    for (const auto& c : cases)
        EXPECT_EQ(Calculator::keyForCommand(Calculator::commandForKey(c.vk)), c.key) << std::hex << c.vk;
}

} // namespace
