// zaldero-cli's online banking commands against the mock bank: setting up an account,
// fetching twice, the protocol log in the base folder, a rule that books automatically,
// booking the rest by hand, and a refused PIN.

#include "FintsTestSupport.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

namespace {

// The CLI's exit code (-1 if it did not exit normally) and its captured standard output and error.
struct CliResult
{
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Feeds input through a file as standard input and runs the CLI binary with its base folder at
// dir/book and DBUS_SESSION_BUS_ADDRESS removed from its environment; output and error go to files
// in dir, overwritten on each call.
CliResult cli(const TempDir& dir, const std::string& arguments, const std::string& input = "")
{
    const std::string in = dir.file("stdin.txt");
    FILE* f = std::fopen(in.c_str(), "wb");
    std::fwrite(input.data(), 1, input.size(), f);
    std::fclose(f);
    const std::string cmd = "env -u DBUS_SESSION_BUS_ADDRESS " + std::string(ZALDERO_CLI_PATH) + " --base '" +
                            dir.path() + "/book' " + arguments + " < '" + in + "' > '" + dir.file("out.txt") +
                            "' 2> '" + dir.file("err.txt") + "'";
    const int status = std::system(cmd.c_str());
    CliResult run;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = ReadFile(dir.file("out.txt"));
    run.err = ReadFile(dir.file("err.txt"));
    return run;
}

// Returns the whole text when there is no newline.
std::string firstLine(const std::string& text)
{
    return text.substr(0, text.find('\n'));
}

} // namespace

TEST(BankingCli, FetchTwiceBookByRuleAndByHand)
{
    MockBank bank("ok");
    ASSERT_TRUE(bank.isRunning());
    TempDir dir;
    ASSERT_EQ(cli(dir, "init").exitCode, 0);
    // The default book: accounts 29 to 31, person 32, category 4 an expense category.
    const CliResult added = cli(dir, "bank-account add --kind fints --blz 12030000 --account 1234567 --user tester "
                                     "--version 300 --name Giro --url " +
                                         bank.url());
    ASSERT_EQ(added.exitCode, 0) << added.err;
    // bank-account add prints the new account's id on its first line.
    const std::string id = firstLine(added.out);

    const std::string fetch = "bank-fetch --account " + id + " --from 01.12.2026 --cafile '" + MockBank::caFile() + "'";
    CliResult run = cli(dir, fetch, "Pin4711x\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The "ok" scenario serves three turnovers; the second fetch of the same range finds them
    // already stored and reports 0.
    EXPECT_EQ(run.out, id + "\tGiro\t3 new\n");
    const std::string log = ReadFile(dir.path() + "/book/protokoll.txt");
    EXPECT_NE(log.find("NACHRICHT AN BANK"), std::string::npos);
    // The protocol log records the messages but never the PIN typed on standard input.
    EXPECT_EQ(log.find("Pin4711x"), std::string::npos);

    run = cli(dir, fetch, "Pin4711x\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, id + "\tGiro\t0 new\n");

    run = cli(dir, "rule add --name Miete --counterparty hausverwaltung --scope expense --account 29 --category 4 "
                   "--person 32 --note 'Miete Wohnung 3'");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    run = cli(dir, "auto-book");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("booked turnover "), std::string::npos);
    // The last line of auto-book is the number booked: rfind starts before the final newline, so
    // "booked turnover 7\n1\n" yields "1\n".
    EXPECT_EQ(run.out.substr(run.out.rfind('\n', run.out.size() - 2) + 1), "1\n");
    const CliResult bookings = cli(dir, "bookings --from 01.12.2026 --to 31.12.2026");
    ASSERT_EQ(bookings.exitCode, 0) << bookings.err;
    EXPECT_NE(bookings.out.find("Miete Wohnung 3"), std::string::npos) << bookings.out;
    EXPECT_NE(bookings.out.find("45,50"), std::string::npos);

    run = cli(dir, "auto-book");
    EXPECT_EQ(run.out, "0\n") << "nothing recognised is left";

    // An unknown turnover id is a usage error, exit code 2, unlike the bank's refusals, which give
    // 1.
    run = cli(dir, "book-turnover 999 --account 29 --category 4 --person 32");
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("no new turnover 999"), std::string::npos);
}

TEST(BankingCli, RefusedPinPrintsTheErrorReport)
{
    MockBank bank("bankerror");
    ASSERT_TRUE(bank.isRunning());
    TempDir dir;
    ASSERT_EQ(cli(dir, "init").exitCode, 0);
    const CliResult added = cli(dir, "bank-account add --kind fints --blz 12030000 --account 1234567 --user tester "
                                     "--url " +
                                         bank.url());
    ASSERT_EQ(added.exitCode, 0) << added.err;
    const CliResult run = cli(dir, "bank-fetch --all --cafile '" + MockBank::caFile() + "'", "Pin4711x\n");
    // The bank's refusal gives exit code 1 and its error report, with the codes in it, on standard
    // error.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("<b>9050</b>"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("9931 PIN falsch"), std::string::npos) << run.err;

    // Naming an account together with --all, and a four-digit bank code, are refused as usage
    // errors with code 2.
    EXPECT_EQ(cli(dir, "bank-fetch --account 1 --all").exitCode, 2);
    EXPECT_EQ(cli(dir, "bank-account add --kind fints --blz 1203 --account 1 --user x --url https://x").exitCode, 2);
}

TEST(BankingCli, TanFromStandardInputAndApprovalInTheApp)
{
    MockBank bank("psd2");
    ASSERT_TRUE(bank.isRunning());
    TempDir dir;
    ASSERT_EQ(cli(dir, "init").exitCode, 0);
    const CliResult added = cli(dir, "bank-account add --kind fints --blz 12030000 --account 1234567 --user tester "
                                     "--version 300 --name Giro --url " +
                                         bank.url());
    ASSERT_EQ(added.exitCode, 0) << added.err;
    const std::string id = firstLine(added.out);
    const std::string fetch = "bank-fetch --account " + id + " --from 01.12.2026 --cafile '" + MockBank::caFile() + "'";

    // TAN method 12 is refused with the usage exit code 2.
    EXPECT_EQ(cli(dir, fetch + " --tan-method 12").exitCode, 2);

    // The new account synchronises and logs in: each asks for a TAN, after the PIN.
    CliResult run = cli(dir, fetch + " --tan-method 942", "Pin4711x\n739251\n739251\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The bank's challenge text is printed as it came, markup included.
    EXPECT_NE(run.out.find("Bitte geben Sie die TAN ein.\nAuftrag: Anmeldung<script>"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(id + "\tGiro\t3 new\n"), std::string::npos) << run.out;
    // The challenge picture is written into the book's tmp folder.
    const std::string picture = ReadFile(dir.path() + "/book/tmp/tan-challenge.png");
    EXPECT_EQ(picture.substr(0, 4), "\x89PNG");
    // The TAN, like the PIN, never reaches the protocol log.
    EXPECT_EQ(ReadFile(dir.path() + "/book/protokoll.txt").find("739251"), std::string::npos);

    // The method stays with the account; the next fetch switches to the app.
    run = cli(dir, fetch + " --tan-method 946", "Pin4711x\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("Banking-App"), std::string::npos) << run.out;
    EXPECT_NE(run.err.find("waiting for the approval in the app"), std::string::npos) << run.err;
    EXPECT_NE(run.out.find("0 new"), std::string::npos) << run.out;

    // A wrong TAN is the bank's refusal: exit code 1 with code 9941 and its text.
    run = cli(dir, fetch + " --tan-method 942", "Pin4711x\n000000\n");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("9941"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("Die TAN ist falsch oder abgelaufen"), std::string::npos) << run.err;
}

// Needs no mock bank: adding fails before any contact when the bank code is unknown, and succeeds
// once the book's own fints_institute.csv lists it.
TEST(BankingCli, OwnBankDirectoryInTheDataFolderWins)
{
    TempDir dir;
    ASSERT_EQ(cli(dir, "init").exitCode, 0);
    const std::string add = "bank-account add --kind fints --blz 99990000 --account 1234567 --user tester";
    CliResult run = cli(dir, add);
    EXPECT_EQ(run.exitCode, 2) << "the shipped directory does not know the bank";
    EXPECT_NE(run.err.find("not in the bank directory"), std::string::npos) << run.err;

    FILE* f = std::fopen((dir.path() + "/book/daten/fints_institute.csv").c_str(), "wb");
    ASSERT_TRUE(f);
    std::fputs(
        "BLZ;Institut;PIN/TAN-Zugang URL;VERSION\n99990000;Neue Bank;https://fints.neue-bank.invalid/;FinTS V3.0\n", f);
    std::fclose(f);
    run = cli(dir, add);
    EXPECT_EQ(run.exitCode, 0) << "address and version come from the user's directory: " << run.err;
}
