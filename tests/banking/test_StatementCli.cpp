// zaldero-cli's statement imports: a camt .zip and an MT940 file into a CSV bank account,
// printed one turnover a line, nothing new the second time, and files that are not valid
// statements refused with nothing imported.

#include "FintsTestSupport.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <sys/wait.h>

namespace {

struct CliResult
{
    // Stays -1 when the shell did not exit normally.
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs the command-line tool through the shell against a book under the temporary directory.
// Standard input comes from /dev/null so that no prompt can wait for input. Output and errors go
// to files that are read back after the process ends.
CliResult run(const TempDir& dir, const std::string& arguments)
{
    const std::string cmd = std::string(ZALDERO_CLI_PATH) + " --base '" + dir.path() + "/book' " + arguments +
                            " < /dev/null > '" + dir.file("out.txt") + "' 2> '" + dir.file("err.txt") + "'";
    const int status = std::system(cmd.c_str());
    CliResult r;
    // A process ended by a signal gets -1, which every exit-code check in these tests rejects.
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = ReadFile(dir.file("out.txt"));
    r.err = ReadFile(dir.file("err.txt"));
    return r;
}

std::string data(const std::string& name)
{
    return "'" + std::string(ZALDERO_TEST_DATA) + "/" + name + "'";
}

// The turnover lines of the output (comments left out).
std::vector<std::string> turnoverLines(const std::string& text)
{
    std::vector<std::string> out;
    size_t start = 0;
    // Only lines that end in '\n' are taken, so a last line without one is dropped. An empty line
    // is kept as an empty string.
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        if (text[start] != '#')
            out.push_back(text.substr(start, end - start));
    return out;
}

// The first output line of "bank-account add" is the new account's id, which the imports pass to
// --account.
std::string makeAccount(const TempDir& dir)
{
    const CliResult added = run(dir, "bank-account add --kind csv --name 'Giro'");
    EXPECT_EQ(added.exitCode, 0) << added.err;
    return added.out.substr(0, added.out.find('\n'));
}

} // namespace

// Each file is imported twice into the same account. The first run starts with a "# " comment line
// and lists each turnover tab-separated: date, amount in cents, counterparty and purpose. Line
// breaks in the purpose are written as "\n". The second run lists no turnovers, because every one
// is already stored.
TEST(StatementCli, ImportsCamtZipAndMt940Once)
{
    TempDir dir;
    ASSERT_EQ(run(dir, "init").exitCode, 0);
    const std::string id = makeAccount(dir);
    struct Case
    {
        const char* command;
        const char* file;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"import-camt",
         "camt/statements-2026-11.zip",
         {"03.11.2026\t85000\tFamilie Nowak\tMiete November Whg. 3 links",
          "20.11.2026\t-4450\tKirchenchor St. Georg\tBeitrag 2026 Anna\\nBeitrag 2026 Paul",
          "03.12.2026\t1990\t?ukasz ?\xC3\xB3?kiewski\tZwrot za bilety\\nkoncert 12.12."}},
        {"import-mt940",
         "mt940/swift-blocks.sta",
         {"04.12.2026\t-8999\tZahlungsdienst S\xC3\xBC" "d AG\tBestellung 77812 Pflanzen und Erde",
          "04.12.2026\t245000\tBr\xC3\xBC" "ckner Maschinenbau GmbH\tLohn/Gehalt 12/2026",
          "05.12.2026\t-1001\t\tKontofuehrung"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        CliResult r = run(dir, std::string(c.command) + " " + data(c.file) + " --account " + id);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(turnoverLines(r.out), c.lines) << r.out;
        // rfind with position 0 only checks whether the output begins with "# ".
        EXPECT_EQ(r.out.rfind("# ", 0), 0u);
        r = run(dir, std::string(c.command) + " " + data(c.file) + " --account " + id);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_TRUE(turnoverLines(r.out).empty()) << r.out;
    }
}

// Each refused file ends with a non-zero exit and the reason on the error stream. Afterwards, the
// plain turnover view must not contain the year that the test files' dates use. That shows that no
// refused file stored anything.
TEST(StatementCli, RefusesFilesThatAreNotValidStatementsAndImportsNothing)
{
    TempDir dir;
    ASSERT_EQ(run(dir, "init").exitCode, 0);
    const std::string id = makeAccount(dir);
    struct Case
    {
        std::string arguments;
        const char* inError;
    };
    const Case cases[] = {
        {"import-camt " + data("camt/hostile-billion-laughs.xml"), "document type declaration"},
        {"import-camt " + data("camt/bomb.zip"), "too much data"},
        {"import-camt " + data("mt940/ing-header.sta"), "is not a camt statement"},
        {"import-mt940 " + data("camt/report-052-08.xml"), "is not an MT940 statement"},
        {"import-mt940 " + data("bankcsv/giro_de_quoted.csv"), "is not an MT940 statement"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const CliResult r = run(dir, c.arguments + " --account " + id);
        EXPECT_NE(r.exitCode, 0);
        EXPECT_NE(r.err.find(c.inError), std::string::npos) << r.err;
        EXPECT_TRUE(turnoverLines(r.out).empty());
    }
    const CliResult view = run(dir, "view turnovers --plain");
    EXPECT_EQ(view.out.find("2026"), std::string::npos) << view.out;
}
