// zaldero-cli transfer, reset and set-password, end to end on fresh books: a generated
// book of the earlier generation is carried over and counted, a folder without old data
// leaves the book alone, reset wants --yes and keeps the settings, and a password is read
// from standard input and never stored as typed.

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

class SafetyCliTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "zaldero-safetycli-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
        m_book = m_dir + "/book";
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    int run(const std::string& args, std::string* out = nullptr, const std::string& input = {})
    {
        const std::string command = (input.empty() ? std::string() : "printf '" + input + "' | ") + "HOME='" + m_dir +
                                    "' XDG_CONFIG_HOME='" + m_dir + "/.config' '" + ZALDERO_CLI_PATH + "' --base '" +
                                    m_book + "' " + args + " >'" + m_dir + "/.out' 2>'" + m_dir + "/.err'";
        const int status = std::system(command.c_str());
        if (out)
            *out = slurp(m_dir + "/.out");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string m_dir;
    std::string m_book;
};

TEST_F(SafetyCliTest, TransferCarriesOverAGeneratedOldBookAndSaysWhat)
{
    ASSERT_EQ(run("init"), 0);
    ASSERT_EQ(run("demo-old-book --out '" + m_dir + "/alt' --bookings 50"), 0);
    std::string out;
    ASSERT_EQ(run("transfer --from '" + m_dir + "/alt'", &out), 0) << slurp(m_dir + "/.err");
    EXPECT_NE(out.find("categories\t9\npersons\t3\naccounts\t3\nbank accounts\t1\nturnovers\t40\nrules\t3\n"
                       "bookings\t49\nstanding orders\t1\n"),
              std::string::npos)
        << out;
    ASSERT_EQ(run("records", &out), 0);
    EXPECT_NE(out.find("Obst und Gem"), std::string::npos);

    // Without old data in the folder nothing changes.
    const std::string book = slurp(m_book + "/daten/kelvor4.vdt");
    EXPECT_EQ(run("transfer --from '" + m_dir + "/leer'"), 1);
    EXPECT_EQ(slurp(m_book + "/daten/kelvor4.vdt"), book);
}

TEST_F(SafetyCliTest, ResetWantsYesAndKeepsSettingsAndPassword)
{
    ASSERT_EQ(run("init"), 0);
    ASSERT_EQ(run("add-booking --date 01.03.2024 --amount 12,34 --account 29 --kind 2 --yes"), 0)
        << slurp(m_dir + "/.err");
    ASSERT_EQ(run("set-password", nullptr, "Geheim\\n"), 0) << slurp(m_dir + "/.err");
    const std::string ini = slurp(m_book + "/daten/data.ini");
    EXPECT_NE(ini.find("Eingabe=$zp2$"), std::string::npos);
    EXPECT_EQ(ini.find("Geheim"), std::string::npos);

    // The protected book wants its password on the first line of standard input.
    std::string out;
    ASSERT_EQ(run("records", &out, "geheim\\n"), 0);
    EXPECT_NE(out.find("\n16\t"), std::string::npos) << "the booking is there";
    const std::string before = slurp(m_book + "/daten/kelvor4.vdt");
    EXPECT_EQ(run("reset", nullptr, "geheim\\n"), 2);
    EXPECT_EQ(slurp(m_book + "/daten/kelvor4.vdt"), before);
    ASSERT_EQ(run("reset --yes", nullptr, "geheim\\n"), 0);
    ASSERT_EQ(run("records", &out, "geheim\\n"), 0);
    EXPECT_EQ(out.find("\n16\t"), std::string::npos) << out;
    EXPECT_NE(out.find("\n18\t"), std::string::npos) << "the default accounts are back";
    EXPECT_EQ(slurp(m_book + "/daten/data.ini"), ini);

    ASSERT_EQ(run("set-password --clear", nullptr, "GEHEIM\\n"), 0);
    EXPECT_NE(slurp(m_book + "/daten/data.ini").find("Eingabe=\r\n"), std::string::npos);
}

} // namespace
