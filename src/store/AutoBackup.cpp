/*
 * Runs the daily automatic backup. runOnExit checks the setting, picks the folder, and writes
 * today's file through Backup::WriteBackup when it does not exist yet; it then prunes older
 * version files. The on/off flag and the folder live in the workplace settings, read and written
 * through CUniStammdaten.
 */
#include "store/AutoBackup.h"

#include "base/Folders.h"
#include "store/Backup.h"
#include "store/UniStammdaten.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

namespace AutoBackup {

namespace {

constexpr const char* KeyOn = "AutoBackup";
constexpr const char* KeyFolder = "AutoBackupPfad";

// "Zaldero-YYYY-MM-DD.bk3": names that sort by their day, and nothing else the user may
// keep in the folder.
bool isVersionName(const std::string& name)
{
    // Each '0' in the pattern demands a digit and every other character must match exactly, so
    // names of another length, or with letters where digits belong, are never pruned.
    static const std::string pattern = "Zaldero-0000-00-00.bk3";
    if (name.size() != pattern.size())
        return false;
    for (size_t i = 0; i < name.size(); ++i) {
        const bool digit = name[i] >= '0' && name[i] <= '9';
        if (pattern[i] == '0' ? !digit : name[i] != pattern[i])
            return false;
    }
    return true;
}

} // namespace

bool enabled()
{
    return CUniStammdaten().GetInt(KeyOn, 1) != 0;
}

void setEnabled(bool on)
{
    CUniStammdaten().WriteInt(KeyOn, on ? 1 : 0);
}

std::string folder()
{
    std::string chosen = CUniStammdaten().GetLocalString(KeyFolder);
    // Trailing slashes go, but a lone "/" stays; an empty setting falls back to the folder that
    // holds the standard backup path.
    while (chosen.size() > 1 && chosen.back() == '/')
        chosen.pop_back();
    if (!chosen.empty())
        return chosen;
    std::string standard = GetAutoBackupPath();
    return standard.substr(0, standard.rfind('/'));
}

void setFolder(const std::string& folder)
{
    CUniStammdaten().WriteLocalString(KeyFolder, folder);
}

std::string fileNameFor(const Date& day)
{
    char name[32];
    // The modulos keep each field within its width, so for non-negative dates the name has the
    // pattern's length.
    std::snprintf(name, sizeof name, "Zaldero-%04d-%02d-%02d.bk3", day.year % 10000, day.month % 100, day.day % 100);
    return name;
}

bool runOnExit(const Date& today, std::string* written)
{
    if (written)
        written->clear();
    if (!enabled())
        return true;
    const std::string dir = folder();
    // A folder that cannot be made shows as the backup's own file error.
    ensureFolder(dir);
    const std::string path = dir + "/" + fileNameFor(today);
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        if (!Backup::WriteBackup(Backup::fileList(), path))
            return false;
        if (written)
            *written = path;
    }

    std::vector<std::string> versions;
    for (const auto& item : std::filesystem::directory_iterator(dir, ec)) {
        const std::string name = item.path().filename().string();
        if (isVersionName(name) && item.is_regular_file(ec))
            versions.push_back(name);
    }
    // Zero-padded dates sort by text in day order, so the first names are the oldest. With 12
    // versions and Keep 10, indices 0 and 1 are removed; errors while removing are ignored.
    std::sort(versions.begin(), versions.end());
    for (size_t i = 0; i + Keep < versions.size(); ++i)
        std::filesystem::remove(dir + "/" + versions[i], ec);
    return true;
}

} // namespace AutoBackup
