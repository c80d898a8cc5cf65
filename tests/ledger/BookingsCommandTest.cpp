/*
 * Checks the bookings command of the command-line program against the list model the window uses.
 * Each run starts the real executable on the fixture's book through a shell pipe and splits its
 * tab-separated standard output into fields. Those fields are compared cell by cell with a
 * BookingListModel filled for the same account and period. A second test feeds malformed
 * invocations and expects exit code 2 for each one.
 */
#include "LedgerFixture.h"
#include "base/Cp1252.h"
#include "ledger/BookingListModel.h"

#include <cstdio>
#include <sstream>

namespace {

// Runs zaldero-cli on the fixture's book; answers its exit code and standard output.
int runCli(const std::string& base, const std::string& arguments, std::string& output)
{
    // XDG_CONFIG_HOME is set to a folder inside the fixture's directory for this one command, and
    // standard error goes to /dev/null, so output holds standard output only.
    const std::string command = "XDG_CONFIG_HOME='" + base + "/config' '" + ZALDERO_CLI_PATH + "' --base '" + base +
                                "' " + arguments + " 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return -1;
    char buffer[4096];
    size_t n;
    output.clear();
    // Reads in 4096-byte chunks until end of stream, appending exactly n bytes each time because
    // the buffer is not NUL-terminated.
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, n);
    const int status = ::pclose(pipe);
    // A failed popen and a program ended by a signal both give -1, which cannot be mistaken for a
    // real exit status from 0 to 255.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Splits text at newlines, then each line at every tab. A line without tabs gives one field and a
// trailing tab gives an empty last field, e.g. "7\tx\t" becomes {"7", "x", ""}.
std::vector<std::vector<std::string>> splitLines(const std::string& text)
{
    std::vector<std::vector<std::string>> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> fields;
        size_t start = 0;
        while (true) {
            const size_t tab = line.find('\t', start);
            fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
            if (tab == std::string::npos)
                break;
            start = tab + 1;
        }
        lines.push_back(fields);
    }
    return lines;
}

class BookingsCommand : public LedgerBook
{
};

TEST_F(BookingsCommand, PrintsTheListAsTheModelBuildsIt)
{
    CStammdaten settings;
    settings.SetKomma(",");
    settings.SetWaehrung("EUR");
    const uint32_t giro = addAccount("Giro", 100000);
    const uint32_t bar = addAccount("Bar", 5000);
    // Lies before March, so in the March runs it only lowers the opening balance; only the
    // whole-year run below lists it.
    addBooking(Date(28, 2, 2024), 2, giro, 2000, "vorher");
    addBooking(Date(1, 3, 2024), 1, giro, 250000, "Gehalt");
    addBooking(Date(5, 3, 2024), 3, giro, 5000, "Sparen", bar);
    addBooking(Date(9, 3, 2024), 2, bar, 1999,
               "B\xE4"
               "ckerei");
    // Falls due far beyond 2024, and the year run expects exactly four bookings, so this order
    // must add no row to either range.
    addStandingOrder(Date(1, 1, 2099), 3, 2, giro, 100, "weit weg");

    // Runs once for all accounts (0) and once for Giro alone. The model is switched to the same
    // account and month before filling, so both sides describe the same list.
    for (uint32_t account : {0u, giro}) {
        std::string out;
        ASSERT_EQ(
            runCli(m_dir, "bookings --account " + std::to_string(account) + " --from 01.03.2024 --to 31.03.2024", out),
            0);
        const auto lines = splitLines(out);

        LedgerSession::setCurrentAccount(account);
        LedgerSession::currentPeriod() = Period::month(3, 2024);
        BookingListModel model;
        model.fill();
        // One header line comes before the rows and three lines follow them: status, income total
        // and expense total.
        ASSERT_EQ(lines.size(), static_cast<size_t>(model.rowCount()) + 4);
        EXPECT_EQ(lines[0][0], cp1252ToUtf8(model.headerText()));
        for (int r = 0; r < model.rowCount(); ++r) {
            const auto& fields = lines[static_cast<size_t>(r) + 1];
            // One account shown: its running balance follows the seven cells.
            ASSERT_EQ(fields.size(), account ? 9u : 8u);
            EXPECT_EQ(fields[0], std::to_string(model.row(r).id));
            // Field c + 1 matches cell c because field 0 holds the booking id; cell 0 itself is
            // not compared.
            for (int c = 1; c < BookingColumnCount; ++c) // the date's format is the user's
                EXPECT_EQ(fields[static_cast<size_t>(c) + 1], cp1252ToUtf8(model.row(r).cells[static_cast<size_t>(c)]));
            if (account) {
                EXPECT_EQ(fields[8], cp1252ToUtf8(model.balanceCell(r)));
            }
        }
        const auto& status = lines[lines.size() - 3];
        EXPECT_EQ(status[0], cp1252ToUtf8(model.statusLabel({})));
        EXPECT_EQ(status[1], model.statusValueText({}));
        EXPECT_EQ(lines[lines.size() - 2][1], BookingListModel::amountCell(model.incomeTotal()));
        EXPECT_EQ(lines[lines.size() - 1][1], BookingListModel::amountCell(model.expenseTotal()));
    }
    std::string out;
    ASSERT_EQ(runCli(m_dir, "bookings --account 0 --from 01.03.2024 --to 31.03.2024", out), 0);
    // The program prints UTF-8 although the model's texts are CP1252, which is why every
    // comparison above goes through cp1252ToUtf8.
    EXPECT_NE(out.find("<h1>Alle Konten   <link>M\xC3\xA4rz 2024</link>\n"), std::string::npos);
    EXPECT_NE(out.find("\tB\xC3\xA4"
                       "ckerei\n"),
              std::string::npos);
    // The 1030 comes from the opening balances 1000,00 + 50,00 less February's 20,00. The transfer
    // between the two accounts leaves the all-accounts total unchanged.
    EXPECT_NE(out.find("Monatsende:\t3.510,01\n"), std::string::npos); // 1030 + 2500 - 19,99

    // "bookings" is another name of "view bookings"; --year takes the whole year.
    std::string viewOut;
    ASSERT_EQ(runCli(m_dir, "view bookings --account 0 --from 01.03.2024 --to 31.03.2024", viewOut), 0);
    // The alias must produce output identical byte for byte to the short form.
    EXPECT_EQ(viewOut, out);
    ASSERT_EQ(runCli(m_dir, "view bookings --year 2024", viewOut), 0);
    EXPECT_EQ(splitLines(viewOut).size(), 4u + 5u); // header, opening balance, four bookings, status, totals
    EXPECT_NE(viewOut.find("\tvorher\n"), std::string::npos);
}

TEST_F(BookingsCommand, RefusesBadArguments)
{
    addAccount("Giro");
    std::string out;
    // Each invocation is wrong in one way: a non-numeric or unknown account, a range with one end
    // or ending before it starts, unparseable dates, an unknown option, view with no or an unknown
    // subject, a two-digit year, --year together with a range, a bad --tab value, or a stray
    // argument.
    for (const char* bad : {"bookings --account x", "bookings --from 01.03.2024", "bookings --account 99",
                            "bookings --from 31.03.2024 --to 01.03.2024", "bookings --from gestern --to heute",
                            "bookings --konto 1", "view", "view nosuch", "view bookings --year 24",
                            "view bookings --year 2024 --from 01.03.2024 --to 31.03.2024", "view bookings --tab x",
                            "view bookings extra"})
        EXPECT_EQ(runCli(m_dir, bad, out), 2) << bad;
    // Without arguments the command succeeds, so the 2 above comes from the arguments and not from
    // the book.
    EXPECT_EQ(runCli(m_dir, "bookings", out), 0);
}

} // namespace
