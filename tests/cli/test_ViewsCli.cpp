// zaldero-cli's views of planning, evaluation and online banking, its PDF and CSV output,
// on a small book whose figures are worked out by hand: in March 2024 an expense of 100,00
// (Miete, a sub-category of Wohnen) and one of 50,00 (Strom, also under Wohnen) on the
// cash account, an income of 1.000,00 on the bank account; in April an expense of 27,20
// (Lebensmittel). Miete has a budget of 80,00 a month.

#include "banking/BankingItem.h"
#include "store/VarBase.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

// Reads the whole file as raw bytes, so the CRLF line ends of the CSV exports and the umlauts of
// the German output reach the checks unchanged; a file that cannot be opened gives an empty
// string.
std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Splits on '\n' only. A trailing newline adds no empty last line, and a '\r' stays at the end of
// its line, which is why the expected CSV lines end in "\r". Example: "a\r\nb\n" gives {"a\r",
// "b"}.
std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> result;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        result.push_back(line);
    return result;
}

// Compares whole lines. A row that only contains the expected text, or a longer row that starts
// with it, does not count.
bool hasLine(const std::string& text, const std::string& line)
{
    for (const std::string& candidate : lines(text)) {
        if (candidate == line)
            return true;
    }
    return false;
}

// Holds the result of one CLI call. code stays -1 when the process did not exit normally, for
// example when a signal ended it.
struct CliRun
{
    int code = -1;
    std::string out;
    std::string err;
};

class ViewsCliTest : public ::testing::Test
{
protected:
    // Each test starts from its own temporary folder with a fresh book: init, then four bookings,
    // then the Miete budget. The bookings are added in this order, so they get the ids 33 to 36
    // that the search cases expect (33 Brot, 34 Kino, 35 Gehalt, 36 Abo). Their notes serve as row
    // markers and need not match the category names.
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "zaldero-viewcli-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in place, which is why pattern's writable buffer is passed.
        // A failed assertion here ends SetUp and fails the test before any CLI call runs.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
        ASSERT_EQ(run("init").code, 0);
        for (const char* booking :
             {"--date 10.03.2024 --kind 2 --account 29 --category 5 --amount 100,00 --note Brot",
              "--date 20.03.2024 --kind 2 --account 29 --category 6 --amount 50,00 --note Kino",
              "--date 05.03.2024 --kind 1 --account 30 --category 2 --amount 1.000,00 --note Gehalt",
              "--date 15.04.2024 --kind 2 --account 30 --category 25 --amount 27,20 --note Abo"}) {
            // Every booking must succeed, or the figures worked out by hand for the later checks
            // would not hold.
            ASSERT_EQ(run(std::string("add-booking ") + booking).code, 0);
        }
        // The budget is set after the bookings and takes the same decimal-comma amounts as
        // add-booking.
        ASSERT_EQ(run("set-budget --category 5 --monthly 80,00").code, 0);
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    // Arguments are pasted into the shell command unquoted, so callers quote any value that holds
    // blanks, semicolons or umlauts themselves. The German locale and the private XDG_CONFIG_HOME
    // fix the locale and the profile the tool sees. Stdout and stderr go to files in m_dir and are
    // read back after the call; each call overwrites the files of the call before.
    CliRun run(const std::string& args)
    {
        const std::string command = "LC_ALL=de_DE.UTF-8 XDG_CONFIG_HOME='" + m_dir + "/.config' '" + ZALDERO_CLI_PATH +
                                    "' --base '" + m_dir + "/book' " + args + " >'" + m_dir + "/.out' 2>'" + m_dir +
                                    "/.err'";
        const int status = std::system(command.c_str());
        // WEXITSTATUS has a meaning only after a normal exit, so every other end of the process
        // maps to -1.
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(m_dir + "/.out"), slurp(m_dir + "/.err")};
    }

    std::string m_dir;
};

TEST_F(ViewsCliTest, SetBudgetWritesWhatTheBudgetShowsAndRefusesWhatTheDialogRefuses)
{
    const std::string march = "view budget --from 01.03.2024 --to 31.03.2024";
    CliRun budget = run(march);
    ASSERT_EQ(budget.code, 0) << budget.err;
    // The title carries the period as a link, here the month spelled out as the German output
    // gives it.
    EXPECT_EQ(lines(budget.out).front(), "<h1>Budgetauswertung   <link>März 2024</link>");
    // Miete has a budget of 80,00 and 100,00 spent, so the rest is 80,00 - 100,00 = -20,00, shown
    // in red.
    EXPECT_TRUE(hasLine(budget.out, "5\t<tab>Miete\t80,00 EUR\t<red>-100,00\t<red>-20,00")) << budget.out;
    // Strom has no budget, so its budget column is empty and the whole 50,00 counts as over.
    EXPECT_TRUE(hasLine(budget.out, "6\t<tab>Strom\t\t<red>-50,00\t<red>-50,00")) << budget.out;
    // The sum row of Wohnen carries bit 31 on its id.
    EXPECT_TRUE(hasLine(budget.out, "2147483652\t<b>Summe\t<b>80,00 EUR\t<b><red>-150,00\t<b><red>-70,00"));
    // The last line totals all categories, each figure with its currency: 80,00 budgeted, 150,00
    // spent, -70,00 left.
    EXPECT_EQ(lines(budget.out).back(), "<b>80,00 EUR\t<b><red>-150,00 EUR\t<b><red>-70,00 EUR");

    // Twelve different months, one a year: April's budget is the fourth amount.
    ASSERT_EQ(run("set-budget --category 5 --months '1;2;3;40,50;5;6;7;8;9;10;11;12'").code, 0);
    budget = run("view budget --from 01.04.2024 --to 30.04.2024");
    // April has no Miete booking, so the spent column is empty and the whole 40,50 remains, shown
    // in green with a plus sign.
    EXPECT_TRUE(hasLine(budget.out, "5\t<tab>Miete\t40,50 EUR\t\t<green>+40,50")) << budget.out;

    struct Case
    {
        const char* args;
        const char* message;
    };
    // Each refused call must exit 2 and name its reason on stderr. Category 1 is not an expense
    // category and category 99 does not exist. A negative amount is refused, as is a list that
    // does not hold twelve amounts. So is setting the budget two ways at once.
    const Case refused[] = {
        {"set-budget --category 1 --monthly 5", "no expense category"},
        {"set-budget --category 99 --monthly 5", "no category 99"},
        {"set-budget --category 5 --monthly -5", "not an amount of zero or more"},
        {"set-budget --category 5 --months 1,2,3", "twelve amounts"},
        {"set-budget --category 5 --monthly 5 --none", "exactly one"},
    };
    for (const Case& c : refused) {
        const CliRun result = run(c.args);
        EXPECT_EQ(result.code, 2) << c.args;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << c.args << ": " << result.err;
    }
    // Reading April again shows that none of the refused calls wrote anything.
    budget = run("view budget --from 01.04.2024 --to 30.04.2024");
    EXPECT_TRUE(hasLine(budget.out, "5\t<tab>Miete\t40,50 EUR\t\t<green>+40,50")) << "a refused call changed it";

    // --none removes the budget. March's Miete then shows an empty budget column and the full
    // -100,00 as its rest.
    ASSERT_EQ(run("set-budget --category 5 --none").code, 0);
    EXPECT_TRUE(hasLine(run(march).out, "5\t<tab>Miete\t\t<red>-100,00\t<red>-100,00"));
}

// The tool speaks the program's language: the profile's "Language" (the language file's
// texts, default categories by their translated names), unless --lang names another.
TEST_F(ViewsCliTest, PrintsInTheProgramsLanguageOrTheOneLangNames)
{
    // The profile lives under XDG_CONFIG_HOME, which run points at m_dir/.config. The first case
    // shows that Language=2 gives the English texts.
    std::filesystem::create_directories(m_dir + "/.config/brelmor");
    std::ofstream(m_dir + "/.config/brelmor/Zaldero.ini") << "[Settings]\nLanguage=2\n";
    struct Case
    {
        const char* options;
        const char* header;
        const char* rent;
    };
    // Both "--lang X" and "--lang=X" are accepted, and "com" gives the same English texts as the
    // profile.
    const Case cases[] = {
        {"", "<h1>Budget evaluation", "Rent"},           {"--lang de", "<h1>Budgetauswertung", "Miete"},
        {"--lang=fr", "<h1>Analyse du budget", "Loyer"}, {"--lang pl", "<h1>Analiza budżetu", "Czynsz"},
        {"--lang com", "<h1>Budget evaluation", "Rent"},
    };
    for (const Case& c : cases) {
        // The language option comes before the command.
        const CliRun budget = run(std::string(c.options) + " view budget --from 01.03.2024 --to 31.03.2024");
        ASSERT_EQ(budget.code, 0) << c.options << ": " << budget.err;
        // rfind starting at position 0 only looks at the start, so this checks that the first line
        // begins with the header and leaves the period after it free.
        EXPECT_EQ(lines(budget.out).front().rfind(c.header, 0), 0u) << c.options << ": " << budget.out;
        // The figures keep the book's own format whatever the language.
        EXPECT_TRUE(hasLine(budget.out, std::string("5\t<tab>") + c.rent + "\t80,00 EUR\t<red>-100,00\t<red>-20,00"))
            << c.options << ": " << budget.out;
    }
    // An unknown code and a missing value are both refused with exit 2 and a message that names
    // --lang.
    for (const char* wrong : {"--lang xx", "--lang"}) {
        const CliRun refused = run(std::string(wrong) + " view budget");
        EXPECT_EQ(refused.code, 2) << wrong;
        EXPECT_NE(refused.err.find("--lang"), std::string::npos) << refused.err;
    }
}

// The search text came from the shell as UTF-8 and was compared with the book's
// Windows-1252 texts as it was, so "müller" found nothing.
TEST_F(ViewsCliTest, SearchTextsFromTheShellAreTheBooksCharacters)
{
    // The note is single-quoted because of its blank. The shell passes its UTF-8 bytes to the tool
    // unchanged.
    ASSERT_EQ(run("add-booking --date 16.04.2024 --kind 2 --account 30 --amount 3,00 --note 'Bäckerei müller'").code, 0);
    struct Case
    {
        const char* text;
        size_t found;
    };
    // The search output has a header and three foot lines around the rows, hence found + 4.
    // "mueller" must find nothing, so no other spelling of an umlaut matches it.
    for (const Case c : {Case{"müller", 1}, Case{"Bäckerei", 1}, Case{"mueller", 0}}) {
        const CliRun result = run(std::string("view search --text '") + c.text + "'");
        ASSERT_EQ(result.code, 0) << c.text << ": " << result.err;
        EXPECT_EQ(lines(result.out).size(), c.found + 4) << c.text << ":\n" << result.out;
    }
}

// The booking list of one account ends each row with the balance after it; --filter
// narrows the rows as the list's filter field does, the balances staying those of the
// whole list.
TEST_F(ViewsCliTest, BookingsOfOneAccountCarryTheirRunningBalance)
{
    // Returns the first line that holds the note as a whole tab-separated field, either followed
    // by a tab or ending the line. An empty string means there is no such row. "Brot" therefore
    // does not match a note such as "Brotzeit".
    auto rowWith = [](const std::string& out, const std::string& note) {
        for (const std::string& line : lines(out)) {
            const std::string tail = "\t" + note;
            const bool last = line.size() >= tail.size() && line.compare(line.size() - tail.size(), tail.size(), tail) == 0;
            if (line.find(tail + "\t") != std::string::npos || last)
                return line;
        }
        return std::string();
    };
    const CliRun cash = run("view bookings --account 29 --from 01.03.2024 --to 31.03.2024");
    ASSERT_EQ(cash.code, 0) << cash.err;
    const std::string bread = rowWith(cash.out, "Brot");
    const std::string cinema = rowWith(cash.out, "Kino");
    ASSERT_FALSE(bread.empty()) << cash.out;
    // The last field is the balance after the booking. The cash account starts at 0,00, so Brot
    // leaves -100,00 and Kino then leaves -150,00.
    EXPECT_EQ(bread.substr(bread.rfind('\t') + 1), "<red>-100,00") << bread;
    EXPECT_EQ(cinema.substr(cinema.rfind('\t') + 1), "<red>-150,00") << cinema;

    // The filter "kIN" must match "Kino" whatever the case of its letters.
    const CliRun filtered = run("view bookings --account 29 --from 01.03.2024 --to 31.03.2024 --filter kIN");
    ASSERT_EQ(filtered.code, 0) << filtered.err;
    EXPECT_TRUE(rowWith(filtered.out, "Brot").empty()) << filtered.out;
    // Kino's row is the same as in the unfiltered list, its -150,00 balance included, even though
    // Brot is no longer shown above it.
    EXPECT_EQ(rowWith(filtered.out, "Kino"), cinema);
    EXPECT_NE(filtered.out.find("Summe:"), std::string::npos) << filtered.out;

    // All accounts: no balance column.
    const CliRun all = run("view bookings --from 01.03.2024 --to 31.03.2024");
    const std::string allBread = rowWith(all.out, "Brot");
    // Without --account each row ends with its note, since no balance column follows.
    EXPECT_EQ(allBread.substr(allBread.rfind('\t') + 1), "Brot") << allBread;
}

TEST_F(ViewsCliTest, SearchTakesTheCriteriaOfTheSearchDialog)
{
    struct Case
    {
        const char* criteria;
        std::vector<std::string> ids; // the bookings found, in list order
    };
    // Each case lists the bookings expected, in list order. Both the decimal comma and the point
    // are read, and 27,2 finds the booking of 27,20.
    const Case cases[] = {
        {"--amount 27,2", {"36"}},
        {"--amount 27.20", {"36"}},
        {"--text 100", {"33"}}, // a whole number reads as an amount
        {"--text kino", {"34"}},
        {"--category 4 --subcategories --kind 2", {"33", "34"}},
        {"--category 4 --kind 2", {}}, // without its sub-categories Wohnen holds nothing
        {"--kind 1", {"35"}},
        {"--account 30", {"35", "36"}},
        {"--from 01.04.2024 --to 30.04.2024", {"36"}},
        {"--category none", {}},
    };
    for (const Case& c : cases) {
        const CliRun result = run(std::string("view search ") + c.criteria);
        ASSERT_EQ(result.code, 0) << c.criteria << ": " << result.err;
        const auto found = lines(result.out);
        ASSERT_EQ(found.size(), c.ids.size() + 4) << c.criteria << ":\n" << result.out; // header, rows, 3 foot lines
        for (size_t i = 0; i < c.ids.size(); ++i)
            EXPECT_EQ(found[i + 1].substr(0, found[i + 1].find('\t')), c.ids[i]) << c.criteria;
    }
    const CliRun amount = run("view search --amount 27,2");
    // The search title quotes the amount as it was typed.
    EXPECT_EQ(lines(amount.out).front(), "<h1>Suchen: '27,2'   <link>Neue Suche...</link>");
    EXPECT_TRUE(hasLine(amount.out, "Summe:\t<red>-27,20")) << amount.out;

    // Each of these is refused with exit 2 and a message: no criterion at all, an unreadable
    // amount, an unknown person or category, kind 3, and a text given together with an amount.
    for (const char* wrong : {"view search", "view search --amount abc", "view search --person 99",
                              "view search --category 99", "view search --kind 3", "view search --text a --amount 1"}) {
        const CliRun result = run(wrong);
        EXPECT_EQ(result.code, 2) << wrong;
        EXPECT_FALSE(result.err.empty()) << wrong;
    }
}

TEST_F(ViewsCliTest, EvaluationsPrintTheirModels)
{
    const CliRun report = run("view report --tab 0 --year 2024");
    ASSERT_EQ(report.code, 0) << report.err;
    EXPECT_EQ(lines(report.out).front(), "<h1>Alle Konten  <link>2024</link>");
    // Month rows carry the month as key; the balance runs on from month to month.
    EXPECT_TRUE(hasLine(report.out, "3\tMärz\t \t1.000,00\t \t150,00\t \t<green>+850,00\t \t850,00")) << report.out;
    // In April there is no income and 27,20 spent, so the balance runs on from 850,00 to 822,80.
    EXPECT_TRUE(hasLine(report.out, "4\tApril\t \t0,00\t \t27,20\t \t<red>-27,20\t \t822,80"));
    EXPECT_TRUE(hasLine(report.out, "0\t<fill><gray><small>Alle Angaben in EUR")) << "the report's foot";
    EXPECT_TRUE(hasLine(report.out, "Einnahmen\t1.000,00"));
    // On one account only the bank's income and Lebensmittel remain.
    const CliRun bank = run("view report --tab 0 --year 2024 --account 30");
    // Limited to account 30, March keeps the income but loses both expenses, which were booked on
    // the cash account 29.
    EXPECT_TRUE(hasLine(bank.out, "3\tMärz\t \t1.000,00\t \t0,00\t \t<green>+1.000,00\t \t1.000,00")) << bank.out;

    // Tab 4 prints a row with twelve month columns of whole units: 150 in March and 27 in April.
    const CliRun statistics = run("view statistics --tab 4 --year 2024");
    ASSERT_EQ(statistics.code, 0) << statistics.err;
    // Whole units, cents cut off: 27,20 is 27.
    EXPECT_TRUE(hasLine(statistics.out, "13132900\tAusgaben 2024\t0\t0\t150\t27\t0\t0\t0\t0\t0\t0\t0\t0"))
        << statistics.out;

    // The period starts with a blank so it can be appended straight to a command.
    const std::string period = " --from 01.03.2024 --to 30.04.2024";
    const CliRun distribution = run("view distribution --tab 1" + period);
    ASSERT_EQ(distribution.code, 0) << distribution.err;
    // Over March and April, Wohnen gathers its sub-categories Miete and Strom (100,00 + 50,00 =
    // 150,00). The total adds Lebensmittel: 150,00 + 27,20 = 177,20.
    EXPECT_EQ(
        lines(distribution.out),
        (std::vector<std::string>{"<h1>Alle Konten   <link>01.03.2024 - 30.04.2024</link>", "1024\tWohnen\t150,00",
                                  "6401\tLebensmittel\t27,20", "255\t<line>\t", "255\tGesamt\t177,20"}));
    // --category 4 drills into Wohnen and lists its sub-categories, with Wohnen's 150,00 as the
    // total.
    const CliRun drilled = run("view distribution --tab 1 --category 4" + period);
    EXPECT_TRUE(hasLine(drilled.out, "1280\tMiete\t100,00")) << drilled.out;
    EXPECT_TRUE(hasLine(drilled.out, "1279\tGesamt\t150,00"));

    // A tab beyond those offered, an unknown person, and a --category on tab 3 are each refused
    // with exit 2.
    for (const char* wrong : {"view report --tab 5 --year 2024", "view statistics --tab 6 --year 2024",
                              "view report --tab 0 --person 99", "view distribution --tab 3 --category 4"})
        EXPECT_EQ(run(wrong).code, 2) << wrong;
}

TEST_F(ViewsCliTest, BankingListsShowTheirRecords)
{
    // rule add prints the new rule's id on the first line of its output.
    const CliRun added = run("rule add --name Miete --purpose Miete --account 29 --category 5 --person 32");
    ASSERT_EQ(added.code, 0) << added.err;
    const std::string rule = lines(added.out).front();
    const CliRun rules = run("view rules");
    ASSERT_EQ(rules.code, 0) << rules.err;
    // The title line and the one rule.
    ASSERT_EQ(lines(rules.out).size(), 2u) << rules.out;
    // 7 is the length of "\tMiete\t", so this compares the id together with the name column that
    // follows it.
    EXPECT_EQ(lines(rules.out)[1].substr(0, rule.size() + 7), rule + "\tMiete\t");

    const CliRun turnovers = run("view turnovers");
    ASSERT_EQ(turnovers.code, 0) << turnovers.err;
    // No turnovers exist yet, so the footer shows a zero sum and zero counts.
    EXPECT_EQ(lines(turnovers.out).back(), "Summe: 0,00\t0 Umsätze\t0 erkannt");
    // Account 77 does not exist, which is a usage error with exit code 2.
    EXPECT_EQ(run("view turnovers --account 77").code, 2);
    EXPECT_EQ(run("view bank-accounts").code, 0);
}

TEST_F(ViewsCliTest, PdfAndCsvWriteWhatTheViewShows)
{
    const std::string pdf = m_dir + "/report.pdf";
    const CliRun report = run("pdf report --tab 0 --year 2024 --out '" + pdf + "'");
    ASSERT_EQ(report.code, 0) << report.err;
    // Every PDF file begins with the "%PDF-" signature.
    EXPECT_EQ(slurp(pdf).substr(0, 5), "%PDF-");
    // The report fits on one page, and the tool says so on stdout.
    EXPECT_NE(report.out.find("1 page(s)"), std::string::npos) << report.out;
    const CliRun list = run("pdf budget --year 2024 --out '" + m_dir + "/budget.pdf'");
    ASSERT_EQ(list.code, 0) << list.err;
    EXPECT_EQ(slurp(m_dir + "/budget.pdf").substr(0, 5), "%PDF-");
    // A chart has no list to print, and nothing is written for it.
    EXPECT_EQ(run("pdf statistics --tab 0 --year 2024 --out '" + m_dir + "/chart.pdf'").code, 2);
    EXPECT_FALSE(std::filesystem::exists(m_dir + "/chart.pdf"));
    // Without --out there is nowhere to write, so the call exits 2.
    EXPECT_EQ(run("pdf budget --year 2024").code, 2);

    // The budget file is quoted and semicolon-separated, ".csv" added to the name.
    ASSERT_EQ(run("export-csv --what budget --from 01.03.2024 --to 31.03.2024 --out '" + m_dir + "/b'").code, 0);
    // The file on disk is b.csv, though --out named only b.
    const auto budget = lines(slurp(m_dir + "/b.csv"));
    ASSERT_FALSE(budget.empty());
    // The line still ends in "\r", because the file uses CRLF line ends and lines splits only on
    // '\n'.
    EXPECT_EQ(budget.front(), "\"Rubrik\";\"Geplantes Budget\";\"Ihre Ausgaben\";\"Restbetrag\"\r");
    // These are the same figures as the budget view: 80,00 budgeted, -100,00 spent, -20,00 left.
    EXPECT_TRUE(hasLine(slurp(m_dir + "/b.csv"), "\"Miete\";\"80,00 EUR\";\"-100,00\";\"-20,00\"\r"));

    ASSERT_EQ(
        run("export-csv --what bookings --account 29 --from 01.03.2024 --to 31.03.2024 --out '" + m_dir + "/k.csv'")
            .code,
        0);
    const std::string bookings = slurp(m_dir + "/k.csv");
    // The visible columns only, the opening balance first.
    EXPECT_EQ(lines(bookings), (std::vector<std::string>{"\"Datum\";\"Konto\";\"Rubrik\";\"Betrag\";\"Notiz\"\r",
                                                         "\"\";\"\";\"\";\"0,00\";\"Anfangssaldo\"\r",
                                                         "\"10.03.2024\";\"Bar\";\"Miete\";\"-100,00\";\"Brot\"\r",
                                                         "\"20.03.2024\";\"Bar\";\"Strom\";\"-50,00\";\"Kino\"\r"}));

    // Standing orders: the tab layout, a cell's two lines joined by a blank.
    ASSERT_EQ(run("add-standing-order --first 01.01.2090 --interval 3 --kind 2 --account 30 --category 5 --amount "
                  "500 --note Wohnung")
                  .code,
              0);
    // The standing-order export is tab-separated, unlike the quoted budget and booking files.
    ASSERT_EQ(run("export-csv --what standing-orders --out '" + m_dir + "/d.csv'").code, 0);
    const auto orders = lines(slurp(m_dir + "/d.csv"));
    ASSERT_EQ(orders.size(), 2u);
    // Keeps the text up to the second tab, that is, the first two columns.
    EXPECT_EQ(orders[1].substr(0, orders[1].find('\t', orders[1].find('\t') + 1)), "Ausgaben monatlich\tBank");

    // The cheque book's open cheques, whatever their date, in all seven columns.
    ASSERT_EQ(
        run("add-cheque --date 01.03.2024 --number 42 --kind 2 --account 29 --amount 12,50 --note Handwerker").code, 0);
    // No category was given for the cheque, so its column is empty. The person is the book's first
    // person, "Ich".
    ASSERT_EQ(run("export-csv --what cheques --out '" + m_dir + "/s.csv'").code, 0);
    EXPECT_EQ(
        lines(slurp(m_dir + "/s.csv")),
        (std::vector<std::string>{"\"Datum\";\"Scheck Nr.\";\"Konto\";\"Rubrik\";\"Betrag\";\"Person\";\"Notiz\"\r",
                                  "\"01.03.2024\";\"42\";\"Bar\";\"\";\"-12,50\";\"Ich\";\"Handwerker\"\r"}));

    // Rules have no CSV export, the budget call lacks --out, and the last call lacks --what. All
    // three are usage errors with exit code 2.
    for (const char* wrong : {"export-csv --what rules --out x", "export-csv --what budget", "export-csv --out x"})
        EXPECT_EQ(run(wrong).code, 2) << wrong;
    // A folder that does not exist makes the write fail, which exits 1 rather than the usage code
    // 2.
    EXPECT_EQ(run("export-csv --what budget --out '" + m_dir + "/no/such/folder/x.csv'").code, 1);
}

// The turnovers a fetch would have stored, written straight into the book.
void addTurnovers(const std::string& book, uint32_t bankAccount, const std::vector<int32_t>& amounts)
{
    // Writes the turnovers from this test process through the global store rather than through the
    // CLI, since only a fetch would store them.
    CVarBase& store = GetGlobalBase();
    store.SetFileName(book);
    // Open must succeed, or no turnover could be added.
    ASSERT_TRUE(store.Open());
    for (int32_t amount : amounts) {
        CBankingItem item;
        item.m_bankAccount = bankAccount;
        // Date takes day, month, year, so this is 2 April 2024, which the export shows as
        // 02.04.2024.
        item.m_date = Date(2, 4, 2024);
        // Amounts are in cents: -98000 is -980,00.
        item.m_amount = amount;
        item.m_purpose = "Miete April";
        ASSERT_TRUE(item.Add());
    }
    // The store is closed before the next CLI call opens the same file.
    store.Close();
}

TEST_F(ViewsCliTest, DeletingBankingRecordsFollowsTheProgramsRules)
{
    // bank-account add prints the new record's id on its first line. std::stoul throws if that
    // line does not start with a number.
    auto idOf = [](const CliRun& run) { return static_cast<uint32_t>(std::stoul(lines(run.out).front())); };
    const CliRun first =
        run("bank-account add --kind fints --blz 12030000 --account 1 --user u --url https://fints.example");
    const CliRun second =
        run("bank-account add --kind fints --blz 12030000 --account 2 --user u --url https://fints.example");
    ASSERT_EQ(first.code, 0) << first.err;
    ASSERT_EQ(second.code, 0) << second.err;
    // Two turnovers go to the first bank account and one to the second; the delete checks below
    // count on this split.
    addTurnovers(m_dir + "/book/daten/kelvor4.vdt", idOf(first), {-98000, -2500});
    addTurnovers(m_dir + "/book/daten/kelvor4.vdt", idOf(second), {12000});
    // Collects the first field of every line made only of digits, which skips the title and footer
    // lines of the turnover list.
    auto turnoverIds = [&] {
        std::vector<std::string> ids;
        for (const std::string& line : lines(run("view turnovers").out)) {
            const std::string id = line.substr(0, line.find('\t'));
            if (!id.empty() && id.find_first_not_of("0123456789") == std::string::npos)
                ids.push_back(id);
        }
        return ids;
    };
    const auto all = turnoverIds();
    ASSERT_EQ(all.size(), 3u) << run("view turnovers").out;

    // The turnover list's export: tab-separated, a cell's two lines joined by a blank.
    ASSERT_EQ(run("export-csv --what turnovers --out '" + m_dir + "/u.csv'").code, 0);
    const auto exported = lines(slurp(m_dir + "/u.csv"));
    // The header row plus the three turnovers.
    ASSERT_EQ(exported.size(), 4u);
    EXPECT_EQ(exported[0], "Datum\tAuftraggeber und Verwendung\tKonto\tErkennung\tBetrag\r");
    // 23 characters cover the date, a tab, "Miete April" and a tab: 10 + 1 + 11 + 1.
    EXPECT_EQ(exported[1].substr(0, 23), "02.04.2024\tMiete April\t") << exported[1];

    // A bank account with turnovers goes only with --force, and takes them along.
    const std::string firstId = std::to_string(idOf(first));
    // Without --force, the account with turnovers is refused with exit 1 and a message that counts
    // its two turnovers. The turnover count must stay at 3.
    const CliRun refused = run("delete " + firstId);
    EXPECT_EQ(refused.code, 1);
    EXPECT_NE(refused.err.find("2 turnover(s)"), std::string::npos) << refused.err;
    EXPECT_EQ(turnoverIds().size(), 3u);
    // With --force the account goes together with its two turnovers, leaving only the second
    // account's one.
    ASSERT_EQ(run("delete " + firstId + " --force").code, 0);
    const auto left = turnoverIds();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(lines(run("view bank-accounts").out).size(), 2u); // the title line and the other account

    // A turnover goes alone; its bank account stays.
    ASSERT_EQ(run("delete " + left.front()).code, 0);
    EXPECT_TRUE(turnoverIds().empty());
    EXPECT_EQ(lines(run("view bank-accounts").out).size(), 2u);
    // Without turnovers left, the account needs no --force.
    EXPECT_EQ(run("delete " + std::to_string(idOf(second))).code, 0);
    // Only the title line is left.
    EXPECT_EQ(lines(run("view bank-accounts").out).size(), 1u);

    const CliRun rule = run("rule add --name Miete --purpose Miete --account 29 --category 5 --person 32");
    ASSERT_EQ(rule.code, 0) << rule.err;
    // delete takes the rule's id as rule add printed it; afterwards the rules view holds only its
    // title line.
    ASSERT_EQ(run("delete " + lines(rule.out).front()).code, 0);
    EXPECT_EQ(lines(run("view rules").out).size(), 1u);
}

} // namespace
