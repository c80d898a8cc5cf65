#pragma once

#include <cstdint>
#include <string>

// The pocket calculator behind the calculator button of the amount fields: keys in,
// display text and result in hundredths out. The dialog (CUniRechnerDlg) draws the keys
// and the digit display and forwards every key here.
//
// The state is two texts, as the display shows them: the number being typed (digits
// and ".", at most 12 characters) and the result so far ("%.2f" with trailing zeros and
// a trailing "." removed). Operation keys pressed in a row only change the pending
// operation; division by zero yields 0 without a message.
class Calculator
{
public:
    enum class Operation
    {
        None = 0,
        Add = 1,
        Subtract = 2,
        Multiply = 3,
        Divide = 4,
        Equals = 5,
        Percent = 8
    };

    // "0".."9"; ignored while the input already holds 12 characters.
    void digit(int value);
    // "," (appends "."; a second one is accepted into the text).
    void comma();
    // "+", "-", "x", "/", "=": applies the pending operation (only when a key was typed
    // since the last one) and makes op the pending one.
    void apply(Operation op);
    void equals() { apply(Operation::Equals); }
    // "%": percent of the result so far (200 x 5 % shows 10; 200 + 5 % shows 2.05).
    void percent();
    // "C": keeps the value shown before the last operation key, drops the pending
    // operation and any number typed since.
    void clear();
    // "CL": everything back to the start (display "0").
    void clearAll();

    // One key by its label: '0'..'9', ',' or '.', '+', '-', 'x' or '*', '/', '=', '%',
    // 'C' (clear), 'L' (clear all). Unknown characters are ignored. For tests and the CLI.
    void press(char key);

    // The text the display shows (the input or the result so far; "0" at the start, an
    // empty text after "CL" followed by an operation).
    const std::string& display() const { return m_display; }

    // "OK": applies "=" and answers the result in hundredths (an empty result is 0;
    // -12.5 gives -1250; digits beyond the second decimal are cut). Values outside the
    // 32-bit amount range are clamped to it.
    int32_t finish();

    // The button command of a virtual-key code (digits, keypad, Enter ...), or 0 when the
    // key takes the normal path. Commands: "0".."9" 49323..49332, "," 49334, "%" 49333,
    // "/" 49335, "x" 49336, "-" 49337, "+" 49338, "=" 1.
    static int commandForKey(int virtualKey);
    // The key label ('0'..'9', ',', '%', '/', 'x', '-', '+', '=', 'C', 'L', 'O' for OK) of
    // a button command; 0 for others.
    static char keyForCommand(int command);

    // The result format: "%.2f", trailing zeros and then a trailing "." removed.
    static std::string formatResult(double value);
    // Two-decimal rounding, half away from zero judged on the third decimal.
    static double roundTwoDecimals(double value);
    // The result text in hundredths (see finish).
    static int64_t toHundredths(const std::string& resultText);

private:
    static double readNumber(const std::string& text);

    std::string m_input;
    std::string m_accumulator;
    std::string m_display = "0";
    bool m_entered = false;
    Operation m_pending = Operation::None;
};
