#include "store/Scrambler.h"

#include <gtest/gtest.h>
#include <random>
#include <set>

TEST(Scrambler, RoundTripsEveryTextAtEveryStartOffset)
{
    std::string allBytes;
    for (int c = 1; c < 256; ++c)
        allBytes += char(c);
    const std::string texts[] = {
        "",
        "a",
        "Geheim",
        "AEaeAEaeAEae eeee aaaa",   // the offset shrinks after these
        "\xE4\xF6\xFC\xDF\x80\xFF", // Windows-1252 bytes, sums past 255 fold back
        allBytes,
        std::string(2000, 'z'), // the offset keeps growing
    };
    for (const std::string& text : texts) {
        for (int offset = 0; offset < 37; ++offset) {
            const std::string scrambled = ScrambleTextWithOffset(text, offset);
            ASSERT_EQ(scrambled.size(), 2 + 2 * text.size());
            for (char c : scrambled)
                ASSERT_TRUE((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z')) << c;
            std::string back = "x";
            ASSERT_TRUE(UnscrambleText(scrambled, back)) << offset;
            ASSERT_EQ(back, text) << offset;
        }
        std::string back;
        ASSERT_TRUE(UnscrambleText(ScrambleText(text), back));
        EXPECT_EQ(back, text);
    }
}

TEST(Scrambler, FixedValuesGiveTheSameFormAcrossVersions)
{
    // A change of bound, threshold or alphabet would make every stored secret unreadable;
    // these forms pin them.
    EXPECT_EQ(ScrambleTextWithOffset("Geheim", 5), "sffb3rjw2wi6nh");
    EXPECT_EQ(ScrambleTextWithOffset("", 36), "ce");
    std::string back;
    ASSERT_TRUE(UnscrambleText("sffb3rjw2wi6nh", back));
    EXPECT_EQ(back, "Geheim");
}

TEST(Scrambler, DifferentStartOffsetsHideRepeatedTexts)
{
    EXPECT_NE(ScrambleTextWithOffset("Geheim", 3), ScrambleTextWithOffset("Geheim", 4));
    std::set<std::string> forms;
    for (int i = 0; i < 50; ++i)
        forms.insert(ScrambleText("Geheim"));
    EXPECT_GT(forms.size(), 1u);
}

TEST(Scrambler, GarbageFailsWithAnEmptyText)
{
    const std::string valid = ScrambleTextWithOffset("Konto 1234", 20);
    const std::string bad[] = {
        "x",                    // too short
        valid.substr(0, 5),     // odd length
        valid + "A",            // upper case is not in the alphabet
        "ab cd",                // blank
        std::string("\0\0", 2), // zero bytes
        "zzzzzzzzzz",           // digits out of range after the position shift
    };
    for (const std::string& s : bad) {
        std::string text = "old";
        EXPECT_FALSE(UnscrambleText(s, text)) << s;
        EXPECT_EQ(text, "");
    }
    // Random strings of the alphabet never crash and either fail or give some text.
    std::mt19937 random(7);
    const char alphabet[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    for (int i = 0; i < 20000; ++i) {
        std::string s(random() % 40, ' ');
        for (char& c : s)
            c = alphabet[random() % 36];
        std::string text;
        if (!UnscrambleText(s, text)) {
            EXPECT_EQ(text, "");
        }
    }
}
