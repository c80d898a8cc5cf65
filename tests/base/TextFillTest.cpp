#include "base/TextFill.h"

#include "base/Language.h"
#include "base/StringTable.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// Translated texts used to go to printf as formats: a language file from the user's folder
// with a stray "%" (or a "%s" where the German text has "%d") read memory that was never
// passed. Texts are filled by our own filler, and a translation whose placeholders differ
// from the German text's gives way to the German text.
TEST(TextFill, TranslationsWithOtherPlaceholdersFallBackToTheGermanText)
{
    struct Case
    {
        const char* german;
        const char* translated;
        const char* expected;
    };
    const Case cases[] = {
        {"%d Buchungen", "%d transactions", "3 transactions"},
        {"%d Buchungen", "%s transactions", "3 Buchungen"},       // a text for a number
        {"%d Buchungen", "100% of %d transactions", "3 Buchungen"}, // a stray "%"
        {"%d Buchungen", "%d transactions %d", "3 Buchungen"},     // one too many
        {"%d Buchungen", "transactions", "3 Buchungen"},           // one lost
        {"%d Buchungen", "%n%n%n transactions", "3 Buchungen"},    // never written through
        {"%d Buchungen", "%3d transactions (100%%)", "  3 transactions (100%)"},
        {"%d Buchungen", "Trans%", "3 Buchungen"}, // a "%" at the very end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.translated);
        EXPECT_EQ(FillTranslated(c.translated, c.german, {3}), c.expected);
    }
}

TEST(TextFill, PlaceholdersAreFilledAsPrintfWould)
{
    struct Case
    {
        const char* pattern;
        std::string expected;
        std::string kinds;
    };
    const Case cases[] = {
        {"Seite %d von %d", "Seite 2 von 7", "dd"},
        {"%02d:%02d Uhr", "02:07 Uhr", "dd"},
        {"%04d", "0002", "d"},
        {"%-4d|", "2   |", "d"},
        {"<green>%ld%%", "<green>2%", "d"},
        {"%u und %s", "2 und 7", "ds"},
        {"%.2s", "2", "s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(FillText(c.pattern, {2, 7}), c.expected);
        std::string kinds;
        EXPECT_TRUE(TextPlaceholders(c.pattern, kinds));
        EXPECT_EQ(kinds, c.kinds);
    }
    EXPECT_EQ(FillText("%s: %d", {std::string("M\xfcller"), -1234567890123LL}), "M\xfcller: -1234567890123");
    EXPECT_EQ(FillText("%.0f%%", {17.6}), "18%");
    EXPECT_EQ(FillText("%d und %d", {1}), "1 und "); // a missing argument fills nothing
}

// The program's texts go through the same check: an English language file whose "%d
// Buchungen" line reads "%s transactions" does not reach the status line.
TEST(TextFill, ProgramTextsOfABrokenLanguageFileFallBack)
{
    const int language = GetLanguage();
    SetLanguage(2);
    clearTranslations();
    addTranslation(LoadGermanText(353), 2, "%s transactions");
    addTranslation(LoadGermanText(29000), 2, "Page %d of %d");
    EXPECT_EQ(LoadTextFilled(353, {12}), "12 Buchungen");
    EXPECT_EQ(LoadTextFilled(29000, {1, 2}), "Page 1 of 2");
    EXPECT_EQ(LoadCheckedText(353), "%d Buchungen");
    clearTranslations();
    SetLanguage(language);
}

} // namespace
