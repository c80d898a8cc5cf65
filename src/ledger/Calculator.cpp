/*
 * Runs a pocket calculator as a small text state machine. digit and comma append to the typed
 * input, and an operation key folds that input into the result so far using the operation left
 * pending by the previous key. The display mirrors whichever text changed last. Both texts stay
 * strings and become doubles only inside apply, so every intermediate result is rounded to the
 * two-decimal display format before it is used again. press maps key labels onto these calls, and
 * finish closes the calculation and converts the result to hundredths. The two static tables
 * translate between key codes, button commands and labels.
 */
#include "ledger/Calculator.h"

#include "base/Amount.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

constexpr size_t MaxInput = 12;

// Button command numbers. The ten digit commands follow CmdDigit0 consecutively, which both
// commandForKey and keyForCommand rely on.
constexpr int CmdDigit0 = 49323;
constexpr int CmdPercent = 49333;
constexpr int CmdComma = 49334;
constexpr int CmdDivide = 49335;
constexpr int CmdMultiply = 49336;
constexpr int CmdSubtract = 49337;
constexpr int CmdAdd = 49338;
constexpr int CmdClear = 49339;
constexpr int CmdClearAll = 49340;
constexpr int CmdOk = 49342;
constexpr int CmdEquals = 1;

} // namespace

void Calculator::digit(int value)
{
    if (value < 0 || value > 9 || m_input.size() >= MaxInput)
        return;
    m_input.push_back(static_cast<char>('0' + value));
    // Records that something was typed since the last operation key; only then does apply compute
    // instead of merely replacing the pending operation.
    m_entered = true;
    m_display = m_input;
}

void Calculator::comma()
{
    if (m_input.size() >= MaxInput)
        return;
    // A second "." is accepted here, but readNumber reads only the longest valid prefix, so a text
    // like "1.2.3" is computed as 1.2.
    m_input.push_back('.');
    m_entered = true;
    m_display = m_input;
}

void Calculator::apply(Operation op)
{
    // When nothing was typed since the last operation key, nothing is computed and only the
    // pending operation changes. For example, "5 + x 3 =" gives 15.
    if (m_entered) {
        // The accumulator is empty at the start and after clear-all, and readNumber turns empty
        // text into 0.
        double acc = readNumber(m_accumulator);
        const double in = readNumber(m_input);
        switch (m_pending) {
        case Operation::None:
        case Operation::Equals:
            // With nothing pending, the typed number simply becomes the result.
            acc = in;
            break;
        case Operation::Add:
            acc = in + acc;
            break;
        case Operation::Subtract:
            acc = acc - in;
            break;
        case Operation::Multiply:
            acc = in * acc;
            break;
        case Operation::Divide:
            acc = in == 0.0 ? 0.0 : acc / in;
            break;
        case Operation::Percent:
            // Percent ignores the typed number. percent() has already folded the input in with the
            // prior operation and re-entered with an empty input, so only the result so far is
            // divided by 100.
            acc = roundTwoDecimals(acc / 100.0);
            break;
        }
        // The result is rounded back into display text, so the next step continues from exactly
        // the shown value.
        m_accumulator = formatResult(acc);
    }
    m_entered = false;
    m_pending = op;
    m_input.clear();
    m_display = m_accumulator;
}

void Calculator::percent()
{
    // Trace for 200 + 5 %: this call computes 205 and makes Percent pending. Forcing m_entered
    // lets the Equals call run the Percent case on 205.
    apply(Operation::Percent);
    m_entered = true;
    apply(Operation::Equals);
}

void Calculator::clear()
{
    // The result so far becomes the typed input and is flagged as entered. With nothing pending,
    // the next operation key therefore restarts from it as if it had just been typed.
    m_input = m_accumulator;
    m_entered = true;
    m_accumulator.clear();
    m_pending = Operation::None;
    m_display = m_input;
}

void Calculator::clearAll()
{
    m_input.clear();
    m_accumulator.clear();
    m_entered = false;
    m_pending = Operation::None;
    m_display = "0";
}

void Calculator::press(char key)
{
    if (key >= '0' && key <= '9') {
        digit(key - '0');
        return;
    }
    switch (key) {
    case ',':
    case '.':
        comma();
        break;
    case '+':
        apply(Operation::Add);
        break;
    case '-':
        apply(Operation::Subtract);
        break;
    case 'x':
    case '*':
        apply(Operation::Multiply);
        break;
    case '/':
        apply(Operation::Divide);
        break;
    case '=':
        equals();
        break;
    case '%':
        percent();
        break;
    case 'C':
        clear();
        break;
    case 'L':
        clearAll();
        break;
    default:
        break;
    }
}

int32_t Calculator::finish()
{
    equals();
    // equals leaves the final value in m_accumulator as display text, which toHundredths reads
    // back; for example, "3.1" becomes 310.
    const int64_t cents = toHundredths(m_accumulator);
    // The result becomes a booking's amount, whose negation must be an amount too.
    if (cents > MaxAmount)
        return MaxAmount;
    if (cents < -static_cast<int64_t>(MaxAmount))
        return -MaxAmount;
    return static_cast<int32_t>(cents);
}

int Calculator::commandForKey(int virtualKey)
{
    // Only the low byte of the key code is examined, so bits above it don't change the mapping.
    const int code = virtualKey & 0xFF;
    // Two code ranges each map onto the ten digit commands in order; the fourth code of either
    // range gives CmdDigit0 + 3.
    if (code >= 0x30 && code <= 0x39)
        return CmdDigit0 + (code - 0x30);
    if (code >= 0x60 && code <= 0x69)
        return CmdDigit0 + (code - 0x60);
    switch (code) {
    case 0x2C:
    case 0x2E:
    case 0x6E:
        return CmdComma;
    case 0x6B:
        return CmdAdd;
    case 0x6D:
        return CmdSubtract;
    case 0x6A:
        return CmdMultiply;
    case 0x6F:
        return CmdDivide;
    case 0x25:
        return CmdPercent;
    case 0x0D:
    case 0x3D:
        return CmdEquals;
    default:
        return 0;
    }
}

// Clear, ClearAll and Ok are listed here although commandForKey never returns them, so some labels
// have no key code.
char Calculator::keyForCommand(int command)
{
    if (command >= CmdDigit0 && command <= CmdDigit0 + 9)
        return static_cast<char>('0' + (command - CmdDigit0));
    switch (command) {
    case CmdComma:
        return ',';
    case CmdPercent:
        return '%';
    case CmdDivide:
        return '/';
    case CmdMultiply:
        return 'x';
    case CmdSubtract:
        return '-';
    case CmdAdd:
        return '+';
    case CmdEquals:
        return '=';
    case CmdClear:
        return 'C';
    case CmdClearAll:
        return 'L';
    case CmdOk:
        return 'O';
    default:
        return 0;
    }
}

std::string Calculator::formatResult(double value)
{
    // to_chars keeps "." whatever locale the UI has set, as the display's digit strip
    // and the hundredths reading expect.
    char buffer[400];
    // Fixed notation with precision 2 always yields a "." followed by two digits before trimming.
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
    if (ec != std::errc())
        return "0";
    std::string text(buffer, end);
    // Trailing zeros are dropped first, then a bare "." goes too: "10.00" becomes "10." and then
    // "10", while "2.50" becomes "2.5". The size checks keep at least one character.
    while (text.size() >= 2 && text.back() == '0')
        text.pop_back();
    if (text.size() >= 2 && text.back() == '.')
        text.pop_back();
    return text;
}

double Calculator::roundTwoDecimals(double value)
{
    // The value is truncated after the third decimal, then 5 is added there, which rounds half
    // away from zero. For example, 0.125 gives 125, then 130, then 13, so 0.13; -0.125 gives
    // -0.13. Digits past the third decimal never affect the result.
    double t = std::trunc(value * 1000.0);
    t += t >= 0 ? 5.0 : -5.0;
    t = std::trunc(t / 10.0);
    return t / 100.0;
}

int64_t Calculator::toHundredths(const std::string& resultText)
{
    if (resultText.empty())
        return 0;
    std::string text = resultText;
    const auto dot = text.find('.');
    // Text without a ".", or ending in one, gets two zero decimals; a single decimal gets one
    // zero; more than two decimals are cut. So "7" gives 700, "3.4" gives 340 and "1.239" gives
    // 123.
    if (dot == std::string::npos || dot + 1 == text.size()) {
        text += "00";
    } else {
        const size_t after = text.size() - dot - 1;
        if (after == 1)
            text += "0";
        else if (after > 2)
            text.resize(dot + 3);
    }
    std::string digits;
    for (char c : text)
        if (c != '.')
            digits.push_back(c);
    int64_t value = 0;
    // If from_chars can't read the digits, value keeps its initial 0.
    std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return value;
}

double Calculator::readNumber(const std::string& text)
{
    double value = 0.0;
    // Empty text reads as 0. Otherwise from_chars takes the longest fixed-notation prefix, and
    // value stays 0 when no prefix parses.
    if (!text.empty())
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
    return value;
}
