// Output: the CSV export of the booking list with every booking of a 100 000-booking book
// (ten years of an invented household, written by "zaldero-cli demo"), from the filled list
// to the file on disk; and the PDF writer on the pages of a 50-page report, from the drawing
// calls to the file on disk.

#include "BenchBook.h"
#include "base/Amount.h"
#include "base/DateFormat.h"
#include "base/Folders.h"
#include "base/Language.h"
#include "ledger/BookingListModel.h"
#include "ledger/CsvExport.h"
#include "ledger/CsvTables.h"
#include "ledger/LedgerSession.h"
#include "output/PdfWriter.h"
#include "store/MasterData.h"
#include "store/VarBase.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

const BenchTempFolder& benchFolder()
{
    static const BenchTempFolder folder("output");
    return folder;
}

// Builds the book once per process in a temporary base folder and points the store at it.
bool openDemoBook()
{
    static int state = 0; // 0 not tried, 1 ready, -1 failed
    if (state)
        return state > 0;
    state = -1;
    if (!openBenchDemoBook(benchFolder(), "--bookings 100000 --until 31.12.2024"))
        return false;
    LedgerSession::reset();
    LedgerSession::setCurrentAccount(0);
    LedgerSession::currentPeriod() = Period(Date(1, 1, 1990), Date(31, 12, 2024));
    state = 1;
    return true;
}

void BM_CsvExportAllBookings(benchmark::State& state)
{
    if (!openDemoBook()) {
        state.SkipWithError("zaldero-cli demo failed");
        return;
    }
    BookingListModel model;
    model.fill();
    const std::string path = benchFolder().path() + "/zaldero.csv";
    for (auto _ : state) {
        int error = 0;
        if (!writeCsvFile(path, bookingsCsvTable(model), CsvLayout::Quoted, error)) {
            state.SkipWithError("the CSV file could not be written");
            return;
        }
    }
    state.counters["rows"] = model.rowCount();
    state.counters["MB"] = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
}
BENCHMARK(BM_CsvExportAllBookings)->Unit(benchmark::kMillisecond);

// 50 pages as a report prints them: a heading, 60 rows of a category and three amounts
// (right-aligned, every seventh red, every tenth bold) and a rule every ten rows.
void BM_PdfFiftyPageReport(benchmark::State& state)
{
    const std::string path = benchFolder().path() + "/report.pdf";
    size_t size = 0;
    for (auto _ : state) {
        PdfWriter writer;
        for (int page = 0; page < 50; ++page) {
            writer.setFillColor(0x003399);
            writer.selectFont(true, 12);
            writer.text("Kategorien 2024 - Seite " + std::to_string(page + 1), {28, 28, 566, 45},
                        PdfWriter::SingleLine | PdfWriter::VCenter);
            for (int row = 0; row < 60; ++row) {
                const int top = 57 + row * 12;
                writer.setFillColor(row % 7 == 0 ? 0xC00000 : 0x1E1E1E);
                writer.selectFont(row % 10 == 0, 10);
                writer.text("Lebensmittel und Haushalt " + std::to_string(row), {28, top, 255, top + 12},
                            PdfWriter::SingleLine | PdfWriter::VCenter);
                for (int column = 0; column < 3; ++column) {
                    const int left = 255 + column * 99;
                    writer.text("-1.234,5" + std::to_string(column) + " \x80", {left, top, left + 93, top + 12},
                                PdfWriter::AlignRight | PdfWriter::SingleLine | PdfWriter::VCenter);
                }
                if (row % 10 == 9) {
                    writer.setStrokeColor(0x464646);
                    writer.line(28, top + 12, 566, top + 12);
                }
            }
            writer.endPage();
        }
        std::string error;
        if (!writer.save(path, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        size = std::filesystem::file_size(path);
    }
    state.counters["KB"] = static_cast<double>(size) / 1e3;
}
BENCHMARK(BM_PdfFiftyPageReport)->Unit(benchmark::kMillisecond);

} // namespace
