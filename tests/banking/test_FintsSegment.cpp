// The segment scanner: header forms, escapes, binary elements, the element limit and the
// ways a broken reply ends the scan.

#include "banking/fints/HbciSegment.h"

#include <gtest/gtest.h>

TEST(FintsSegment, HeaderElementsAndComponents)
{
    // The header is code:number:version:reference. A plus sign separates elements and a colon
    // separates components, and ? escapes the next character.
    const std::string text = "HIRMS:3:2:4+0020::Auftrag?: ausgef?'uehrt+3040::Mehr:TOK?+1'HNHBS:5:1+2'";
    CHbciStream s(text);
    CHbciSegment seg;
    ASSERT_TRUE(ParseSegment(s, seg));
    EXPECT_EQ(seg.code, "HIRMS");
    EXPECT_EQ(seg.number, 3);
    EXPECT_EQ(seg.version, 2);
    EXPECT_EQ(seg.reference, 4);
    // Element 1 is the header, so data elements start at 2. Components count from 1.
    EXPECT_EQ(seg.Get(2, 1), "0020");
    EXPECT_EQ(seg.Get(2, 2), "");
    // An empty component between two colons exists, but none past the last one does.
    EXPECT_TRUE(seg.Exists(2, 2));
    EXPECT_EQ(seg.Get(2, 3), "Auftrag: ausgef'uehrt");
    EXPECT_FALSE(seg.Exists(2, 4));
    EXPECT_EQ(seg.Get(3, 4), "TOK+1");
    EXPECT_EQ(seg.GetInt(3, 1), 3040);
    EXPECT_FALSE(seg.Exists(4, 1));
    // Indices past the end give an empty string rather than failing.
    EXPECT_EQ(seg.Get(9, 9), "");
    ASSERT_TRUE(ParseSegment(s, seg));
    EXPECT_EQ(seg.code, "HNHBS");
    // Without a fourth header field, the reference is 0.
    EXPECT_EQ(seg.reference, 0);
    EXPECT_EQ(seg.Get(2, 1), "2");
    EXPECT_FALSE(ParseSegment(s, seg));
}

TEST(FintsSegment, BinaryElementsAreNotScanned)
{
    const std::string bytes = "ab'c+d:e?f@";
    CHbciSegmentList list;
    // @12@ takes exactly 12 raw bytes, the 11-byte string plus x, so the delimiters inside it are
    // not scanned. position records that the element is element 2.
    ASSERT_EQ(list.Parse("HIKAZ:4:5:3+@12@" + bytes + "x+@2@zz:next'HNHBS:5:1+2'"), 2u);
    const CHbciSegment& seg = list.segments()[0];
    ASSERT_EQ(seg.elements.size(), 3u);
    EXPECT_TRUE(seg.elements[0].binary);
    EXPECT_EQ(seg.elements[0].value, bytes + "x");
    EXPECT_EQ(seg.elements[0].position, 2);
    EXPECT_EQ(seg.Get(3, 1), "zz");
    EXPECT_EQ(seg.Get(3, 2), "next");
    // Bytes after the announced length up to the next delimiter are skipped.
    ASSERT_EQ(list.Parse("X:1:1+@2@abJUNK+y'"), 1u);
    EXPECT_EQ(list.segments()[0].Get(2, 1), "ab");
    EXPECT_EQ(list.segments()[0].Get(3, 1), "y");
}

TEST(FintsSegment, BrokenInputEndsTheScanKeepingEarlierSegments)
{
    const struct
    {
        const char* text;
        size_t segments;
    } cases[] = {
        {"A:1:1+x'B", 1},            // no header end
        {"A:1:1+x'B::1+y'", 1},      // empty segment number
        {"A:1:1+x'B:2:+y'", 1},      // empty version
        {"A:1:1+x'B:2:1+ab?", 1},    // "?" at the end
        {"A:1:1+x'B:2:1+@0@'", 1},   // binary length 0
        {"A:1:1+x'B:2:1+@5@ab", 1},  // binary past the end
        {"A:1:1+x'B:2:1+@12", 1},    // unterminated length
        {"A:1:1+x'B:2:1+@1x@a'", 1}, // length not a number
        {"A:1:1+x'B:2:1+y", 2},      // end of data completes a segment
        {"", 0},
        {"'", 0},
    };
    for (const auto& c : cases) {
        CHbciSegmentList list;
        // Each broken case keeps only the segments that closed before the break.
        EXPECT_EQ(list.Parse(c.text), c.segments) << c.text;
    }
    CHbciSegmentList list;
    list.Parse("A:1:1+x'B:2:1+y");
    EXPECT_TRUE(list.segments()[1].elements.empty()); // the pending value is dropped
}

TEST(FintsSegment, HeaderOnlySegmentEndsAtApostrophe)
{
    CHbciSegmentList list;
    // A segment with no elements may end directly after its header.
    ASSERT_EQ(list.Parse("HNHBS:5:1'HIRMG:2:2+0010'"), 2u);
    EXPECT_EQ(list.segments()[1].Get(2, 1), "0010");
}

TEST(FintsSegment, KeepsAtMost500ElementsAndSkipsTheRest)
{
    std::string text = "BIG:1:1";
    // Element e550 carries an escaped apostrophe. Skipping elements past the limit must still
    // honour escapes, or the segment would end early.
    for (int i = 0; i < 600; ++i)
        text += "+e" + std::to_string(i) + (i == 550 ? "?'" : "");
    text += "'NEXT:2:1+ok'";
    CHbciSegmentList list;
    ASSERT_EQ(list.Parse(text), 2u);
    EXPECT_EQ(list.segments()[0].elements.size(), CHbciSegment::MaxElements);
    EXPECT_EQ(list.segments()[0].elements.back().value, "e499");
    EXPECT_EQ(list.segments()[1].Get(2, 1), "ok");
}

TEST(FintsSegment, LookupByCodeAndReference)
{
    CHbciSegmentList list;
    // The second segment's code is lower case, yet ByCodeAndReference("HIRMS", 3) finds it, so
    // codes match regardless of case. ByCode returns the first match, number 3.
    list.Parse("HIRMS:3:2:5+0020::a'hirms:4:2:3+3040::b'HIKAZ:5:5:3+x'");
    ASSERT_NE(list.ByCode("HIRMS"), nullptr);
    EXPECT_EQ(list.ByCode("HIRMS")->number, 3);
    ASSERT_NE(list.ByCodeAndReference("HIRMS", 3), nullptr);
    EXPECT_EQ(list.ByCodeAndReference("HIRMS", 3)->number, 4);
    // HIKAZ refers to segment 3, not 4, so there is no match.
    EXPECT_EQ(list.ByCodeAndReference("HIKAZ", 4), nullptr);
    EXPECT_EQ(list.ByCode("HISAL"), nullptr);
}
