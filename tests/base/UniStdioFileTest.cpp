/*
 * Checks CUniStdioFile, which reads text in several encodings and always hands back single-byte
 * lines. Reading picks the encoding from the file's leading mark, splits lines, cuts over-long
 * lines and reports errors as return values. Writing puts out ANSI, UTF-8 or wide text with CRLF
 * line ends. Append keeps the encoding the file already has. readLines wraps the static
 * readAllLines for the reading checks.
 */
#include "base/UniStdioFile.h"

#include "BaseTestSupport.h"

#include <gtest/gtest.h>

namespace {

using Encoding = CUniStdioFile::Encoding;
using Mode = CUniStdioFile::Mode;

// A failed read is recorded as a test failure with its error text, and whatever lines were read
// are still returned.
std::vector<std::string> readLines(const std::string& path, Encoding* encoding = nullptr)
{
    std::vector<std::string> lines;
    std::string error;
    EXPECT_TRUE(CUniStdioFile::readAllLines(path, lines, &error, encoding)) << error;
    return lines;
}

TEST(UniStdioFile, RecognisesEncodingFromMark)
{
    TempDir dir;
    struct Case
    {
        const char* name;
        std::string bytes;
        Encoding encoding;
    };
    static const char leBytes[] = "\xFF\xFE"
                                  "G\0r\0\xFC\0\xDF\0\r\0\n\0\xAC\x20\n\0";
    static const char beBytes[] = "\xFE\xFF\0G\0r\0\xFC\0\xDF\0\r\0\n\x20\xAC\0\n";
    // sizeof minus one keeps the embedded NUL bytes and drops only the literal's terminator, which
    // a plain char pointer conversion would cut at the first NUL.
    const std::string le(leBytes, sizeof leBytes - 1);
    const std::string be(beBytes, sizeof beBytes - 1);
    // Each case holds the same two lines in another form. The ANSI case has no mark, and every
    // case must give the identical single-byte strings.
    const Case cases[] = {
        {"ansi", "Gr\xFC\xDF\r\n\x80\n", Encoding::Ansi},
        {"utf8", "\xEF\xBB\xBFGrüß\r\n€\n", Encoding::Utf8},
        {"le", le, Encoding::Wide},
        {"be", be, Encoding::Wide},
    };
    for (const auto& c : cases) {
        const std::string path = dir.file(c.name);
        writeBytes(path, c.bytes);
        Encoding encoding = Encoding::Ansi;
        const auto lines = readLines(path, &encoding);
        EXPECT_EQ(encoding, c.encoding) << c.name;
        ASSERT_EQ(lines.size(), 2u) << c.name;
        EXPECT_EQ(lines[0], "Gr\xFC\xDF") << c.name;
        EXPECT_EQ(lines[1], "\x80") << c.name;
    }
}

TEST(UniStdioFile, LineEndsAndLongLines)
{
    TempDir dir;
    const std::string path = dir.file("lines.txt");
    // Both CRLF and LF end a line, while a lone CR stays inside the line. A last line without an
    // end still counts.
    writeBytes(path, "a\r\n\r\nb\rc\nlast");
    EXPECT_EQ(readLines(path), (std::vector<std::string>{"a", "", "b\rc", "last"}));

    // With 5 characters over the limit, the line arrives as MaxLineLength characters followed by a
    // 5-character line.
    writeBytes(path, std::string(CUniStdioFile::MaxLineLength + 5, 'x') + "\r\nnext\n");
    const auto lines = readLines(path);
    ASSERT_EQ(lines.size(), 3u); // the over-long line comes in two pieces, nothing lost
    EXPECT_EQ(lines[0].size(), CUniStdioFile::MaxLineLength);
    EXPECT_EQ(lines[1], "xxxxx");
    EXPECT_EQ(lines[2], "next");

    writeBytes(path, "");
    EXPECT_TRUE(readLines(path).empty());
}

TEST(UniStdioFile, WritesThreeFormsThatReadBack)
{
    TempDir dir;
    // The literal is split because an "e" right after "\xDF" would be read as one more hex digit
    // of that escape.
    const std::string text = "Betrag;Notiz\n12,50;Gr\xFC\xDF"
                             "e \x80\n";
    struct Case
    {
        Encoding encoding;
        std::string expectedBytes;
    };
    // Every "\n" is written as "\r\n", and the UTF-8 output starts directly with the text, without
    // a mark.
    const Case cases[] = {
        {Encoding::Ansi, "Betrag;Notiz\r\n12,50;Gr\xFC\xDF"
                         "e \x80\r\n"},
        {Encoding::Utf8, "Betrag;Notiz\r\n12,50;Grüße €\r\n"},
    };
    for (const auto& c : cases) {
        const std::string path = dir.file("out.csv");
        CUniStdioFile file;
        ASSERT_TRUE(file.Open(path, Mode::Write, c.encoding));
        ASSERT_TRUE(file.WriteString(text));
        file.Close();
        EXPECT_EQ(readBytes(path), c.expectedBytes);
    }

    const std::string path = dir.file("wide.txt");
    {
        CUniStdioFile file;
        ASSERT_TRUE(file.Open(path, Mode::Write, Encoding::Wide));
        ASSERT_TRUE(file.writeLine("\xE4\x80"));
    }
    // An explicit length of 10 is given because the expected bytes contain NULs. The wide output
    // begins with its mark.
    EXPECT_EQ(readBytes(path), std::string("\xFF\xFE\xE4\0\xAC\x20\r\0\n\0", 10));
    Encoding encoding = Encoding::Ansi;
    EXPECT_EQ(readLines(path, &encoding), std::vector<std::string>{"\xE4\x80"});
    EXPECT_EQ(encoding, Encoding::Wide);
}

TEST(UniStdioFile, AppendKeepsTheFileEncoding)
{
    TempDir dir;
    const std::string path = dir.file("log.txt");
    // The second round opens the existing file again and adds to it, which gives two lines that
    // read back in order.
    for (int i = 0; i < 2; ++i) {
        CUniStdioFile file;
        ASSERT_TRUE(file.Open(path, Mode::Append, Encoding::Wide));
        ASSERT_TRUE(file.writeLine("Zeile " + std::to_string(i)));
    }
    EXPECT_EQ(readLines(path), (std::vector<std::string>{"Zeile 0", "Zeile 1"}));

    const std::string ansi = dir.file("ansi.txt");
    writeBytes(ansi, "alt\r\n");
    {
        CUniStdioFile file;
        // The file has no mark, so Append keeps ANSI although wide was asked for.
        ASSERT_TRUE(file.Open(ansi, Mode::Append, Encoding::Wide)); // no wide bytes into an ANSI file
        EXPECT_EQ(file.encoding(), Encoding::Ansi);
        file.writeLine("neu");
    }
    EXPECT_EQ(readBytes(ansi), "alt\r\nneu\r\n");
}

TEST(UniStdioFile, ErrorsAreReportedNotThrown)
{
    TempDir dir;
    CUniStdioFile file;
    // After a failed Open, reading and writing return false instead of throwing.
    EXPECT_FALSE(file.Open(dir.file("missing.txt"), Mode::Read));
    EXPECT_NE(file.errorString().find("missing.txt"), std::string::npos);
    std::string line;
    EXPECT_FALSE(file.ReadString(line));
    EXPECT_FALSE(file.WriteString("x"));
    EXPECT_FALSE(file.Open(dir.file("no/such/folder.txt"), Mode::Write));

    // A full disk shows when the buffered text is written out at the latest.
    CUniStdioFile full;
    // Opening /dev/full succeeds, but writing to it fails, so the failure can surface no later
    // than Close.
    ASSERT_TRUE(full.Open("/dev/full", Mode::Write));
    full.WriteString("x");
    EXPECT_FALSE(full.Close());
    EXPECT_NE(full.errorString().find("/dev/full"), std::string::npos);

    // A wide file cut in the middle of a character still reads.
    const std::string odd = dir.file("odd.txt");
    // A mark plus three bytes leaves half a character at the end, which reads as "?".
    writeBytes(odd, std::string("\xFF\xFE"
                                "a\0b",
                                5));
    EXPECT_EQ(readLines(odd), std::vector<std::string>{"a?"});
}

} // namespace
