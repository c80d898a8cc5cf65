// The camt reader: our own documents of each kind and version (tests/data/camt, written
// from the ISO 20022 message definitions and the German banks' usage rules), batches,
// reversals, pending entries, umlauts, amounts at and past a booking's limit, and hostile
// or malformed XML. Expected figures are worked out by hand from the files.

#include "banking/BankingItem.h"
#include "banking/SepaPurpose.h"
#include "banking/camt/CamtReader.h"
#include "banking/csvimport/CsvImport.h"

#include <cstdio>

#include <gtest/gtest.h>

namespace {

// Reads a file of tests/data/camt as raw bytes; a read failure is reported with the file's name,
// and the test goes on with whatever bytes came back.
std::string camtFile(const std::string& name)
{
    std::string bytes, error;
    EXPECT_TRUE(ReadFileBytes(std::string(ZALDERO_TEST_DATA) + "/camt/" + name, bytes, error)) << name;
    return bytes;
}

// A minimal document of a kind and version with one entry whose amount, mark and status
// elements are given; versions 06 on write the status as a code.
std::string minimalDocument(int kind, int version, const std::string& amount, const std::string& mark = "CRDT",
                            const std::string& status = "BOOK")
{
    // Kind 52 gives the report message, 53 the statement, and any other kind the notification,
    // each with its matching report element.
    const char* message = kind == 52 ? "BkToCstmrAcctRpt" : kind == 53 ? "BkToCstmrStmt" : "BkToCstmrDbtCdtNtfctn";
    const char* report = kind == 52 ? "Rpt" : kind == 53 ? "Stmt" : "Ntfctn";
    char ns[64];
    // The kind is written in three digits and the version in two: kind 53, version 8 gives
    // camt.053.001.08.
    std::snprintf(ns, sizeof ns, "urn:iso:std:iso:20022:tech:xsd:camt.%03d.001.%02d", kind, version);
    // From version 6 on, the status is wrapped in Cd; before that it is the element's text.
    const std::string sts = version >= 6 ? "<Sts><Cd>" + status + "</Cd></Sts>" : "<Sts>" + status + "</Sts>";
    // One report with a fixed IBAN and message id M1, holding one entry with reference REF-1,
    // which problem texts quote.
    return std::string("<?xml version=\"1.0\"?><Document xmlns=\"") + ns + "\"><" + message + "><GrpHdr><MsgId>M1" +
           "</MsgId></GrpHdr><" + report + "><Acct><Id><IBAN>DE02120300000000202051</IBAN></Id></Acct><Ntry><Amt " +
           "Ccy=\"EUR\">" + amount + "</Amt><CdtDbtInd>" + mark + "</CdtDbtInd>" + sts +
           "<BookgDt><Dt>2026-12-01</Dt></BookgDt><AcctSvcrRef>REF-1</AcctSvcrRef></Ntry></" + report + "></" +
           message + "></Document>";
}

} // namespace

TEST(CamtReader, ReadsEveryKindAndVersion)
{
    // Three kinds times versions 2 to 10 make 27 documents.
    for (const int kind : {52, 53, 54}) {
        for (int version = 2; version <= 10; ++version) {
            SCOPED_TRACE(std::to_string(kind) + "." + std::to_string(version));
            CamtDocument doc;
            std::string error;
            // 12.34 marked DBIT must read as -1234 cents, because debits are negative.
            ASSERT_TRUE(ReadCamt(minimalDocument(kind, version, "12.34", "DBIT"), doc, error)) << error;
            EXPECT_EQ(int(doc.kind), kind);
            EXPECT_EQ(doc.version, version);
            EXPECT_EQ(doc.messageId, "M1");
            ASSERT_EQ(doc.entryCount(), 1u);
            EXPECT_EQ(doc.reports[0].iban, "DE02120300000000202051");
            const CamtEntry& e = doc.reports[0].entries[0];
            EXPECT_EQ(e.amount, -1234);
            EXPECT_EQ(e.bookingDate, Date(1, 12, 2026));
            // BOOK maps to Booked in both status forms.
            EXPECT_EQ(e.status, CamtEntry::Status::Booked);
            // A document with nothing refused leaves no problems.
            EXPECT_TRUE(doc.problems.empty());
        }
    }
}

TEST(CamtReader, ReportWithSepaKeywordsBatchReversalAndPending)
{
    CamtDocument doc;
    std::string error;
    ASSERT_TRUE(ReadCamt(camtFile("report-052-08.xml"), doc, error)) << error;
    EXPECT_EQ(doc.kind, CamtKind::Report);
    EXPECT_EQ(doc.version, 8);
    ASSERT_EQ(doc.reports.size(), 1u);
    const CamtAccountReport& r = doc.reports[0];
    EXPECT_EQ(r.iban, "DE02120300000000202051");
    ASSERT_EQ(r.balances.size(), 2u);
    // Balances keep document order; the second one is the closing balance.
    EXPECT_EQ(r.balances[1].type, "CLBD");
    // The closing balance is the previous one plus the booked entries.
    int64_t booked = 0;
    for (const CamtEntry& e : r.entries)
        if (e.status == CamtEntry::Status::Booked)
            booked += e.amount;
    EXPECT_EQ(r.balances[0].amount + booked, r.balances[1].amount);
    // 379766 cents, worked out by hand from the file.
    EXPECT_EQ(r.balances[1].amount, 379766);

    // CamtTurnovers turns the report's entries into the six turnovers below, the last of them
    // pending.
    const std::vector<CBankingItem> items = CamtTurnovers(doc);
    struct Expected
    {
        int32_t amount;
        Date date;
        const char* name;
        const char* purpose;
        const char* account;
        int pending;
    };
    // Names are Windows-1252 bytes. Where a hex digit follows an escape, the literal is split so
    // the escape ends, as in "B\xFC" "ckner".
    const Expected expected[] = {
        {245000, Date(11, 12, 2026), "Br\xFC" "ckner Maschinenbau GmbH", "Lohn/Gehalt 12/2026 Pers.-Nr. 0815",
         "DE89370400440532013000", 0},
        {-8999, Date(12, 12, 2026), "G\xE4rtnerei \xD6sterle", "Bestellung 77812 Pflanzen & Erde",
         "DE44500105175407324931", 0},
        {3500, Date(14, 12, 2026), "Sportverein Blau-Wei\xDF", "R\xFC" "cklastschrift Beitrag Dezember",
         "DE75512108001245126199", 0},
        {-10000, Date(15, 12, 2026), "Stadtwerke Nord", "Abschlag Strom 12/2026", "DE12500105170648489890", 0},
        {-2075, Date(15, 12, 2026), "B\xFC" "cherei am Markt", "Mahngeb\xFChren Karte 4711", "DE91100000000123456789", 0},
        {-4250, Date(16, 12, 2026), "Tankstelle Ha\xDFloch", "Kartenzahlung girocard 2026-12-15", "", 1},
    };
    ASSERT_EQ(items.size(), std::size(expected));
    for (size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(items[i].m_amount, expected[i].amount);
        EXPECT_EQ(items[i].m_date, expected[i].date);
        EXPECT_EQ(items[i].m_counterName, expected[i].name);
        EXPECT_EQ(items[i].m_purpose, expected[i].purpose);
        EXPECT_EQ(items[i].m_counterAccount, expected[i].account);
        // Only the last entry is pending, and it carries no counter account.
        EXPECT_EQ(items[i].m_pending, expected[i].pending);
        EXPECT_EQ(items[i].m_currency, "EUR");
    }
    EXPECT_EQ(items[0].m_endToEndId, "LOHN-2026-12-0042");
    // Transaction code, posting text, counter bank code and bank reference come from the entry's
    // details.
    EXPECT_EQ(items[0].m_transactionCode, 153);
    EXPECT_EQ(items[0].m_postingText, "Lohn, Gehalt, Rente");
    EXPECT_EQ(items[0].m_counterBankCode, "COBADEFFXXX");
    EXPECT_EQ(items[0].m_bankReference, "2026121100017");
    // Mandate and creditor id of a direct debit are taken into their own fields.
    EXPECT_EQ(items[1].m_mandateId, "M-2019-000123");
    EXPECT_EQ(items[1].m_creditorId, "DE98ZZZ09999999999");
    EXPECT_EQ(items[1].m_endToEndId, "ORD-77812-1");
    EXPECT_EQ(items[1].m_ultimateCreditor, "G\xE4rtnerei \xD6sterle");
    EXPECT_EQ(items[2].m_endToEndId, "") << "NOTPROVIDED is no reference";
    EXPECT_EQ(items[5].m_valueDate, Date(16, 12, 2026));
}

TEST(CamtReader, StatementOfVersion2WithBatchWithoutAmounts)
{
    CamtDocument doc;
    std::string error;
    ASSERT_TRUE(ReadCamt(camtFile("statement-053-02.xml"), doc, error)) << error;
    EXPECT_EQ(doc.kind, CamtKind::Statement);
    ASSERT_EQ(doc.reports[0].balances.size(), 2u);
    // A debit balance reads as negative: -15000 cents.
    EXPECT_EQ(doc.reports[0].balances[0].amount, -15000);
    const std::vector<CBankingItem> items = CamtTurnovers(doc);
    // Two turnovers: a batch whose details carry no amounts stays a single turnover.
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].m_amount, 85000);
    EXPECT_EQ(items[0].m_counterName, "Familie Nowak") << "the ultimate debtor names the payer";
    EXPECT_EQ(items[0].m_counterAccount, "DE27100777770209299700");
    EXPECT_EQ(items[0].m_counterBankCode, "NORSDE51XXX");
    // The transaction code is read from this older version as well.
    EXPECT_EQ(items[0].m_transactionCode, 166);
    // Details without amounts: one turnover for the whole entry, the purposes line by line.
    EXPECT_EQ(items[1].m_amount, -4450);
    EXPECT_EQ(items[1].m_counterName, "Kirchenchor St. Georg");
    // One purpose line per detail, joined with CR LF.
    EXPECT_EQ(items[1].m_purpose, "Beitrag 2026 Anna\r\nBeitrag 2026 Paul");
    EXPECT_EQ(items[1].m_postingText, "SAMMLER-LASTSCHRIFT");
}

TEST(CamtReader, NotificationWithTextsOutsideTheCodePage)
{
    CamtDocument doc;
    std::string error;
    ASSERT_TRUE(ReadCamt(camtFile("notification-054-04.xml"), doc, error)) << error;
    const std::vector<CBankingItem> items = CamtTurnovers(doc);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].m_amount, 1990);
    EXPECT_EQ(items[0].m_date, Date(3, 12, 2026)) << "a booking date-time gives its day";
    // Ł and ż have no Windows-1252 byte; ó has.
    EXPECT_EQ(items[0].m_counterName, "?ukasz ?\xF3?kiewski");
    // Unstructured purpose lines are joined with CR LF.
    EXPECT_EQ(items[0].m_purpose, "Zwrot za bilety\r\nkoncert 12.12.");
}

TEST(CamtReader, RefusesHostileAndForeignDocuments)
{
    struct Case
    {
        std::string data;
        const char* inMessage;
    };
    // Covers document type declarations, an undefined entity, a version past 10, a message that is
    // not camt, a missing namespace, a root that does not fit the namespace's kind, no account
    // report, a cut-off document, empty input, CSV text and malformed markup.
    const Case cases[] = {
        {camtFile("hostile-billion-laughs.xml"), "document type declaration"},
        {camtFile("hostile-external-entity.xml"), "document type declaration"},
        {"<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.053.001.02\"><BkToCstmrStmt><Stmt><Ntry>&ext;"
         "</Ntry></Stmt></BkToCstmrStmt></Document>",
         "undefined entity"},
        {"<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.053.001.11\"/>", "version 001.02 to 001.10"},
        {"<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:pain.001.001.03\"/>", "is not a camt"},
        {"<Document><BkToCstmrStmt/></Document>", "no namespace"},
        {"<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.052.001.08\"><BkToCstmrStmt/></Document>",
         "does not belong"},
        {"<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.053.001.08\"><BkToCstmrStmt><GrpHdr/>"
         "</BkToCstmrStmt></Document>",
         "no account report"},
        {minimalDocument(53, 8, "1.00").substr(0, 300), "line 1"},
        {"", "no XML document"},
        {"Buchungstag;Betrag\n01.12.2026;1,00\n", "no XML document"},
        {"Buchungstag;Betrag <b>\n", "not well-formed"},
    };
    // Each input must be refused with a message naming the problem.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data.substr(0, 120));
        CamtDocument doc;
        std::string error;
        EXPECT_FALSE(ReadCamt(c.data, doc, error));
        EXPECT_NE(error.find(c.inMessage), std::string::npos) << error;
        // No entries remain in the document after a refusal.
        EXPECT_EQ(doc.entryCount(), 0u);
    }
}

TEST(CamtReader, RefusesEntriesItCannotTakeSafelyAndNamesThem)
{
    struct Case
    {
        const char* amount;
        const char* mark;
        int64_t cents; // 0 when refused
        const char* problem;
    };
    // The booking limit is that of a signed 32-bit count of cents: 21474836.47 is 2147483647
    // cents, the largest allowed, and one cent more is refused. 92233720368547758.08 is 2^63
    // cents, past any 64-bit amount. 1.005 has a third decimal that is not zero, while 1.50000 has
    // only zeros after the cents and gives 150.
    const Case cases[] = {
        {"21474836.47", "CRDT", 2147483647, nullptr},
        {"21474836.47", "DBIT", -2147483647, nullptr},
        {"21474836.48", "CRDT", 0, "exceeds a booking's limit"},
        {"92233720368547758.08", "DBIT", 0, "beyond any amount"},
        {"999999999999999999999999.00", "CRDT", 0, "beyond any amount"},
        {"1.005", "CRDT", 0, "fractions of a cent"},
        {"1.50000", "CRDT", 150, nullptr},
        {"7", "CRDT", 700, nullptr},
        {"1,50", "CRDT", 0, "not a decimal amount"},
        {"-1.50", "CRDT", 0, "not a decimal amount"},
        {"1.50", "XXXX", 0, "no credit/debit mark"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount);
        CamtDocument doc;
        std::string error;
        // The document is still read. A refused entry is kept with refused set and amount 0, and
        // it is named in problems.
        ASSERT_TRUE(ReadCamt(minimalDocument(53, 8, c.amount, c.mark), doc, error)) << error;
        const CamtEntry& e = doc.reports[0].entries[0];
        EXPECT_EQ(e.refused, c.problem != nullptr);
        EXPECT_EQ(e.amount, c.cents);
        // A refused entry gives no turnover.
        EXPECT_EQ(CamtTurnovers(doc).size(), c.problem ? 0u : 1u);
        if (c.problem) {
            ASSERT_EQ(doc.problems.size(), 1u);
            EXPECT_NE(doc.problems[0].text.find(c.problem), std::string::npos) << doc.problems[0].text;
            // The problem names the entry by its position and its AcctSvcrRef.
            EXPECT_NE(doc.problems[0].text.find("entry 1 (REF-1)"), std::string::npos) << doc.problems[0].text;
        }
    }
}

TEST(CamtReader, StatusOtherThanBookedOrPendingGivesNoTurnover)
{
    CamtDocument doc;
    std::string error;
    // INFO in the version 2 form is neither booked nor pending, so it yields no turnover.
    ASSERT_TRUE(ReadCamt(minimalDocument(52, 2, "5.00", "CRDT", "INFO"), doc, error));
    EXPECT_EQ(doc.reports[0].entries[0].status, CamtEntry::Status::Other);
    EXPECT_TRUE(CamtTurnovers(doc).empty());
    // PDNG in the version 8 form gives one pending turnover.
    ASSERT_TRUE(ReadCamt(minimalDocument(52, 8, "5.00", "CRDT", "PDNG"), doc, error));
    ASSERT_EQ(CamtTurnovers(doc).size(), 1u);
    EXPECT_EQ(CamtTurnovers(doc)[0].m_pending, 1);
}

TEST(SepaPurpose, SplitsKeywordsAcrossLines)
{
    struct Case
    {
        const char* text;
        const char* purpose;
        const char* eref;
        const char* mref;
        const char* cred;
        const char* abwa;
    };
    // Line breaks inside a keyword's text join without a space, while plain text without keywords
    // keeps its newline. Text before the first keyword joins the purpose, and a reference alone
    // leaves the purpose empty.
    const Case cases[] = {
        // MT940 lines of 27 characters cut mid-word run together.
        {"EREF+2026-12-0001\nMREF+M-77\nCRED+DE98ZZZ09999999999\nSVWZ+Strom Abschlag Dezem\nber 2026",
         "Strom Abschlag Dezember 2026", "2026-12-0001", "M-77", "DE98ZZZ09999999999", ""},
        {"EREF+X1 SVWZ+Miete ABWA+Max Muster", "Miete", "X1", "", "", "Max Muster"},
        {"Miete Dezember\nWohnung 3", "Miete Dezember\nWohnung 3", "", "", "", ""},
        // A keyword inside a word is no keyword.
        {"SVWZ+Rechnung NRIBAN+1", "Rechnung NRIBAN+1", "", "", "", ""},
        {"Gutschrift SVWZ+Bonus", "Gutschrift Bonus", "", "", "", ""},
        {"EREF+NUR REFERENZ", "", "NUR REFERENZ", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The SVWZ text becomes the purpose; EREF, MREF, CRED and ABWA fill the other fields, with
        // ABWA going to ultimateDebtor.
        const SepaPurpose s = SplitSepaPurpose(c.text);
        EXPECT_EQ(s.purpose, c.purpose);
        EXPECT_EQ(s.endToEndId, c.eref);
        EXPECT_EQ(s.mandateId, c.mref);
        EXPECT_EQ(s.creditorId, c.cred);
        EXPECT_EQ(s.ultimateDebtor, c.abwa);
    }
}
