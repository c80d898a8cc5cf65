// The booking list view on a book of 100 000 bookings (ten years of an invented household,
// written by "zaldero-cli demo"), offscreen: opening it for all accounts and a whole year
// until its list has painted, and re-sorting it by each column through the header click
// until the list has painted again. The Qt-free part (fill, sort) is in bench_ledger.

#include "base/Amount.h"
#include "base/DateFormat.h"
#include "base/Folders.h"
#include "base/Language.h"
#include "ledger/BookingColumns.h"
#include "ledger/LedgerSession.h"
#include "store/MasterData.h"
#include "store/Stammdaten.h"
#include "store/VarBase.h"
#include "ui/views/BuchenDlg.h"
#include "ui/CommandIcons.h"
#include "ui/controls/NewListCtrl3.h"
#include "ui/Theme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QHeaderView>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

constexpr int Year = 2024;
constexpr int ViewWidth = 1400;
constexpr int ViewHeight = 900;
// Longer than any paint could take; a view that never paints fails instead of hanging.
constexpr int PaintTimeoutMs = 10000;

// The temporary base folder of this process; removed when the benchmarks are done.
std::string& bookFolder()
{
    static std::string dir;
    return dir;
}

// Builds the book once per process in a temporary base folder and opens it as the program
// does at start-up.
bool openDemoBook()
{
    static int state = 0; // 0 not tried, 1 ready, -1 failed
    if (state)
        return state > 0;
    state = -1;
    std::string dir = (std::filesystem::temp_directory_path() / "zaldero-bench-bookingview-XXXXXX").string();
    if (!::mkdtemp(dir.data()))
        return false;
    bookFolder() = dir;
    // The program's profile goes into the temporary folder too, not into the user's.
    const std::string config = dir + "/config";
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    const std::string command = std::string("'") + ZALDERO_CLI_PATH + "' --base '" + dir +
                                "' demo --bookings 100000 --until 31.12." + std::to_string(Year) + " >/dev/null";
    if (std::system(command.c_str()) != 0)
        return false;
    SetBaseFolder(dir);
    SetLanguage(Language::German);
    SetDateFormat(DateFormat::DayMonthYearDot);
    CommandIcons::setGenericEntries();
    Theme::init();
    CommandIcons::setProgramEntries();

    GetGlobalBase().SetFileName(GetDataPath("kelvor4.vdt"));
    LedgerSession::reset();
    GetMasterData().reload();
    CStammdaten settings;
    SetAmountFormat(AmountFormat{settings.GetKomma(), settings.GetWaehrung()});

    // Every column shown: each one can be clicked, and the widest rows are drawn.
    BookingColumns columns;
    columns.load();
    columns.visible.fill(true);
    columns.saveFieldsAndColors();

    LedgerSession::setCurrentAccount(0);
    LedgerSession::currentPeriod() = Period::year(Year);
    state = 1;
    return true;
}

// Notes when the list's viewport is painted. It sees the paint event before the list draws;
// the event loop returns only after the drawing, so the clock stops after processEvents.
class PaintWatch : public QObject
{
public:
    explicit PaintWatch(QWidget* viewport) { viewport->installEventFilter(this); }

    void arm() { m_painted = false; }
    // Runs the event loop until the viewport has painted; false after the timeout.
    bool waitForPaint()
    {
        QElapsedTimer timeout;
        timeout.start();
        while (!m_painted) {
            if (timeout.elapsed() > PaintTimeoutMs)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        }
        return true;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            m_painted = true;
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_painted = false;
};

// The view for all accounts and the whole year, shown at a desktop size.
struct ShownView
{
    std::unique_ptr<CBuchenDlg> view;
    std::unique_ptr<PaintWatch> watch;

    bool open()
    {
        LedgerSession::setCurrentAccount(0);
        LedgerSession::currentPeriod() = Period::year(Year);
        view = std::make_unique<CBuchenDlg>();
        watch = std::make_unique<PaintWatch>(view->list()->viewport());
        view->resize(ViewWidth, ViewHeight);
        view->show();
        return watch->waitForPaint();
    }
    void close()
    {
        watch.reset();
        view.reset();
        // Deferred deletions of the view's children go now, outside the measured time.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
};

// The offscreen platform warns on every top-level window that it cannot pass size hints on;
// that says nothing about the view and would bury the figures.
void dropSizeHintWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.contains(QLatin1String("propagateSizeHints")))
        return;
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Goal: at most 300 ms from creating the view to its painted list.
void BM_OpenViewToFirstPaint(benchmark::State& state)
{
    if (!openDemoBook()) {
        state.SkipWithError("zaldero-cli demo failed");
        return;
    }
    int rows = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        ShownView shown;
        const bool painted = shown.open();
        state.SetIterationTime(secondsSince(start));
        rows = shown.view->model().rowCount();
        shown.close();
        if (!painted) {
            state.SkipWithError("the list did not paint");
            return;
        }
    }
    state.counters["rows"] = rows;
}
BENCHMARK(BM_OpenViewToFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond);

// Goal: at most 100 ms from the header click to the repainted list, for each column.
void BM_SortByColumnToPaint(benchmark::State& state)
{
    if (!openDemoBook()) {
        state.SkipWithError("zaldero-cli demo failed");
        return;
    }
    const int column = static_cast<int>(state.range(0));
    ShownView shown;
    if (!shown.open()) {
        state.SkipWithError("the list did not paint");
        return;
    }
    QHeaderView* header = shown.view->list()->horizontalHeader();
    if (header->isSectionHidden(column)) {
        shown.close();
        state.SkipWithError("column hidden");
        return;
    }
    for (auto _ : state) {
        // A click on the same header turns the order round, so every run reorders the rows.
        shown.watch->arm();
        const auto start = std::chrono::steady_clock::now();
        emit header->sectionClicked(column);
        const bool painted = shown.watch->waitForPaint();
        state.SetIterationTime(secondsSince(start));
        if (!painted) {
            state.SkipWithError("the list did not repaint");
            break;
        }
    }
    state.counters["rows"] = shown.view->model().rowCount();
    shown.close();
}
BENCHMARK(BM_SortByColumnToPaint)
    ->DenseRange(0, BookingColumnCount - 1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Widgets need a platform; the benchmark draws offscreen as the tests do.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(dropSizeHintWarnings);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!bookFolder().empty()) {
        std::error_code ec;
        std::filesystem::remove_all(bookFolder(), ec);
    }
    return 0;
}
