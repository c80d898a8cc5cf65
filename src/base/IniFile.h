#pragma once

#include <mutex>
#include <string>
#include <vector>

// A private profile file ("data.ini", the language files' sibling format, the per-user
// profile) with the semantics the Windows profile calls gave the program:
// - "[section]" lines open sections; "key=value" lines hold values; sections and keys compare
//   without regard to case (Windows-1252 letters); the first of duplicate keys wins;
// - blanks and tabs around section names, keys and values are dropped; a value enclosed in a
//   matching pair of double or single quotes loses them; lines starting with ";" are comments;
//   everything else is kept and written back as it was;
// - a missing file, section or key gives the default; a value is read into a buffer of
//   MaxValueLength bytes (longer values are cut, as the program always did);
// - writing a key replaces its first line in place, adds a new key at the end of its section
//   and a new section at the end of the file.
// Texts are Windows-1252 bytes; the file keeps exactly those bytes (a file that starts with a
// UTF-8 mark, as some editors save it, is converted on reading and stays UTF-8 when written).
//
// Every write re-reads the file and replaces it whole under an exclusive lock on a sidecar file
// ("<file>.lock"), through a temporary file that is synced and renamed over the old one: a crash
// never leaves half a file, and two processes writing at once both keep their change. Reads see
// the file as it is on disk (a parsed copy is kept only while the file is unchanged).
class IniFile
{
public:
    static constexpr size_t MaxValueLength = 8095; // a buffer of 8096 bytes with its terminator

    explicit IniFile(std::string path);
    IniFile(const IniFile&) = delete;
    IniFile& operator=(const IniFile&) = delete;

    const std::string& path() const { return m_path; }

    std::string GetProfileString(const std::string& section, const std::string& key,
                                 const std::string& defaultValue = {}) const;
    // The decimal value (leading blanks and a sign allowed, reading stops at the first other
    // character, so "12abc" is 12 and "abc" is 0). A missing key or an empty value gives the
    // default.
    int GetProfileInt(const std::string& section, const std::string& key, int defaultValue) const;
    bool hasKey(const std::string& section, const std::string& key) const;
    std::vector<std::string> sections() const;
    std::vector<std::string> keys(const std::string& section) const;

    // Answer false when the file cannot be written; errorString() then says why. The file is
    // then left as it was.
    bool WriteProfileString(const std::string& section, const std::string& key, const std::string& value);
    bool WriteProfileInt(const std::string& section, const std::string& key, int value);
    bool deleteKey(const std::string& section, const std::string& key);
    bool deleteSection(const std::string& section);

    std::string errorString() const;

private:
    struct Stamp
    {
        long long mtimeNs = -1;
        long long size = -1;
        unsigned long long inode = 0;
        bool operator==(const Stamp&) const = default;
    };

    bool loadLocked(std::vector<std::string>& lines, std::string& error) const;
    const std::vector<std::string>& linesLocked() const;
    bool modify(const std::string& section, const std::string* key, const std::string* value);

    std::string m_path;
    mutable std::mutex m_mutex;
    mutable std::vector<std::string> m_lines;
    mutable Stamp m_stamp;
    mutable std::string m_error;
};
