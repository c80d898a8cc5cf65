#pragma once

#include <string>

// Opens the book for a banking command of zaldero-cli: refuses a missing or damaged book
// with the command's message (exitCode set), else sets the amount format and loads the
// master data. The caller closes the store.
bool OpenBankingBook(const std::string& command, int& exitCode);
