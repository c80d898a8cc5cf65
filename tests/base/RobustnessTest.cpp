/*
 * Feeds random texts from fixed seeds into the date, amount, code-page and profile-file readers.
 * Whatever a reader accepts must lie in range and come back unchanged when it is formatted and
 * read again. A damaged profile file must still take a write and return it. randomText supplies
 * every input, so an alphabet chooses which characters each reader meets.
 */
#include "BaseTestSupport.h"
#include "base/Amount.h"
#include "base/Cp1252.h"
#include "base/DateFormat.h"
#include "base/IniFile.h"

#include <gtest/gtest.h>
#include <random>

// Typed and read texts come from users and foreign files: whatever they hold, the readers answer
// something sane and never crash. Random texts from a fixed seed, so a failure repeats.

namespace {

// The length is drawn from 0 to maxLength inclusive, so empty texts occur too. The alphabet must
// not be empty, since size() - 1 is the upper bound of pick.
std::string randomText(std::mt19937& rng, std::string_view alphabet, size_t maxLength)
{
    std::uniform_int_distribution<size_t> length(0, maxLength);
    std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1);
    std::string text(length(rng), ' ');
    for (char& c : text)
        c = alphabet[pick(rng)];
    return text;
}

TEST(Robustness, ReadDateGivesValidDatesThatFormatBack)
{
    ScopedToday today(Date(14, 5, 2026));
    std::mt19937 rng(20260514);
    int accepted = 0;
    for (int i = 0; i < 20000; ++i) {
        // The separators appear twice in the alphabet, so each is drawn with chance 2/19 against
        // 1/19 for a digit, and dates with separators come up often.
        const std::string text = randomText(rng, "0123456789..--//, x", 11);
        for (int format = 0; format < DateFormat::Count; ++format) {
            const Date d = ReadDate(text, format);
            if (!d.isSet())
                continue;
            ++accepted;
            // Any accepted date is checked against every format, so a reader that accepts a month
            // 13 or a year beyond 2100 fails here.
            ASSERT_TRUE(d.month >= 1 && d.month <= 12 && d.year <= 2100) << text << " -> " << d;
            ASSERT_TRUE(d.day >= 1 && d.day <= Date::daysInMonth(d.month, d.year)) << text << " -> " << d;
            // Formatting an accepted date and reading it back in the same format must give the
            // same date, so no format drops what its reader needs.
            ASSERT_EQ(ReadDate(FormatDate(d, format), format), d) << format << " \"" << text << "\"";
        }
    }
    EXPECT_GT(accepted, 100); // the alphabet does produce dates, so the checks above ran
}

TEST(Robustness, ReadAmountRoundTripsWhatItAccepts)
{
    std::mt19937 rng(4711);
    int accepted = 0;
    for (int i = 0; i < 50000; ++i) {
        // Digits 0 to 5 appear twice, which makes them more frequent than the other characters in
        // texts of up to 14 characters.
        const std::string text = randomText(rng, "0123456789012345.,-+ a", 14);
        for (const char* separator : {",", "."}) {
            Amount value = 0;
            if (!ReadAmount(text, separator, value))
                continue;
            ++accepted;
            Amount back = 0;
            // Both the plain and the full formatted form must read back to the accepted value,
            // under the same separator.
            ASSERT_TRUE(ReadAmount(formatAmountPlain(value, separator), separator, back)) << text;
            ASSERT_EQ(back, value) << text;
            ASSERT_TRUE(ReadAmount(FormatAmount(value, separator), separator, back)) << FormatAmount(value, separator);
            ASSERT_EQ(back, value) << text;
        }
    }
    EXPECT_GT(accepted, 1000);
}

TEST(Robustness, ArbitraryBytesConvertSafely)
{
    std::mt19937 rng(1252);
    // All 256 byte values make up the alphabet, so every byte can occur in a text.
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    for (int i = 0; i < 20000; ++i) {
        const std::string bytes = randomText(rng, all, 16);
        ASSERT_TRUE(isValidUtf8(cp1252ToUtf8(bytes)));
        // Converting to UTF-8 and back must give the original bytes, and reading raw bytes as
        // UTF-8 never yields more bytes than went in.
        ASSERT_EQ(utf8ToCp1252(cp1252ToUtf8(bytes)), bytes);
        ASSERT_LE(utf8ToCp1252(bytes).size(), bytes.size());
    }
}

TEST(Robustness, DamagedProfileFileStillReadsAndWrites)
{
    TempDir dir;
    const std::string path = dir.file("data.ini");
    std::mt19937 rng(8096);
    for (int i = 0; i < 40; ++i) {
        // Brackets, equals signs, semicolons, line ends, quotes and high bytes make damaged
        // section and key lines likely.
        writeBytes(path, randomText(rng, "[]=;\r\n \tabcAB\"'\x80\xC4", 200));
        IniFile ini(path);
        (void)ini.GetProfileString("a", "b", "d");
        (void)ini.sections();
        // The value carries i, so a value left from an earlier round would fail the read-back.
        ASSERT_TRUE(ini.WriteProfileString("Sect", "Key", "Value " + std::to_string(i))) << ini.errorString();
        // The key is read back in lower case, so section and key lookup must ignore letter case.
        ASSERT_EQ(ini.GetProfileString("sect", "key"), "Value " + std::to_string(i)) << readBytes(path);
    }
}

} // namespace
