#include "base/Cp1252.h"

#include "base/TextCodePage.h"

#include <gtest/gtest.h>

namespace {

TEST(Cp1252, EveryByteRoundTripsThroughUtf8AndUtf16)
{
    std::string all;
    for (int b = 1; b < 256; ++b)
        all += static_cast<char>(b);
    const std::string utf8 = cp1252ToUtf8(all);
    EXPECT_TRUE(isValidUtf8(utf8));
    EXPECT_EQ(utf8ToCp1252(utf8), all);
    EXPECT_EQ(utf16ToCp1252(cp1252ToUtf16(all)), all);
}

TEST(Cp1252, KnownCharacters)
{
    struct Case
    {
        const char* cp1252;
        const char* utf8;
    };
    const Case cases[] = {
        {"\x80", "\xE2\x82\xAC"}, // €
        {"\xE4\xF6\xFC\xDF", "äöüß"},
        {"Gr\xFC\xDF"
         "e",
         "Grüße"},
        {"\x84"
         "a\x93",
         "„a“"},
        {"\x96\x97", "–—"},
        {"\x8A\x9A\x8E\x9E\x9F", "ŠšŽžŸ"},
        {"\x81\x8D\x8F\x90\x9D", "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D"}, // undefined: same code point
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cp1252ToUtf8(c.cp1252), c.utf8);
        EXPECT_EQ(utf8ToCp1252(c.utf8), c.cp1252);
    }
}

TEST(Cp1252, UnmappableAndInvalidUtf8)
{
    EXPECT_EQ(utf8ToCp1252("Zł"), "Z?");      // ł is not in the code page
    EXPECT_EQ(utf8ToCp1252("a😀b"), "a?b");    // one "?" per character, not per byte
    EXPECT_EQ(utf8ToCp1252("\xC2\x80"), "?"); // a C1 control the code page has no byte for
    // Invalid sequences keep their bytes: a mislabelled ANSI text stays readable.
    EXPECT_EQ(utf8ToCp1252("M\xFC"
                           "nchen"),
              "M\xFC"
              "nchen");
    EXPECT_EQ(utf8ToCp1252("\xC3"), "\xC3");                         // truncated at the end
    EXPECT_EQ(utf8ToCp1252("\xC0\xAF"), "\xC0\xAF");                 // overlong "/"
    EXPECT_EQ(utf8ToCp1252("\xED\xA0\x80"), "\xED\xA0\x80");         // a surrogate
    EXPECT_EQ(utf8ToCp1252("\xF4\x90\x80\x80"), "\xF4\x90\x80\x80"); // beyond U+10FFFF
    EXPECT_FALSE(isValidUtf8("\xC3("));
    EXPECT_TRUE(isValidUtf8("ä"));
    EXPECT_EQ(utf16ToCp1252(u"a\xD800"
                            "b"),
              "a?b");
    EXPECT_EQ(utf16ToCp1252(u"\U0001F600"), "?");
}

TEST(Cp1252, CaseMapping)
{
    EXPECT_EQ(toLowerCp1252("BUCHUNGEN \xC4\xD6\xDC \x8A\x8C\x8E\x9F \xD7"),
              "buchungen \xE4\xF6\xFC \x9A\x9C\x9E\xFF \xD7");
    EXPECT_EQ(toUpperCp1252("stra\xDF"
                            "e \xE4\xFF \xF7"),
              "STRA\xDF"
              "E \xC4\x9F \xF7");
    EXPECT_TRUE(equalsIgnoreCaseCp1252("\xC4nderung", "\xE4NDERUNG"));
    EXPECT_FALSE(equalsIgnoreCaseCp1252("Konto", "Kont"));
}

// Polish needs letters Windows-1252 lacks; with Polish chosen the texts are Windows-1250.
TEST(Cp1252, PolishCodePage)
{
    struct Restore
    {
        ~Restore() { setAnsiCodePage(1252); }
    } restore;
    EXPECT_EQ(ansiCodePageFor(6), 1250);
    EXPECT_EQ(ansiCodePageFor(0), 1252);
    EXPECT_EQ(ansiCodePageFor(3), 1252);

    setAnsiCodePage(1250);
    EXPECT_EQ(ansiCodePage(), 1250);
    const std::string polish = "Zażółć gęślą jaźń ŁÓDŹ €5";
    const std::string bytes = utf8ToCp1252(polish);
    EXPECT_EQ(bytes.size(), 25u); // one byte per letter, nothing became "?"
    EXPECT_EQ(bytes.find('?'), std::string::npos);
    EXPECT_EQ(cp1252ToUtf8(bytes), polish);
    EXPECT_EQ(cp1252ToUtf16(bytes), u"Zażółć gęślą jaźń ŁÓDŹ €5");
    EXPECT_EQ(utf16ToCp1252(u"ŁÓDŹ"), bytes.substr(18, 4));
    EXPECT_EQ(cp1252ToUtf8(toLowerCp1252(utf8ToCp1252("ŁÓDŹ ŚĄŻ"))), "łódź śąż");
    EXPECT_EQ(cp1252ToUtf8(toUpperCp1252(utf8ToCp1252("łódź śąż"))), "ŁÓDŹ ŚĄŻ");
    EXPECT_TRUE(equalsIgnoreCaseCp1252(utf8ToCp1252("Żółty"), utf8ToCp1252("ŻÓŁTY")));
    for (int b = 0; b < 256; ++b) {
        const std::string one(1, static_cast<char>(b));
        EXPECT_EQ(utf8ToCp1252(cp1252ToUtf8(one)), one) << b;
    }
    EXPECT_EQ(utf8ToCp1252("Español"), "Espa?ol"); // ñ is not in Windows-1250

    // The same byte is a different letter in the other code page.
    setAnsiCodePage(1252);
    EXPECT_EQ(cp1252ToUtf8("\xA3"), "£");
    EXPECT_EQ(utf8ToCp1252("ł"), "?");
    EXPECT_EQ(toLowerCp1252("\xA3"), "\xA3");
}

} // namespace
