#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

// Texts of online banking built from string-table patterns. The patterns come from the
// string table and the language files, so they are filled without printf: each "%s",
// "%d", "%ld" or "%u" takes the next argument as it stands, "%%" is a percent sign, and a
// pattern asking for more arguments than given gets empty texts. A wrong translation can
// thus garble a text but never crash the program.
std::string FillPattern(const std::string& pattern, std::initializer_list<std::string> args);
// FillPattern with the string-table text of id.
std::string FillText(int id, std::initializer_list<std::string> args);

// Amount text with its currency ("-45,50 EUR"), markup-free.
std::string AmountWithCurrency(int64_t cents, const std::string& currency);

// Outside text (a bank's message, a counterparty name) made safe to place inside markup:
// "<" cannot open a tag any more (it becomes the single guillemet of Windows-1252).
std::string PlainInMarkup(const std::string& text);
