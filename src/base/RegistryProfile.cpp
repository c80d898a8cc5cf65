/*
 * Maps the user's profile onto an INI file under the configuration folder: every getter and writer
 * builds the file path anew and opens an IniFile on it for that one call, so nothing is cached
 * between calls. Writers create the company folder first.
 */
#include "base/RegistryProfile.h"

#include "base/Folders.h"
#include "base/IniFile.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

RegistryProfile::RegistryProfile(std::string applicationTitle, std::string section)
    : m_title(std::move(applicationTitle)), m_section(std::move(section))
{
}

RegistryProfile& RegistryProfile::program()
{
    // Constructed on the first call, with the default title and section.
    static RegistryProfile profile;
    return profile;
}

std::string RegistryProfile::configHome()
{
    // XDG_CONFIG_HOME counts only when it is an absolute path; then HOME, then the password
    // entry's home folder, and /tmp as the last resort.
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && *xdg == '/')
        return xdg;
    const char* home = std::getenv("HOME");
    if (home && *home)
        return std::string(home) + "/.config";
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir)
        return std::string(pw->pw_dir) + "/.config";
    return "/tmp";
}

std::string RegistryProfile::filePath() const
{
    return configHome() + "/" + CompanyKey + "/" + m_title + ".ini";
}

std::string RegistryProfile::getString(const std::string& key, const std::string& defaultValue) const
{
    return IniFile(filePath()).GetProfileString(m_section, key, defaultValue);
}

int RegistryProfile::getInt(const std::string& key, int defaultValue) const
{
    return IniFile(filePath()).GetProfileInt(m_section, key, defaultValue);
}

bool RegistryProfile::has(const std::string& key) const
{
    return IniFile(filePath()).hasKey(m_section, key);
}

bool RegistryProfile::writeString(const std::string& key, const std::string& value)
{
    ensureFolder(configHome() + "/" + CompanyKey);
    return IniFile(filePath()).WriteProfileString(m_section, key, value);
}

bool RegistryProfile::writeInt(const std::string& key, int value)
{
    return writeString(key, std::to_string(value));
}
