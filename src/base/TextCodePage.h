#pragma once

#include <string>

// The code page the program's texts are in. It is Windows-1252 (Cp1252.h), or Windows-1250
// while Polish is the program language, as the ANSI code page of a Polish system would be: Polish
// letters (ą, ę, ł, ś, ż ...) are not in Windows-1252 and would otherwise turn into "?" both in
// the Polish texts and in the names a Polish user types. The conversions and case mappings of
// Cp1252.h follow the current code page; only the language choice switches it, before anything
// is read in the new language.
void setAnsiCodePage(int codePage);
int ansiCodePage();
// 1250 for Polish, 1252 for every other program language.
int ansiCodePageFor(int language);

// The string table keeps its German texts as bytes of the code page: after a switch the next
// text reads the table anew.
void reloadStringTable();

// Whether the translation table holds a text for the German text in the language (also one
// that reads like the German, such as "OK"), which Translate cannot tell.
bool hasTranslation(const std::string& german, int language);
