#pragma once

class CVarBase;

// Puts the book back into the state of a new installation: every record of every class
// goes, the default categories, accounts and person come back, and the master-data
// caches are rebuilt. The settings file is left alone (password, currency and all other
// settings stay).
namespace BookReset {

// Answers false after telling the user through the message sink when the record file
// cannot be removed (string 93101; nothing changed) or the new records cannot be
// written (the file error was shown where it happened). A read-only book refuses.
bool ResetBook(int language, CVarBase* store = nullptr);

} // namespace BookReset
