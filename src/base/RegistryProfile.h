#pragma once

#include <string>

// The current user's profile of the program, standing in for the Windows registry key
// "brelmor\<application title>": a private profile file
// $XDG_CONFIG_HOME/brelmor/<application title>.ini ($XDG_CONFIG_HOME defaults to ~/.config).
// It holds what belongs to the user rather than to the book: the base folder ("Path"), the
// language ("Language") and the date format ("DateFormat"), in the section "Settings".
// The earlier product generations' profiles are read through the same class with their titles.
//
// The location is worked out at every call, so a test that points XDG_CONFIG_HOME elsewhere
// (or a change of HOME) takes effect at once.
class RegistryProfile
{
public:
    static constexpr const char* CompanyKey = "brelmor";
    static constexpr const char* ProgramTitle = "Zaldero";
    static constexpr const char* DefaultSection = "Settings";

    static constexpr const char* KeyPath = "Path";
    static constexpr const char* KeyLanguage = "Language";
    static constexpr const char* KeyDateFormat = "DateFormat";

    explicit RegistryProfile(std::string applicationTitle = ProgramTitle, std::string section = DefaultSection);

    // The program's own profile.
    static RegistryProfile& program();

    // The profile file's full path; the folder is created when a value is written.
    std::string filePath() const;
    static std::string configHome();

    std::string getString(const std::string& key, const std::string& defaultValue = {}) const;
    int getInt(const std::string& key, int defaultValue) const;
    bool has(const std::string& key) const;
    bool writeString(const std::string& key, const std::string& value);
    bool writeInt(const std::string& key, int value);

private:
    std::string m_title;
    std::string m_section;
};
