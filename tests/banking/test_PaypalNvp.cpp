// PayPal's name-value-pair interface: the escaping of credentials, the reading of replies
// (numbered fields, an encoded "&" in a name, errors), and the online fetch from zaldero-cli
// against a local HTTPS server: credentials in the POST body only, paging past 100
// entries, the repeated boundary minute dropped, and a second fetch adding nothing.

#include "FintsTestSupport.h"
#include "PaypalTestSupport.h"
#include "banking/paypal/PaypalNvp.h"
#include "base/StringTable.h"

#include <csignal>
#include <cstdio>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct CliResult
{
    // Stays -1 when the process ended without a normal exit, for example through a signal.
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Writes the input to stdin.txt, runs zaldero-cli on the book folder through the shell with its
// three streams redirected to files, and reads back the output files. Unsetting
// DBUS_SESSION_BUS_ADDRESS leaves the CLI with no session bus, so the fetches below give it the
// password and signature on its input.
CliResult run(const TempDir& dir, const std::string& arguments, const std::string& input = "")
{
    {
        // The inner block closes the file before the command runs, so the CLI reads the whole
        // input.
        std::FILE* f = std::fopen(dir.file("stdin.txt").c_str(), "wb");
        std::fputs(input.c_str(), f);
        std::fclose(f);
    }
    const std::string cmd = "env -u DBUS_SESSION_BUS_ADDRESS " + std::string(ZALDERO_CLI_PATH) + " --base '" +
                            dir.path() + "/book' " + arguments + " < '" + dir.file("stdin.txt") + "' > '" +
                            dir.file("out.txt") + "' 2> '" + dir.file("err.txt") + "'";
    const int status = std::system(cmd.c_str());
    CliResult r;
    // std::system returns a wait status, not the exit code, hence the WIFEXITED and WEXITSTATUS
    // macros.
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = ReadFile(dir.file("out.txt"));
    r.err = ReadFile(dir.file("err.txt"));
    return r;
}

} // namespace

TEST(PaypalNvp, EscapesEveryByteTheInterfaceReserves)
{
    // Only letters, digits and "-_." pass unchanged; every other byte, "~" and bytes above 0x7F
    // included, becomes % with two uppercase hex digits.
    EXPECT_EQ(PaypalNvp::encode("a&b=c d+e/f:g'h|~\xE4z"), "a%26b%3Dc%20d%2Be%2Ff%3Ag%27h%7C%7E%E4z");
    EXPECT_EQ(PaypalNvp::encode("Abc-123_x.y"), "Abc-123_x.y");
    // Escapes that are not followed by two hex digits, such as "%zz" and a trailing "%4", are kept
    // as they stand.
    EXPECT_EQ(PaypalNvp::decode("M%26S%20Shop%zz%4"), "M&S Shop%zz%4");
}

TEST(PaypalNvp, ReadsNumberedFieldsAndErrors)
{
    // With false the reply is read as a transaction list: each L_ field's trailing number picks
    // its entry, so entries come out ordered by that number, whatever the order of the fields. A
    // field without a number, such as L_TYPEX, is passed over, and the trailing \r\n does no harm.
    const PaypalNvp::Reply ok = PaypalNvp::evaluate(
        "ACK=Success&L_TIMESTAMP1=2026-12-14T09%3A05%3A00Z&L_NAME1=M%26S%20Shop&L_TRANSACTIONID1=B2&L_AMT1=-12.34&"
        "L_FEEAMT1=-0.35&L_CURRENCYCODE1=EUR&L_TRANSACTIONID0=A1&L_AMT0=5.00&L_TIMESTAMP0=2026-12-13T23%3A59%3A00Z&"
        "L_NETAMT0=4.65&L_TYPEX=ignored\r\n",
        false);
    ASSERT_TRUE(ok.ok);
    ASSERT_EQ(ok.entries.size(), 2u);
    EXPECT_EQ(ok.entries[0].id, "A1");
    EXPECT_EQ(ok.entries[0].amount, 500);
    EXPECT_EQ(ok.entries[0].date, Date(13, 12, 2026));
    EXPECT_EQ(ok.entries[0].time.hour, 23);
    EXPECT_EQ(ok.entries[1].name, "M&S Shop");
    EXPECT_EQ(ok.entries[1].amount, -1234);
    EXPECT_EQ(ok.entries[1].fee, -35);
    EXPECT_EQ(ok.entries[1].time.minute, 5);

    // With true the reply is read as balances, one entry for each numbered amount with its
    // currency.
    const PaypalNvp::Reply balance =
        PaypalNvp::evaluate("ACK=Success&L_AMT0=123.45&L_CURRENCYCODE0=EUR&L_AMT1=1.00&L_CURRENCYCODE1=USD", true);
    ASSERT_EQ(balance.entries.size(), 2u);
    EXPECT_EQ(balance.entries[1].currency, "USD");

    const PaypalNvp::Reply denied = PaypalNvp::evaluate(
        "ACK=Failure&L_ERRORCODE0=10002&L_LONGMESSAGE0=Security%20header%20is%20%3Cnot%3E%20valid", false);
    EXPECT_FALSE(denied.ok);
    EXPECT_EQ(denied.errorCode, 10002);
    // A failure keeps PayPal's error number, and the error text starts with string 29086.
    EXPECT_EQ(denied.errorText.rfind(LoadText(29086), 0), 0u);
    EXPECT_EQ(denied.errorText.find("<not>"), std::string::npos); // PayPal's text cannot open markup

    // An empty reply is not treated as a failure.
    EXPECT_TRUE(PaypalNvp::evaluate("", false).ok);
}

TEST(PaypalNvp, FetchesOnlineWithCredentialsInTheBodyOnly)
{
    MockPaypal paypal("ok");
    ASSERT_TRUE(paypal.isRunning());
    TempDir dir;
    // init creates the book in dir/book, and every later call works on that same book.
    ASSERT_EQ(run(dir, "init").exitCode, 0);
    const CliResult added =
        run(dir, "bank-account add --kind paypal --name PayPal --email shop@example.org --user api_user");
    ASSERT_EQ(added.exitCode, 0) << added.err;
    // add prints the new account's id as its first output line.
    const std::string id = added.out.substr(0, added.out.find('\n'));
    const std::string fetch =
        "paypal-fetch --account " + id + " --url " + paypal.url() + " --cafile '" + MockBank::caFile() + "'";

    // The input gives the password, then the signature, one on each line.
    CliResult r = run(dir, fetch, "geheim&=+\nsig/nat:ure\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, id + "\tPayPal\t105 new\n"); // 100 + 6, one of them the boundary minute again
    const std::string journal = paypal.journal();
    // The journal records the request path with its body; the credentials appear there escaped as
    // encode escapes them.
    EXPECT_NE(journal.find("/nvp USER=api_user&PWD=geheim%26%3D%2B&SIGNATURE=sig%2Fnat%3Aure&VERSION=51.0&"
                           "METHOD=GetBalance"),
              std::string::npos)
        << journal;
    // Nothing goes in a query string, so no credential can show up in a URL.
    EXPECT_EQ(journal.find("/nvp?"), std::string::npos);
    EXPECT_NE(journal.find("ENDDATE=2026-12-14T10%3A22%3A00Z"), std::string::npos) << journal;
    // The log records the exchange, but neither the password nor the signature may appear in it.
    const std::string log = ReadFile(dir.path() + "/book/protokoll.txt");
    EXPECT_NE(log.find("Paypal sendto"), std::string::npos);
    EXPECT_EQ(log.find("geheim"), std::string::npos);
    EXPECT_EQ(log.find("sig/nat"), std::string::npos);

    // The next fetch starts at the latest minute; what comes again is no new turnover.
    r = run(dir, fetch, "geheim&=+\nsig/nat:ure\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, id + "\tPayPal\t0 new\n");

    // Wrong credentials: PayPal's refusal with its number.
    r = run(dir, fetch, "wrong\nwrong\n");
    // A refused fetch exits with 1 and reports PayPal's error number on stderr.
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("10002"), std::string::npos) << r.err;
    // Without a certificate to trust, the test server is refused.
    r = run(dir, "paypal-fetch --account " + id + " --url " + paypal.url(), "geheim&=+\nsig/nat:ure\n");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("20001"), std::string::npos) << r.err;
}
