// Statement files into the book: telling camt, .zip and MT940 files apart by content,
// MT940 files with bank header lines and SWIFT blocks, .zip archives (and ones that unpack
// to far more than they hold), and storing a statement: duplicates dropped, pending
// turnovers replaced as a set or by the booked turnover that takes their place, SEPA
// references kept apart from the purpose, records of an earlier version read unchanged.

#include "BankingFixture.h"
#include "banking/StatementFile.h"
#include "banking/StatementStore.h"
#include "banking/ZipReader.h"
#include "banking/csvimport/CsvImport.h"

#include <gtest/gtest.h>

namespace {

// Reads a test file as raw bytes. A failed read is reported with the file name, and whatever bytes
// holds is still returned, so the caller's own checks also fail.
std::string dataFile(const std::string& name)
{
    std::string bytes, error;
    EXPECT_TRUE(ReadFileBytes(std::string(ZALDERO_TEST_DATA) + "/" + name, bytes, error)) << name;
    return bytes;
}

// A camt.052 report of one account with the given entries ("<Ntry>...</Ntry>" texts).
std::string report(const std::string& entries)
{
    // The header and the single account only make the document a complete camt.052 report; the
    // entries passed in decide what is imported.
    return "<?xml version=\"1.0\"?><Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.052.001.08\">"
           "<BkToCstmrAcctRpt><GrpHdr><MsgId>X</MsgId></GrpHdr><Rpt><Acct><Id><IBAN>DE02120300000000202051</IBAN>"
           "</Id></Acct>" +
           entries + "</Rpt></BkToCstmrAcctRpt></Document>";
}

// The amount is the decimal text written as it stands. The mark is DBIT or CRDT, and the status is
// BOOK or PDNG. The same date fills both the booking and the value date.
std::string entry(const std::string& amount, const std::string& mark, const std::string& status,
                  const std::string& date, const std::string& eref, const std::string& purpose)
{
    return "<Ntry><Amt Ccy=\"EUR\">" + amount + "</Amt><CdtDbtInd>" + mark + "</CdtDbtInd><Sts><Cd>" + status +
           "</Cd></Sts><BookgDt><Dt>" + date + "</Dt></BookgDt><ValDt><Dt>" + date +
           "</Dt></ValDt><NtryDtls><TxDtls><Refs><EndToEndId>" + eref +
           "</EndToEndId></Refs><RltdPties><Cdtr><Pty><Nm>Laden</Nm></Pty></Cdtr></RltdPties><RmtInf><Ustrd>" +
           purpose + "</Ustrd></RmtInf></TxDtls></NtryDtls></Ntry>";
}

} // namespace

// The kind is decided from the file's bytes alone. CSV and tab-separated bank exports both give
// None.
TEST(StatementFile, TellsKindsByContent)
{
    struct Case
    {
        const char* file;
        StatementFileKind kind;
    };
    const Case cases[] = {
        {"camt/report-052-08.xml", StatementFileKind::Camt},
        {"camt/statements-2026-11.zip", StatementFileKind::CamtZip},
        {"mt940/abn-headers.sta", StatementFileKind::Mt940},
        {"mt940/ing-header.sta", StatementFileKind::Mt940},
        {"mt940/swift-blocks.sta", StatementFileKind::Mt940},
        {"fints/statement.sta", StatementFileKind::Mt940},
        {"bankcsv/giro_de_quoted.csv", StatementFileKind::None},
        {"bankcsv/nl_tab_noheader.txt", StatementFileKind::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RecognizeStatementFile(dataFile(c.file)), c.kind) << c.file;
}

// documents counts the statements found in the file. refused holds one message per entry that was
// not taken. None of these MT940 files reports pending turnovers.
TEST(StatementFile, ReadsMt940FilesAsBanksWriteThem)
{
    struct Case
    {
        const char* file;
        int documents;
        std::vector<int32_t> amounts;
        size_t refused;
    };
    const Case cases[] = {
        {"mt940/abn-headers.sta", 2, {-4550, 150000}, 0},
        {"mt940/ing-header.sta", 1, {-1234}, 0},
        {"mt940/swift-blocks.sta", 2, {-8999, 245000, -1001}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        StatementFile file;
        std::string error;
        ASSERT_TRUE(ReadStatementFile(dataFile(c.file), file, error)) << error;
        EXPECT_EQ(file.documents, c.documents);
        std::vector<int32_t> amounts;
        for (const StatementCandidate& s : file.booked)
            amounts.push_back(s.item.m_amount);
        EXPECT_EQ(amounts, c.amounts);
        EXPECT_EQ(file.refused.size(), c.refused);
        EXPECT_TRUE(file.pending.empty());
    }
    // The structured :86: of a direct debit: the references go to their fields, the purpose
    // is the SVWZ text run together across its subfields.
    StatementFile file;
    std::string error;
    ASSERT_TRUE(ReadStatementFile(dataFile("mt940/swift-blocks.sta"), file, error));
    // booked[0] is the direct debit. Its :86: field is split into the reference fields, and its
    // purpose holds only the SVWZ text.
    const CBankingItem& debit = file.booked[0].item;
    EXPECT_EQ(debit.m_purpose, "Bestellung 77812 Pflanzen und Erde");
    EXPECT_EQ(debit.m_endToEndId, "ORD-77812-1");
    EXPECT_EQ(debit.m_mandateId, "M-2019-000123");
    EXPECT_EQ(debit.m_creditorId, "DE98ZZZ09999999999");
    EXPECT_EQ(debit.m_counterName, "Zahlungsdienst S\xFC" "d AG");
    EXPECT_EQ(debit.m_counterAccount, "DE44500105175407324931");
    EXPECT_EQ(debit.m_postingText, "FOLGELASTSCHRIFT");
    EXPECT_EQ(file.booked[1].item.m_counterName, "Br\xFC" "ckner Maschinenbau GmbH");
    // The refusal message names the refused entry's date in day.month.year form, without a leading
    // zero on the day.
    EXPECT_NE(file.refused[0].find("5.12.2026"), std::string::npos) << file.refused[0];
    // Unstructured :86: on two lines stays as it is.
    ASSERT_TRUE(ReadStatementFile(dataFile("mt940/abn-headers.sta"), file, error));
    // The two lines of the unstructured purpose are joined with no separator.
    EXPECT_EQ(file.booked[1].item.m_purpose, "SALARIS DECEMBERWERKGEVER BV");
}

TEST(StatementFile, ReadsZipArchivesOfCamtDocuments)
{
    StatementFile file;
    std::string error;
    ASSERT_TRUE(ReadStatementFile(dataFile("camt/statements-2026-11.zip"), file, error)) << error;
    EXPECT_EQ(file.kind, StatementFileKind::CamtZip);
    EXPECT_EQ(file.documents, 2) << "the text file and the resource fork are passed over";
    ASSERT_EQ(file.booked.size(), 3u);
    EXPECT_EQ(file.booked[0].item.m_amount, 85000);
    EXPECT_EQ(file.booked[2].item.m_amount, 1990);
    EXPECT_FALSE(file.reportsPending) << "statements and notifications say nothing of pending turnovers";
}

TEST(StatementFile, RefusesBrokenAndOversizedArchivesWhole)
{
    const std::string good = dataFile("camt/statements-2026-11.zip");
    std::string crcBroken = good;
    // Flipping one bit inside the stored XML keeps every size the same, so only the checksum
    // comparison can catch the change.
    crcBroken[good.find("<?xml") + 10] ^= 0x20; // inside the stored entry
    struct Case
    {
        std::string bytes;
        const char* inMessage;
    };
    // The halved file loses the end-of-directory record. The last case is the 22-byte end record
    // alone: a zip with no entries at all.
    const Case cases[] = {
        {dataFile("camt/bomb.zip"), "unpacks to too much"},
        {crcBroken, "checksum"},
        {good.substr(0, good.size() / 2), "no end of the zip directory"},
        {std::string("PK\x05\x06", 4) + std::string(18, '\0'), "no .xml file"},
    };
    for (const Case& c : cases) {
        StatementFile file;
        std::string error;
        EXPECT_FALSE(ReadStatementFile(c.bytes, file, error));
        EXPECT_NE(error.find(c.inMessage), std::string::npos) << error;
        EXPECT_TRUE(file.booked.empty());
    }
    // A deflated entry that unpacks to more than its directory states stops at that size.
    std::vector<ZipEntry> entries;
    std::string error;
    std::string lying = good;
    const size_t dir = lying.find("PK\x01\x02");
    ASSERT_NE(dir, std::string::npos);
    // Offset 24 of a central directory header holds the uncompressed size. Lowering its low byte
    // by one states a size one byte short, so unpacking stops there and reports an error.
    lying[dir + 24] = char(lying[dir + 24] - 1); // the deflated entry's size, one byte less
    EXPECT_FALSE(ReadZip(lying, entries, error));
    EXPECT_NE(error.find("more than its stated size"), std::string::npos) << error;
}

class StatementStoreTest : public BankingBook
{
protected:
    // Each test gets a fresh CSV-kind bank account whose id is kept in bank.
    void SetUp() override
    {
        BankingBook::SetUp();
        CBankingKonto account;
        account.m_kind = BankKind::Csv;
        account.m_name = "Giro (Dateien)";
        ASSERT_TRUE(account.Add());
        bank = account.m_id;
    }
    StatementImportResult import(const std::string& bytes)
    {
        // The account is read again before each import, so every import sees what earlier imports
        // stored.
        CBankingKonto account;
        EXPECT_TRUE(account.Read(bank));
        return ImportStatementFile(account, bytes, "EUR");
    }
    std::vector<CBankingItem> stored() const { return TurnoverStore::LoadTurnovers(bank); }
    uint32_t bank = 0;
};

// For each kind of file, the second import counts every entry it added the first time as a
// duplicate and stores nothing new.
TEST_F(StatementStoreTest, SameFileTwiceAddsNothingTheSecondTime)
{
    for (const char* name : {"camt/report-052-08.xml", "camt/statements-2026-11.zip", "mt940/swift-blocks.sta"}) {
        SCOPED_TRACE(name);
        const std::string bytes = dataFile(name);
        const StatementImportResult first = import(bytes);
        ASSERT_TRUE(first.ok) << first.error;
        EXPECT_GT(first.stored.added, 0);
        const size_t count = stored().size();
        const StatementImportResult second = import(bytes);
        EXPECT_EQ(second.stored.added, 0);
        EXPECT_EQ(second.stored.duplicates, first.stored.added);
        EXPECT_EQ(stored().size(), count);
    }
}

TEST_F(StatementStoreTest, PendingTurnoversAreReplacedAndGo)
{
    // Day 1: one booked, two pending.
    StatementImportResult r = import(report(entry("10.00", "DBIT", "BOOK", "2026-12-01", "A", "Brot") +
                                            entry("20.00", "DBIT", "PDNG", "2026-12-02", "B", "Milch") +
                                            entry("30.00", "DBIT", "PDNG", "2026-12-02", "C", "Kaese")));
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.stored.added, 1);
    EXPECT_EQ(r.stored.pendingAdded, 2);
    // Day 2: B is booked (under another date), C is no longer reported, D is new and pending.
    r = import(report(entry("10.00", "DBIT", "BOOK", "2026-12-01", "A", "Brot") +
                      entry("20.00", "DBIT", "BOOK", "2026-12-03", "B", "Milch") +
                      entry("40.00", "DBIT", "PDNG", "2026-12-03", "D", "Obst")));
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.stored.added, 1);
    EXPECT_EQ(r.stored.duplicates, 1);
    // B's booked entry takes the place of its pending one even though the dates differ. C is not
    // reported any more. Both pending turnovers are therefore removed.
    EXPECT_EQ(r.stored.pendingRemoved, 2);
    std::vector<std::pair<int32_t, int>> now;
    for (const CBankingItem& item : stored())
        now.emplace_back(item.m_amount, item.m_pending);
    std::sort(now.begin(), now.end());
    // The DBIT amounts are stored as negative cents. Only D is still pending.
    const std::vector<std::pair<int32_t, int>> expected = {{-4000, 1}, {-2000, 0}, {-1000, 0}};
    EXPECT_EQ(now, expected);

    // A statement that reports no pending set (camt.053) keeps D until its booking comes.
    const std::string booked053 = std::string("<?xml version=\"1.0\"?><Document xmlns=\"urn:iso:std:iso:20022:tech:"
                                              "xsd:camt.053.001.02\"><BkToCstmrStmt><Stmt>") +
                                  "<Ntry><Amt Ccy=\"EUR\">5.00</Amt><CdtDbtInd>CRDT</CdtDbtInd><Sts>BOOK</Sts><BookgDt>"
                                  "<Dt>2026-12-04</Dt></BookgDt></Ntry></Stmt></BkToCstmrStmt></Document>";
    // A camt.053 statement reports no pending set, so the pending D stays. The one new credit
    // brings the count to four.
    r = import(booked053);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.stored.pendingRemoved, 0);
    EXPECT_EQ(stored().size(), 4u);
}

TEST_F(StatementStoreTest, BrokenFileImportsNothing)
{
    const size_t before = stored().size();
    // One file is refused for its entity declaration and the other for an element after the
    // document. Both give an error text and store nothing.
    for (const std::string& bytes :
         {dataFile("camt/hostile-external-entity.xml"), report(entry("1.00", "CRDT", "BOOK", "2026-12-01", "A", "x")) +
                                                          "<trailing/>"}) {
        const StatementImportResult r = import(bytes);
        EXPECT_FALSE(r.ok);
        EXPECT_FALSE(r.error.empty());
    }
    EXPECT_EQ(stored().size(), before);
}

TEST_F(StatementStoreTest, TurnoversStoredBeforeSepaSplittingStayDuplicates)
{
    // What an earlier version stored from an MT940 fetch: the whole purpose, keywords and all.
    CBankingItem old;
    old.m_kind = BankKind::Csv;
    old.m_bankAccount = bank;
    old.m_date = Date(4, 12, 2026);
    old.m_amount = -8999;
    old.m_currency = "EUR";
    old.m_purpose = "EREF+ORD-77812-1\r\nMREF+M-2019-000123\r\nCRED+DE98ZZZ09999999999\r\nSVWZ+Bestellung 77812 "
                    "Pflan\r\nzen und Erde";
    old.m_counterName = "Zahlungsdienst S\xFC" "d AG";
    old.m_counterAccount = "DE44500105175407324931";
    old.m_counterBankCode = "INGDDEFFXXX";
    // This record keeps the reference keywords and line breaks in the purpose. The new import
    // splits them out, yet still counts this turnover as a duplicate and adds only the other two
    // entries.
    ASSERT_TRUE(old.Add());
    const StatementImportResult r = import(dataFile("mt940/swift-blocks.sta"));
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.stored.duplicates, 1);
    EXPECT_EQ(r.stored.added, 2);
}

TEST_F(StatementStoreTest, NewFieldsRoundTripAndOldRecordsReadThemEmpty)
{
    const StatementImportResult r = import(dataFile("camt/report-052-08.xml"));
    ASSERT_TRUE(r.ok) << r.error;
    bool seen = false;
    // Only the turnover that carries a mandate is checked, and seen makes sure that such a
    // turnover was actually stored.
    for (const CBankingItem& item : stored()) {
        if (item.m_mandateId.empty())
            continue;
        seen = true;
        EXPECT_EQ(item.m_mandateId, "M-2019-000123");
        EXPECT_EQ(item.m_creditorId, "DE98ZZZ09999999999");
        EXPECT_EQ(item.m_endToEndId, "ORD-77812-1");
        EXPECT_EQ(item.m_valueDate, Date(12, 12, 2026));
        EXPECT_EQ(item.m_bankReference, "2026121200003");
    }
    EXPECT_TRUE(seen);

    // A record of the earlier layout: everything up to the booked sum, nothing after it.
    CBankingItem earlier;
    earlier.m_amount = -123;
    earlier.m_purpose = "alt";
    earlier.m_bookedSum = 77;
    CVarBuffer cut(true);
    earlier.Serialize(cut);
    // Dropping these bytes leaves exactly a record of the earlier layout, which ended with the
    // booked sum.
    const size_t tail = 4 + 9; // the value date and nine empty zero-terminated texts
    CVarBuffer in(false);
    in.setLoadData(cut.data(), cut.length() - tail);
    CBankingItem read;
    // The value "stale" must be gone after Init and the short read, so that the empty result
    // proves the new fields are reset rather than kept from before.
    read.m_mandateId = "stale";
    read.Init();
    read.Serialize(in);
    EXPECT_EQ(read.m_amount, -123);
    EXPECT_EQ(read.m_bookedSum, 77);
    EXPECT_TRUE(read.m_mandateId.empty());
    EXPECT_FALSE(read.m_valueDate.isSet());
}
