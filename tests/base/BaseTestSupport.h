/*
 * Test helpers for the base library: a printer for dates in failure messages, whole-file byte
 * reading and writing, and scoped objects that change shared state and undo the change in their
 * destructor. The shared state is a temporary folder, an environment variable or the clock's idea
 * of today. Copying is deleted on each scoped type, so the undo runs once.
 */
#pragma once

#include "base/Date.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>

// Readable dates in test failures.
inline std::ostream& operator<<(std::ostream& os, const Date& d)
{
    return os << d.day << "." << d.month << "." << d.year;
}

// A fresh folder below the system's temporary folder, removed with everything in it.
class TempDir
{
public:
    TempDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "zaldero-base-XXXXXX").string();
        // mkdtemp replaces the trailing XXXXXX in the buffer itself. On failure m_path stays
        // empty, and the destructor then removes nothing.
        if (::mkdtemp(pattern.data()))
            m_path = pattern;
    }
    ~TempDir()
    {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return m_path; }
    std::string file(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

// Sets (or with nullopt unsets) an environment variable and restores it afterwards.
class ScopedEnv
{
public:
    ScopedEnv(const char* name, std::optional<std::string> value) : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_old = old;
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv()
    {
        if (m_old)
            ::setenv(m_name.c_str(), m_old->c_str(), 1);
        else
            ::unsetenv(m_name.c_str());
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string m_name;
    std::optional<std::string> m_old;
};

// Fixes "today" for the lifetime of the object.
class ScopedToday
{
public:
    explicit ScopedToday(const Date& day) { Clock::setToday(day); }
    // An unset date hands "today" back to the system clock.
    ~ScopedToday() { Clock::setToday(Date()); }
    ScopedToday(const ScopedToday&) = delete;
    ScopedToday& operator=(const ScopedToday&) = delete;
};

inline void writeBytes(const std::string& path, const std::string& bytes)
{
    // Binary mode keeps "\r\n" and every other byte exactly as given.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

inline std::string readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
