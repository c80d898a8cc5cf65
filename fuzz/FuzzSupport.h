#pragma once

// Shared pieces of the libFuzzer targets that read files: a private folder per process, a
// sink that answers every message quietly, and writing the input into a file.

#include "base/MessageSink.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fuzzsupport {

class QuietSink : public MessageSink
{
public:
    int showMessage(const std::string&, unsigned style) override { return defaultAnswer(style); }
};

// A folder of this process, made once; in memory where the system offers it, since the
// readers under test sync what they write.
inline const std::string& folder(const char* name)
{
    static const std::string path = [name] {
        const std::filesystem::path shm("/dev/shm");
        std::error_code error;
        const std::filesystem::path base =
            std::filesystem::is_directory(shm, error) ? shm : std::filesystem::temp_directory_path();
        std::string pattern = (base / (std::string("zaldero-") + name + "-XXXXXX")).string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        return pattern;
    }();
    return path;
}

inline void writeFile(const std::string& path, const uint8_t* data, size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

inline std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace fuzzsupport
