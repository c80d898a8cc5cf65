// zaldero-cli import-qif, end to end on a fresh book.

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

class QifCliTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "zaldero-qifcli-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    int run(const std::string& args)
    {
        const std::string command = "LC_ALL=de_DE.UTF-8 XDG_CONFIG_HOME='" + m_dir + "/.config' '" + ZALDERO_CLI_PATH +
                                    "' --base '" + m_dir + "/book' " + args + " >'" + m_dir + "/.out' 2>'" + m_dir +
                                    "/.err'";
        const int status = std::system(command.c_str());
        out = slurp(m_dir + "/.out");
        err = slurp(m_dir + "/.err");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string m_dir;
    std::string out;
    std::string err;
};

TEST_F(QifCliTest, ImportsAllOrNothingAndCountsWhatItCreated)
{
    const std::string data = std::string(ZALDERO_TEST_DATA) + "/qif/";
    ASSERT_EQ(run("init"), 0);
    const std::string book = m_dir + "/book/daten/kelvor4.vdt";
    const std::string fresh = slurp(book);

    // A damaged file names its lines and leaves the book's bytes alone.
    EXPECT_EQ(run("import-qif '" + data + "damaged.qif'"), 1);
    EXPECT_NE(err.find("Zeile 6: Das Datum"), std::string::npos) << err;
    EXPECT_NE(err.find("Zeile 10: Der Betrag"), std::string::npos) << err;
    EXPECT_EQ(run("import-qif '" + data + "too-large.qif'"), 1);
    EXPECT_NE(err.find("Zeile 7: Der Betrag 21474836.48"), std::string::npos) << err;
    EXPECT_EQ(slurp(book), fresh);

    EXPECT_EQ(run("import-qif --dry-run '" + data + "household.qif'"), 0) << err;
    EXPECT_EQ(slurp(book), fresh);
    // The book's first person "Ich" takes the bookings; the categories are all new.
    ASSERT_EQ(run("import-qif '" + data + "household.qif'"), 0) << err;
    EXPECT_EQ(out, "accounts\t3\ncategories\t7\npersons\t0\nbookings\t7\n");
    // Importing again finds every booking (and the opening balance) in the book: nothing is
    // added, and the message says so.
    const std::string imported = slurp(book);
    EXPECT_EQ(run("import-qif '" + data + "household.qif'"), 1);
    EXPECT_NE(err.find("Alle 8 Buchungen der Datei sind bereits vorhanden"), std::string::npos) << err;
    EXPECT_EQ(slurp(book), imported);

    EXPECT_EQ(run("import-qif"), 2);
    EXPECT_EQ(run("import-qif --bogus x.qif"), 2);
}

} // namespace
