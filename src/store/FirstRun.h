#pragma once

#include <cstdint>

class CVarBase;

// The records a new book starts with: the 28 default categories, the accounts "Bar",
// "Bank" and "Kreditkarte" and the person "Ich", added in this order. They keep
// string-table ids instead of names so that their names follow the program language.

// True when the record file holds no records: missing, empty or only its header.
bool IsBookEmpty(CVarBase* store = nullptr);
// Adds the default records; `language` is the program language (0 German), which picks
// the bank account's symbol. Answers false at the first record that could not be added.
bool CreateFirstRunRecords(int language, CVarBase* store = nullptr);
bool CreateDefaultCategories(CVarBase* store = nullptr);
bool CreateDefaultAccounts(int language, CVarBase* store = nullptr);
bool CreateDefaultPerson(CVarBase* store = nullptr);
