/*
 * Reads and writes typed settings through one IniFile, in either the fixed GLOBAL section or this
 * computer's section. Values are kept as text: numbers go through parseNumber and std::to_string,
 * dates through parseDate and formatDate, and integer lists are joined and split on commas. The
 * computer's section name is worked out once per process from the host name and copied into each
 * object when it is constructed.
 */
#include "store/UniStammdaten.h"

#include "base/Folders.h"
#include "base/TextNumber.h"

#include <cstdio>
#include <unistd.h>

CUniStammdaten::CUniStammdaten() : CUniStammdaten(GetDataPath("data.ini")) {}

CUniStammdaten::CUniStammdaten(std::string fileName)
    : m_fileName(std::move(fileName)), m_computerSection(thisComputerSection()), m_ini(m_fileName)
{
}

std::string CUniStammdaten::computerSectionFor(const std::string& hostName)
{
    // The system's computer name is at most 15 characters; count characters, not the
    // bytes of a UTF-8 host name.
    std::string section;
    int characters = 0;
    for (size_t i = 0; i < hostName.size(); ++i) {
        const auto c = static_cast<unsigned char>(hostName[i]);
        // Bytes of the form 10xxxxxx continue a UTF-8 character, so only lead bytes are counted,
        // and the sixteenth character ends the loop. Non-ASCII bytes are still dropped below, so
        // "büro-pc" gives "bropc".
        if ((c & 0xC0) != 0x80 && ++characters > 15)
            break;
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
            section += static_cast<char>(c);
    }
    return section.empty() ? std::string(GlobalSection) : section;
}

std::string CUniStammdaten::thisComputerSection()
{
    // Runs once per process. The buffer starts zeroed and gethostname may fill at most 255 bytes,
    // so the name always ends in a zero. A failed call leaves an empty name, which maps to GLOBAL.
    static const std::string section = [] {
        char name[256] = {};
        if (gethostname(name, sizeof(name) - 1) != 0)
            name[0] = '\0';
        return computerSectionFor(name);
    }();
    return section;
}

long long CUniStammdaten::parseNumber(const std::string& text)
{
    // More digits than any setting holds: the value stops growing.
    return LeadingNumber(text, 999999999999LL);
}

std::string CUniStammdaten::formatDate(const Date& date)
{
    // An unset date is written as the empty string, which parseDate reads back as no date.
    if (!date.isSet())
        return {};
    char text[32];
    std::snprintf(text, sizeof(text), "%02d.%02d.%04d", date.effectiveDay(), date.month, date.year);
    return text;
}

Date CUniStammdaten::parseDate(const std::string& text)
{
    Date result;
    if (text.empty())
        return result;
    std::vector<std::string> parts;
    size_t start = 0;
    // Splits on every dot. A text without dots gives one part, and any parts after the third are
    // ignored.
    while (true) {
        const size_t dot = text.find('.', start);
        parts.push_back(text.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
        if (dot == std::string::npos)
            break;
        start = dot + 1;
    }
    const Date today = Date::today();
    const long long day = parseNumber(parts[0]);
    // Missing parts are taken from today: "3.4" means day 3, month 4 of this year, and "12" means
    // day 12 of this month. An empty part between dots reads as 0 and fails the range test below.
    const long long month = parts.size() > 1 ? parseNumber(parts[1]) : today.month;
    const long long year = parts.size() > 2 ? parseNumber(parts[2]) : today.year;
    if (day < 1 || day > 31 || month < 1 || month > 12)
        return result;
    // Four-digit years from 1800 to 2100 are accepted, and so is a year from 0 to 99, which is
    // handed to set unchanged.
    if (!((year >= 1800 && year <= 2100) || (year >= 0 && year < 100)))
        return result;
    // If set refuses the combination, the result is cleared so that the caller gets no date.
    if (!result.set(static_cast<int>(day), static_cast<int>(month), static_cast<int>(year)))
        result.clear();
    return result;
}

std::string CUniStammdaten::read(const std::string& section, const std::string& key, bool& found) const
{
    // hasKey tells a key stored with an empty value apart from a missing key, so GetString returns
    // a stored empty string rather than its default.
    found = m_ini.hasKey(section, key);
    return found ? m_ini.GetProfileString(section, key) : std::string();
}

void CUniStammdaten::write(const std::string& section, const std::string& key, const std::string& value)
{
    // Settings are written silently: a read-only data folder keeps the old values.
    (void)m_ini.WriteProfileString(section, key, value);
}

std::string CUniStammdaten::GetString(const std::string& key, const std::string& defaultValue) const
{
    bool found = false;
    std::string value = read(m_globalSection, key, found);
    return found ? value : defaultValue;
}

void CUniStammdaten::WriteString(const std::string& key, const std::string& value)
{
    write(m_globalSection, key, value);
}

int CUniStammdaten::GetGlobalInt(const std::string& key, int defaultValue) const
{
    return m_ini.GetProfileInt(m_globalSection, key, defaultValue);
}

void CUniStammdaten::WriteGlobalInt(const std::string& key, int value)
{
    write(m_globalSection, key, std::to_string(value));
}

Date CUniStammdaten::GetDate(const std::string& key) const
{
    return parseDate(GetString(key));
}

void CUniStammdaten::WriteDate(const std::string& key, const Date& date)
{
    write(m_globalSection, key, formatDate(date));
}

std::string CUniStammdaten::GetPassword() const
{
    return GetString("Eingabe");
}

void CUniStammdaten::SetPassword(const std::string& storedForm)
{
    WriteString("Eingabe", storedForm);
}

std::string CUniStammdaten::GetLocalString(const std::string& key) const
{
    bool found = false;
    return read(m_computerSection, key, found);
}

void CUniStammdaten::WriteLocalString(const std::string& key, const std::string& value)
{
    write(m_computerSection, key, value);
}

int CUniStammdaten::GetInt(const std::string& key, int defaultValue) const
{
    return m_ini.GetProfileInt(m_computerSection, key, defaultValue);
}

void CUniStammdaten::WriteInt(const std::string& key, int value)
{
    write(m_computerSection, key, std::to_string(value));
}

uint32_t CUniStammdaten::GetId(const std::string& key, uint32_t defaultValue) const
{
    // A missing value and an empty one both give the default. Any other text goes through
    // parseNumber, so a value without digits reads as 0.
    const std::string value = GetLocalString(key);
    if (value.empty())
        return defaultValue;
    return static_cast<uint32_t>(parseNumber(value));
}

void CUniStammdaten::WriteId(const std::string& key, uint32_t value)
{
    write(m_computerSection, key, std::to_string(value));
}

std::vector<int> CUniStammdaten::GetIntList(const std::string& key) const
{
    std::vector<int> values;
    const std::string text = GetLocalString(key);
    if (text.empty())
        return values;
    size_t start = 0;
    while (true) {
        // Every comma starts a new entry, so "1,,3" reads as {1, 0, 3} and a trailing comma adds a
        // 0.
        const size_t comma = text.find(',', start);
        values.push_back(static_cast<int>(
            parseNumber(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start))));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return values;
}

void CUniStammdaten::WriteIntList(const std::string& key, const std::vector<int>& values)
{
    // An empty list is written as an empty value, which GetIntList reads back as an empty list.
    std::string text;
    for (size_t i = 0; i < values.size(); ++i) {
        if (i)
            text += ',';
        text += std::to_string(values[i]);
    }
    write(m_computerSection, key, text);
}
