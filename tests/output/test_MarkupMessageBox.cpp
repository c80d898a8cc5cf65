/*
 * Checks how a message-box style value becomes a button layout, and how box text becomes markup
 * for the box's view. StylesInUse runs a table of style values through describeMessageBox and
 * compares each layout field. It also checks that defaultAnswer gives the same result as the
 * layout's default button. The other two tests check one layout's button labels and the view text
 * built by messageBoxViewText.
 */
#include "base/MessageSink.h"
#include "output/MarkupPrefixes.h"

#include <gtest/gtest.h>

namespace {

// Every style the program uses: buttons left to right, the default, Escape and the icon.
TEST(MarkupMessageBox, StylesInUse)
{
    // One row per style. results and controls are parallel and listed left to right. defaultIndex
    // points into them, escape is the result that Escape gives, and image is the picture number
    // the layout reports.
    struct Case
    {
        unsigned style;
        std::vector<int> results;
        std::vector<int> controls;
        int defaultIndex;
        int escape;
        int image;
    };
    const Case cases[] = {
        {64, {1}, {49159}, 0, 1, 0},
        {289, {1, 2}, {49159, 49160}, 1, 2, 1},
        {305, {1, 2}, {49159, 49160}, 1, 2, 3},
        {36, {6, 7}, {49159, 49160}, 0, 7, 1},
        {33, {1, 2}, {49159, 49160}, 0, 2, 1},
        {48, {1}, {49159}, 0, 1, 3},
        {65, {1, 2}, {49159, 49160}, 0, 2, 0},
        {547, {6, 7, 2}, {49159, 49160, 3}, 2, 2, 1},
        {4, {6, 7}, {49159, 49160}, 0, 7, 3},
        {35, {6, 7, 2}, {49159, 49160, 3}, 0, 2, 1},
        {32, {1}, {49159}, 0, 1, 1},
        {16, {1}, {49159}, 0, 1, 2},
        // A default button the set does not have falls back to the first.
        {0x200, {1}, {49159}, 0, 1, 3},
    };
    for (const Case& c : cases) {
        const MessageBoxLayout box = describeMessageBox(c.style);
        // Gathering both button fields into vectors lets one EXPECT_EQ show the whole row on
        // failure, and it also catches a wrong number of buttons.
        std::vector<int> results;
        std::vector<int> controls;
        for (const MessageButton& b : box.buttons) {
            results.push_back(b.result);
            controls.push_back(b.controlId);
        }
        EXPECT_EQ(results, c.results) << "style " << c.style;
        EXPECT_EQ(controls, c.controls) << "style " << c.style;
        EXPECT_EQ(box.defaultIndex, c.defaultIndex) << "style " << c.style;
        EXPECT_EQ(box.escapeResult, c.escape) << "style " << c.style;
        EXPECT_EQ(box.image, c.image) << "style " << c.style;
        // With nobody at the screen the sink answers what the box's default button answers.
        EXPECT_EQ(box.buttons[static_cast<size_t>(box.defaultIndex)].result, defaultAnswer(c.style))
            << "style " << c.style;
    }
}

// Style 547 is the three-button row of the table above. Its first two labels are string-table ids,
// and the third has id 0 with a fixed text instead.
TEST(MarkupMessageBox, YesNoTextsComeFromTheStringTable)
{
    const MessageBoxLayout box = describeMessageBox(547);
    EXPECT_EQ(box.buttons[0].textId, 29027);
    EXPECT_EQ(box.buttons[1].textId, 29028);
    EXPECT_EQ(box.buttons[2].textId, 0);
    EXPECT_EQ(box.buttons[2].fixedText, "Abbrechen");
}

TEST(MarkupMessageBox, ViewText)
{
    struct Case
    {
        const char* text;
        int image;
        const char* view;
    };
    // Each view starts with the image tag and a <tab45> indent. Every part split at <br> ends in
    // <br>, and the next part starts with <tab45> again. In the second row the leading <strong>
    // title becomes <h1>, and an empty indented line follows it before the body.
    const Case cases[] = {
        {"Bitte geben Sie einen Betrag ein.", 0, "<img0><tab45>Bitte geben Sie einen Betrag ein.<br>"},
        {"<strong>Symbol w\xe4hlen</strong><br>Bitte w\xe4hlen Sie ein Symbol.", 1,
         "<img1><tab45><h1>Symbol w\xe4hlen</h1><br><tab45><br><tab45>Bitte w\xe4hlen Sie ein Symbol.<br>"},
        // Only the first part's <strong> becomes a heading.
        {"Achtung<br><strong>wichtig</strong>", 3, "<img3><tab45>Achtung<br><tab45><strong>wichtig</strong><br>"},
        // Without any <br> nothing is a title.
        {"<strong>Nur Titel</strong>", 2, "<img2><tab45><strong>Nur Titel</strong><br>"},
        {"<h1>Dateifehler</h1><br><br>Text", 3, "<img3><tab45><h1>Dateifehler</h1><br><tab45><br><tab45>Text<br>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(messageBoxViewText(c.text, c.image), c.view) << c.text;
}

} // namespace
