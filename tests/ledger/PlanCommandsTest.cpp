// zaldero-cli on standing orders and cheques: the commands make the states the views
// show, and "view" prints them as the models build them.

#include "LedgerFixture.h"
#include "base/Cp1252.h"
#include "ledger/ChequeListModel.h"
#include "ledger/StandingOrderListModel.h"

#include <cstdio>
#include <sstream>

namespace {

// Exit status and stdout lines of one run of the command-line tool; exitCode stays -1 when the
// tool could not start or did not exit normally.
struct CliRun
{
    int exitCode = -1;
    std::vector<std::string> lines;
};

CliRun runCli(const std::string& base, const std::string& arguments)
{
    // The tool gets the test's base folder and an XDG_CONFIG_HOME inside it; stderr is dropped so
    // only stdout lines are compared.
    const std::string command = "XDG_CONFIG_HOME='" + base + "/config' '" + ZALDERO_CLI_PATH + "' --base '" + base +
                                "' " + arguments + " 2>/dev/null";
    CliRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return run;
    std::string output;
    char buffer[4096];
    size_t n;
    // Reads stdout to the end before pclose, which waits for the tool and yields the status
    // WIFEXITED decodes.
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, n);
    const int status = ::pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::istringstream in(output);
    std::string line;
    while (std::getline(in, line))
        run.lines.push_back(line);
    return run;
}

// Builds a row as the view prints it. The id comes first, then each of the 7 cells after a tab,
// converted to UTF-8, with line breaks written as a backslash and n.
std::string joined(uint32_t id, const std::array<std::string, 7>& cells)
{
    std::string line = std::to_string(id);
    for (const std::string& cell : cells) {
        line += '\t';
        for (char c : cp1252ToUtf8(cell))
            line += c == '\n' ? std::string("\\n") : std::string(1, c);
    }
    return line;
}

class PlanCommands : public LedgerBook
{
protected:
    void SetUp() override
    {
        LedgerBook::SetUp();
        // Decimal comma and EUR, matching amounts such as 12,50 in the expected output.
        CStammdaten settings;
        settings.SetKomma(",");
        settings.SetWaehrung("EUR");
        giro = addAccount("Giro");
        // Ich is the only person, so a new standing order takes it as the dialog's first person.
        me = addPerson("Ich");
        base = m_dir;
    }
    uint32_t giro = 0, me = 0;
    std::string base;
};

// The tool runs on the real clock, so the dates here are relative to the real today.
TEST_F(PlanCommands, StandingOrdersAddPostAndView)
{
    Date today = Clock::systemToday();
    Date monthAgo = today;
    monthAgo.addMonths(-1);
    char first[16];
    // effectiveDay writes the real day, so a stored 31 in a shorter month still gives a date the
    // tool accepts.
    std::snprintf(first, sizeof first, "%02d.%02d.%04d", monthAgo.effectiveDay(), monthAgo.month, monthAgo.year);
    const std::string g = std::to_string(giro);

    // Monthly from a month ago, both that date and today are due, so adding the order books them
    // at once.
    const CliRun added = runCli(base, "add-standing-order --first " + std::string(first) +
                                          " --interval 3 --kind 2 --account " + g + " --amount 12,50 --note Zeitung");
    ASSERT_EQ(added.exitCode, 0);
    ASSERT_EQ(added.lines.size(), 3u); // the order's id, then its two due dates booked
    const uint32_t order = static_cast<uint32_t>(std::stoul(added.lines[0]));
    EXPECT_EQ(added.lines[1].rfind("booked ", 0), 0u);
    EXPECT_TRUE(load(order).m_standingOrder);
    EXPECT_EQ(load(order).m_person, me); // the dialog's first person
    // Skips the 7 characters of booked and its space.
    const uint32_t booked = static_cast<uint32_t>(std::stoul(added.lines[1].substr(7)));
    EXPECT_EQ(load(booked).m_date, monthAgo);
    EXPECT_FALSE(load(booked).m_standingOrder);

    // Nothing is left to post today; a later day posts the next date.
    EXPECT_TRUE(runCli(base, "post-due").lines.empty());
    Date later = today;
    later.addMonths(1);
    char laterText[16];
    std::snprintf(laterText, sizeof laterText, "%02d.%02d.%04d", later.effectiveDay(), later.month, later.year);
    // One month on, exactly one more date has come due.
    const CliRun posted = runCli(base, "post-due --today " + std::string(laterText));
    ASSERT_EQ(posted.exitCode, 0);
    ASSERT_EQ(posted.lines.size(), 1u);
    EXPECT_EQ(load(static_cast<uint32_t>(std::stoul(posted.lines[0]))).m_note, "Zeitung");

    const CliRun view = runCli(base, "view standing-orders --account " + g);
    ASSERT_EQ(view.exitCode, 0);
    // The model is built in this process for the real today and the same account, so the tool's
    // lines must match it cell for cell.
    Clock::setToday(today);
    LedgerSession::setCurrentAccount(giro);
    StandingOrderListModel model;
    model.fill();
    ASSERT_EQ(view.lines.size(), 5u);
    EXPECT_EQ(view.lines[0], cp1252ToUtf8(model.headerText()));
    EXPECT_EQ(view.lines[1], joined(order, model.row(0).cells));
    EXPECT_EQ(view.lines[2], cp1252ToUtf8("Dauerauftr\xE4ge\tMonatliche Belastung"));
    // A monthly order of 12,50 appears in full as the monthly burden under Ausgaben.
    EXPECT_EQ(view.lines[4], "Ausgaben\t12,50");
}

TEST_F(PlanCommands, ChequesAddClearAndView)
{
    const std::string g = std::to_string(giro);
    const CliRun added =
        runCli(base, "add-cheque --date 10.03.2024 --number 4711 --kind 2 --account " + g + " --amount 80");
    ASSERT_EQ(added.exitCode, 0);
    ASSERT_EQ(added.lines.size(), 1u);
    const uint32_t cheque = static_cast<uint32_t>(std::stoul(added.lines[0]));
    EXPECT_EQ(load(cheque).m_chequeNumber, "4711");
    EXPECT_TRUE(load(cheque).m_cheque);

    CliRun open = runCli(base, "view cheques --account " + g);
    ASSERT_EQ(open.exitCode, 0);
    ASSERT_EQ(open.lines.size(), 5u);
    EXPECT_EQ(open.lines[1].substr(0, open.lines[1].find('\t')), std::to_string(cheque));
    EXPECT_NE(open.lines[1].find("\t4711\t"), std::string::npos);
    // The open cheque's sum is its negative amount with a red marker before it.
    EXPECT_EQ(open.lines[2], "Summe:\t<red>-80,00");

    ASSERT_EQ(runCli(base, "clear-cheque " + std::to_string(cheque)).exitCode, 0);
    EXPECT_TRUE(load(cheque).m_chequeCleared);
    // A cleared cheque leaves the default open tab, so only four lines remain.
    EXPECT_EQ(runCli(base, "view cheques").lines.size(), 4u); // no open cheque left
    const CliRun cleared = runCli(base, "view cheques --tab 1 --from 01.03.2024 --to 31.03.2024");
    ASSERT_EQ(cleared.lines.size(), 5u);
    // The model's period is set to March 2024 to match the --from and --to given to the tool.
    LedgerSession::currentPeriod() = Period::month(3, 2024);
    ChequeListModel model;
    model.setTab(ChequeListModel::ClearedTab);
    model.fill();
    EXPECT_EQ(cleared.lines[0], cp1252ToUtf8(model.headerText()));
    EXPECT_EQ(cleared.lines[1], joined(cheque, model.row(0).cells));
    // --open turns a cleared cheque back into an open one.
    ASSERT_EQ(runCli(base, "clear-cheque --open " + std::to_string(cheque)).exitCode, 0);
    EXPECT_FALSE(load(cheque).m_chequeCleared);
}

TEST_F(PlanCommands, BadArgumentsAreRefusedAndChangeNothing)
{
    const std::string g = std::to_string(giro);
    const uint32_t plain = addBooking(Date(1, 3, 2024), 2, giro, 100, "bar");
    const std::string sound = " --kind 2 --account " + g + " --amount 5";
    // Each command must end with exit code 2. The cases are missing or bad dates, interval 8, an
    // end before the first date, account 99, a zero or negative amount, and a transfer without
    // target or to its own account. Also refused are a target on a kind 2 order, the --weekly
    // option, and malformed cheque, post-due and view arguments.
    const std::vector<std::string> bads = {
        "add-standing-order --interval 3" + sound,                    // no first date
        "add-standing-order --first 01.04.2024" + sound,              // no interval
        "add-standing-order --first 01.04.2024 --interval 8" + sound, // no such interval
        "add-standing-order --first 31.02.x --interval 3" + sound,    // no date
        "add-standing-order --first 01.04.2024 --interval 3 --end 01.03.2024" + sound,
        "add-standing-order --first 01.04.2024 --interval 3 --kind 2 --account 99 --amount 5",
        "add-standing-order --first 01.04.2024 --interval 3 --kind 2 --account " + g + " --amount 0",
        "add-standing-order --first 01.04.2024 --interval 3 --kind 2 --account " + g + " --amount -5",
        "add-standing-order --first 01.04.2024 --interval 3 --kind 3 --account " + g + " --amount 5",
        "add-standing-order --first 01.04.2024 --interval 3 --kind 3 --account " + g + " --target " + g + " --amount 5",
        "add-standing-order --first 01.04.2024 --interval 3 --target 1" + sound,
        "add-standing-order --first 01.04.2024 --interval 3 --weekly" + sound,
        "add-cheque --date 01.03.2024" + sound, // no number
        "add-cheque --number 1" + sound,        // no date
        "clear-cheque",
        "clear-cheque abc",
        "clear-cheque " + std::to_string(plain), // not a cheque
        "clear-cheque 1 2",
        "post-due --today morgen",
        "post-due now",
        "view cheques --tab 2",
        "view standing-orders --account x",
    };
    for (const std::string& bad : bads) {
        EXPECT_EQ(runCli(base, bad).exitCode, 2) << bad;
    }
    CBuchung record;
    int count = 0;
    // Next walks all booking records; only the plain booking is found, so no refused command wrote
    // one.
    while (record.Next())
        ++count;
    EXPECT_EQ(count, 1);
    // A negative amount is a reversal only when asked for.
    EXPECT_EQ(runCli(base, "add-standing-order --first 01.04.2099 --interval 3 --yes --kind 2 --account " + g +
                               " --amount -5")
                  .exitCode,
              0);
}

} // namespace
