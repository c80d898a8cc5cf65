#pragma once

// Runs the PDF tools of poppler-utils and qpdf on files the tests write, so that the
// writer is checked by readers that share none of its code. Free of any test framework.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <sys/wait.h>

namespace pdftools {

struct Result
{
    int status = -1;
    std::string output; // standard output and standard error together
};

inline std::string quote(const std::string& text)
{
    std::string quoted = "'";
    for (const char c : text) {
        if (c == '\'') {
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}

inline Result run(const std::string& command)
{
    Result result;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) {
        return result;
    }
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        result.output.append(buffer, n);
    }
    const int status = ::pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// `qpdf --check`: status 0 and no "WARNING" is a clean file.
inline Result qpdfCheck(const std::string& pdf)
{
    return run("qpdf --check " + quote(pdf));
}

// The text of the PDF in reading order, as UTF-8 (pages separated by form feeds).
inline std::string pdfText(const std::string& pdf, bool layout = false)
{
    return run(std::string("pdftotext -enc UTF-8 ") + (layout ? "-layout " : "") + quote(pdf) + " -").output;
}

// The decoded data of one stream object.
inline std::string streamData(const std::string& pdf, int object)
{
    return run("qpdf --show-object=" + std::to_string(object) + " --filtered-stream-data " + quote(pdf)).output;
}

// A rendered page as RGB pixels.
struct Picture
{
    int width = 0;
    int height = 0;
    std::string rgb;
    // 0xRRGGBB of a pixel.
    unsigned at(int x, int y) const
    {
        const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3;
        return (static_cast<unsigned>(static_cast<unsigned char>(rgb[i])) << 16) |
               (static_cast<unsigned>(static_cast<unsigned char>(rgb[i + 1])) << 8) |
               static_cast<unsigned>(static_cast<unsigned char>(rgb[i + 2]));
    }
};

// Page `page` (from 1) rendered by pdftoppm at `dpi`, read from its binary PPM.
inline Picture renderPage(const std::string& pdf, int page, int dpi)
{
    Picture picture;
    const std::string out = run("pdftoppm -r " + std::to_string(dpi) + " -f " + std::to_string(page) + " -l " +
                                std::to_string(page) + " -singlefile " + quote(pdf) + " 2>/dev/null")
                                .output;
    // "P6\n<width> <height>\n255\n" followed by the pixels.
    int maxValue = 0;
    int consumed = 0;
    if (std::sscanf(out.c_str(), "P6 %d %d %d%n", &picture.width, &picture.height, &maxValue, &consumed) != 3 ||
        maxValue != 255) {
        picture.width = picture.height = 0;
        return picture;
    }
    picture.rgb = out.substr(static_cast<size_t>(consumed) + 1);
    if (picture.rgb.size() != static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height) * 3) {
        picture.width = picture.height = 0;
    }
    return picture;
}

// A fresh folder below the system's temporary folder, removed with the object.
class TempDir
{
public:
    TempDir()
    {
        std::random_device random;
        m_path = std::filesystem::temp_directory_path() / ("zaldero-pdf-" + std::to_string(random()));
        std::filesystem::create_directories(m_path);
    }
    ~TempDir()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    std::string file(const std::string& name) const { return (m_path / name).string(); }
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

} // namespace pdftools
