#pragma once

#include <string>

// The program password that guards the book at start ("Eingabe" in section GLOBAL of the
// settings file, so that it travels with the data folder). Letters compare without regard
// to case, so the password is folded to small letters before it is hashed.
//
// The stored form is "$zp1$" followed by an Argon2id hash string of libsodium (salt and
// parameters inside it). The dollar sign never occurs in the older scrambled form
// (letters and digits only), so the marker tells the two apart; a value in the older
// form is still accepted and replaced by the hash form when it is entered correctly or a
// new password is saved.
namespace Password {

constexpr const char* SettingKey = "Eingabe";
constexpr const char* HashMarker = "$zp1$";

// The stored form of a password (hashing takes about a tenth of a second on purpose);
// an empty password gives an empty text. Answers "" when the hash cannot be computed
// (out of memory), which the callers treat as a failure to store.
std::string hashForStorage(const std::string& password);
// Whether password matches the stored form (hash or older scrambled form); an empty or
// unreadable stored form matches nothing.
bool matchesStored(const std::string& password, const std::string& stored);
bool isHashForm(const std::string& stored);

// The settings file of the book in the data folder; settingsFile overrides it (tests,
// the command-line tool on another base folder).
bool IsPasswordSet(const std::string& settingsFile = {});
// Compares with the stored password. A correct password in the older form is replaced
// by the hash form on the way (silently kept as it is when the file cannot be written).
bool CheckPassword(const std::string& password, const std::string& settingsFile = {});
// Stores the password (an empty text removes the protection). A settings file that
// cannot be written is reported through the message sink (string 93100) and answers
// false; the old password then stays in force.
bool SetPassword(const std::string& password, const std::string& settingsFile = {});

} // namespace Password
