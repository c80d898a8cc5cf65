// PayPal's activity files in German and English: what becomes a turnover, what is left out,
// the messages for files that are not PayPal's, and importing twice.

#include "BankingFixture.h"
#include "banking/BankingText.h"
#include "banking/paypal/PaypalFile.h"
#include "base/Cp1252.h"

#include <fstream>
#include <gtest/gtest.h>

namespace {

// Joins the test data folder given at build time with its bankcsv subfolder, so each test names
// only the file.
std::string dataFile(const std::string& name)
{
    return std::string(ZALDERO_TEST_DATA) + "/bankcsv/" + name;
}

// Hands ReadPaypalFile the file's raw bytes with no decoding; a failed read marks the test failed,
// but the test still goes on with whatever bytes came back.
std::string bytesOf(const std::string& path)
{
    std::string bytes, error;
    EXPECT_TRUE(ReadFileBytes(path, bytes, error));
    return bytes;
}

} // namespace

TEST(PaypalFile, ReadsGermanExport)
{
    const PaypalFileResult r = ReadPaypalFile(bytesOf(dataFile("paypal_de.csv")));
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.candidates.size(), 3u); // the "Memo" line is no turnover
    const CBankingItem& shop = r.candidates[0];
    // Amounts are whole cents, so -2499 stands for -24,99 in the German file.
    EXPECT_EQ(shop.m_date, Date(2, 5, 2024));
    EXPECT_EQ(shop.m_time.hour, 14);
    EXPECT_EQ(shop.m_time.minute, 22);
    EXPECT_EQ(shop.m_amount, -2499);
    // Text stays in CP1252, so the umlaut in the name is expected as the single byte 0xFC.
    EXPECT_EQ(shop.m_counterName, "Spielwaren K\xFChn");
    // The purpose puts the subject and the transaction code on two lines joined by \r\n, while the
    // next candidate's purpose holds only a code.
    EXPECT_EQ(shop.m_purpose, "Bestellung 4711\r\n5XK12345AB6789012");
    EXPECT_EQ(shop.m_counterAccount, "erika@example.org");
    EXPECT_EQ(shop.m_postingText, "Zahlung im Einzelhandel");
    EXPECT_EQ(shop.m_currency, "EUR");
    EXPECT_EQ(r.candidates[1].m_purpose, "7AB98765CD4321098");
    EXPECT_EQ(r.candidates[2].m_amount, 125000);
    // The fee is kept apart from the gross: 125000 is 1.250,00 and -3660 is -36,60.
    EXPECT_EQ(r.candidates[2].m_fee, -3660);
    EXPECT_TRUE(r.hasBalance);
    EXPECT_EQ(r.balance, 7501);
}

TEST(PaypalFile, ReadsEnglishExport)
{
    const PaypalFileResult r = ReadPaypalFile(bytesOf(dataFile("paypal_en.csv")));
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.candidates.size(), 2u);
    EXPECT_EQ(r.candidates[0].m_date, Date(2, 5, 2024)); // month first, as the second line shows
    // In the English file -102499 stands for -1,024.99, so the thousands separator is read there
    // too.
    EXPECT_EQ(r.candidates[0].m_amount, -102499);
    EXPECT_EQ(r.candidates[1].m_date, Date(13, 5, 2024));
    EXPECT_EQ(r.candidates[1].m_fee, -117);
    EXPECT_EQ(r.candidates[1].m_currency, "USD");
}

TEST(PaypalFile, NamesMissingColumnsAndRefusesEmptyFiles)
{
    // The German header lacks Transaktionscode, so messageId is 29128, and missingColumns lists
    // each absent column as a "- " line while Brutto, which is present, is not named.
    const PaypalFileResult missing =
        ReadPaypalFile("\"Datum\",\"Name\",\"Status\",\"W\xE4hrung\",\"Brutto\",\"Betreff\"\n"
                       "\"01.01.2024\",\"A\",\"Abgeschlossen\",\"EUR\",\"1,00\",\"x\"\n");
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.messageId, 29128);
    EXPECT_NE(missing.missingColumns.find("- Transaktionscode"), std::string::npos);
    EXPECT_EQ(missing.missingColumns.find("- Brutto"), std::string::npos);
    // Empty input, a header with only two columns, and bytes that are no CSV all give the general
    // refusal 29127 rather than the list of missing columns.
    for (const char* empty : {"", "\"Datum\",\"Name\"\n", "\x01\xFF\xFE garbage"}) {
        const PaypalFileResult r = ReadPaypalFile(empty);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.messageId, 29127) << empty;
    }
}

// A gross that is no amount used to drop its line without a word, a fee that is no amount
// became 0, and -21.474.836,48 (which fits 32 bits but no booking) was taken: each line is
// now left out and named.
TEST(PaypalFile, NamesLinesWhoseAmountsCannotBeTaken)
{
    const std::string header = "Datum,Name,Status,W\xE4hrung,Brutto,Geb\xFChr,Transaktionscode,Betreff\n";
    const PaypalFileResult r = ReadPaypalFile(header +                                  // line 1
                                              "01.05.2024,A,Abgeschlossen,EUR,\"1,00\",,T1,x\n" + // 2: taken
                                              "02.05.2024,B,Abgeschlossen,EUR,zehn,,T2,x\n" +       // 3
                                              "03.05.2024,C,Abgeschlossen,EUR,\"2,00\",gratis,T3,x\n" + // 4
                                              "04.05.2024,D,Abgeschlossen,EUR,\"-21.474.836,48\",,T4,x\n" + // 5
                                              "05.05.2024,E,Abgeschlossen,EUR,\"184467440737095517,00\",,T5,x\n" + // 6
                                              "06.05.2024,F,Abgeschlossen,EUR,\"-21.474.836,47\",\"-0,35\",T6,x\n"); // 7
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.candidates.size(), 1u);
    EXPECT_EQ(r.candidates[0].m_amount, 100);
    EXPECT_EQ(r.unreadableLines, (std::vector<int>{3, 4}));
    EXPECT_EQ(r.tooLargeLines, (std::vector<int>{5, 6, 7})); // with its fee, line 7 is beyond the limit too
    // The text is CP1252 and is turned into UTF-8 here so that find can match it.
    EXPECT_NE(cp1252ToUtf8(UnreadableAmountLinesText(r.unreadableLines)).find("Zeile 3, 4"), std::string::npos);
}

// Adds nothing to BankingBook, whose sink member records the messages that are shown.
class PaypalImportBook : public BankingBook
{
};

TEST_F(PaypalImportBook, ImportingTwiceAddsNothingTheSecondTime)
{
    CBankingKonto account;
    account.m_kind = BankKind::Paypal;
    // Marks the account as filled from files, so the import needs only a name.
    account.m_paypalFromFiles = 1;
    account.m_name = "PayPal";
    ASSERT_TRUE(account.Add());
    const FileImportResult first = ImportPaypalFile(account, dataFile("paypal_de.csv"));
    ASSERT_TRUE(first.ok);
    EXPECT_EQ(first.added.size(), 3u);
    // The last message is 29124 with the count of added turnovers filled in as text.
    EXPECT_EQ(sink.texts.back(), FillText(29124, {"3"}));
    const FileImportResult second = ImportPaypalFile(account, dataFile("paypal_de.csv"));
    EXPECT_TRUE(second.added.empty());
    // Message 29122 is shown when the second import finds only turnovers that are already stored.
    EXPECT_TRUE(sink.shown(29122));
    CBankingKonto stored;
    ASSERT_TRUE(stored.Read(account.m_id));
    // After both imports the record holds the file's balance and a fetch-from date of 3.5.2024,
    // and the store holds three turnovers, not six.
    EXPECT_EQ(stored.m_balances, (std::vector<int32_t>{7501}));
    EXPECT_EQ(stored.m_fetchFrom, Date(3, 5, 2024));
    EXPECT_EQ(TurnoverStore::LoadTurnovers(account.m_id).size(), 3u);
}
