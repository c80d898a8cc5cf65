#include "store/Password.h"

#include "base/CaseFold.h"
#include "base/Cp1252.h"
#include "base/IniFile.h"
#include "base/MessageSink.h"
#include "base/StringTable.h"
#include "store/Scrambler.h"
#include "store/UniStammdaten.h"

#include <cstring>
#include <mutex>
#include <sodium.h>

namespace {

// libsodium's interactive limits: about a tenth of a second and 64 MiB here, which a
// person at the start-up prompt does not notice and a guesser pays for every try.
constexpr unsigned long long OpsLimit = crypto_pwhash_OPSLIMIT_INTERACTIVE;
constexpr size_t MemLimit = crypto_pwhash_MEMLIMIT_INTERACTIVE;

bool sodiumReady()
{
    static const bool ready = sodium_init() >= 0;
    return ready;
}

std::string fileOrDefault(const std::string& settingsFile)
{
    return settingsFile.empty() ? CUniStammdaten().fileName() : settingsFile;
}

std::string readStored(const std::string& settingsFile)
{
    IniFile ini(fileOrDefault(settingsFile));
    return ini.GetProfileString(CUniStammdaten::GlobalSection, Password::SettingKey);
}

bool writeStored(const std::string& settingsFile, const std::string& value)
{
    IniFile ini(fileOrDefault(settingsFile));
    return ini.WriteProfileString(CUniStammdaten::GlobalSection, Password::SettingKey, value);
}

} // namespace

namespace Password {

bool isHashForm(const std::string& stored)
{
    return stored.rfind(HashMarker, 0) == 0 || stored.rfind(Cp1252HashMarker, 0) == 0;
}

bool isCurrentForm(const std::string& stored)
{
    return stored.rfind(HashMarker, 0) == 0;
}

std::string hashForStorage(const std::string& password)
{
    if (password.empty())
        return {};
    if (!sodiumReady())
        return {};
    const std::string folded = foldCaseUtf8(password);
    char hash[crypto_pwhash_STRBYTES] = {};
    if (crypto_pwhash_str_alg(hash, folded.data(), folded.size(), OpsLimit, MemLimit, crypto_pwhash_ALG_ARGON2ID13) !=
        0)
        return {};
    return std::string(HashMarker) + hash;
}

bool matchesStored(const std::string& password, const std::string& stored)
{
    if (stored.empty() || password.empty())
        return false;
    const bool current = isCurrentForm(stored);
    if (isHashForm(stored)) {
        // The older hash form took the password in Windows-1252, where every character
        // outside it had become "?": only that form compares so.
        const std::string folded = current ? foldCaseUtf8(password) : toLowerCp1252(utf8ToCp1252(password));
        const std::string hash = stored.substr(std::strlen(current ? HashMarker : Cp1252HashMarker));
        if (!sodiumReady() || hash.size() >= crypto_pwhash_STRBYTES)
            return false;
        return crypto_pwhash_str_verify(hash.c_str(), folded.data(), folded.size()) == 0;
    }
    std::string old;
    if (!UnscrambleText(stored, old) || old.empty())
        return false;
    return toLowerCp1252(old) == toLowerCp1252(utf8ToCp1252(password));
}

bool IsPasswordSet(const std::string& settingsFile)
{
    const std::string stored = readStored(settingsFile);
    if (stored.empty())
        return false;
    if (isHashForm(stored))
        return true;
    // An older value that unscrambles to nothing is the empty password.
    std::string old;
    return !UnscrambleText(stored, old) || !old.empty();
}

bool CheckPassword(const std::string& password, const std::string& settingsFile)
{
    const std::string stored = readStored(settingsFile);
    if (!matchesStored(password, stored))
        return false;
    if (!isCurrentForm(stored)) {
        // An older form is weaker (the scrambled one can be unscrambled by anyone who reads
        // the file, the first hash form lost every character outside Windows-1252); replace
        // it now that the password is known. A read-only folder keeps the old form in force.
        const std::string hashed = hashForStorage(password);
        if (!hashed.empty())
            (void)writeStored(settingsFile, hashed);
    }
    return true;
}

bool SetPassword(const std::string& password, const std::string& settingsFile)
{
    const std::string hashed = hashForStorage(password);
    if (!password.empty() && hashed.empty()) {
        ShowMessageId(93100, MessageStyle::IconWarning);
        return false;
    }
    if (!writeStored(settingsFile, hashed)) {
        ShowMessageId(93100, MessageStyle::IconWarning);
        return false;
    }
    return true;
}

} // namespace Password
