/*
 * Keeps one base folder for the run, taken lazily from the working directory under a mutex, and
 * builds paths below it. Each subfolder is created before its path is handed out.
 */
#include "base/Folders.h"

#include <cerrno>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::mutex g_mutex;
std::string g_baseFolder;

std::string withSlash(std::string folder)
{
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

std::string subfolderPath(const char* sub, const std::string& name)
{
    // ensureFolder's answer is ignored; with an empty name the folder comes back without a
    // trailing '/'.
    const std::string folder = GetBaseFolder() + sub;
    ensureFolder(folder);
    return name.empty() ? folder : folder + "/" + name;
}

} // namespace

bool ensureFolder(const std::string& folder)
{
    if (folder.empty())
        return false;
    struct stat st
    {
    };
    if (::stat(folder.c_str(), &st) == 0) {
        // An existing non-folder answers false with errno ENOTDIR.
        if (!S_ISDIR(st.st_mode))
            errno = ENOTDIR;
        return S_ISDIR(st.st_mode);
    }
    // Parents first, so "a/b/c" works on an empty disk.
    for (size_t pos = folder.find('/', 1); pos != std::string::npos; pos = folder.find('/', pos + 1)) {
        // Searching from index 1 never tries to make the root of an absolute path; EEXIST just
        // means a prefix is already there.
        const std::string parent = folder.substr(0, pos);
        if (::mkdir(parent.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    // The book's folders are the owner's alone: they hold the book, its backups and logs.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    // The closing stat confirms a folder, since EEXIST could also come from a file of that name.
    return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string GetBaseFolder()
{
    std::lock_guard lock(g_mutex);
    if (g_baseFolder.empty()) {
        char cwd[4096];
        // A failed getcwd leaves the relative "./".
        g_baseFolder = withSlash(::getcwd(cwd, sizeof cwd) != nullptr ? std::string(cwd) : std::string("."));
    }
    return g_baseFolder;
}

void SetBaseFolder(const std::string& folder)
{
    std::lock_guard lock(g_mutex);
    // An empty name clears the cache, so the next GetBaseFolder takes the working directory again.
    g_baseFolder = folder.empty() ? std::string() : withSlash(folder);
}

void resetBaseFolder()
{
    SetBaseFolder({});
}

std::string GetDataPath(const std::string& name)
{
    return subfolderPath("daten", name);
}

std::string GetPicturePath(const std::string& name)
{
    return subfolderPath("bilder", name);
}

std::string GetTmpPath(const std::string& name)
{
    return subfolderPath("tmp", name);
}

std::string GetAutoBackupPath()
{
    return subfolderPath("backup", "AutoBackup1.bk3");
}

std::string getBasePath(const std::string& name)
{
    return GetBaseFolder() + name;
}
