// zaldero-cli's file imports: a CSV bank account made by command, a bank file imported with
// the recognised mapping and again (nothing new), a named profile, PayPal files, and files
// that are not what they claim.

#include "FintsTestSupport.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <sys/wait.h>

namespace {

struct CliResult
{
    // Stays -1 when the process did not exit normally.
    int exitCode = -1;
    std::string out;
    std::string err;
};

CliResult run(const TempDir& dir, const std::string& arguments)
{
    // The book lives under the temp directory. Stdin comes from /dev/null, so any prompt meets end
    // of input at once. Both output streams go to files that are read back after the run.
    const std::string cmd = std::string(ZALDERO_CLI_PATH) + " --base '" + dir.path() + "/book' " + arguments +
                            " < /dev/null > '" + dir.file("out.txt") + "' 2> '" + dir.file("err.txt") + "'";
    const int status = std::system(cmd.c_str());
    CliResult r;
    // std::system returns a wait status; WIFEXITED and WEXITSTATUS take the exit code out of it.
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = ReadFile(dir.file("out.txt"));
    r.err = ReadFile(dir.file("err.txt"));
    return r;
}

std::string data(const std::string& name)
{
    // Returns the path already quoted, ready to paste into a command line.
    return "'" + std::string(ZALDERO_TEST_DATA) + "/bankcsv/" + name + "'";
}

std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    size_t start = 0;
    // Only text ended by '\n' is counted, so a last line without a newline is dropped.
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        out.push_back(text.substr(start, end - start));
    return out;
}

std::string makeAccount(const TempDir& dir, const std::string& kind)
{
    const CliResult added = run(dir, "bank-account add --kind " + kind + " --name 'Meine Bank'");
    EXPECT_EQ(added.exitCode, 0) << added.err;
    // The first line of the output is taken as the new account's id and used for --account.
    return added.out.substr(0, added.out.find('\n'));
}

} // namespace

TEST(ImportCli, ImportsBankFileOnceAndPrintsMappingAndTurnovers)
{
    TempDir dir;
    ASSERT_EQ(run(dir, "init").exitCode, 0);
    const std::string id = makeAccount(dir, "csv");
    CliResult r = run(dir, "import-csv " + data("coop_de_mark.csv") + " --account " + id);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto out = lines(r.out);
    ASSERT_EQ(out.size(), 4u) << r.out;
    // The first line describes the recognised mapping. Each turnover line then holds the date, the
    // amount in cents (-12340 is -123.40), the counterparty and the purpose, separated by tabs,
    // with newlines written as "\n".
    EXPECT_EQ(out[0].rfind("# separator=; encoding=windows-1252 first-line=12 dates=d.m.y decimal=comma", 0), 0u)
        << out[0];
    EXPECT_NE(out[0].find("marks=S/H"), std::string::npos);
    // The counterparty, not the account holder who stands in the payer column throughout.
    EXPECT_EQ(out[1], "03.06.2024\t-12340\tGemeindekasse\t\xC3\x9C"
                      "berweisung\\nGrundsteuer 2. Quartal\\nKassenzeichen 12-345");
    EXPECT_EQ(out[2].substr(0, 27), "14.06.2024\t140211\tFinanzamt");
    EXPECT_EQ(out[3].substr(0, 17), "28.06.2024\t-2100\t");

    // The same file again: the mapping line, no turnover, and the message that nothing is new.
    r = run(dir, "import-csv " + data("coop_de_mark.csv") + " --account " + id);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_EQ(lines(r.out).size(), 2u) << r.out;
    EXPECT_EQ(lines(r.out)[1], "# Keine neuen Ums\xC3\xA4tze Alle Ums\xC3\xA4tze der Datei sind bereits vorhanden.");
}

TEST(ImportCli, ListsLinesLeftOutAndFailsWhereItIsNotSure)
{
    TempDir dir;
    ASSERT_EQ(run(dir, "init").exitCode, 0);
    const std::string id = makeAccount(dir, "csv");
    // The pending line is listed with its number; the rest comes in.
    CliResult r = run(dir, "--plain import-csv " + data("pending_first.csv") + " --account " + id);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(lines(r.out).size(), 4u) << r.out;
    EXPECT_NE(r.err.find("Zeile 5: vorgemerkt, noch nicht gebucht"), std::string::npos) << r.err;

    // Balances that the turnovers do not connect: refused, nothing imported, unless --yes.
    {
        std::FILE* f = std::fopen(dir.file("saldo.csv").c_str(), "wb");
        // The start is 100.00 and the turnovers are -10.00 and -20.00, giving 70.00, while the
        // file claims 80.00. The balances do not connect, so the import fails with code 1.
        std::fputs("Buchungstag;Empf\xE4nger;Verwendungszweck;Betrag\n01.04.2025;;Anfangssaldo;100,00\n"
                   "02.04.2025;A;Miete;-10,00\n03.04.2025;B;Strom;-20,00\n04.04.2025;;Endsaldo;80,00\n",
                   f);
        std::fclose(f);
    }
    const std::string other = makeAccount(dir, "csv");
    r = run(dir, "--plain import-csv '" + dir.file("saldo.csv") + "' --account " + other);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("Salden stimmen nicht"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("<h1>"), std::string::npos) << r.err;
    r = run(dir, "import-csv '" + dir.file("saldo.csv") + "' --account " + other + " --yes");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // With --yes the two turnovers come in: the mapping line plus two lines.
    EXPECT_EQ(lines(r.out).size(), 3u) << r.out;

    // A file without any turnover is a failure with its message.
    {
        std::FILE* f = std::fopen(dir.file("leer.csv").c_str(), "wb");
        // Only a start balance and no turnover.
        std::fputs("Buchungstag;Empf\xE4nger;Verwendungszweck;Betrag\n01.04.2025;;Anfangssaldo;100,00\n", f);
        std::fclose(f);
    }
    r = run(dir, "import-csv '" + dir.file("leer.csv") + "' --account " + other);
    EXPECT_EQ(r.exitCode, 1);
}

TEST(ImportCli, RefusesWrongAccountsMissingProfilesAndFilesItCannotRead)
{
    TempDir dir;
    ASSERT_EQ(run(dir, "init").exitCode, 0);
    const std::string csv = makeAccount(dir, "csv");
    const std::string paypal = makeAccount(dir, "paypal");
    // Code 2 marks wrong calls: a paypal account for a CSV import, an unknown account, an unknown
    // profile and, below, a missing --name. Code 1 marks files that cannot be read or that are not
    // what the command expects.
    EXPECT_EQ(run(dir, "import-csv " + data("nl_afbij.csv") + " --account " + paypal).exitCode, 2);
    EXPECT_EQ(run(dir, "import-csv " + data("nl_afbij.csv") + " --account 99999").exitCode, 2);
    EXPECT_EQ(run(dir, "import-csv " + data("nl_afbij.csv") + " --account " + csv + " --profile Nirgends").exitCode, 2);
    const CliResult missing = run(dir, "import-csv '" + dir.file("none.csv") + "' --account " + csv);
    EXPECT_EQ(missing.exitCode, 1);
    {
        std::FILE* f = std::fopen(dir.file("damaged.csv").c_str(), "wb");
        std::fputs("\x01\x02;\"\n\xFF\xFE just words\n", f);
        std::fclose(f);
    }
    const CliResult notBank = run(dir, "import-csv '" + dir.file("damaged.csv") + "' --account " + csv);
    EXPECT_EQ(notBank.exitCode, 1);
    EXPECT_NE(notBank.err.find("Trennzeichen"), std::string::npos) << notBank.err;
    const CliResult paypalAsBank = run(dir, "import-paypal " + data("coop_de_mark.csv") + " --account " + paypal);
    EXPECT_EQ(paypalAsBank.exitCode, 1);
    EXPECT_NE(paypalAsBank.err.find("Transaktionscode"), std::string::npos) << paypalAsBank.err;
    EXPECT_EQ(run(dir, "bank-account add --kind csv").exitCode, 2);
}

TEST(ImportCli, ImportsPaypalFilesInBothLanguages)
{
    TempDir dir;
    ASSERT_EQ(run(dir, "init").exitCode, 0);
    const std::string id = makeAccount(dir, "paypal");
    CliResult r = run(dir, "import-paypal " + data("paypal_de.csv") + " --account " + id);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto out = lines(r.out);
    ASSERT_EQ(out.size(), 4u) << r.out;
    // The amount is in cents, -2499 for -24.99; the purpose line ends with the transaction code.
    EXPECT_EQ(out[1], "02.05.2024\t-2499\tSpielwaren K\xC3\xBChn\tBestellung 4711\\n5XK12345AB6789012");
    r = run(dir, "import-paypal " + data("paypal_en.csv") + " --account " + id);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    out = lines(r.out);
    ASSERT_EQ(out.size(), 3u) << r.out;
    EXPECT_EQ(out[2], "13.05.2024\t3000\tJane Roe\tDinner\\n3EF45678GH9012345");
    // A second import of the German file prints a single line and no turnover.
    r = run(dir, "import-paypal " + data("paypal_de.csv") + " --account " + id);
    EXPECT_EQ(lines(r.out).size(), 1u);
}
