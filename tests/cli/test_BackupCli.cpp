// zaldero-cli backup, check-backup and restore, end to end on a fresh book.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class BackupCliTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "zaldero-bkcli-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    // Runs the tool on the book in base; answers the exit code, fills out with stdout.
    int run(const std::string& base, const std::string& args, std::string* out = nullptr)
    {
        const std::string command = "LC_ALL=de_DE.UTF-8 XDG_CONFIG_HOME='" + m_dir + "/.config' '" + ZALDERO_CLI_PATH +
                                    "' --base '" + base + "' " + args + " >'" + m_dir + "/.out' 2>'" + m_dir + "/.err'";
        const int status = std::system(command.c_str());
        if (out)
            *out = slurp(m_dir + "/.out");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string m_dir;
};

TEST_F(BackupCliTest, BackupChecksAndRestoresTheBook)
{
    const std::string book = m_dir + "/book";
    ASSERT_EQ(run(book, "init"), 0);
    const std::string original = slurp(book + "/daten/kelvor4.vdt");
    const std::string file = m_dir + "/b.bk3";
    ASSERT_EQ(run(book, "backup --out '" + file + "'"), 0);

    std::string out;
    EXPECT_EQ(run(book, "check-backup '" + file + "'", &out), 0);
    // The book's undo history goes with it.
    const std::string history = slurp(book + "/daten/kelvor4.jnl");
    EXPECT_EQ(out, "daten/kelvor4.vdt\t" + std::to_string(original.size()) + " bytes\ndaten/kelvor4.jnl\t" +
                       std::to_string(history.size()) + " bytes\ncomplete: 2 entries\n");

    // Into a folder that does not exist yet, and over a book that changed.
    ASSERT_EQ(run(m_dir + "/fresh", "restore '" + file + "'"), 0);
    EXPECT_EQ(slurp(m_dir + "/fresh/daten/kelvor4.vdt"), original);
    std::ofstream(book + "/daten/kelvor4.vdt", std::ios::app) << std::string(256, 'x');
    ASSERT_EQ(run(book, "restore '" + file + "'", &out), 0);
    EXPECT_EQ(out, "restored 2 files from " + file + "\n");
    EXPECT_EQ(slurp(book + "/daten/kelvor4.vdt"), original);

    // A cut-off backup is reported and restores nothing.
    std::filesystem::resize_file(file, std::filesystem::file_size(file) - 1);
    EXPECT_EQ(run(book, "check-backup '" + file + "'", &out), 1);
    EXPECT_NE(out.find("incomplete: Die Sicherungsdatei ist unvollständig"), std::string::npos) << out;
    std::ofstream(book + "/daten/kelvor4.vdt", std::ios::app) << std::string(256, 'y');
    const std::string changed = slurp(book + "/daten/kelvor4.vdt");
    EXPECT_EQ(run(book, "restore '" + file + "'"), 1);
    EXPECT_EQ(slurp(book + "/daten/kelvor4.vdt"), changed);
    EXPECT_EQ(run(book, "backup"), 2);
}

} // namespace
