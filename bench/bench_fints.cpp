// Throughput of the FinTS client's parsers: MT940 statement data and the segment scanner,
// in bytes per second, on realistic synthetic data of about 1 MB.

#include "banking/fints/HbciSegment.h"
#include "banking/fints/Mt940Parser.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <string>

namespace {

// Statements of a busy current account: structured :86: fields over several lines.
std::string makeStatements(size_t targetBytes)
{
    // Statements are added until the text reaches targetBytes, so the result can go past the
    // target by up to one statement. Each statement has header fields, an opening balance, 20
    // turnovers each followed by the same multi-line :86: field, a closing balance and a "-" line.
    std::string data;
    int number = 1;
    // The balance is kept in cents: 150000 is printed as "1500,00".
    long long balance = 150000;
    while (data.size() < targetBytes) {
        char line[256];
        data += ":20:STARTUMSE\r\n:25:12030000/0001234567\r\n";
        std::snprintf(line, sizeof line, ":28C:%05d/001\r\n:60F:C261201EUR%lld,%02lld\r\n", number++, balance / 100,
                      balance % 100);
        data += line;
        for (int i = 0; i < 20; ++i) {
            // For example, i = 4 gives 1234 + 4 * 977 = 5142, printed as "51,42". Indices 0, 3,
            // ..., 18 are credits, so each statement has 7 credits and 13 debits.
            const int amount = 1234 + i * 977;
            const bool debit = i % 3 != 0;
            std::snprintf(line, sizeof line, ":61:2612%02d12%02d%s%d,%02dNDDTNONREF//A%05d\r\n", i % 28 + 1, i % 28 + 1,
                          debit ? "D" : "C", amount / 100, amount % 100, i);
            data += line;
            // The running balance makes each closing balance equal the opening balance plus the
            // turnovers, and the next statement opens with it.
            balance += debit ? -amount : amount;
            data += ":86:105?00FOLGELASTSCHRIFT?109310?20EREF+2026120100123?21MREF+K\r\n"
                    "D-4711-01?22CRED+DE98ZZZ09999999999?23SVWZ+Strom Dezember 2026?\r\n"
                    "24Kundennr. 4711?30MARKDEF1820?31DE44820000000082000000?32STADT\r\n"
                    "WERKE MUSTERSTADT?34992\r\n";
        }
        // A negative balance is written as "D" followed by its absolute value, split into units
        // and two-digit cents.
        std::snprintf(line, sizeof line, ":62F:%s261231EUR%lld,%02lld\r\n-\r\n", balance < 0 ? "D" : "C",
                      (balance < 0 ? -balance : balance) / 100, (balance < 0 ? -balance : balance) % 100);
        data += line;
    }
    return data;
}

// A reply payload of the text-heavy kind: parameter data, account data and result
// messages with escapes; no large binary element (those are copied, not scanned).
std::string makeSegments(size_t targetBytes)
{
    // The payload starts with one message segment. Each loop adds four segments, each ending in
    // "'" and each with the next number, with "?" marking escaped characters in the texts.
    std::string data = "HIRMG:2:2+0010::Nachricht entgegengenommen.'";
    int number = 3;
    while (data.size() < targetBytes) {
        const std::string n = std::to_string(number++);
        data += "HIRMS:" + n + ":2:3+0020::Auftrag ausgef\xFChrt.+3920::Zugelassene Verfahren?: 942:942:920'";
        data += "HIUPD:" + std::to_string(number++) +
                ":6:4+1234567::280:12030000+DE02120300000001234567+tester+1+EUR+Max Mustermann++Girokonto+T:1000,:EUR:"
                "M+HKSAK:1+HKISA:1+HKSSP:1+HKSAL:1+HKKAZ:1+HKEKA:1+HKCDB:1+HKPSP:1+HKCSL:1+HKCDL:1'";
        data += "HITANS:" + std::to_string(number++) +
                ":6:4+1+1+0+N:N:0:942:2:MS1.0.0:::SMS?+TAN:6:1:TAN-Nummer:999:J:2:N:0:0:N:N:00:0:N:1'";
        data += "HIKAZ:" + std::to_string(number++) + ":5:3+@30@:20:STARTUMSE\r\n:28C:00001/001\r\n+'";
    }
    return data;
}

void BM_Mt940Parse(benchmark::State& state)
{
    // 1 << 20 is a target of 1 048 576 bytes.
    const std::string data = makeStatements(1 << 20);
    // The parser is made once and reused in every iteration. ClobberMemory makes the compiler
    // treat all memory writes of Parse as needed, so the parse is not optimised away.
    CMt940Parser parser;
    for (auto _ : state) {
        benchmark::DoNotOptimize(parser.Parse(data));
        benchmark::ClobberMemory();
    }
    // Iterations times data size gives the bytes-per-second figure; the segment benchmark below
    // reports it the same way.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(data.size()));
}

void BM_SegmentScan(benchmark::State& state)
{
    const std::string data = makeSegments(1 << 20);
    CHbciSegmentList list;
    for (auto _ : state) {
        benchmark::DoNotOptimize(list.Parse(data));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(data.size()));
}

} // namespace

BENCHMARK(BM_Mt940Parse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SegmentScan)->Unit(benchmark::kMillisecond);
