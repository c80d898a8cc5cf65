// Case folding of UTF-8 texts for comparisons without regard to case (the password):
// every script the program's users write, each letter against its other case.

#include "base/CaseFold.h"

#include <gtest/gtest.h>

namespace {

TEST(CaseFold, CapitalsOfLatinGreekAndCyrillicFoldToTheirSmallLetters)
{
    struct Case
    {
        const char* text;
        const char* folded;
    } cases[] = {
        {"ABC xyz 123", "abc xyz 123"},
        {"\xC3\x84\xC3\x96\xC3\x9C\xC3\x9F", "\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F"},                 // ÄÖÜß
        {"\xC3\x80\xC3\x97\xC3\x9E", "\xC3\xA0\xC3\x97\xC3\xBE"},                                 // À × Þ: × has no case
        {"\xC5\x81\xC5\xBB\xC4\x86\xC5\x83\xC5\x9A\xC5\xB9\xC4\x98\xC4\x84", "\xC5\x82\xC5\xBC\xC4\x87\xC5\x84\xC5\x9B\xC5\xBA\xC4\x99\xC4\x85"}, // ŁŻĆŃŚŹĘĄ
        {"\xC5\xB8\xC5\x92", "\xC3\xBF\xC5\x93"},                                                 // ŸŒ
        {"\xCE\x9A\xCE\xA9\xCE\x94\xCE\x8C\xCE\xA3", "\xCE\xBA\xCF\x89\xCE\xB4\xCF\x8C\xCF\x83"}, // ΚΩΔΌΣ
        {"\xCF\x82", "\xCF\x83"},                                                                 // final sigma
        {"\xD0\x81\xD0\x96\xD0\xAF\xD0\x84", "\xD1\x91\xD0\xB6\xD1\x8F\xD1\x94"},                 // ЁЖЯЄ
        {"\xD2\x90\xD3\x98", "\xD2\x91\xD3\x99"},                                                 // ҐӘ
        {"\xE1\xBA\xA0\xE1\xBB\xB8", "\xE1\xBA\xA1\xE1\xBB\xB9"},                                 // ẠỸ
        {"\xE2\x82\xAC \xF0\x9F\x94\x91", "\xE2\x82\xAC \xF0\x9F\x94\x91"},                       // € and a key: no case
        {"A\xFF" "B\xC3", "a\xFF" "b\xC3"},                                                       // invalid bytes stay
    };
    for (const Case& c : cases)
        EXPECT_EQ(foldCaseUtf8(c.text), c.folded) << c.text;
}

TEST(CaseFold, SmallLettersStay)
{
    for (char32_t c = 0; c < 0x2000; ++c) {
        const char32_t folded = foldCase(c);
        EXPECT_EQ(foldCase(folded), folded) << "U+" << std::hex << static_cast<unsigned>(c);
    }
}

} // namespace
