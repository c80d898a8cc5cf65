#pragma once

#include "base/Date.h"
#include "base/IniFile.h"

#include <cstdint>
#include <string>
#include <vector>

// Typed access to the settings file "data.ini" in the data folder. Section "GLOBAL"
// holds the book's settings (they travel with the data folder); a section named after
// the computer holds the workplace's. Every call reads or writes the file itself, so an
// object is cheap: make one on the stack where a setting is needed. A missing file or
// key yields the default; writing fails silently when the file cannot be written.
class CUniStammdaten
{
public:
    // The settings of the book in the data folder.
    CUniStammdaten();
    // The settings in another file (tests, the transfer of earlier data).
    explicit CUniStammdaten(std::string fileName);
    virtual ~CUniStammdaten() = default;
    CUniStammdaten(const CUniStammdaten&) = delete;
    CUniStammdaten& operator=(const CUniStammdaten&) = delete;

    static constexpr const char* GlobalSection = "GLOBAL";

    const std::string& fileName() const { return m_fileName; }
    const std::string& computerSection() const { return m_computerSection; }

    // Section GLOBAL.
    std::string GetString(const std::string& key, const std::string& defaultValue = "") const;
    void WriteString(const std::string& key, const std::string& value);
    int GetGlobalInt(const std::string& key, int defaultValue) const;
    void WriteGlobalInt(const std::string& key, int value);
    // "dd.mm.yyyy"; an empty or unreadable value is no date.
    Date GetDate(const std::string& key) const;
    void WriteDate(const std::string& key, const Date& date);
    // "Eingabe": the program password in its stored form; empty = none.
    std::string GetPassword() const;
    void SetPassword(const std::string& storedForm);

    // The computer's section.
    std::string GetLocalString(const std::string& key) const;
    void WriteLocalString(const std::string& key, const std::string& value);
    int GetInt(const std::string& key, int defaultValue) const;
    void WriteInt(const std::string& key, int value);
    uint32_t GetId(const std::string& key, uint32_t defaultValue) const;
    void WriteId(const std::string& key, uint32_t value);
    // Lists of integers ("1,2,3"); empty when missing.
    std::vector<int> GetIntList(const std::string& key) const;
    void WriteIntList(const std::string& key, const std::vector<int>& values);

    // The workplace section's name: the computer's network name (at most 15 characters)
    // reduced to its ASCII letters and digits, "GLOBAL" when nothing remains.
    static std::string computerSectionFor(const std::string& hostName);
    // The name for this computer, fetched once per run.
    static std::string thisComputerSection();

    // The date forms of the settings file.
    static std::string formatDate(const Date& date);
    static Date parseDate(const std::string& text);
    // Decimal conversion as the platform's profile calls do it: leading blanks, a sign,
    // digits up to the first non-digit; no digits reads as 0.
    static long long parseNumber(const std::string& text);

protected:
    std::string read(const std::string& section, const std::string& key, bool& found) const;
    void write(const std::string& section, const std::string& key, const std::string& value);

private:
    std::string m_fileName;
    std::string m_globalSection = GlobalSection;
    std::string m_computerSection;
    IniFile m_ini;
};
