// Reading a camt.053 statement of 100 000 entries (each with one transaction detail, as
// German banks write them) into turnovers; reports the XML read per second. The document is
// made in memory, so only the reader is measured.

#include "banking/BankingItem.h"
#include "banking/camt/CamtReader.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <string>

namespace {

// Builds the whole statement as one string: a fixed header for a single account, then one entry
// for each index, then the closing tags. Every third entry (i % 3 == 0) is a credit and the rest
// are debits. For example, i = 7 gives a debit of 7.07 booked and valued on 2026-08-08 (7 % 12 + 1
// = 8, 7 % 28 + 1 = 8).
std::string makeStatement(int entries)
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Document "
                      "xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.053.001.08\">\n<BkToCstmrStmt>\n<GrpHdr><MsgId>"
                      "BENCH</MsgId><CreDtTm>2026-12-31T06:00:00</CreDtTm></GrpHdr>\n<Stmt>\n<Id>1</Id>\n<Acct><Id>"
                      "<IBAN>DE02120300000000202051</IBAN></Id><Ccy>EUR</Ccy></Acct>\n";
    // One formatted entry at a time goes into this buffer; snprintf cuts an entry off at the
    // buffer size rather than writing past it.
    char entry[2048];
    for (int i = 0; i < entries; ++i) {
        const bool credit = i % 3 == 0;
        // Each entry states its amount and direction twice, once on the entry and once in its
        // single transaction detail. The names and texts in the debtor, creditor and
        // additional-information fields change with the direction.
        std::snprintf(
            entry, sizeof entry,
            "<Ntry>\n  <Amt Ccy=\"EUR\">%d.%02d</Amt>\n  <CdtDbtInd>%s</CdtDbtInd>\n  <Sts><Cd>BOOK</Cd></Sts>\n"
            "  <BookgDt><Dt>2026-%02d-%02d</Dt></BookgDt>\n  <ValDt><Dt>2026-%02d-%02d</Dt></ValDt>\n"
            "  <AcctSvcrRef>2026%08d</AcctSvcrRef>\n  <BkTxCd><Prtry><Cd>NTRF+%03d+00931</Cd><Issr>DK</Issr></Prtry>"
            "</BkTxCd>\n  <NtryDtls><TxDtls>\n    <Refs><EndToEndId>E2E-%08d</EndToEndId></Refs>\n"
            "    <Amt Ccy=\"EUR\">%d.%02d</Amt><CdtDbtInd>%s</CdtDbtInd>\n    <RltdPties>\n"
            "      <Dbtr><Pty><Nm>%s</Nm></Pty></Dbtr>\n      <DbtrAcct><Id><IBAN>DE89370400440532013000</IBAN></Id>"
            "</DbtrAcct>\n      <Cdtr><Pty><Nm>%s</Nm></Pty></Cdtr>\n      <CdtrAcct><Id><IBAN>"
            "DE44500105175407324931</IBAN></Id></CdtrAcct>\n    </RltdPties>\n    <RmtInf><Ustrd>EREF+E2E-%08d "
            "SVWZ+Rechnung %d vom %02d.%02d.2026 Kundennr. 4711-%d</Ustrd></RmtInf>\n  </TxDtls></NtryDtls>\n"
            "  <AddtlNtryInf>%s</AddtlNtryInf>\n</Ntry>\n",
            i % 5000, i % 100, credit ? "CRDT" : "DBIT", i % 12 + 1, i % 28 + 1, i % 12 + 1, i % 28 + 1, i,
            credit ? 166 : 105, i, i % 5000, i % 100, credit ? "CRDT" : "DBIT",
            credit ? "Br\xC3\xBC" "ckner Maschinenbau GmbH" : "Jana Wei\xC3\x9F",
            credit ? "Jana Wei\xC3\x9F" : "Stadtwerke S\xC3\xBC" "d", i, i, i % 28 + 1, i % 12 + 1, i,
            credit ? "Gutschrift" : "Lastschrift");
        xml += entry;
    }
    xml += "</Stmt>\n</BkToCstmrStmt>\n</Document>\n";
    return xml;
}

// The document is built once, before the loop, so only ReadCamt and CamtTurnovers are timed. Each
// iteration reads into a fresh CamtDocument, so nothing from the previous pass is carried over.
void BM_ReadCamt100k(benchmark::State& state)
{
    const std::string xml = makeStatement(100000);
    size_t turnovers = 0;
    for (auto _ : state) {
        CamtDocument doc;
        std::string error;
        // A read failure ends the benchmark with the reader's own error text.
        if (!ReadCamt(xml, doc, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        const std::vector<CBankingItem> items = CamtTurnovers(doc);
        turnovers = items.size();
        benchmark::DoNotOptimize(items.data());
    }
    // Only the last iteration's count is checked: every one of the 100 000 entries must have
    // become a turnover, or the run is reported as failed.
    if (turnovers != 100000)
        state.SkipWithError("not every entry became a turnover");
    // Iterations times document size gives the library the bytes it needs to report throughput;
    // the MB counter shows the document size in millions of bytes.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(xml.size()));
    state.counters["MB"] = static_cast<double>(xml.size()) / 1e6;
    state.counters["entries"] = 100000;
}

} // namespace

// Goal: at least 50 MB/s of XML.
BENCHMARK(BM_ReadCamt100k)->Unit(benchmark::kMillisecond)->MinTime(2.0);
