#pragma once

#include <string>

// The bank-specific help of the HBCI account dialog, read from the help file
// "finhelp.txt": lines "key=text"; the key "*" gives the default text, any other key
// selects its text for banks whose PIN/TAN address contains the key (the last matching
// line wins; lines with more than one "=" are ignored for such keys). A bank-specific
// text has the text between its first "<h1>" and "</h1>" replaced by the bank's name when
// one is given. A missing file gives an empty help.
std::string BuildBankHelp(const std::string& helpFile, const std::string& address, const std::string& bankName);

// The data file of online banking ("fints_institute.csv", "finhelp.txt"): the user's own
// copy in the data folder, else one in the base folder, else the one that comes with the
// program.
std::string BankingDataFile(const std::string& name);
