// The record serializer: field encodings and the 60000-byte limit in both directions.

#include "store/Scrambler.h"
#include "store/VarData.h"

#include <cstring>
#include <gtest/gtest.h>

namespace {

// Returns a buffer in loading mode (the false argument) that reads back the bytes a storing buffer
// wrote, so each test can check a round trip.
CVarBuffer loadingFrom(const CVarBuffer& stored)
{
    CVarBuffer loading(false);
    loading.setLoadData(stored.data(), stored.length());
    return loading;
}

} // namespace

// Writes one field of each kind, compares the bytes with a fixed table, then loads them back and
// reads past the end.
TEST(VarBaseBuffer, FieldEncodings)
{
    CVarBuffer out(true);
    ASSERT_TRUE(out.isValid());
    int32_t negative = -2;
    uint32_t big = 0xA1B2C3D4u;
    std::string text = "Gr\xFC\xDF"; // Windows-1252 bytes pass unchanged
    std::vector<std::string> strings = {"a", "", "bc"};
    std::vector<int32_t> ints = {1, -1};
    int f0 = 1, f1 = 0, f2 = 5, f8 = 1;
    int f[5] = {0, 0, 0, 0, 0};
    Date date(31, 12, 2099);
    Time time{23, 59};
    Time noTime;
    out.integer(negative);
    out.integer(big);
    out.string(text);
    out.stringList(strings);
    out.integerList(ints);
    out.flags({&f0, &f1, &f2, &f[0], &f[1], &f[2], &f[3], &f[4], &f8});
    out.date(date);
    out.time(time);
    out.time(noTime);

    // Integers are 4 bytes little-endian and strings end in a zero byte; lists start with a 4-byte
    // count. The nine flags pack into 2 bytes: f0 sets bit 0, f2 sets bit 2, f8 sets bit 8, giving
    // 0x05 then 0x01. The date is day, month, then the year 2099 as 0x0833 low byte first; a time
    // is hour then minute, and the unset time is 255 with minute 0.
    const uint8_t expected[] = {0xFE, 0xFF, 0xFF, 0xFF, 0xD4, 0xC3, 0xB2, 0xA1, 'G', 'r',  0xFC, 0xDF, 0,  3,   0,
                                0,    0,    'a',  0,    0,    'b',  'c',  0,    2,   0,    0,    0,    1,  0,   0,
                                0,    0xFF, 0xFF, 0xFF, 0xFF, 0x05, 0x01, 31,   12,  0x33, 0x08, 23,   59, 255, 0};
    ASSERT_EQ(out.length(), sizeof expected);
    EXPECT_EQ(std::memcmp(out.data(), expected, sizeof expected), 0);

    CVarBuffer in = loadingFrom(out);
    int32_t n2 = 0;
    uint32_t b2 = 0;
    std::string t2;
    std::vector<std::string> s2;
    std::vector<int32_t> i2;
    // Each member starts at 9 so that every member the load writes, including a written 0, shows
    // up.
    int g0 = 9, g1 = 9, g2 = 9, g8 = 9;
    int g[5] = {9, 9, 9, 9, 9};
    Date d2;
    Time tm2, nt2{1, 1};
    in.integer(n2);
    in.integer(b2);
    in.string(t2);
    in.stringList(s2);
    in.integerList(i2);
    in.flags({&g0, &g1, &g2, &g[0], &g[1], &g[2], &g[3], &g[4], &g8});
    in.date(d2);
    in.time(tm2);
    in.time(nt2);
    EXPECT_EQ(n2, -2);
    EXPECT_EQ(b2, big);
    EXPECT_EQ(t2, text);
    EXPECT_EQ(s2, strings);
    EXPECT_EQ(i2, ints);
    EXPECT_EQ(g0, 1);
    EXPECT_EQ(g1, 0);
    EXPECT_EQ(g2, 1); // any non-zero member reads back as 1
    EXPECT_EQ(g8, 1);
    EXPECT_EQ(g[0], 0);
    EXPECT_EQ(d2, date);
    EXPECT_EQ(tm2.hour, 23);
    EXPECT_EQ(tm2.minute, 59);
    EXPECT_EQ(nt2.hour, -1);
    // Past the stored bytes everything reads as zero: 0, empty, no date.
    int32_t beyond = 5;
    std::string beyondText = "keep";
    Date beyondDate(1, 1, 2000);
    in.integer(beyond);
    in.string(beyondText);
    in.date(beyondDate);
    EXPECT_EQ(beyond, 0);
    EXPECT_EQ(beyondText, "");
    EXPECT_FALSE(beyondDate.isSet());
}

// Every date or time that fails to decode leaves the member at its prior value (7.7.2007 or 9:09);
// an all-zero date loads as unset.
TEST(VarBaseBuffer, DatesAndTimesThatFailKeepTheMember)
{
    const struct
    {
        uint32_t disk;
        Date expected;
    } dates[] = {
        {0, Date()},
        {(2021u << 16) | (2u << 8) | 31u, Date(31, 2, 2021)}, // the stored day may pass the month
        {(39u << 16) | (1u << 8) | 1u, Date(1, 1, 2039)},
        {(40u << 16) | (1u << 8) | 1u, Date(1, 1, 1940)},
        {(2101u << 16) | (1u << 8) | 1u, Date(7, 7, 2007)},
        {(2020u << 16) | (13u << 8) | 1u, Date(7, 7, 2007)},
        {(2020u << 16) | (1u << 8) | 0u, Date(7, 7, 2007)},
        {(2020u << 16) | (1u << 8) | 32u, Date(7, 7, 2007)},
    };
    for (const auto& c : dates) {
        // Lays the packed value out low byte first, as the buffer stores it.
        const uint8_t bytes[4] = {uint8_t(c.disk), uint8_t(c.disk >> 8), uint8_t(c.disk >> 16), uint8_t(c.disk >> 24)};
        CVarBuffer in(false);
        in.setLoadData(bytes, 4);
        Date d(7, 7, 2007);
        in.date(d);
        EXPECT_EQ(d.day, c.expected.day) << c.disk;
        EXPECT_EQ(d.month, c.expected.month) << c.disk;
        EXPECT_EQ(d.year, c.expected.year) << c.disk;
    }
    // Hour 255 with minute 0 means no time and loads as hour -1; an hour of 24, a minute of 60, or
    // 255 with a non-zero minute is refused.
    const struct
    {
        uint8_t hour, minute;
        int expectedHour, expectedMinute;
    } times[] = {{0, 0, 0, 0}, {255, 0, -1, 0}, {24, 0, 9, 9}, {10, 60, 9, 9}, {255, 1, 9, 9}};
    for (const auto& c : times) {
        const uint8_t bytes[2] = {c.hour, c.minute};
        CVarBuffer in(false);
        in.setLoadData(bytes, 2);
        Time t{9, 9};
        in.time(t);
        EXPECT_EQ(t.hour, c.expectedHour) << int(c.hour) << ":" << int(c.minute);
        EXPECT_EQ(t.minute, c.expectedMinute);
    }
    // A date whose day is 0 counts as unset and is written as four zero bytes.
    CVarBuffer out(true);
    Date unset(0, 5, 2020);
    out.date(unset);
    EXPECT_EQ(out.length(), 4u);
    EXPECT_EQ(out.data()[0] | out.data()[1] | out.data()[2] | out.data()[3], 0);
}

// Capacity is 60000 here: a field that would end past it is skipped whole when storing and when
// loading, and on load leaves the member untouched.
TEST(VarBaseBuffer, NothingRunsPastTheEndOfTheBuffer)
{
    const size_t cap = CVarBuffer::Capacity;
    CVarBuffer out(true);
    // 59997 characters plus the zero byte make 59998 bytes, leaving 2.
    std::string huge(cap - 3, 'a'); // fills up to byte 59998 with its zero byte
    out.string(huge);
    EXPECT_EQ(out.length(), cap - 2);
    int32_t skipped = 12345;
    out.integer(skipped); // would end at 60002: skipped
    Date d(1, 2, 2003);
    out.date(d);
    EXPECT_EQ(out.length(), cap - 2);
    Time t{1, 2};
    out.time(t); // two bytes fit exactly
    EXPECT_EQ(out.length(), cap);
    std::string more = "xyz";
    out.string(more); // no room even for the zero byte
    std::vector<int32_t> ints = {1, 2, 3};
    out.integerList(ints);
    EXPECT_EQ(out.length(), cap);

    // The skipped integer and date wrote nothing, so the two time bytes follow the string
    // directly; the integer and date reads would end past Capacity and keep 7 and 9.9.1999, unlike
    // reads past a shorter stored length, which gave zeros above.
    CVarBuffer in = loadingFrom(out);
    std::string h2;
    in.string(h2);
    EXPECT_EQ(h2, huge);
    int32_t keep = 7;
    in.integer(keep);
    EXPECT_EQ(keep, 7);
    Date keepDate(9, 9, 1999);
    in.date(keepDate);
    EXPECT_EQ(keepDate, Date(9, 9, 1999));
    Time t2;
    in.time(t2);
    EXPECT_EQ(t2.hour, 1);
    std::string keepText = "kept";
    in.string(keepText);
    EXPECT_EQ(keepText, "kept");

    // A string that would not fit is cut and still ends in a zero byte inside the buffer.
    CVarBuffer cut(true);
    int32_t first = 1;
    cut.integer(first);
    std::string tooLong(cap, 'b');
    cut.string(tooLong);
    EXPECT_EQ(cut.length(), cap);
    EXPECT_EQ(cut.data()[cap - 1], 0);
    CVarBuffer cutIn = loadingFrom(cut);
    cutIn.integer(first);
    std::string back;
    cutIn.string(back);
    // 4 bytes of integer, 59995 characters and the zero byte fill exactly 60000.
    EXPECT_EQ(back.size(), cap - 5);

    // Loading a buffer with no zero byte at all stops at its end.
    std::vector<uint8_t> noZero(cap, 'c');
    CVarBuffer raw(false);
    raw.setLoadData(noZero.data(), noZero.size());
    std::string all;
    raw.string(all);
    EXPECT_EQ(all.size(), cap);
    std::string after = "after";
    raw.string(after);
    EXPECT_EQ(after, "after");
}

// A count of 0xFFFFFFFF must not drive the loop past the buffer: the strings stop where the bytes
// do, and the integers stop at the room left after the count.
TEST(VarBaseBuffer, ListsWithDamagedCountsStayBounded)
{
    const uint8_t bogus[] = {0xFF, 0xFF, 0xFF, 0xFF, 'a', 0, 'b', 0};
    CVarBuffer in(false);
    in.setLoadData(bogus, sizeof bogus);
    std::vector<std::string> strings;
    in.stringList(strings);
    // Every string takes at least one byte: the count is bounded by the rest of the buffer.
    EXPECT_LE(strings.size(), CVarBuffer::Capacity);
    ASSERT_GE(strings.size(), 2u);
    EXPECT_EQ(strings[0], "a");
    EXPECT_EQ(strings[1], "b");

    CVarBuffer in2(false);
    in2.setLoadData(bogus, sizeof bogus);
    std::vector<int32_t> ints;
    in2.integerList(ints);
    // After the 4-byte count, 59996 bytes hold 14999 integers.
    EXPECT_EQ(ints.size(), (CVarBuffer::Capacity - 4) / 4);

    // Storing a list longer than the buffer keeps the count honest.
    std::vector<int32_t> many(20000, 3);
    CVarBuffer out(true);
    // Only 14999 integers fit, so the stored count says 14999, not 20000.
    out.integerList(many);
    CVarBuffer back = loadingFrom(out);
    std::vector<int32_t> read;
    back.integerList(read);
    EXPECT_EQ(read.size(), (CVarBuffer::Capacity - 4) / 4);
    std::vector<std::string> longStrings(100, std::string(1000, 's'));
    CVarBuffer out2(true);
    out2.stringList(longStrings);
    CVarBuffer back2 = loadingFrom(out2);
    std::vector<std::string> read2;
    back2.stringList(read2);
    // Each 1000-character string takes 1001 bytes; after the count, 59 of them use 59059 of 59996
    // bytes, and the last 937 bytes hold a cut string of 936 characters.
    ASSERT_EQ(read2.size(), 60u); // 59 whole strings and a cut one
    EXPECT_EQ(read2[58], longStrings[0]);
    EXPECT_LT(read2[59].size(), 1000u);
}

// A scrambled string keeps its text out of the stored bytes in plain form, and bytes that do not
// decode as scrambled text load as an empty string.
TEST(VarBaseBuffer, ScrambledStringsRoundTripAndGarbageReadsEmpty)
{
    CVarBuffer out(true);
    std::string secret = "PIN 12345";
    out.scrambledString(secret);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.data())).find("12345"), std::string::npos);
    CVarBuffer in = loadingFrom(out);
    std::string back;
    in.scrambledString(back);
    EXPECT_EQ(back, secret);

    const char garbage[] = "not scrambled!";
    CVarBuffer bad(false);
    bad.setLoadData(reinterpret_cast<const uint8_t*>(garbage), sizeof garbage);
    std::string result = "old";
    bad.scrambledString(result);
    EXPECT_EQ(result, "");
}
