// zaldero-cli's FinTS commands: a fetch against the mock bank with the PIN on standard
// input, a failing fetch, and the statement file parser.

#include "FintsTestSupport.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

namespace {

// exitCode stays -1 when the process did not exit normally.
struct CliRun
{
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Writes the input to a file even when it is empty, so the CLI's standard input always comes from
// that file. stdout and stderr are redirected to files and read back. Arguments are pasted into
// the shell command as given, so callers quote paths themselves.
CliRun runCli(const TempDir& dir, const std::string& arguments, const std::string& input = "")
{
    const std::string in = dir.file("stdin.txt");
    {
        FILE* f = std::fopen(in.c_str(), "wb");
        std::fwrite(input.data(), 1, input.size(), f);
        std::fclose(f);
    }
    const std::string cmd = std::string(ZALDERO_CLI_PATH) + " --base '" + dir.path() + "' " + arguments + " < '" + in +
                            "' > '" + dir.file("out.txt") + "' 2> '" + dir.file("err.txt") + "'";
    const int status = std::system(cmd.c_str());
    CliRun run;
    // WEXITSTATUS is only meaningful after WIFEXITED; a signal or a failed shell gives -1.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = ReadFile(dir.file("out.txt"));
    run.err = ReadFile(dir.file("err.txt"));
    return run;
}

} // namespace

TEST(FintsCli, FetchPrintsBalanceAndEntries)
{
    MockBank bank("ok");
    ASSERT_TRUE(bank.isRunning());
    TempDir dir;
    const std::string args =
        "fints-fetch --url " + bank.url() +
        " --blz 12030000 --account 1234567 --user tester --version 220 --from 01.12.2026 --cafile '" +
        MockBank::caFile() + "' --log '" + dir.file("protokoll.txt") + "'";
    // The PIN comes on standard input, ended by a newline.
    const CliRun run = runCli(dir, args, "Pin4711x\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The first output line is the balance record: tab-separated amount and currency.
    EXPECT_EQ(run.out.substr(0, run.out.find('\n')), "balance\t-123450\tEUR");
    // Each entry line is tab-separated, and the purpose lines are joined with "|".
    EXPECT_NE(
        run.out.find("\n2\t01.12.2026\t-4550\tEUR\t5\tHAUSVERWALTUNG MUELLER GMBH\t998877\t10020030\tLASTSCHRIFT\t"
                     "Miete Dezember|Wohnung 3\n"),
        std::string::npos)
        << run.out;
    const std::string log = ReadFile(dir.file("protokoll.txt"));
    EXPECT_NE(log.find("NACHRICHT AN BANK"), std::string::npos);
    EXPECT_NE(log.find("HNSHK:2:3+999+"), std::string::npos); // HBCI 2.2 as asked
    EXPECT_EQ(log.find("Pin4711x"), std::string::npos);
    struct stat st
    {
    };
    ASSERT_EQ(stat(dir.file("protokoll.txt").c_str(), &st), 0);
    // The log is readable and writable by its owner only.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(FintsCli, FailedFetchReportsTheBankMessages)
{
    MockBank bank("bankerror");
    TempDir dir;
    const CliRun run =
        runCli(dir,
               "fints-fetch --url " + bank.url() + " --blz 12030000 --account 1234567 --user tester --cafile '" +
                   MockBank::caFile() + "'",
               "Pin4711x\n");
    // A bank error exits 1, prints the bank's code and text on stderr and nothing on stdout.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("9931,PIN falsch"), std::string::npos) << run.err;
    EXPECT_TRUE(run.out.empty());
    // Usage errors: no PIN option exists, and the PIN must come on standard input.
    EXPECT_EQ(runCli(dir, "fints-fetch --url x --blz 12030000 --account 1 --user u --pin 12345", "").exitCode, 2);
    EXPECT_EQ(runCli(dir, "fints-fetch --url x --blz 12030000 --account 1 --user u", "").exitCode, 2);
    // Exit code 2 is for usage errors only: with a PIN given, a short bank code is a failure (1),
    // not a usage error.
    EXPECT_EQ(runCli(dir, "fints-fetch --url x --blz 1203 --account 1 --user u", "12345\n").exitCode, 1);
}

TEST(FintsCli, ParsesStatementFile)
{
    TempDir dir;
    const CliRun run = runCli(dir, "parse-mt940 '" + std::string(ZALDERO_TEST_DATA) + "/fints/statement.sta'");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out.substr(0, run.out.find('\n')), "1\t01.12.2026\t150000\tEUR\t0\t\t\t\t\t");
    EXPECT_NE(run.out.find("\n2\t02.01.2027\t-10000\tEUR\t105\t\t\t\t\tLastschrift Versicherung"), std::string::npos);
    size_t lines = 0;
    for (const char c : run.out)
        lines += c == '\n';
    // Eleven lines in all from the sample statement file.
    EXPECT_EQ(lines, 11u);
    EXPECT_EQ(runCli(dir, "parse-mt940 '" + dir.file("missing.sta") + "'").exitCode, 1);

    // A file from which nothing could be read used to list nothing and exit 0.
    const std::string foreign = dir.file("foreign.sta");
    {
        std::ofstream out(foreign, std::ios::binary);
        // Semicolon-separated bank export text, not MT940.
        out << "Datum;Betrag;Verwendungszweck\r\n01.12.2026;-12,50;Kino\r\n";
    }
    const CliRun nothing = runCli(dir, "parse-mt940 '" + foreign + "'");
    EXPECT_EQ(nothing.exitCode, 1);
    EXPECT_NE(nothing.err.find("no statement data"), std::string::npos) << nothing.err;
    EXPECT_TRUE(nothing.out.empty());
    const CliRun wrapped =
        runCli(dir, "parse-mt940 '" + std::string(ZALDERO_TEST_DATA) + "/fints/variants/swift_blocks.sta'");
    EXPECT_EQ(wrapped.exitCode, 0) << wrapped.err;
    EXPECT_NE(wrapped.out.find("\t-450\t"), std::string::npos) << wrapped.out;
}
