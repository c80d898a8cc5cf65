// zaldero-cli at the edges of its readers and of the machine: files without end are refused
// with a message instead of taking all memory, a file-size limit makes a write fail with a
// message and a failure code instead of killing the command, and a statement line that
// cannot be read is named and fails the command.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <sys/wait.h>

namespace {

std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class ReaderLimitsCli : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "zaldero-limitscli-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
        m_book = m_dir + "/book";
        ASSERT_EQ(run("init"), 0) << m_err;
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    // Runs the command in bash, after `limits` (such as "ulimit -f 8"); answers the exit code
    // as bash reports it (128 + signal for a command a signal ended).
    int run(const std::string& args, const std::string& limits = "true")
    {
        const std::string script = limits + "; HOME='" + m_dir + "' XDG_CONFIG_HOME='" + m_dir + "/.config' '" +
                                   ZALDERO_CLI_PATH + "' --base '" + m_book + "' " + args + " >'" + m_dir +
                                   "/.out' 2>'" + m_dir + "/.err'";
        std::ofstream(m_dir + "/run.sh") << script << "\n";
        const int status = std::system(("bash '" + m_dir + "/run.sh'").c_str());
        m_out = slurp(m_dir + "/.out");
        m_err = slurp(m_dir + "/.err");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string m_dir;
    std::string m_book;
    std::string m_out;
    std::string m_err;
};

} // namespace

// A device without end (or any file far beyond what its kind holds) used to be read until
// memory ran out and the command aborted with an uncaught exception.
TEST_F(ReaderLimitsCli, FilesWithoutEndAreRefusedWithAMessage)
{
    for (const char* command : {"parse-mt940 /dev/zero", "import-qif /dev/zero"}) {
        EXPECT_EQ(run(command, "ulimit -v 4000000"), 1) << command << "\n" << m_err;
        EXPECT_NE(m_err.find("128 MB"), std::string::npos) << command << "\n" << m_err;
    }
}

// A file-size limit used to end the command with SIGXFSZ and no word; the write now fails,
// the command says so and exits with 1.
TEST_F(ReaderLimitsCli, AFileSizeLimitFailsTheWriteWithAMessage)
{
    const int code = run("backup --out '" + m_dir + "/book.bk3'", "ulimit -f 2");
    EXPECT_EQ(code, 1) << m_err;
    EXPECT_FALSE(m_err.empty());
    EXPECT_FALSE(std::filesystem::exists(m_dir + "/book.bk3"));
}

// A turnover line whose amount or date cannot be read as it stands is named with its line
// and fails the command; it used to print with a guessed amount (-12,30) or date (28.02.).
TEST_F(ReaderLimitsCli, UnreadableStatementLinesAreNamedAndFailTheCommand)
{
    std::ofstream(m_dir + "/s.sta") << ":20:X\r\n:25:12030000/1234\r\n:60F:C260101EUR0,\r\n"
                                       ":61:2602010201D12,3x4NTRF\r\n:86:005?20A\r\n"
                                       ":61:2602310231C5,00NTRF\r\n:86:005?20B\r\n"
                                       ":61:2602020202C7,00NTRF\r\n:86:005?20C\r\n";
    EXPECT_EQ(run("parse-mt940 '" + m_dir + "/s.sta'"), 1);
    EXPECT_NE(m_err.find("line 4"), std::string::npos) << m_err;
    EXPECT_NE(m_err.find("line 6"), std::string::npos) << m_err;
    EXPECT_EQ(m_out.find("-1230"), std::string::npos) << m_out;
    EXPECT_NE(m_out.find("700"), std::string::npos) << m_out;
}

// Posting standing orders on a book that cannot grow (a full disk, here a file-size limit)
// used to print what it managed and exit 0, or to die of SIGXFSZ; the orders left due make
// it fail with a message.
TEST_F(ReaderLimitsCli, PostingThatCannotBeWrittenFails)
{
    ASSERT_EQ(run("add-standing-order --first 01.01.2030 --interval 3 --kind 2 --account 30 --category 5 "
                  "--amount 10,00"),
              0)
        << m_err;
    const auto size = std::filesystem::file_size(m_book + "/daten/kelvor4.vdt");
    const std::string limit = "ulimit -f " + std::to_string((size + 1023) / 1024);
    EXPECT_EQ(run("post-due --today 01.01.2032", limit), 1) << m_err;
    EXPECT_NE(m_err.find("could not be posted"), std::string::npos) << m_err;
    // Without the limit the rest is posted.
    EXPECT_EQ(run("post-due --today 01.01.2032"), 0) << m_err;
}
