#include "banking/BankHelp.h"

#include "base/Cp1252.h"
#include "base/FileLimits.h"
#include "base/Folders.h"
#include "base/StringTable.h"

#include <filesystem>
#include <fstream>
#include <sstream>

std::string BuildBankHelp(const std::string& helpFile, const std::string& address, const std::string& bankName)
{
    std::string bytes, error;
    if (FileLimits::ReadWholeFile(helpFile, FileLimits::SettingsFile, bytes, error) != FileLimits::ReadResult::Ok)
        return {};
    std::istringstream in(std::move(bytes));
    std::string defaultText;
    std::string bankText;
    bool found = false;
    std::string line;
    size_t lines = 0;
    bool utf8 = false;
    while (std::getline(in, line) && ++lines < 100000) {
        // A file that opens with the UTF-8 mark is UTF-8; any other is Windows-1252.
        if (lines == 1 && line.rfind("\xEF\xBB\xBF", 0) == 0) {
            utf8 = true;
            line.erase(0, 3);
        }
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
            line.pop_back();
        if (utf8)
            line = utf8ToCp1252(line);
        const size_t eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        const std::string key = line.substr(0, eq);
        const std::string text = line.substr(eq + 1);
        if (key == "*") {
            const size_t second = text.find('=');
            defaultText = second == std::string::npos ? text : text.substr(0, second);
            continue;
        }
        if (key.empty() || text.find('=') != std::string::npos)
            continue;
        if (address.find(key) != std::string::npos) {
            bankText = text;
            found = true;
        }
    }
    // The help file is German; its texts read in the program's language like every other.
    if (!found)
        return Translate(defaultText);
    bankText = Translate(bankText);
    if (!bankName.empty()) {
        const size_t open = bankText.find("<h1>");
        const size_t close = open == std::string::npos ? open : bankText.find("</h1>", open + 4);
        if (close != std::string::npos)
            bankText = bankText.substr(0, open + 4) + bankName + bankText.substr(close);
    }
    return bankText;
}

std::string BankingDataFile(const std::string& name)
{
    // A newer bank directory needs no new program: a copy in the data folder (or, as
    // earlier versions had it, in the base folder) wins over the one shipped.
    std::error_code error;
    for (const std::string& own : {GetDataPath(name), GetBaseFolder() + "/" + name})
        if (std::filesystem::is_regular_file(own, error))
            return own;
    return GetResourcePath() + "/" + name;
}
