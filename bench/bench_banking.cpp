// Online banking on a book of its own: the recognition pass over 10 000 new turnovers
// against 200 rules (the first pass, which marks and writes the turnovers, and a repeated
// pass that finds nothing to change), and the turnover list filling 100 000 turnovers.

#include "banking/BankingItem.h"
#include "banking/BankingKonto.h"
#include "banking/Recognition.h"
#include "banking/TurnoverListModel.h"
#include "base/Amount.h"
#include "base/DateFormat.h"
#include "base/Folders.h"
#include "base/Language.h"
#include "base/MemoryPolicy.h"
#include "ledger/LedgerSession.h"
#include "store/MasterData.h"
#include "store/Stammdaten.h"
#include "store/VarBase.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

namespace {

// The program and the cli set this at start; the figures should be the ones users see.
[[maybe_unused]] const bool kMemoryPolicy = (KeepFreedMemoryForReuse(), true);

const char* const kNames[] = {"STADTWERKE",   "REWE MARKT",     "ALLIANZ VERSICHERUNG",   "AMAZON EU",
                              "DB VERTRIEB",  "ARBEITGEBER AG", "HAUSVERWALTUNG MUELLER", "TELEKOM",
                              "FITNESS CLUB", "APOTHEKE"};
const char* const kWords[] = {"Abschlag", "Rechnung", "Beitrag", "Miete", "Gehalt", "Lastschrift", "Karte", "Vertrag",
                              "Kunde",    "Dezember", "Januar",  "Strom", "Gas",    "Wasser",      "Abo"};

// A book in a fresh base folder with one bank account, `turnovers` new turnovers and
// `rules` rules; the store is pointed at it.
bool makeBook(int turnovers, int rules)
{
    std::string dir = (std::filesystem::temp_directory_path() / "zaldero-bench-banking-XXXXXX").string();
    if (!::mkdtemp(dir.data()))
        return false;
    SetBaseFolder(dir);
    std::filesystem::create_directories(GetDataPath());
    GetGlobalBase().SetFileName(GetDataPath("kelvor4.vdt"));
    SetLanguage(Language::German);
    SetDateFormat(DateFormat::DayMonthYearDot);
    SetAmountFormat(AmountFormat{",", "EUR"});
    CStammdaten().SetWaehrung("EUR");
    if (!GetGlobalBase().Open())
        return false;
    CBankingKonto account;
    account.m_name = "Giro";
    account.Add();
    std::mt19937 random(42);
    for (int i = 0; i < turnovers; ++i) {
        CBankingItem item;
        item.m_bankAccount = account.m_id;
        item.m_date = Date(1 + static_cast<int>(random() % 28), 1 + static_cast<int>(random() % 12), 2026);
        item.m_amount = -static_cast<int32_t>(random() % 50000) + 10000;
        item.m_currency = "EUR";
        item.m_counterName = kNames[random() % 10];
        item.m_counterAccount = std::to_string(100000 + random() % 900000);
        item.m_counterBankCode = "12030000";
        item.m_purpose = std::string(kWords[random() % 15]) + " " + std::to_string(random() % 10000) + "\r\n" +
                         kWords[random() % 15] + " KD-NR " + std::to_string(random() % 100000);
        item.m_new = 1;
        item.Add();
    }
    for (int i = 0; i < rules; ++i) {
        CRegel rule;
        rule.m_name = "Regel " + std::to_string(i);
        switch (i % 4) {
        case 0:
            rule.m_useCounter = 1;
            rule.m_counterText = std::string(kNames[i % 10]).substr(0, 6) + "#" + std::to_string(i);
            break;
        case 1:
            rule.m_usePurpose = 1;
            rule.m_purposeExpression =
                std::string(kWords[i % 15]) + "&kd-nr ####" + std::to_string(i % 7) + "|x" + std::to_string(i);
            break;
        case 2:
            rule.m_useAmount = 1;
            rule.m_amount = 100 + i;
            rule.m_currency = "EUR";
            break;
        default:
            rule.m_useCounter = 1;
            rule.m_counterText = kNames[i % 10];
            rule.m_usePurpose = 1;
            rule.m_purposeExpression = kWords[(i * 7) % 15];
            rule.m_useExclusion = 1;
            rule.m_exclusionExpression = "januar|dezember";
            rule.m_scope = 2;
            break;
        }
        rule.Add();
    }
    GetGlobalBase().Close();
    GetMasterData().reload();
    LedgerSession::reset();
    return true;
}

void BM_RecognizeFirstPass(benchmark::State& state)
{
    static const bool ready = makeBook(10000, 200);
    if (!ready) {
        state.SkipWithError("no book");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        // Forget the marks, so that the pass has to set and write them again.
        std::vector<CBankingItem> items;
        CBankingItem item;
        while (item.Next())
            items.push_back(item);
        for (CBankingItem& i : items) {
            if (i.m_recognisedBy) {
                i.m_recognisedBy = 0;
                i.Write();
            }
        }
        state.ResumeTiming();
        benchmark::DoNotOptimize(RecognizeTurnovers(0));
    }
}
BENCHMARK(BM_RecognizeFirstPass)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_RecognizeRepeatedPass(benchmark::State& state)
{
    static const bool ready = makeBook(10000, 200);
    if (!ready) {
        state.SkipWithError("no book");
        return;
    }
    RecognizeTurnovers(0);
    for (auto _ : state)
        benchmark::DoNotOptimize(RecognizeTurnovers(0));
}
BENCHMARK(BM_RecognizeRepeatedPass)->Unit(benchmark::kMillisecond);

// What the user waits for when the view comes up or another bank account is chosen: a
// new model reads the bank accounts and fills the list. Freeing the previous model's rows
// is not part of it.
void BM_TurnoverListFill100000(benchmark::State& state)
{
    static const bool ready = makeBook(100000, 0);
    if (!ready) {
        state.SkipWithError("no book");
        return;
    }
    int rows = 0;
    for (auto _ : state) {
        auto model = std::make_unique<TurnoverListModel>();
        model->loadBankAccounts();
        model->fill();
        rows = model->rowCount();
        state.PauseTiming();
        model.reset();
        state.ResumeTiming();
    }
    state.counters["rows"] = rows;
}
BENCHMARK(BM_TurnoverListFill100000)->Unit(benchmark::kMillisecond);

} // namespace
