/*
 * Loads the string table lazily: the first LoadGermanText under the mutex parses every strings
 * file, sorted by name, into one map from id to text, and later calls only look up.
 * reloadStringTable empties the map and clears the loaded flag, so the next lookup reads the files
 * again. LoadText and Translate then pass the German text through the translation of the current
 * language.
 */
#include "base/StringTable.h"

#include "base/Cp1252.h"
#include "base/Language.h"
#include "base/TextCodePage.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <unistd.h>
#include <unordered_map>

namespace fs = std::filesystem;

namespace {

// The three globals are only touched with g_tableMutex held.
std::mutex g_tableMutex;
bool g_tableLoaded = false;
std::unordered_map<int, std::string> g_table;

// Only backslash-n, backslash-t and a doubled backslash are escapes; any other backslash,
// including a trailing one, is copied as it is.
std::string unescape(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            const char next = text[i + 1];
            if (next == 'n' || next == 't' || next == '\\') {
                out += next == 'n' ? '\n' : (next == 't' ? '\t' : '\\');
                ++i;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

bool parse(const std::string& path, std::vector<std::pair<int, std::string>>& entries, std::string& error, bool strict)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "Cannot open \"" + path + "\"";
        return false;
    }
    std::string line;
    int lineNumber = 0;
    while (std::getline(in, line)) {
        ++lineNumber;
        // A UTF-8 byte order mark is dropped, and only on the first line.
        if (lineNumber == 1 && line.rfind("\xEF\xBB\xBF", 0) == 0)
            line.erase(0, 3);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        const size_t tab = line.find('\t');
        const std::string idText = line.substr(0, tab);
        // At most nine digits, so std::stoi never leaves the int range: 999999999 is the largest
        // id.
        const bool digits = !idText.empty() && idText.size() <= 9 &&
                            std::all_of(idText.begin(), idText.end(), [](char c) { return c >= '0' && c <= '9'; });
        if (tab == std::string::npos || !digits || !isValidUtf8(line)) {
            if (strict) {
                error = path + ":" + std::to_string(lineNumber) + ": expected an id, a tab and UTF-8 text";
                return false;
            }
            continue;
        }
        // The text is everything after the first tab, unescaped and then converted from UTF-8 by
        // utf8ToCp1252; further tabs stay in the text.
        entries.emplace_back(std::stoi(idText), utf8ToCp1252(unescape(std::string_view(line).substr(tab + 1))));
    }
    return true;
}

bool isFolder(const std::string& path)
{
    std::error_code ec;
    return fs::is_directory(path, ec);
}

std::string executableFolder()
{
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.parent_path().string();
}

void loadTableLocked()
{
    if (g_tableLoaded)
        return;
    // The flag is set before reading, so a missing folder or an unreadable file leaves an empty or
    // partial table that is not retried until reloadStringTable.
    g_tableLoaded = true;
    for (const auto& file : stringsFiles()) {
        std::vector<std::pair<int, std::string>> entries;
        std::string error;
        parse(file, entries, error, false);
        // Ids are unique across the files (a test keeps it so); should one repeat, the first stays.
        for (auto& [id, text] : entries)
            g_table.emplace(id, std::move(text));
    }
}

} // namespace

std::string GetResourcePath()
{
    if (const char* env = std::getenv("ZALDERO_RESOURCES"); env && *env)
        return env;
    const std::string exeFolder = executableFolder();
    if (!exeFolder.empty()) {
        // A candidate is accepted only when it holds a strings folder; weakly_canonical folds the
        // ".." away.
        for (const char* relative : {"/../share/zaldero", "/share/zaldero"}) {
            const std::string candidate = exeFolder + relative;
            if (isFolder(candidate + "/strings"))
                return fs::weakly_canonical(candidate).string();
        }
    }
#ifdef ZALDERO_SOURCE_RESOURCES
    return ZALDERO_SOURCE_RESOURCES;
#else
    return "resources";
#endif
}

std::vector<std::string> stringsFiles()
{
    std::vector<std::string> files;
    std::error_code ec;
    // A directory error ends the listing quietly, giving fewer files or none.
    for (fs::directory_iterator it(GetResourcePath() + "/strings", ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().extension() == ".txt" && it->is_regular_file(ec))
            files.push_back(it->path().string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

bool parseStringsFile(const std::string& path, std::vector<std::pair<int, std::string>>& entries, std::string& error)
{
    entries.clear();
    return parse(path, entries, error, true);
}

std::string LoadGermanText(int id)
{
    std::lock_guard lock(g_tableMutex);
    loadTableLocked();
    const auto it = g_table.find(id);
    return it == g_table.end() ? std::string() : it->second;
}

void reloadStringTable()
{
    std::lock_guard lock(g_tableMutex);
    g_tableLoaded = false;
    g_table.clear();
}

std::string LoadText(int id)
{
    return Translate(LoadGermanText(id));
}

std::string Translate(const std::string& german)
{
    return translateTo(german, GetLanguage());
}
