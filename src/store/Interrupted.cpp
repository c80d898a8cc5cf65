/*
 * Keeps small marker files that let a crash-prone operation be finished or taken back at the next
 * start, and runs every recovery step in a fixed order. write turns a Marker into escaped
 * "key=value" lines, stages them in a ".new" file, syncs it, renames it over the marker path and
 * syncs the folder. read parses such a file back and accepts it only when its kind line names the
 * kind asked for. Recoverers live in a registry guarded by a mutex and run after the built-in
 * restore and transfer recoveries. crashAtStep and crashPoint share a step counter used to kill
 * the process at a chosen step.
 */
#include "store/Interrupted.h"

#include "base/Folders.h"
#include "store/Backup.h"
#include "store/BackupIo.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace Interrupted {

namespace {

// Values may hold line breaks (a path may): they are escaped so that a line is one field.
std::string escape(const std::string& value)
{
    // The percent sign is escaped first and by itself, so "a%b\nc" becomes "a%25b%0Ac", and a
    // literal "%0A" in a value becomes "%250A" and reads back unchanged.
    std::string out;
    for (char c : value) {
        if (c == '%')
            out += "%25";
        else if (c == '\n')
            out += "%0A";
        else if (c == '\r')
            out += "%0D";
        else
            out += c;
    }
    return out;
}

std::string unescape(const std::string& value)
{
    std::string out;
    for (size_t i = 0; i < value.size(); ++i) {
        // Only the three codes that escape produces are decoded, and only when two characters
        // follow the '%'; any other percent sequence is copied as it stands.
        if (value[i] == '%' && i + 2 < value.size()) {
            const std::string code = value.substr(i + 1, 2);
            if (code == "25" || code == "0A" || code == "0D") {
                out += code == "25" ? '%' : code == "0A" ? '\n' : '\r';
                // Together with the loop's ++i this skips the '%' and both code characters.
                i += 2;
                continue;
            }
        }
        out += value[i];
    }
    return out;
}

// One registry entry; the name is what addRecoverer matches to replace a recoverer instead of
// adding a second one.
struct Registered
{
    std::string name;
    Recoverer recoverer;
};

// Function-local statics are built on first use, so the registry exists whenever addRecoverer is
// first called, whatever the order of static initialisation.
std::mutex& registryMutex()
{
    static std::mutex m;
    return m;
}

std::vector<Registered>& registry()
{
    static std::vector<Registered> list;
    return list;
}

// crashPoint kills the process when g_step reaches g_crashAt; 0 in g_crashAt switches this off.
int g_crashAt = 0;
int g_step = 0;

// Drops one trailing slash, so "/x/data/" becomes "/x/data" before it reaches ensureFolder and
// syncFolder.
std::string dataFolder()
{
    std::string folder = GetDataPath();
    if (!folder.empty() && folder.back() == '/')
        folder.pop_back();
    return folder;
}

} // namespace

std::string Marker::get(const std::string& key) const
{
    // Linear scan in which the first match wins; an absent key and a key stored with an empty
    // value both answer "".
    for (const auto& [k, v] : fields) {
        if (k == key)
            return v;
    }
    return {};
}

std::vector<std::string> Marker::all(const std::string& key) const
{
    std::vector<std::string> values;
    for (const auto& [k, v] : fields) {
        if (k == key)
            values.push_back(v);
    }
    return values;
}

std::string markerPath(const std::string& kind)
{
    return GetDataPath(kind + ".unfinished");
}

bool write(const Marker& marker)
{
    // The kind goes on the first line. read takes any line keyed "kind" as the kind, so a field
    // added under that key would read back as the kind rather than as a field.
    std::string text = "kind=" + escape(marker.kind) + "\n";
    for (const auto& [key, value] : marker.fields)
        text += escape(key) + "=" + escape(value) + "\n";
    ensureFolder(dataFolder());
    const std::string path = markerPath(marker.kind);
    // The content goes to a staging name and is renamed into place, so a reader finds either the
    // previous marker or the whole new one, never a partly written file.
    const std::string staging = path + ".new";
    Backup::io::Fd fd(::open(staging.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    if (!fd.valid())
        return false;
    // The sync comes before the rename so the content is on disk before the name points at it. On
    // any failure the staging file is removed, and errno is saved around unlink so the caller sees
    // the error that caused it.
    if (!Backup::io::writeFull(fd.get(), text.data(), text.size()) || ::fsync(fd.get()) != 0 || !fd.reset()) {
        const int error = errno;
        ::unlink(staging.c_str());
        errno = error;
        return false;
    }
    if (::rename(staging.c_str(), path.c_str()) != 0) {
        const int error = errno;
        ::unlink(staging.c_str());
        errno = error;
        return false;
    }
    // Syncing the folder makes the rename itself lasting.
    Backup::io::syncFolder(dataFolder());
    return true;
}

bool remove(const std::string& kind)
{
    const std::string path = markerPath(kind);
    // A marker that is already gone counts as removed, so calling remove twice still answers true.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT)
        return false;
    Backup::io::syncFolder(dataFolder());
    return true;
}

bool read(const std::string& kind, Marker& marker)
{
    // The marker is cleared first, so a failed open or read answers false with an empty marker.
    marker = Marker();
    Backup::io::FileSource source(markerPath(kind));
    // A marker is a few hundred bytes; anything far larger is not ours.
    if (!source.isOpen() || source.size() > (1u << 20))
        return false;
    std::string text(static_cast<size_t>(source.size()), '\0');
    if (!text.empty() && !source.readAt(0, text.data(), text.size()))
        return false;
    size_t start = 0;
    // The text is split at '\n', and a last line without a newline is still taken. Lines without
    // '=' are skipped. Only the first '=' splits a line, so a value may contain '='.
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        const size_t eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        const std::string key = unescape(line.substr(0, eq));
        const std::string value = unescape(line.substr(eq + 1));
        if (key == "kind")
            marker.kind = value;
        else
            marker.add(key, value);
    }
    // True only when the file's own kind line matches; for example, restore.unfinished holding
    // "kind=transfer" answers false.
    return marker.kind == kind;
}

void addRecoverer(const std::string& name, Recoverer recoverer)
{
    std::lock_guard<std::mutex> guard(registryMutex());
    // A name already present keeps its place in the run order and only gets the new function.
    for (Registered& entry : registry()) {
        if (entry.name == name) {
            entry.recoverer = std::move(recoverer);
            return;
        }
    }
    registry().push_back({name, std::move(recoverer)});
}

std::vector<Notice> recoverAtStart()
{
    std::vector<Notice> notices;
    // A swap cut short comes first: a transfer's rollback restores through it.
    for (Notice& notice : Backup::recoverInterruptedRestore())
        notices.push_back(std::move(notice));
    for (Notice& notice : Backup::recoverInterruptedTransfer())
        notices.push_back(std::move(notice));
    std::vector<Registered> list;
    {
        std::lock_guard<std::mutex> guard(registryMutex());
        // The list is copied under the lock and run without it, so a recoverer can call
        // addRecoverer without locking the non-recursive mutex twice. A recoverer added during the
        // run waits for the next call.
        list = registry();
    }
    for (const Registered& entry : list) {
        for (Notice& notice : entry.recoverer())
            notices.push_back(std::move(notice));
    }
    return notices;
}

void crashAtStep(int n)
{
    g_crashAt = n;
    // Resetting the counter makes n count from the next crashPoint call; for example,
    // crashAtStep(3) kills at the third call.
    g_step = 0;
}

void crashPoint()
{
    // SIGKILL cannot be caught, so no handler or destructor runs, just as in a real kill.
    if (g_crashAt > 0 && ++g_step == g_crashAt)
        ::raise(SIGKILL);
}

} // namespace Interrupted
