// zaldero-cli end to end: the binary runs in a fresh base folder and its files and
// output are checked against what the record format and the first-run tables say.

#include "base/Date.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

// Reads the file as raw bytes; a missing file gives an empty string.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Overwrites the file with exactly these bytes. An empty string leaves an empty file, which the
// init tests use.
void writeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Wraps the text in single quotes for the shell and turns each quote inside it into '\'' (close,
// escaped quote, reopen), so it's becomes 'it'\''s'. Every argument goes through this, so notes
// with blanks, umlauts or angle brackets reach the tool unchanged.
std::string quote(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

// exitCode stays -1 when the tool did not exit normally.
struct CliResult
{
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Splits on one separator and keeps the empty fields between separators. std::getline drops an
// empty last piece, so it is added back. "a\tb\t" gives {"a", "b", ""}, "a\n" split on '\n' gives
// {"a", ""}, and an empty text gives no parts.
std::vector<std::string> split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator))
        parts.push_back(part);
    if (!text.empty() && text.back() == separator)
        parts.push_back({});
    return parts;
}

class CliTest : public ::testing::Test
{
protected:
    // Each test gets its own temporary base folder. Folders made later through makeDir are removed
    // as well.
    void SetUp() override { m_dir = makeDir(); }
    // remove_all with an error_code does not throw, so a folder that cannot be removed does not
    // stop the removal of the others.
    void TearDown() override
    {
        for (const std::string& dir : m_dirs) {
            std::error_code ec;
            std::filesystem::remove_all(dir, ec);
        }
    }

    // Returns an empty string when mkdtemp fails. Otherwise it registers the folder so that
    // TearDown removes it.
    std::string makeDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "zaldero-cli-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            return {};
        m_dirs.push_back(pattern);
        return pattern;
    }

    // Runs the tool in `dir` (the base folder by default) with a profile of its own.
    CliResult run(const std::vector<std::string>& args, const std::string& dir = {})
    {
        // The tool runs from this working directory, which serves as its base folder unless --base
        // is passed. The profile folder and the output files stay under m_dir whatever dir is.
        const std::string where = dir.empty() ? m_dir : dir;
        std::string command = "cd " + quote(where) + " && XDG_CONFIG_HOME=" + quote(m_dir + "/.config") +
                              " LC_ALL=de_DE.UTF-8 " + quote(ZALDERO_CLI_PATH);
        for (const std::string& arg : args)
            command += " " + quote(arg);
        const std::string out = m_dir + "/.out", err = m_dir + "/.err";
        command += " >" + quote(out) + " 2>" + quote(err);
        CliResult result;
        const int status = std::system(command.c_str());
        // WEXITSTATUS has a meaning only after a normal exit.
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        result.out = readFile(out);
        result.err = readFile(err);
        return result;
    }

    // The record file inside a base folder, m_dir by default.
    std::string book(const std::string& dir = {}) const { return (dir.empty() ? m_dir : dir) + "/daten/kelvor4.vdt"; }

    // Runs records with any extra options and splits the output into rows of tab-separated fields:
    // type, id, block, block count, then the record's own fields. A failing run is reported but
    // does not stop the test, and returns whatever rows it printed. Empty lines, such as the one
    // after the final newline, are skipped.
    std::vector<std::vector<std::string>> records(const std::vector<std::string>& extra = {},
                                                  const std::string& dir = {})
    {
        std::vector<std::string> args{"records"};
        args.insert(args.end(), extra.begin(), extra.end());
        const CliResult result = run(args, dir);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        std::vector<std::vector<std::string>> rows;
        for (const std::string& line : split(result.out, '\n')) {
            if (!line.empty())
                rows.push_back(split(line, '\t'));
        }
        return rows;
    }

    std::string m_dir;
    // Every folder made by makeDir, so that TearDown can remove them all.
    std::vector<std::string> m_dirs;
};

// ---- the expected first-run file, from the record format and the first-run tables ----

struct Block
{
    // One 256-byte block of the record file, zero-filled. payload is where the next field goes,
    // after the 8-byte head.
    std::string bytes = std::string(256, '\0');
    size_t payload = 8;

    // The head holds byte 0 set for a used block, sequence 0, a block count of 1, the record type,
    // and the id in bytes 4 to 7.
    Block(uint8_t type, uint32_t id)
    {
        bytes[0] = 1; // used
        bytes[1] = 0; // sequence
        bytes[2] = 1; // block count
        bytes[3] = static_cast<char>(type);
        putAt(4, id);
    }
    // Writes little-endian: 33 becomes the bytes 21 00 00 00.
    void putAt(size_t at, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes[at + static_cast<size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
    }
    // Writes a 4-byte field and moves past it, returning the block so that calls can be chained.
    Block& i32(int32_t v)
    {
        putAt(payload, static_cast<uint32_t>(v));
        payload += 4;
        return *this;
    }
    // An empty string takes one byte, which stays zero.
    Block& emptyString()
    {
        payload += 1;
        return *this;
    }
    // Writes a single byte field and moves past it.
    Block& byte(uint8_t v)
    {
        bytes[payload++] = static_cast<char>(v);
        return *this;
    }
};

// Builds the book that init must write. It holds a 256-byte file head, then 28 category blocks
// (type 15, ids 1 to 28), three accounts (type 18, ids 29 to 31) and one person (type 19, id 32).
// That is 33 blocks, or 8448 bytes in all.
std::string expectedFirstRunFile()
{
    // Name text id, kind, symbol, name text id of the parent (0 for a main category).
    struct Row
    {
        int textId, kind, symbol, parentTextId;
    };
    // Kind 4 rows are sub-categories, and each follows its parent, so idOfText already holds the
    // parent's id when the row is reached. Ids follow the position: the 25th row, text 404,
    // becomes category 25, a main expense category without sub-categories. The 4th row, text 392,
    // becomes category 4, with texts 393 to 396 below it.
    const Row categories[] = {
        {418, 1, 7, 0},    {390, 4, 2, 418},  {391, 4, 36, 418}, {392, 2, 16, 0},   {393, 4, 16, 392},
        {394, 4, 63, 392}, {395, 4, 54, 392}, {396, 4, 17, 392}, {397, 2, 35, 0},   {398, 4, 13, 397},
        {399, 4, 53, 397}, {400, 4, 20, 397}, {401, 3, 39, 0},   {402, 4, 9, 401},  {403, 4, 12, 401},
        {406, 2, 2, 0},    {407, 4, 2, 406},  {408, 4, 59, 406}, {409, 4, 34, 406}, {410, 4, 20, 406},
        {411, 2, 54, 0},   {412, 4, 61, 411}, {413, 4, 18, 411}, {414, 4, 57, 411}, {404, 2, 28, 0},
        {405, 2, 33, 0},   {415, 2, 43, 0},   {416, 2, 49, 0},
    };
    // Maps each text id to the category id it was given.
    std::map<int, uint32_t> idOfText;
    std::string file(256, '\0');
    // The file head has byte 0 set and the next free id 33 in bytes 4 to 7, one past the person's
    // id 32.
    file[0] = 1;
    const uint32_t nextId = 33;
    for (int i = 0; i < 4; ++i)
        file[4 + static_cast<size_t>(i)] = static_cast<char>((nextId >> (8 * i)) & 0xFF);

    uint32_t id = 1;
    for (const Row& row : categories) {
        idOfText[row.textId] = id;
        Block block(15, id);
        // Fields in order: the parent's id (0 for a main category), kind, symbol, two empty
        // strings, then twelve zero fields, a zero byte and the name's text id. at() throws if a
        // parent row came after its child.
        block.i32(static_cast<int32_t>(row.parentTextId ? idOfText.at(row.parentTextId) : 0))
            .i32(row.kind)
            .i32(row.symbol)
            .emptyString()
            .emptyString();
        for (int m = 0; m < 12; ++m)
            block.i32(0);
        block.byte(0).i32(row.textId);
        file += block.bytes;
        ++id;
    }
    const int accounts[][2] = {{387, 7}, {388, 9}, {389, 6}}; // German: the bank's symbol is 9
    // The accounts take ids 29 to 31 in this order. Their fields are symbol, an empty string, 0,
    // and the name's text id.
    for (const auto& account : accounts) {
        Block block(18, id++);
        block.i32(account[1]).emptyString().i32(0).i32(account[0]);
        file += block.bytes;
    }
    // The person gets id 32, with an empty string, 0, and text id 417.
    Block person(19, id);
    person.emptyString().i32(0).i32(417);
    file += person.bytes;
    return file;
}

// The system date as dd.mm.yyyy, the form in which records prints a booking's entry date, which is
// the day the booking was added.
std::string today()
{
    const Date d = Clock::systemToday();
    char text[16];
    // 16 bytes hold the ten characters and the terminator.
    std::snprintf(text, sizeof(text), "%02d.%02d.%04d", d.day, d.month, d.year);
    return text;
}

} // namespace

TEST_F(CliTest, InitWritesTheFirstRunBookByteForByte)
{
    const CliResult result = run({"init"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::string expected = expectedFirstRunFile();
    const std::string written = readFile(book());
    // Equal sizes first, so the byte loop below stays in range.
    ASSERT_EQ(written.size(), expected.size());
    // Comparing the bytes as unsigned numbers shows any difference as values. The message gives
    // the block as i / 256 and the offset inside it as i % 256, so byte 300 is block 1, byte 44.
    for (size_t i = 0; i < expected.size(); ++i)
        ASSERT_EQ(static_cast<int>(static_cast<uint8_t>(written[i])),
                  static_cast<int>(static_cast<uint8_t>(expected[i])))
            << "block " << i / 256 << " byte " << i % 256;

    // A book with records is left alone.
    const CliResult again = run({"init"});
    // A second init refuses with exit 1 and leaves the book byte-identical.
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_NE(again.err.find("already holds records"), std::string::npos) << again.err;
    EXPECT_EQ(readFile(book()), expected);
}

TEST_F(CliTest, InitTakesAnEmptyFileAsANewBook)
{
    std::filesystem::create_directories(m_dir + "/daten");
    // An empty file counts as no book yet.
    writeFile(book(), "");
    const CliResult result = run({"init"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(readFile(book()), expectedFirstRunFile());
}

TEST_F(CliTest, RecordsListsEveryFieldInFileOrder)
{
    ASSERT_EQ(run({"init"}).exitCode, 0);
    const auto rows = records();
    // 28 categories, 3 accounts and the person; the file head is not a record.
    ASSERT_EQ(rows.size(), 32u);
    // Category 2 has parent 1, kind 4 and symbol 2, then two empty strings, thirteen zeros and
    // text 390. These are the first-run fields after type, id, block and count.
    EXPECT_EQ(rows[1], (std::vector<std::string>{"15", "2", "2", "1", "1", "4", "2", "",  "",  "0", "0",  "0",
                                                 "0",  "0", "0", "0", "0", "0", "0", "0", "0", "0", "390"}));
    // Account 30 carries the bank's symbol 9.
    EXPECT_EQ(rows[29], (std::vector<std::string>{"18", "30", "30", "1", "9", "", "0", "388"}));
    EXPECT_EQ(rows[31], (std::vector<std::string>{"19", "32", "32", "1", "", "0", "417"}));
    // --type keeps only the records of that type, still in file order.
    const auto accounts = records({"--type", "18"});
    ASSERT_EQ(accounts.size(), 3u);
    EXPECT_EQ(accounts[0][1], "29");
    // After init there are no bookings (type 16).
    EXPECT_TRUE(records({"--type", "16"}).empty());
}

TEST_F(CliTest, AddBookingStoresWhatTheEntryDialogWould)
{
    ASSERT_EQ(run({"init"}).exitCode, 0);
    // The date without leading zeros and the decimal-comma amount are both accepted. The first
    // booking takes the next free id, 33.
    CliResult added = run({"add-booking", "--date", "15.3.2024", "--kind", "2", "--account", "29", "--category", "25",
                           "--amount", "12,50", "--note", "Bäckerei Müller"});
    ASSERT_EQ(added.exitCode, 0) << added.err;
    EXPECT_EQ(added.out, "33\n");

    // A transfer (kind 3) from 30 to 29. Its negative amount needs --yes, and the two-digit year
    // 24 becomes 2024.
    added = run({"add-booking", "--date", "1.4.24", "--kind", "3", "--account", "30", "--target", "29", "--amount",
                 "-1.234,56", "--person", "32", "--yes"});
    ASSERT_EQ(added.exitCode, 0) << added.err;
    EXPECT_EQ(added.out, "34\n");

    // A foreign amount creates its currency (rate 1 until the user sets one).
    added = run({"add-booking", "--date", "2.4.2024", "--kind", "1", "--account", "29", "--amount", "10 usd"});
    ASSERT_EQ(added.exitCode, 0) << added.err;
    // Id 35 goes to the new USD currency record, so the booking gets 36.
    EXPECT_EQ(added.out, "36\n");

    const auto rows = records({"--type", "16"});
    ASSERT_EQ(rows.size(), 3u);
    // type, id, block, count, entry date, date, note, kind, account, target, category,
    // person (the first person when none is given), amount, flags (bit 2: offered for
    // completion), next due, end, interval, cheque number
    EXPECT_EQ(rows[0], (std::vector<std::string>{"16", "33", "33", "1", today(), "15.03.2024", "Bäckerei Müller", "2",
                                                 "29", "0", "25", "32", "1250", "4", "", "", "0", ""}));
    // -1.234,56 is stored as -123456 cents. The category is 0 since none was given, and the target
    // is 29.
    EXPECT_EQ(rows[1], (std::vector<std::string>{"16", "34", "34", "1", today(), "01.04.2024", "", "3", "30", "29", "0",
                                                 "32", "-123456", "4", "", "", "0", ""}));
    // 10 USD is stored as 1000 cents.
    EXPECT_EQ(rows[2][12], "1000");
    EXPECT_EQ(records({"--type", "17"}),
              (std::vector<std::vector<std::string>>{{"17", "35", "35", "1", "USD", "10000"}}));
}

TEST_F(CliTest, AddBookingRejectsBadArgumentsAndChangesNothing)
{
    ASSERT_EQ(run({"init"}).exitCode, 0);
    const std::string before = readFile(book());
    // The arguments after add-booking, and a text the error message must contain. --account 1
    // names a category, --category 29 an account and --person 1 a category. Category 2 lies under
    // income category 1, so an expense refuses it, and an income refuses the expense category 4.
    struct Case
    {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"--kind", "2", "--account", "29", "--amount", "1"}, "required"},
        {{"--date", "1.1.2024", "--kind", "4", "--account", "29", "--amount", "1"}, "--kind"},
        {{"--date", "1.1.2024", "--kind", "x", "--account", "29", "--amount", "1"}, "--kind"},
        {{"--date", "kein Datum", "--kind", "2", "--account", "29", "--amount", "1"}, "not a date"},
        {{"--date", "1.1.2024", "--kind", "2", "--account", "99", "--amount", "1"}, "no account"},
        {{"--date", "1.1.2024", "--kind", "2", "--account", "1", "--amount", "1"}, "no account"}, // a category
        {{"--date", "1.1.2024", "--kind", "2", "--account", "29", "--amount", "zwölf"}, "not an amount"},
        {{"--date", "1.1.2024", "--kind", "2", "--account", "29", "--amount", "0,00"}, "must not be 0"},
        // The entry dialog's checks: the date range, and the question before a negative
        // amount, which only --yes answers.
        {{"--date", "01.01.1800", "--kind", "2", "--account", "29", "--amount", "5"}, "between 01.01.1990"},
        {{"--date", "31.12.1989", "--kind", "2", "--account", "29", "--amount", "5"}, "between 01.01.1990"},
        {{"--date", "1.1.2100", "--kind", "2", "--account", "29", "--amount", "5"}, "between 01.01.1990"},
        // A day its month does not have used to book the month's last day.
        {{"--date", "31.02.2026", "--kind", "2", "--account", "29", "--amount", "5"}, "does not exist"},
        {{"--date", "29.2.2025", "--kind", "2", "--account", "29", "--amount", "5"}, "does not exist"},
        {{"--date", "1.1.2024", "--kind", "2", "--account", "29", "--amount", "-5"}, "--yes"},
        {{"--date", "1.1.2024", "--kind", "1", "--account", "29", "--amount", "-0,50 USD"}, "--yes"},
        // Its negation has no 32-bit form: the list showed it with the wrong sign.
        {{"--date", "1.1.2024", "--kind", "2", "--account", "29", "--amount", "-21474836,48"}, "largest amount"},
        {{"--date", "1.1.2024", "--kind", "3", "--account", "29", "--amount", "5"}, "--target"},
        {{"--date", "1.1.2024", "--kind", "3", "--account", "29", "--target", "29", "--amount", "5"}, "different"},
        {{"--date", "1.1.2024", "--kind", "3", "--account", "29", "--target", "77", "--amount", "5"}, "no account"},
        {{"--date", "1.1.2024", "--kind", "2", "--account", "29", "--target", "30", "--amount", "5"}, "only for"},
        {{"--date", "1.1.2024", "--kind", "2", "--account", "29", "--category", "29", "--amount", "5"}, "no category"},
        {{"--date", "1.1.2024", "--kind", "2", "--account", "29", "--person", "1", "--amount", "5"}, "no person"},
        {{"--date", "1.1.2024", "--kind", "2", "--account", "29", "--category", "2", "--amount", "5"},
         "not a category"},
        {{"--date", "1.1.2024", "--kind", "1", "--account", "29", "--category", "4", "--amount", "5"},
         "not a category"},
        {{"--date", "1.1.2024", "--kind", "2", "--account", "29", "--amount", "5", "--colour", "red"},
         "unknown option"},
        {{"--date", "1.1.2024", "--kind", "2", "--account", "29", "--amount"}, "needs a value"},
    };
    // Each case must exit 2, put its message on stderr and print nothing on stdout.
    for (const Case& c : cases) {
        std::vector<std::string> args{"add-booking"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const CliResult result = run(args);
        EXPECT_EQ(result.exitCode, 2) << c.message;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        EXPECT_TRUE(result.out.empty()) << result.out;
    }
    // The book is compared only once after all cases, which shows that no case wrote anything.
    EXPECT_EQ(readFile(book()), before);
}

TEST_F(CliTest, AddBookingTakesWhatTheEntryDialogTakes)
{
    ASSERT_EQ(run({"init"}).exitCode, 0);
    // The last day the dialog accepts, and a reversed expense once the question is answered.
    CliResult added = run({"add-booking", "--date", "31.12.2099", "--kind", "2", "--account", "29", "--amount", "5"});
    // 31.12.2099, the last day accepted, is booked without a question.
    ASSERT_EQ(added.exitCode, 0) << added.err;
    added = run({"add-booking", "--date", "1.1.1990", "--kind", "2", "--account", "29", "--amount", "-5", "--yes"});
    // 1.1.1990, the first day accepted, together with a negative expense that --yes allows.
    ASSERT_EQ(added.exitCode, 0) << added.err;
    const auto rows = records({"--type", "16"});
    ASSERT_EQ(rows.size(), 2u);
    // Rows come in file order, the first added first.
    EXPECT_EQ(rows[0][5], "31.12.2099");
    EXPECT_EQ(rows[1][5], "01.01.1990");
    // -5 is stored as -500 cents.
    EXPECT_EQ(rows[1][12], "-500");
}

TEST_F(CliTest, InitTakesAFileWithOnlyAHeaderAsANewBook)
{
    std::filesystem::create_directories(m_dir + "/daten");
    // A head block alone, with next id 1 and no records after it.
    std::string header(256, '\0');
    header[0] = 1;
    header[4] = 1; // next id 1
    writeFile(book(), header);
    const CliResult result = run({"init"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err.find("already holds records"), std::string::npos);
    // The result is the full first-run file, with the next id back at 33.
    EXPECT_EQ(readFile(book()), expectedFirstRunFile());
}

// delete follows the program's delete commands: what the program refuses is refused,
// and what it asks about needs --force or --replace.
TEST_F(CliTest, DeleteFollowsTheRulesOfTheProgram)
{
    ASSERT_EQ(run({"init"}).exitCode, 0);
    // 25: a main expense category without subcategories; 4: one with them; 29/30: accounts.
    const auto add = [this](std::vector<std::string> args) {
        args.insert(args.begin(), "add-booking");
        const CliResult result = run(args);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        return result.out.substr(0, result.out.size() - 1);
    };
    // food goes on the cash account 29 in category 25; rent goes on account 30 in category 5,
    // under Wohnen.
    const std::string food =
        add({"--date", "1.3.2024", "--kind", "2", "--account", "29", "--category", "25", "--amount", "12"});
    const std::string rent =
        add({"--date", "2.3.2024", "--kind", "2", "--account", "30", "--category", "5", "--amount", "700"});
    const std::string before = readFile(book());

    // Category 25 holds food's booking, so deleting it needs a replacement: exit 1 and a hint at
    // --replace.
    CliResult result = run({"delete", "25"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("--replace"), std::string::npos) << result.err;
    // Category 4 has sub-categories and is refused with the German message that names them.
    result = run({"delete", "4"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("Unterrubriken"), std::string::npos) << result.err;
    // Account 30 holds the rent booking, so deleting it needs --force.
    result = run({"delete", "30"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("--force"), std::string::npos) << result.err;
    // A category cannot replace itself, an account cannot replace a category, and --replace does
    // not apply to an account. These are usage errors with exit code 2.
    EXPECT_EQ(run({"delete", "25", "--replace", "25"}).exitCode, 2);
    EXPECT_EQ(run({"delete", "25", "--replace", "29"}).exitCode, 2); // an account, not a category
    EXPECT_EQ(run({"delete", "30", "--replace", "25"}).exitCode, 2);
    // None of the refused calls wrote anything.
    EXPECT_EQ(readFile(book()), before);

    // The category's booking moves to its replacement; the account goes with its booking.
    ASSERT_EQ(run({"delete", "25", "--replace", "26"}).exitCode, 0);
    ASSERT_EQ(run({"delete", "30", "--force"}).exitCode, 0);
    // Indexes every record by its id field.
    std::map<std::string, std::vector<std::string>> byId;
    for (const auto& row : records())
        byId[row[1]] = row;
    EXPECT_FALSE(byId.count("25"));
    EXPECT_FALSE(byId.count("30"));
    EXPECT_FALSE(byId.count(rent));
    ASSERT_TRUE(byId.count(food));
    // Field 10 is the booking's category.
    EXPECT_EQ(byId[food][10], "26");

    // A person goes without touching bookings; a plain booking goes at once.
    ASSERT_EQ(run({"delete", "32"}).exitCode, 0);
    EXPECT_EQ(records({"--type", "16"})[0][11], "32");
    ASSERT_EQ(run({"delete", food}).exitCode, 0);
    EXPECT_TRUE(records({"--type", "16"}).empty());
}

TEST_F(CliTest, PlainPrintsTheRowsWithoutTags)
{
    ASSERT_EQ(run({"init"}).exitCode, 0);
    ASSERT_EQ(run({"add-booking", "--date", "3.3.2024", "--kind", "2", "--account", "29", "--amount", "1.234,5",
                   "--note", "Fahrrad <neu>"})
                  .exitCode,
              0);
    // The bookings list of the cash account for March.
    const std::vector<std::string> args{"bookings", "--account", "29", "--from", "01.03.2024", "--to", "31.03.2024"};
    const CliResult tagged = run(args);
    ASSERT_EQ(tagged.exitCode, 0) << tagged.err;
    // The tagged output marks negative amounts with <red>.
    EXPECT_NE(tagged.out.find("<red>"), std::string::npos) << tagged.out;

    std::vector<std::string> plainArgs = args;
    plainArgs.push_back("--plain");
    const CliResult plain = run(plainArgs);
    ASSERT_EQ(plain.exitCode, 0) << plain.err;
    std::vector<std::string> before{"--plain"};
    before.insert(before.end(), args.begin(), args.end());
    // --plain works the same before the command as after it.
    EXPECT_EQ(run(before).out, plain.out); // before or after the command alike
    const auto taggedLines = split(tagged.out, '\n');
    const auto plainLines = split(plain.out, '\n');
    // Removing the tags keeps the line count.
    ASSERT_EQ(plainLines.size(), taggedLines.size());
    EXPECT_EQ(plain.out.find("<red>"), std::string::npos) << plain.out;
    // The amount typed as 1.234,5 is printed as -1.234,50 for the expense.
    EXPECT_NE(plain.out.find("-1.234,50"), std::string::npos) << plain.out;
    // Each line keeps its number of tab-separated fields, so removing the tags drops no column.
    for (size_t i = 0; i < plainLines.size(); ++i)
        EXPECT_EQ(split(plainLines[i], '\t').size(), split(taggedLines[i], '\t').size()) << plainLines[i];
    // A failing command keeps its exit code and its message.
    const CliResult failing = run({"--plain", "bookings", "--account", "99"});
    // With --plain an unknown account still exits 2 with its message.
    EXPECT_EQ(failing.exitCode, 2);
    EXPECT_NE(failing.err.find("no account"), std::string::npos);
}

TEST_F(CliTest, MissingAndDamagedBooksAreRefused)
{
    CliResult result = run({"records"});
    // Before init there is no record file: exit 1 with a message saying so.
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("no record file"), std::string::npos) << result.err;
    result = run({"add-booking", "--date", "1.1.2024", "--kind", "2", "--account", "29", "--amount", "1"});
    EXPECT_EQ(result.exitCode, 1);

    ASSERT_EQ(run({"init"}).exitCode, 0);
    const std::string good = readFile(book());
    // A book cut 100 bytes short, so its size is no multiple of 256; one whose first four bytes
    // are replaced; and ten 0x01 bytes.
    const std::string damaged[] = {
        good.substr(0, good.size() - 100), // cut off in the middle of a block
        "PK\x03\x04" + good.substr(4),     // not a record file at all
        std::string(10, '\x01'),
    };
    for (const std::string& bytes : damaged) {
        writeFile(book(), bytes);
        // Every command refuses, including init and demo, which would otherwise write a book.
        const std::vector<std::vector<std::string>> commands = {
            {"records"},
            {"init"},
            {"delete", "5"},
            {"demo", "--bookings", "10"},
            {"add-booking", "--date", "1.1.2024", "--kind", "2", "--account", "29", "--amount", "1"}};
        for (const auto& command : commands) {
            result = run(command);
            EXPECT_EQ(result.exitCode, 1) << command[0];
            // The program's own message: the file, what is wrong, what can be done.
            EXPECT_NE(result.err.find("beschädigt"), std::string::npos) << command[0] << ": " << result.err;
            EXPECT_NE(result.err.find(book()), std::string::npos) << command[0] << ": " << result.err;
            EXPECT_NE(result.err.find("zaldero-cli repair"), std::string::npos) << command[0] << ": " << result.err;
            // The damaged bytes stay exactly as written.
            EXPECT_EQ(readFile(book()), bytes) << command[0];
        }
    }
}

// A book cut inside a block: check says so and exits 1, reading commands refuse unless
// asked to read it as it is, repair copies it aside and keeps every whole record, and the
// book then checks clean. Nothing but repair writes.
TEST_F(CliTest, CheckReadOnlyAndRepairOfADamagedBook)
{
    ASSERT_EQ(run({"init"}).exitCode, 0);
    const CliResult healthy = run({"check"});
    EXPECT_EQ(healthy.exitCode, 0) << healthy.err;
    // check reports its counts in German: 28 categories and 3 accounts after init.
    EXPECT_NE(healthy.out.find("28 Rubriken"), std::string::npos) << healthy.out;
    EXPECT_NE(healthy.out.find("3 Konten"), std::string::npos) << healthy.out;

    const std::string good = readFile(book());
    const std::string cut = good.substr(0, 20 * 256 + 100); // header, 19 categories, part of one
    writeFile(book(), cut);
    CliResult result = run({"check"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.out.find(book()), std::string::npos) << result.out;
    // The cut file is 20 * 256 + 100 = 5220 bytes.
    EXPECT_NE(result.out.find("5220 Bytes"), std::string::npos) << result.out;
    // Only the 19 whole category blocks count.
    EXPECT_NE(result.out.find("19 Rubriken"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find(".damaged-"), std::string::npos) << result.out;
    // A reading command refuses the damaged book with exit 1.
    EXPECT_EQ(run({"bookings"}).exitCode, 1);
    // --read-only before the command reads the whole records as they are.
    result = run({"--read-only", "records"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // 19 rows plus the empty piece that split adds after the final newline.
    EXPECT_EQ(split(result.out, '\n').size(), 19u + 1u) << result.out;
    // --read-only does not let a delete through.
    result = run({"--read-only", "delete", "3"});
    EXPECT_NE(result.exitCode, 0);
    // Nothing written up to here.
    EXPECT_EQ(readFile(book()), cut);

    result = run({"repair"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    std::string copy;
    // The copy is found by its name prefix, kelvor4.vdt.damaged-, whatever follows it.
    for (const auto& entry : std::filesystem::directory_iterator(m_dir + "/daten")) {
        if (entry.path().filename().string().rfind("kelvor4.vdt.damaged-", 0) == 0)
            copy = entry.path().string();
    }
    ASSERT_FALSE(copy.empty());
    EXPECT_NE(result.out.find(copy), std::string::npos) << result.out;
    // The copy holds the cut file exactly as it was.
    EXPECT_EQ(readFile(copy), cut);
    const std::string repaired = readFile(book());
    // 21 blocks, 5376 bytes: the head and 19 categories as they were, and the cut block padded to
    // a whole block of zeros.
    ASSERT_EQ(repaired.size(), 21u * 256);
    EXPECT_EQ(repaired.substr(0, 20 * 256), cut.substr(0, 20 * 256));
    EXPECT_EQ(repaired.substr(20 * 256), std::string(256, '\0'));
    EXPECT_EQ(run({"check"}).exitCode, 0);
    // All 19 whole categories are still readable.
    EXPECT_EQ(records().size(), 19u);
    // A second repair on the sound book finds nothing to do and exits 0.
    result = run({"repair"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_NE(result.out.find("nothing to repair"), std::string::npos) << result.out;
}

// A note longer than the entry dialog takes is refused, and nothing is written; a long one
// within the limit comes back whole with every field after it.
TEST_F(CliTest, AddBookingKeepsTheNoteWithinWhatFits)
{
    ASSERT_EQ(run({"init"}).exitCode, 0);
    const std::string before = readFile(book());
    const std::vector<std::string> args = {"add-booking", "--date",     "1.1.2024", "--kind",   "2",     "--account",
                                           "29",          "--category", "25",       "--amount", "12,34", "--note"};
    std::vector<std::string> tooLong = args;
    // A 60000-character note is refused with exit 2, and the message names the limit of 250.
    tooLong.push_back(std::string(60000, 'n'));
    CliResult result = run(tooLong);
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_NE(result.err.find("250"), std::string::npos) << result.err;
    EXPECT_EQ(readFile(book()), before);

    std::vector<std::string> longest = args;
    // Exactly 250 characters are accepted.
    longest.push_back(std::string(250, 'n'));
    result = run(longest);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const auto rows = records({"--type", "16"});
    ASSERT_EQ(rows.size(), 1u);
    // The note in field 6 comes back whole.
    EXPECT_EQ(rows[0][6], std::string(250, 'n'));
    // The amount in field 12, 12,34 as 1234 cents, shows that the fields after the long note were
    // read correctly.
    EXPECT_EQ(rows[0][12], "1234");
}

TEST_F(CliTest, DeleteFreesTheRecord)
{
    ASSERT_EQ(run({"init"}).exitCode, 0);
    // Account 30 holds no bookings, so it goes without --force.
    CliResult result = run({"delete", "30"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const auto accounts = records({"--type", "18"});
    ASSERT_EQ(accounts.size(), 2u);
    // The remaining accounts are 29 and 31.
    EXPECT_EQ(accounts[1][1], "31");
    // The head is block 0 and ids 1 to 32 fill blocks 1 to 32 in order, so block 30 is account
    // 30's. Its 256 bytes are now zero.
    EXPECT_EQ(readFile(book()).substr(30 * 256, 256), std::string(256, '\0'));

    // A second delete of 30 finds no record: exit 1. A non-numeric id or no id at all are usage
    // errors: exit 2.
    EXPECT_EQ(run({"delete", "30"}).exitCode, 1);
    EXPECT_EQ(run({"delete", "abc"}).exitCode, 2);
    EXPECT_EQ(run({"delete"}).exitCode, 2);
    // The id is not handed out again.
    result = run({"add-booking", "--date", "1.1.2024", "--kind", "1", "--account", "29", "--amount", "1"});
    // The next booking gets 33 even though block 30 is free.
    EXPECT_EQ(result.out, "33\n");
}

TEST_F(CliTest, DemoBuildsAConsistentRepeatableHousehold)
{
    const std::string until = "30.06.2024";
    // A demo book with a fixed seed and a fixed last date.
    CliResult result = run({"demo", "--bookings", "800", "--seed", "3", "--until", until});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const auto rows = records();

    std::set<std::string> accounts, categories, persons;
    std::map<std::string, std::string> categoryKind, categoryParent;
    // Collects the ids of accounts, persons and categories, with each category's parent (field 4)
    // and kind (field 5).
    for (const auto& row : rows) {
        if (row[0] == "18")
            accounts.insert(row[1]);
        if (row[0] == "19")
            persons.insert(row[1]);
        if (row[0] == "15") {
            categories.insert(row[1]);
            categoryParent[row[1]] = row[4];
            categoryKind[row[1]] = row[5];
        }
    }
    // At least four accounts and two persons, and more than the 28 first-run categories.
    EXPECT_GE(accounts.size(), 4u);
    EXPECT_GE(persons.size(), 2u);
    EXPECT_GT(categories.size(), 28u);

    int bookings = 0, standingOrders = 0, transfers = 0;
    std::set<std::string> notes, usedCategories, years;
    const Date last(30, 6, 2024);
    for (const auto& row : rows) {
        if (row[0] != "16")
            continue;
        // A booking row has 18 fields, as in the add-booking checks.
        ASSERT_EQ(row.size(), 18u);
        // Field 13 holds the flags; bit 1 marks a standing order, which is counted apart and not
        // checked as a booking.
        const int flags = std::stoi(row[13]);
        if (flags & 1) {
            ++standingOrders;
            continue;
        }
        ++bookings;
        const std::string& kind = row[7];
        EXPECT_TRUE(kind == "1" || kind == "2" || kind == "3") << kind;
        EXPECT_TRUE(accounts.count(row[8])) << row[8];
        EXPECT_TRUE(categories.count(row[10])) << row[10];
        EXPECT_TRUE(persons.count(row[11])) << row[11];
        EXPECT_NE(row[12], "0");
        EXPECT_TRUE(flags & 4);
        if (kind == "3") {
            ++transfers;
            EXPECT_TRUE(accounts.count(row[9])) << row[9];
            EXPECT_NE(row[9], row[8]);
        } else {
            // A booking that is no transfer has target 0.
            EXPECT_EQ(row[9], "0");
        }
        // A booking's category belongs to its kind (a sub-category through its parent).
        const std::string& cat = row[10];
        // A category of kind 4 takes its kind from its parent.
        const std::string effective = categoryKind[cat] == "4" ? categoryKind[categoryParent[cat]] : categoryKind[cat];
        EXPECT_EQ(effective, kind) << row[6];
        // The date is read from dd.mm.yyyy at offsets 0, 3 and 6.
        const Date date(std::stoi(row[5].substr(0, 2)), std::stoi(row[5].substr(3, 2)), std::stoi(row[5].substr(6)));
        // No booking falls after the --until date.
        EXPECT_LE(compareDates(date, last), 0) << row[5];
        years.insert(row[5].substr(6));
        notes.insert(row[6]);
        usedCategories.insert(row[10]);
    }
    // --bookings gives exactly that many bookings, standing orders not counted.
    EXPECT_EQ(bookings, 800);
    EXPECT_GE(standingOrders, 2);
    EXPECT_GT(transfers, 10);
    EXPECT_GE(years.size(), 2u);
    EXPECT_GT(notes.size(), 40u);
    EXPECT_GT(usedCategories.size(), 15u);

    // Same seed, same book; another seed, another one.
    const std::string other = makeDir();
    // With the same seed, a different base folder gets a byte-identical book.
    ASSERT_EQ(run({"--base", other, "demo", "--bookings", "800", "--seed", "3", "--until", until}).exitCode, 0);
    EXPECT_EQ(readFile(book(other)), readFile(book()));
    const std::string third = makeDir();
    // Seed 4 gives a different book.
    ASSERT_EQ(run({"--base", third, "demo", "--bookings", "800", "--seed", "4", "--until", until}).exitCode, 0);
    EXPECT_NE(readFile(book(third)), readFile(book()));

    // A second run adds bookings and reuses the household.
    ASSERT_EQ(run({"demo", "--bookings", "100", "--seed", "9", "--until", until}).exitCode, 0);
    // After the second run the number of accounts is unchanged.
    const auto after = records({"--type", "18"});
    EXPECT_EQ(after.size(), accounts.size());
}

// The demo household spent thirteen times its income and piled a month's bookings on
// its last day. It now lives within its means, spreads its bookings over the days and
// keeps plausible balances; benchmarks rely on the exact count.
TEST_F(CliTest, DemoHouseholdLivesWithinItsMeans)
{
    // 6000 bookings ending on 10.12.2026.
    const CliResult result = run({"demo", "--bookings", "6000", "--seed", "7", "--until", "10.12.2026"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    std::map<std::string, int64_t> balance;         // by account id: opening balance plus effects
    std::map<std::string, int64_t> income, expense; // by "YYYY-MM"
    std::map<std::string, int> perDay;
    int bookings = 0;
    for (const auto& row : records()) {
        // Field 6 of an account row is its opening balance.
        if (row[0] == "18")
            balance[row[1]] += std::stoll(row[6]);
        // Standing orders, flag bit 1, are no bookings here.
        if (row[0] != "16" || (std::stoi(row[13]) & 1))
            continue;
        ++bookings;
        const int64_t amount = std::stoll(row[12]);
        // "15.03.2024" gives the key "2024-03".
        const std::string month = row[5].substr(6) + "-" + row[5].substr(3, 2);
        ++perDay[row[5]];
        // Income adds to its account, an expense subtracts, and a transfer moves the amount from
        // field 8 to field 9.
        if (row[7] == "1") {
            income[month] += amount;
            balance[row[8]] += amount;
        } else if (row[7] == "2") {
            expense[month] += amount;
            balance[row[8]] -= amount;
        } else {
            balance[row[8]] -= amount;
            balance[row[9]] += amount;
        }
    }
    EXPECT_EQ(bookings, 6000);
    ASSERT_EQ(income.size(), 100u); // 60 a month over 100 months

    int64_t totalIncome = 0, totalExpense = 0;
    for (const auto& [month, in] : income) {
        totalIncome += in;
        totalExpense += expense[month];
        if (month != "2026-12") { // a running month has paid before the salaries arrive
            EXPECT_LE(expense[month], in) << month;
        }
    }
    // 100 months at 400000 cents, that is 4.000,00 a month.
    EXPECT_GT(totalIncome, 100 * 400000); // a household of two earners
    const int64_t surplus = totalIncome - totalExpense;
    // The surplus stays between 3 % and 20 % of the total income.
    EXPECT_GT(surplus, totalIncome * 3 / 100);
    EXPECT_LT(surplus, totalIncome * 20 / 100);
    EXPECT_LT(expense["2026-12"], 400000); // ten days of spending, not a month's pile

    int busiest = 0;
    for (const auto& [day, count] : perDay)
        busiest = std::max(busiest, count);
    // No day holds more than 12 bookings.
    EXPECT_LE(busiest, 12);
    EXPECT_GE(perDay.size(), 2000u); // spread over most of the 3 000 days

    // Accounts 29 cash, 30 bank, 31 card; the savings account is the fourth one.
    ASSERT_EQ(balance.size(), 4u);
    EXPECT_GE(balance["29"], 0);
    EXPECT_GT(balance["30"], 0);
    // The bank account holds less than the surplus plus 2.000,00.
    EXPECT_LT(balance["30"], surplus + 200000);
    EXPECT_GT(balance["31"], -300000); // the card owes at most about a month of card payments
    // Every account other than 29, 30 and 31 is taken as savings and must hold more than 2.500,00.
    for (const auto& [id, cents] : balance) {
        if (id != "29" && id != "30" && id != "31") {
            EXPECT_GT(cents, 250000) << "savings";
        }
    }
}

TEST_F(CliTest, DemoArguments)
{
    // A missing --bookings, a negative count, an unreadable seed and an unreadable --until are
    // usage errors with exit code 2.
    EXPECT_EQ(run({"demo"}).exitCode, 2);
    EXPECT_EQ(run({"demo", "--bookings", "-5"}).exitCode, 2);
    EXPECT_EQ(run({"demo", "--bookings", "10", "--seed", "x"}).exitCode, 2);
    EXPECT_EQ(run({"demo", "--bookings", "10", "--until", "nie"}).exitCode, 2);
    // None of the refused runs created a book.
    EXPECT_FALSE(std::filesystem::exists(book()));
}

TEST_F(CliTest, HelpBaseFolderAndUnknownCommands)
{
    // help exits 0 and prints the usage of each command listed.
    CliResult result = run({"help"});
    EXPECT_EQ(result.exitCode, 0);
    for (const char* usage : {"init", "add-booking --date D --kind 1|2|3 --account ID", "records [--type N]",
                              "delete ID", "demo --bookings N [--seed S]"})
        EXPECT_NE(result.out.find(usage), std::string::npos) << usage;

    // No command at all is a usage error.
    EXPECT_EQ(run({}).exitCode, 2);
    result = run({"frobnicate"});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_NE(result.err.find("unknown command"), std::string::npos);
    // A missing base folder: init makes it, as the program's first start does; other commands refuse.
    EXPECT_EQ(run({"--base", m_dir + "/nowhere", "records"}).exitCode, 2);
    EXPECT_FALSE(std::filesystem::exists(m_dir + "/nowhere"));
    // init creates the base folder and its daten folder.
    EXPECT_EQ(run({"--base", m_dir + "/new", "init"}).exitCode, 0);
    EXPECT_TRUE(std::filesystem::exists(m_dir + "/new/daten/kelvor4.vdt"));
    // --base without a value and a --type of 300 are both refused with exit 2.
    EXPECT_EQ(run({"--base"}).exitCode, 2);
    EXPECT_EQ(run({"records", "--type", "300"}).exitCode, 2);

    // --base works from any working directory.
    const std::string elsewhere = makeDir();
    // Run from another folder, --base still decides where the book goes, and nothing is written in
    // the working directory.
    ASSERT_EQ(run({"--base", m_dir, "init"}, elsewhere).exitCode, 0);
    EXPECT_TRUE(std::filesystem::exists(book()));
    EXPECT_FALSE(std::filesystem::exists(book(elsewhere)));
}
