/*
 * Finds one bank's entry in a semicolon-separated directory file. The whole file is read under the
 * settings-file size limit. The header line fixes the column positions, and the data lines are
 * then scanned until one whose BLZ cell equals the requested code. Three small helpers do the text
 * work: split cuts at semicolons and strips one pair of enclosing quotes, chomp drops trailing CR
 * and LF, and trimmed drops blanks at both ends.
 */
#include "banking/fints/BankDirectory.h"

#include "banking/fints/HbciVariables.h"
#include "base/FileLimits.h"

#include <fstream>
#include <sstream>
#include <vector>

namespace {

// Every semicolon ends a cell, even one inside quotes. A trailing semicolon gives a trailing empty
// cell, e.g. "1;2;" gives "1", "2" and "", and an empty line gives one empty cell.
std::vector<std::string> split(const std::string& line)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        const size_t semi = line.find(';', start);
        std::string part = line.substr(start, semi == std::string::npos ? std::string::npos : semi - start);
        // Spreadsheet programs quote cells; the quotes are not part of the value.
        if (part.size() >= 2 && part.front() == '"' && part.back() == '"')
            part = part.substr(1, part.size() - 2);
        parts.push_back(part);
        if (semi == std::string::npos)
            return parts;
        start = semi + 1;
    }
}

void chomp(std::string& line)
{
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
        line.pop_back();
}

std::string trimmed(const std::string& text)
{
    const size_t b = text.find_first_not_of(' ');
    if (b == std::string::npos)
        return "";
    // Only the blank character is trimmed; tabs stay part of the value.
    return text.substr(b, text.find_last_not_of(' ') - b + 1);
}

} // namespace

bool LookupBank(const std::string& path, const std::string& bankCode, CBankDirectoryEntry& entry)
{
    if (bankCode.empty())
        return false;
    // A directory in the data folder is outside input: a damaged one is no reason to run
    // out of memory.
    std::string bytes, error;
    if (FileLimits::ReadWholeFile(path, FileLimits::SettingsFile, bytes, error) != FileLimits::ReadResult::Ok)
        return false;
    std::istringstream in(std::move(bytes));
    std::string line;
    if (!std::getline(in, line))
        return false;
    chomp(line);
    // A UTF-8 byte order mark is removed so that the first column name still compares equal.
    if (line.compare(0, 3, "\xEF\xBB\xBF") == 0)
        line.erase(0, 3);
    const auto header = split(line);
    // Fewer than three cells cannot hold the three required columns BLZ, URL and VERSION.
    if (header.size() <= 2)
        return false;
    int blz = -1, institute = -1, url = -1, version = -1;
    for (size_t i = 0; i < header.size(); ++i) {
        const std::string name = trimmed(header[i]);
        // The first matching header cell wins, so a repeated column name keeps its earliest index.
        auto take = [&](int& column, const char* wanted) {
            if (column < 0 && equalsIgnoreCaseCp1252(name, wanted))
                column = static_cast<int>(i);
        };
        take(blz, "BLZ");
        take(institute, "Institut");
        take(url, "PIN/TAN-Zugang URL");
        take(version, "VERSION");
    }
    if (blz < 0 || url < 0 || version < 0)
        return false;
    while (std::getline(in, line)) {
        // A cheap substring test comes before splitting. The exact cell comparison below still
        // rejects lines where the code appears elsewhere, such as inside a longer code or a URL.
        if (line.find(bankCode) == std::string::npos)
            continue;
        chomp(line);
        const auto cells = split(line);
        auto cell = [&](int column) {
            // A row shorter than the header, or a missing optional column (index -1), gives an
            // empty string instead of reading out of range.
            return column >= 0 && static_cast<size_t>(column) < cells.size() ? trimmed(cells[column]) : std::string();
        };
        if (!equalsIgnoreCaseCp1252(cell(blz), bankCode))
            continue;
        entry.bankCode = bankCode;
        entry.institute = cell(institute);
        entry.url = cell(url);
        // Any VERSION cell containing "3.0" gives 300, e.g. "3.0" or "FinTS 3.0"; "2.2" or an
        // empty cell gives 220.
        entry.hbciVersion = cell(version).find("3.0") != std::string::npos ? 300 : 220;
        return true;
    }
    return false;
}
