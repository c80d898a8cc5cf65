// libFuzzer target: arbitrary bytes as each of the profile files the program reads: the
// book's settings ("data.ini", also the form of the old version's data.ini), the user's
// profile (language, date format, base folder) and the CSV import profiles. Reading must never
// crash or hang; what the settings store writes must read back as written (a date, a list of
// numbers, a text), and a write must leave every other key's value as it was.

#include "FuzzSupport.h"
#include "banking/csvimport/CsvImport.h"
#include "base/Folders.h"
#include "base/IniFile.h"
#include "base/RegistryProfile.h"
#include "store/UniStammdaten.h"

#include <cstdlib>
#include <map>
#include <utility>

namespace {

using Values = std::map<std::pair<std::string, std::string>, std::string>;

// The value of every key as the reader gives it, keyed by the names as listed.
Values allValues(const IniFile& ini)
{
    Values values;
    for (const std::string& section : ini.sections())
        for (const std::string& key : ini.keys(section))
            values.emplace(std::make_pair(section, key), ini.GetProfileString(section, key));
    return values;
}

std::string lowered(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// A value the profile format can hold as it is: one line, no blanks or quotes at its ends.
std::string plainValue(const uint8_t* data, size_t size)
{
    std::string value;
    for (size_t i = 0; i < size && value.size() < 60; ++i) {
        const char c = static_cast<char>(data[i]);
        if (c != '\r' && c != '\n' && c != '\0')
            value += c;
    }
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t' || value.front() == '"' ||
                              value.front() == '\''))
        value.erase(0, 1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t' || value.back() == '"' ||
                              value.back() == '\''))
        value.pop_back();
    return value;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static fuzzsupport::QuietSink sink;
    setMessageSink(&sink);
    const std::string base = fuzzsupport::folder("settings");
    static const bool prepared = [&base] {
        SetBaseFolder(base);
        ensureFolder(GetDataPath());
        ::setenv("XDG_CONFIG_HOME", (base + "/config").c_str(), 1);
        std::filesystem::create_directories(base + "/config/brelmor");
        return true;
    }();
    (void)prepared;

    const std::string dataIni = GetDataPath("data.ini");
    const std::string profiles = GetDataPath("csvprofile.ini");
    const std::string userProfile = RegistryProfile::program().filePath();
    for (const std::string* path : {&dataIni, &profiles, &userProfile})
        fuzzsupport::writeFile(*path, data, size);

    size_t sum = 0;
    // The user's profile.
    const RegistryProfile& profile = RegistryProfile::program();
    sum += static_cast<size_t>(profile.getInt(RegistryProfile::KeyLanguage, 0) & 1);
    sum += profile.getString(RegistryProfile::KeyPath).size();

    // The CSV import profiles.
    for (const std::string& name : CsvProfileNames()) {
        CsvImportSettings settings;
        sum += LoadCsvProfile(name, settings);
        for (int role = 0; role < CsvImportSettings::RoleCount; ++role)
            sum += static_cast<size_t>(settings.columnOfRole[role] & 1);
    }
    sum += FindCsvProfileByHeader(std::string(reinterpret_cast<const char*>(data), size < 80 ? size : 80)).size();

    // The book's settings: typed values read back as they were written.
    {
        CUniStammdaten settings(dataIni);
        for (const char* key : {"SchnittVon", "SchnittBis"}) {
            const Date date = settings.GetDate(key);
            if (date.isSet()) {
                settings.WriteDate(key, date);
                if (!(settings.GetDate(key) == date))
                    std::abort();
            }
        }
        const std::vector<int> list = settings.GetIntList("DruckenRand");
        std::string written;
        for (size_t i = 0; i < list.size(); ++i)
            written += (i ? "," : "") + std::to_string(list[i]);
        if (!list.empty() && written.size() <= IniFile::MaxValueLength) {
            settings.WriteIntList("DruckenRand", list);
            if (settings.GetIntList("DruckenRand") != list)
                std::abort();
        }
        sum += static_cast<size_t>(settings.GetInt("FontSize", 100) & 1) + settings.GetString("Waehrung").size();
    }

    // Any other key keeps its value when one key is written.
    {
        fuzzsupport::writeFile(dataIni, data, size);
        IniFile ini(dataIni);
        const Values before = allValues(ini);
        const std::string value = plainValue(data, size);
        if (ini.WriteProfileString("FuzzSection", "FuzzKey", value)) {
            if (ini.GetProfileString("FuzzSection", "FuzzKey", "<none>") != value)
                std::abort();
            const Values after = allValues(ini);
            for (const auto& [name, text] : before) {
                if (lowered(name.first) == "fuzzsection" && lowered(name.second) == "fuzzkey")
                    continue; // the written key, however the file cased it
                const auto found = after.find(name);
                if (found == after.end() || found->second != text)
                    std::abort();
            }
        }
    }
    return sum == static_cast<size_t>(-1) ? 1 : 0;
}
