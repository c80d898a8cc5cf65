// Bounded reading of outside files: a file beyond its kind's limit, or a device without end,
// is refused with a message instead of being read until memory runs out; the profile store
// and the text file refuse oversized files and leave them as they are.

#include "base/FileLimits.h"
#include "base/IniFile.h"
#include "base/UniStdioFile.h"

#include "BaseTestSupport.h"

#include <fstream>
#include <gtest/gtest.h>

TEST(FileLimits, ReadsUpToTheLimitAndRefusesBeyond)
{
    TempDir dir;
    const std::string path = dir.file("f.txt");
    std::ofstream(path) << std::string(1000, 'a');
    const struct
    {
        std::string path;
        uint64_t limit;
        FileLimits::ReadResult result;
        size_t bytes;
    } cases[] = {
        {path, 1000, FileLimits::ReadResult::Ok, 1000},
        {path, 999, FileLimits::ReadResult::TooLarge, 0},
        {"/dev/zero", 100000, FileLimits::ReadResult::TooLarge, 0}, // no end at all
        {dir.file("missing"), 1000, FileLimits::ReadResult::Missing, 0},
        {dir.path(), 1000, FileLimits::ReadResult::Failed, 0}, // a folder reads as an error
    };
    for (const auto& c : cases) {
        std::string bytes = "old", error;
        EXPECT_EQ(FileLimits::ReadWholeFile(c.path, c.limit, bytes, error), c.result) << c.path;
        EXPECT_EQ(bytes.size(), c.bytes) << c.path;
        if (c.result != FileLimits::ReadResult::Ok) {
            EXPECT_NE(error.find(c.path), std::string::npos) << error;
        }
    }
}

TEST(FileLimits, FindsTheFirstOverlongLine)
{
    int line = 0;
    EXPECT_FALSE(FileLimits::HasOverlongLine("a\nb\n" + std::string(FileLimits::LineLength, 'x'), line));
    EXPECT_TRUE(FileLimits::HasOverlongLine("a\nb\n" + std::string(FileLimits::LineLength + 1, 'x') + "\nc", line));
    EXPECT_EQ(line, 3);
}

// A settings file of a size no settings reach is damage: it used to be read whole however
// large; it reads as empty now, and a write refuses to replace it with what it could not read.
TEST(FileLimits, ProfileAndTextFileRefuseOversizedFiles)
{
    TempDir dir;
    const std::string path = dir.file("data.ini");
    {
        std::ofstream out(path, std::ios::binary);
        out << "[GLOBAL]\r\nKomma=,\r\n";
        out << std::string(FileLimits::SettingsFile, ';');
    }
    const auto size = std::filesystem::file_size(path);
    IniFile ini(path);
    EXPECT_EQ(ini.GetProfileString("GLOBAL", "Komma", "none"), "none");
    EXPECT_FALSE(ini.WriteProfileString("GLOBAL", "Waehrung", "EUR"));
    EXPECT_NE(ini.errorString().find("16 MB"), std::string::npos) << ini.errorString();
    EXPECT_EQ(std::filesystem::file_size(path), size);

    CUniStdioFile text;
    std::filesystem::resize_file(path, FileLimits::TextFile + 1);
    EXPECT_FALSE(text.Open(path, CUniStdioFile::Mode::Read));
    EXPECT_NE(text.errorString().find("64 MB"), std::string::npos) << text.errorString();
}
