#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

// Fills the placeholders of a program text ("Seite %d von %d", "Sie bearbeiten %d
// Buchungen") without handing the text to printf: texts come from language files in the
// user's folders, and a stray "%" there must not read memory that was never passed.
//
// Placeholders: "%" with optional flags ("-", "0", "+", blank, "#"), width, ".precision" and
// a length ("h", "hh", "l", "ll", "z", "j", "t", "L"), then one of d i u x X c s f; "%%" is
// a percent sign. Numbers and texts fill any placeholder (a text for a number
// placeholder is written as it is); a missing argument fills nothing.

// One argument of a text: a whole number, a fraction or a text (Windows-1252).
class TextArg
{
public:
    TextArg(int value) : m_number(value) {}
    TextArg(long value) : m_number(value) {}
    TextArg(long long value) : m_number(value) {}
    TextArg(unsigned value) : m_number(value) {}
    TextArg(unsigned long value) : m_number(static_cast<int64_t>(value)) {}
    TextArg(unsigned long long value) : m_number(static_cast<int64_t>(value)) {}
    TextArg(double value) : m_fraction(value), m_isFraction(true) {}
    TextArg(const char* text) : m_text(text ? text : ""), m_isText(true) {}
    TextArg(std::string text) : m_text(std::move(text)), m_isText(true) {}

    int64_t number() const { return m_number; }
    double fraction() const { return m_isFraction ? m_fraction : static_cast<double>(m_number); }
    const std::string& text() const { return m_text; }
    bool isText() const { return m_isText; }
    bool isFraction() const { return m_isFraction; }

private:
    int64_t m_number = 0;
    double m_fraction = 0.0;
    std::string m_text;
    bool m_isFraction = false;
    bool m_isText = false;
};

// The pattern with its placeholders filled in order. Never fails; a "%" that starts no
// placeholder is written as it is.
std::string FillText(std::string_view pattern, std::initializer_list<TextArg> args);

// The kinds of the pattern's placeholders in order: "d" for a whole number (d i u x X c),
// "s" for a text, "f" for a fraction. Answers false when a "%" starts no placeholder.
bool TextPlaceholders(std::string_view pattern, std::string& kinds);

// A translation filled: when its placeholders differ from the German text's (a language
// file that lost or added one, or holds a stray "%"), the German text is filled instead.
std::string FillTranslated(const std::string& translated, const std::string& german,
                           std::initializer_list<TextArg> args);

// The text of string-table id `id` in the program's language, filled; falls back to the
// German text as FillTranslated does.
// The translated pattern of id when its placeholders match the German text's, else the
// German pattern: for code that fills the pattern later with FillText.
std::string LoadCheckedText(int id);
std::string LoadTextFilled(int id, std::initializer_list<TextArg> args);
