// zaldero-cli and the book's safety: two imports at once never import twice, a
// protected book wants its password, a backup whose book fails the check is called
// unusable, and every run finishes a restore that a crash cut short and says so.

#include <algorithm>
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

int countLines(const std::string& text, const std::string& prefix)
{
    int n = 0;
    size_t at = 0;
    while (at < text.size()) {
        if (text.compare(at, prefix.size(), prefix) == 0)
            ++n;
        const size_t end = text.find('\n', at);
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
    return n;
}

class RecoveryCliTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "zaldero-recoverycli-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
        m_book = m_dir + "/book";
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    std::string commandLine(const std::string& book, const std::string& args, const std::string& tag) const
    {
        return "LC_ALL=C.UTF-8 HOME='" + m_dir + "' XDG_CONFIG_HOME='" + m_dir + "/.config' '" + ZALDERO_CLI_PATH +
               "' --base '" + book + "' " + args + " >'" + m_dir + "/.out" + tag + "' 2>'" + m_dir + "/.err" + tag +
               "'";
    }

    int run(const std::string& args, const std::string& input = {}, const std::string& book = {})
    {
        std::string command = commandLine(book.empty() ? m_book : book, args, "");
        if (!input.empty())
            command = "printf '" + input + "' | " + command;
        const int status = std::system(command.c_str());
        out = slurp(m_dir + "/.out");
        err = slurp(m_dir + "/.err");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Runs the same command twice at the same moment; answers the two exit codes.
    std::string runTwiceAtOnce(const std::string& args)
    {
        const std::string both = "(" + commandLine(m_book, args, "1") + "; echo $? >'" + m_dir + "/.rc1') & (" +
                                 commandLine(m_book, args, "2") + "; echo $? >'" + m_dir + "/.rc2') & wait";
        std::system(both.c_str());
        return slurp(m_dir + "/.rc1") + slurp(m_dir + "/.rc2");
    }

    int bookings(const std::string& book)
    {
        EXPECT_EQ(run("records --type 16", {}, book), 0) << err;
        return countLines(out, "16\t");
    }

    std::string m_dir;
    std::string m_book;
    std::string out;
    std::string err;
};

TEST_F(RecoveryCliTest, TwoImportsAtOnceNeverImportTwice)
{
    ASSERT_EQ(run("init"), 0);
    std::string qif = "!Type:Bank\n";
    for (int i = 1; i <= 400; ++i)
        qif += "D" + std::to_string(i % 28 + 1) + "." + std::to_string(i % 12 + 1) + ".2023\nT-" + std::to_string(i) +
               ".00\nPLaden " + std::to_string(i) + "\n^\n";
    std::ofstream(m_dir + "/g.qif") << qif;

    // What one run alone makes, on a copy of the book.
    const std::string copy = m_dir + "/copy";
    std::filesystem::copy(m_book, copy, std::filesystem::copy_options::recursive);
    ASSERT_EQ(run("import-qif '" + m_dir + "/g.qif'", {}, copy), 0) << err;
    const int once = bookings(copy);
    ASSERT_EQ(once, 400);

    // One imports; the other, waiting for it, then finds everything there already.
    const std::string codes = runTwiceAtOnce("import-qif '" + m_dir + "/g.qif'");
    EXPECT_TRUE(codes == "0\n1\n" || codes == "1\n0\n") << codes << slurp(m_dir + "/.err1") << slurp(m_dir + "/.err2");
    EXPECT_EQ(bookings(m_book), once);
}

TEST_F(RecoveryCliTest, AProtectedBookWantsItsPassword)
{
    ASSERT_EQ(run("init"), 0);
    ASSERT_EQ(run("set-password", "\\320\\237\\320\\260\\321\\200\\320\\276\\320\\273\\321\\214\\n"), 0) << err;
    std::ofstream(m_dir + "/pw") << "\xd0\xbf\xd0\x90\xd0\xa0\xd0\x9e\xd0\x9b\xd0\xac\n"; // other letter case
    std::ofstream(m_dir + "/wrong") << "??????\n";
    struct Case
    {
        const char* what;
        std::string options;
        std::string input;
        int exit;
    };
    const std::vector<Case> cases = {
        {"no password", "", "", 1},
        {"on standard input", "", "\\320\\277\\320\\260\\321\\200\\320\\276\\320\\273\\321\\214\\n", 0},
        {"from a file", "--password-file '" + m_dir + "/pw' ", "", 0},
        {"question marks", "--password-file '" + m_dir + "/wrong' ", "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(run(c.options + "records", c.input), c.exit) << err;
        if (c.exit != 0) {
            EXPECT_TRUE(out.empty()) << out;
        }
    }
}

TEST_F(RecoveryCliTest, CheckBackupRunsTheBookCheck)
{
    ASSERT_EQ(run("init"), 0);
    const std::string file = m_dir + "/b.bk3";
    ASSERT_EQ(run("backup --out '" + file + "'"), 0) << err;
    ASSERT_EQ(run("check-backup '" + file + "'"), 0);
    // Same shape, but the record file's blocks (the first entry, behind the 96-byte header)
    // are garbage; the entries after it stay whole.
    std::string bytes = slurp(file);
    const size_t bookEnd = std::min(bytes.size(), 96 + slurp(m_book + "/daten/kelvor4.vdt").size());
    for (size_t i = 96 + 256; i < bookEnd; ++i)
        bytes[i] = static_cast<char>(0x7f);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    EXPECT_EQ(run("check-backup '" + file + "'"), 1);
    EXPECT_NE(out.find("unusable: "), std::string::npos) << out;
    const std::string book = slurp(m_book + "/daten/kelvor4.vdt");
    EXPECT_EQ(run("restore '" + file + "'"), 1);
    EXPECT_EQ(slurp(m_book + "/daten/kelvor4.vdt"), book);
}

TEST_F(RecoveryCliTest, EveryRunFinishesASwapACrashCutShort)
{
    ASSERT_EQ(run("init"), 0);
    const std::string data = m_book + "/daten/";
    const std::string book = slurp(data + "kelvor4.vdt");
    // What a restore killed between its renames leaves: the book moved aside, the backup's
    // copy staged and checked, and the marker of the swap.
    std::filesystem::rename(data + "kelvor4.vdt", data + ".kelvor4.vdt.restore-old");
    std::ofstream(data + ".kelvor4.vdt.restore-new", std::ios::binary) << book;
    std::ofstream(data + "restore.unfinished") << "kind=restore\nphase=swap\nbackup=/x/b.bk3\nentry=0|1|kelvor4.vdt\n";
    ASSERT_EQ(run("records"), 0) << err;
    EXPECT_NE(err.find("/x/b.bk3"), std::string::npos) << err;
    EXPECT_NE(out.find("\n18\t"), std::string::npos) << "the book is there, not a new empty one";
    EXPECT_EQ(slurp(data + "kelvor4.vdt"), book);
    for (const char* gone : {".kelvor4.vdt.restore-old", ".kelvor4.vdt.restore-new", "restore.unfinished"})
        EXPECT_FALSE(std::filesystem::exists(data + gone)) << gone;
}

} // namespace
