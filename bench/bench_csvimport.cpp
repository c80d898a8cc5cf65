// The CSV import of a 100 000-line bank file (about 14 MB in a German bank's layout): from
// the file on disk through recognition and reading to the turnovers stored in a fresh book,
// and the same file imported again, where every line is found as a duplicate.

#include "banking/BankingKonto.h"
#include "banking/csvimport/CsvImport.h"
#include "base/Amount.h"
#include "base/DateFormat.h"
#include "base/Folders.h"
#include "base/Language.h"
#include "base/MessageSink.h"
#include "store/Stammdaten.h"
#include "store/VarBase.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace {

// Answers each message with defaultAnswer for its style instead of showing it, so an import that
// asks a question gets the default answer without user input.
class QuietSink : public MessageSink
{
public:
    int showMessage(const std::string&, unsigned style) override { return defaultAnswer(style); }
};

std::string makeBaseFolder()
{
    std::string dir = (std::filesystem::temp_directory_path() / "zaldero-bench-csv-XXXXXX").string();
    if (!::mkdtemp(dir.data()))
        return {};
    return dir;
}

// A file of `lines` turnovers below a few lines of account details.
std::string writeBankFile(const std::string& dir, int lines)
{
    const char* const names[] = {"Stadtwerke Nordhausen", "REWE Markt", "Arbeitgeber GmbH", "Wohnbau eG",
                                 "B\xE4"
                                 "ckerei M\xFCller"};
    // The fixed seed 7 makes every run write the same file.
    std::mt19937 random(7);
    // The header has quoted account-detail lines and blank lines, then the column heading row.
    // Every field is quoted and followed by ";".
    std::string text = "\"Kontonummer:\";\"DE02120300000000202051 / Girokonto\";\n\n\"Von:\";\"01.01.2020\";\n"
                       "\"Bis:\";\"31.12.2025\";\n\n\"Buchungstag\";\"Wertstellung\";\"Buchungstext\";"
                       "\"Auftraggeber / Beg\xFCnstigter\";\"Verwendungszweck\";\"Kontonummer\";\"BLZ\";"
                       "\"Betrag (EUR)\";\"Gl\xE4ubiger-ID\";\"Mandatsreferenz\";\"Kundenreferenz\";\n";
    char line[512];
    for (int i = 0; i < lines; ++i) {
        // Days run only from 1 to 28, so every date is valid in every month. The draws happen in a
        // fixed order, so each line depends only on the seed and its index.
        const int day = 1 + static_cast<int>(random() % 28), month = 1 + static_cast<int>(random() % 12);
        const int year = 2020 + static_cast<int>(random() % 6);
        // Cents range from -200000 to 99999. The sign is written separately, and the absolute
        // value is split into euros and two-digit cents with a decimal comma: for example, -12345
        // becomes "-123,45".
        const long cents = static_cast<long>(random() % 300000) - 200000;
        std::snprintf(line, sizeof line,
                      "\"%02d.%02d.%d\";\"%02d.%02d.%d\";\"Lastschrift\";\"%s\";\"Rechnung %d Kundennummer %u\";"
                      "\"DE44500105175407324931\";\"INGDDEFFXXX\";\"%s%ld,%02ld\";\"\";\"M-%d\";\"\";\n",
                      day, month, year, day, month, year, names[random() % 5], i, static_cast<unsigned>(random()),
                      cents < 0 ? "-" : "", std::labs(cents) / 100, std::labs(cents) % 100, i);
        text += line;
    }
    const std::string path = dir + "/umsaetze.csv";
    // The file is written in binary, so its bytes and "\n" line ends reach the file unchanged.
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// Closes the global store and deletes any existing book file before opening a new one, so each
// call starts on an empty book with German texts, dates, "," and EUR.
bool openBook(const std::string& dir)
{
    SetBaseFolder(dir);
    std::filesystem::create_directories(GetDataPath());
    std::filesystem::remove(GetDataPath("kelvor4.vdt"));
    GetGlobalBase().Close();
    GetGlobalBase().SetFileName(GetDataPath("kelvor4.vdt"));
    SetLanguage(Language::German);
    SetDateFormat(DateFormat::DayMonthYearDot);
    SetAmountFormat(AmountFormat{",", "EUR"});
    return GetGlobalBase().Open();
}

// Returns the id that Add gave to the new CSV-kind account; importFile reads the account back by
// this id.
uint32_t addAccount()
{
    CBankingKonto account;
    account.m_kind = BankKind::Csv;
    account.m_name = "Hausbank";
    account.Add();
    return account.m_id;
}

// Everything a user's import does: read, recognise, parse, test for duplicates, store.
size_t importFile(uint32_t id, const std::string& path)
{
    CBankingKonto account;
    account.Read(id);
    std::string bytes, error;
    ReadFileBytes(path, bytes, error);
    // Recognition works on the decoded text to find the settings, and the import then uses those
    // settings on the file at path. The result is the number of turnovers actually added.
    const CsvRecognition recognition = RecognizeCsv(CsvText::decode(bytes));
    return ImportCsvFile(account, path, recognition.settings, true).added.size();
}

// Reading alone: decoding, recognition and parsing of the whole file, nothing stored.
void BM_ParseCsv100k(benchmark::State& state)
{
    // The file is written and read into memory once. The loop times only decoding, recognition and
    // parsing, so nothing touches the book.
    const std::string dir = makeBaseFolder();
    const std::string path = writeBankFile(dir, 100000);
    std::string bytes, error;
    ReadFileBytes(path, bytes, error);
    size_t rows = 0;
    for (auto _ : state) {
        const CsvText::Decoded file = CsvText::decode(bytes);
        const CsvRecognition recognition = RecognizeCsv(file);
        rows = ParseCsv(file, recognition.settings, "EUR").rows.size();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["turnovers"] = static_cast<double>(rows);
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_ParseCsv100k)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ImportCsv100k(benchmark::State& state)
{
    QuietSink sink;
    // The sink is a local variable, so it is unset again before the function returns.
    setMessageSink(&sink);
    const std::string dir = makeBaseFolder();
    const std::string path = writeBankFile(dir, 100000);
    size_t added = 0;
    for (auto _ : state) {
        // A fresh book and a new account are made outside the timing for each iteration, so every
        // timed import starts with no stored turnovers and all lines can be added.
        state.PauseTiming();
        openBook(dir);
        const uint32_t id = addAccount();
        state.ResumeTiming();
        added = importFile(id, path);
    }
    state.counters["turnovers"] = static_cast<double>(added);
    // The MB counter is the size of the file on disk in millions of bytes.
    state.counters["MB"] = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
    GetGlobalBase().Close();
    std::filesystem::remove_all(dir);
    setMessageSink(nullptr);
}
BENCHMARK(BM_ImportCsv100k)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReimportCsv100k(benchmark::State& state)
{
    QuietSink sink;
    setMessageSink(&sink);
    const std::string dir = makeBaseFolder();
    const std::string path = writeBankFile(dir, 100000);
    openBook(dir);
    const uint32_t id = addAccount();
    // This first, untimed import stores every line, so each timed import finds all of them already
    // stored.
    importFile(id, path);
    // If the loop never runs, the counter shows 1 rather than the 0 that a full duplicate pass
    // gives.
    size_t added = 1;
    for (auto _ : state)
        added = importFile(id, path);
    state.counters["added"] = static_cast<double>(added);
    GetGlobalBase().Close();
    std::filesystem::remove_all(dir);
    setMessageSink(nullptr);
}
BENCHMARK(BM_ReimportCsv100k)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
