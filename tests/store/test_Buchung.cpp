/*
 * Checks how a booking record and a standard booking record turn into bytes and back. It covers
 * their defaults, the order in which fields are written, the round trip through Add and Read, and
 * loading a shorter record. It also checks that flag bits this program does not set survive a
 * rewrite. The Bytes builder from the test support writes the expected bytes, and serialize and
 * deserialize run the records' own stream code.
 */
#include "store/Buchung.h"
#include "store/StandardBuchung.h"
#include "test_StoreSupport.h"

namespace {

// Every stored field gets a value that differs from its default and from its neighbours, so a
// skipped or swapped field changes the expected bytes.
CBuchung sampleBooking()
{
    CBuchung b;
    b.m_entryDate = Date(2, 1, 2024);
    b.m_date = Date(31, 1, 2024);
    b.m_note = "Miete Januar";
    // In the expected bytes below, BookingKind::Transfer appears as the 32-bit value 3.
    b.m_kind = BookingKind::Transfer;
    b.m_account = 29;
    b.m_targetAccount = 30;
    b.m_category = 5;
    b.m_person = 32;
    b.m_amount = -95000;
    // These four flags set bits 0, 2, 3 and 4 of the single flag byte, which gives 0x1D.
    b.m_standingOrder = 1;
    b.m_autoNote = 1;
    b.m_cheque = 1;
    b.m_chequeCleared = 1;
    b.m_nextDue = Date(31, 3, 2024);
    b.m_endDate = Date(31, 12, 2025);
    b.m_interval = 5;
    b.m_chequeNumber = "4711";
    return b;
}

} // namespace

TEST_F(BookTest, BookingDefaults)
{
    CBuchung b;
    EXPECT_EQ(b.typeCode(), 16);
    EXPECT_EQ(b.m_entryDate, Date(15, 6, 2024));
    EXPECT_FALSE(b.m_date.isSet());
    EXPECT_EQ(b.m_kind, BookingKind::Income);
    // The ids are unsigned, so a zero sum proves all four are zero in one comparison.
    EXPECT_EQ(b.m_account + b.m_targetAccount + b.m_category + b.m_person, 0u);
    EXPECT_EQ(b.m_amount, 0);
    EXPECT_EQ(b.m_standingOrder + b.m_autoNote + b.m_cheque + b.m_chequeCleared + b.m_unusedFlag, 0);
    EXPECT_FALSE(b.m_nextDue.isSet());
    EXPECT_FALSE(b.m_endDate.isSet());
    EXPECT_EQ(b.m_interval, 0);
    EXPECT_TRUE(b.m_note.empty());
    EXPECT_TRUE(b.m_chequeNumber.empty());
}

TEST_F(BookTest, BookingFieldsAreStoredInTheirOrder)
{
    CBuchung b = sampleBooking();
    // The order is: entry date, date, note, kind, account, target account, category, person,
    // amount, flag byte, next due date, end date, interval, cheque number.
    const std::vector<uint8_t> expected = Bytes()
                                              .date(2, 1, 2024)
                                              .date(31, 1, 2024)
                                              .str("Miete Januar")
                                              .i32(3)
                                              .i32(29)
                                              .i32(30)
                                              .i32(5)
                                              .i32(32)
                                              .i32(-95000)
                                              .u8(0x1D) // bits 0, 2, 3, 4
                                              .date(31, 3, 2024)
                                              .date(31, 12, 2025)
                                              .i32(5)
                                              .str("4711")
                                              .data;
    EXPECT_EQ(serialize(b), expected);
}

TEST_F(BookTest, BookingRoundTripThroughTheFile)
{
    CBuchung b = sampleBooking();
    // Both fields are set but are not part of the serialized bytes, so the record read back must
    // show them as zero.
    b.m_bankingItemId = 77;
    b.m_typedAmount = 1234;
    ASSERT_TRUE(b.Add());

    CBuchung read;
    // Add gave the record its id, and Read looks the copy up by that id.
    ASSERT_TRUE(read.Read(b.m_id));
    // Comparing the serialized bytes checks every stored field at once.
    EXPECT_EQ(serialize(read), serialize(b));
    EXPECT_EQ(read.m_date, Date(31, 1, 2024));
    EXPECT_EQ(read.m_chequeNumber, "4711");
    // The turnover link and the typed amount live in memory only.
    EXPECT_EQ(read.m_bankingItemId, 0u);
    EXPECT_EQ(read.m_typedAmount, 0);
}

TEST_F(BookTest, OlderBookingWithoutTrailingFieldsLoadsWithDefaults)
{
    // A record that ends after the amount: flags, due dates, interval and cheque
    // number were appended later.
    const std::vector<uint8_t> old =
        Bytes().date(1, 2, 2010).date(3, 2, 2010).str("Tanken").i32(2).i32(7).i32(0).i32(9).i32(8).i32(4550).data;
    CBuchung b;
    // The record is read into an initialised booking, and every field after the amount must keep
    // its default because the bytes end there.
    b.Init();
    deserialize(b, old);
    EXPECT_EQ(b.m_date, Date(3, 2, 2010));
    EXPECT_EQ(b.m_note, "Tanken");
    EXPECT_EQ(b.m_amount, 4550);
    EXPECT_EQ(b.m_standingOrder + b.m_autoNote + b.m_cheque, 0);
    EXPECT_FALSE(b.m_nextDue.isSet());
    EXPECT_FALSE(b.m_endDate.isSet());
    EXPECT_EQ(b.m_interval, 0);
    EXPECT_TRUE(b.m_chequeNumber.empty());
}

TEST_F(BookTest, FlagsThisProgramDoesNotSetSurviveARewrite)
{
    // Bit 1 and bits 5 to 7 may come from another program; rewriting keeps them.
    CBuchung fresh;
    std::vector<uint8_t> bytes = serialize(fresh);
    // For a fresh booking the fields before the flag byte are two 4-byte dates, a 1-byte empty
    // note and six 32-bit fields (kind, four ids, amount), so the flag byte sits at 4 + 4 + 1 + 24
    // = 33.
    const size_t flagOffset = 4 + 4 + 1 + 6 * 4;
    // 0xE6 sets bits 1, 2, 5, 6 and 7, and of these only bit 2 is among the bits this program
    // writes; the test expects it to read back as m_autoNote.
    bytes[flagOffset] = 0xE6;
    CBuchung b;
    deserialize(b, bytes);
    EXPECT_EQ(b.m_autoNote, 1);
    EXPECT_EQ(b.m_unusedFlag, 1);
    // Writing the record again must give exactly the byte that was read, foreign bits included.
    EXPECT_EQ(serialize(b)[flagOffset], 0xE6);
}

TEST_F(BookTest, StandardBookingFieldsAndDefaults)
{
    CStandardBuchung s;
    EXPECT_EQ(s.typeCode(), 20);
    // A standard booking stores only the note and six 32-bit values: kind, account, target
    // account, category, person and amount.
    EXPECT_EQ(serialize(s), Bytes().str("").i32(0).i32(0).i32(0).i32(0).i32(0).i32(0).data);

    s.m_note = "Supermarkt";
    s.m_kind = 2;
    s.m_account = 29;
    s.m_targetAccount = 0;
    s.m_category = 25;
    s.m_person = 32;
    s.m_amount = 5000;
    EXPECT_EQ(serialize(s), Bytes().str("Supermarkt").i32(2).i32(29).i32(0).i32(25).i32(32).i32(5000).data);
    ASSERT_TRUE(s.Add());
    CStandardBuchung read;
    ASSERT_TRUE(read.Read(s.m_id));
    EXPECT_EQ(serialize(read), serialize(s));
}
