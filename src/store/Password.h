#pragma once

#include <string>

// The program password that guards the book at start ("Eingabe" in section GLOBAL of the
// settings file, so that it travels with the data folder). It keeps other people from
// opening the book in this program and in zaldero-cli; the files themselves are not
// encrypted. Letters compare without regard to case, so the password (UTF-8) is case-folded
// (CaseFold.h: Latin, Greek, Cyrillic) before it is hashed.
//
// The stored form is "$zp2$" followed by an Argon2id hash string of libsodium (salt and
// parameters inside it) of the folded UTF-8 bytes. Two older forms are still accepted and
// replaced by it when the password is entered correctly or a new one is saved: "$zp1$", the
// same hash of the password in Windows-1252 (where every other character had become "?"),
// and the scrambled form (letters and digits only, so the dollar sign tells them apart).
namespace Password {

constexpr const char* SettingKey = "Eingabe";
constexpr const char* HashMarker = "$zp2$";
constexpr const char* Cp1252HashMarker = "$zp1$";

// The stored form of a password (hashing takes about a tenth of a second on purpose);
// an empty password gives an empty text. Answers "" when the hash cannot be computed
// (out of memory), which the callers treat as a failure to store.
std::string hashForStorage(const std::string& password);
// Whether password matches the stored form (hash or older scrambled form); an empty or
// unreadable stored form matches nothing.
bool matchesStored(const std::string& password, const std::string& stored);
// Either hash form; isCurrentForm only the one written today.
bool isHashForm(const std::string& stored);
bool isCurrentForm(const std::string& stored);
// Passwords are UTF-8 texts throughout.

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
