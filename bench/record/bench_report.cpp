// The printed report at the size of a day of logging (10^5 to 10^6 rows): building it and
// showing the first page in the preview (time and added memory), moving to any page,
// finding a text, the page list, and PDF export in pages per second.
#include "RecordReport.h"
#include "RecordReportPainter.h"
#include "RecordTable.h"
#include "ReportSearch.h"
#include "TReportPageView.h"
#include "TReportPreview.h"
#include "TReportThumbnails.h"

#include <QApplication>
#include <QDateTime>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <map>
#include <memory>
#include <random>

namespace {

// The one QApplication of the process, made on the first call and never deleted; argc and argv are
// static because QApplication keeps referring to them for as long as it lives.
QApplication* app() {
    static int argc = 1;
    static char name[] = "bench_report";
    static char* argv[] = {name, nullptr};
    static QApplication* instance = new QApplication(argc, argv);
    return instance;
}

// Bytes the glibc heap has handed out, from its arenas plus its separately mapped blocks. The
// figure covers the whole process, so any allocation made between two readings counts.
std::size_t heapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// Tables of n rows with readings that vary as a session's do, made once per size.
const RecordTable& table(int rows) {
    // Each size is built on its first request and kept for the process's lifetime. Returned
    // references stay valid because the table lives behind a unique_ptr in its map node.
    static std::map<int, std::unique_ptr<RecordTable>> tables;
    auto& slot = tables[rows];
    if (!slot) {
        slot = std::make_unique<RecordTable>();
        RecordTable& t = *slot;
        std::vector<RecordTable::TextId> values;
        // 500 reading texts, interned once and shared by id across rows: v = 0 gives "100.00" and
        // v = 2 gives "100.74".
        for (int v = 0; v < 500; ++v) {
            values.push_back(t.internText(QString::number(100 + v * 0.37, 'f', 2)));
        }
        RecordTable::EncodedRow row;
        row.hasNumber = true;
        // The 0 in the second slot is a placeholder that each row overwrites with a random reading
        // below.
        row.texts = {t.internText(u"Cp"),    0,
                     t.internText(u"nF"),    t.internText(u"D"),
                     t.internText(u"0.029"), t.internText(QString()),
                     t.internText(u"1KHz")};
        // A fixed seed gives every run and every size the same sequence of readings.
        std::mt19937 rng(7);
        // Every append falls between beginAppendBatch and endAppendBatch.
        t.beginAppendBatch();
        for (int i = 1; i <= rows; ++i) {
            row.number = i;
            // The time comes from the row index, two rows per second: i = 7321 gives hour 1,
            // minute 61 % 60 = 1 and second 3660 % 60 = 0, so "01:01:00".
            row.time = t.encodeTime(QStringLiteral("2026-12-12 %1:%2:%3")
                                        .arg(i / 7200 % 24, 2, 10, QChar(u'0'))
                                        .arg(i / 120 % 60, 2, 10, QChar(u'0'))
                                        .arg(i / 2 % 60, 2, 10, QChar(u'0')));
            row.texts[1] = values[rng() % values.size()];
            t.appendEncoded(row);
        }
        t.endAppendBatch();
    }
    return *slot;
}

// Build the report, open the preview maximized at 100 % and paint its first page.
void BM_ReportFirstPage(benchmark::State& state) {
    app();
    // The table is built outside the timed loop, so its construction is not part of the measured
    // time.
    const RecordTable& rows = table(static_cast<int>(state.range(0)));
    std::size_t added = 0;
    long long painted = 0;
    for (auto _ : state) {
        const std::size_t before = heapInUse();
        const RecordReport report(rows, QLocale::system(), QDateTime::currentDateTime());
        TReportPreview preview(report);
        preview.resize(1280, 800);
        preview.show();
        QCoreApplication::processEvents(); // the window is exposed
        preview.pages()->viewport()->repaint();
        // heapInUse is read again here, while the report and preview are still alive. The min
        // keeps the unsigned difference at 0 if the heap shrank below the earlier reading, and the
        // max keeps the peak over the iterations.
        added = std::max(added, heapInUse() - std::min(heapInUse(), before));
        // Only the last iteration's count is reported.
        painted = preview.pages()->pagesPainted();
    }
    state.counters["painted"] = static_cast<double>(painted);
    // The page count is computed from the row count alone, without a report.
    state.counters["pages"] = RecordReport::pageCountFor(rows.rowCount());
    state.counters["addedMB"] = static_cast<double>(added) / (1024.0 * 1024.0);
}
BENCHMARK(BM_ReportFirstPage)
    ->Arg(1000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();

// For comparison: Qt's own preview widget, which paints and keeps every page before it
// shows the first.
void BM_QtPreviewWidgetFirstPage(benchmark::State& state) {
    app();
    const RecordTable& rows = table(static_cast<int>(state.range(0)));
    std::size_t added = 0;
    for (auto _ : state) {
        const std::size_t before = heapInUse();
        const RecordReport report(rows, QLocale::system(), QDateTime::currentDateTime());
        QPrinter printer(QPrinter::HighResolution);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setFullPage(true);
        QPrintPreviewWidget preview(&printer);
        // The widget requests the drawing itself; the lambda holds the report by reference and
        // streams every page, 1 to pageCount, into the printer.
        QObject::connect(&preview, &QPrintPreviewWidget::paintRequested, &preview,
                         [&report](QPrinter* target) {
                             QPainter painter(target);
                             streamRecordReport(report, *target, painter, 1, report.pageCount());
                         });
        preview.resize(1280, 800);
        preview.show();
        QCoreApplication::processEvents();
        // The first processEvents exposes the window; the second lets the preview finish drawing
        // after updatePreview.
        preview.updatePreview();
        QCoreApplication::processEvents();
        added = std::max(added, heapInUse() - std::min(heapInUse(), before));
    }
    state.counters["pages"] = RecordReport::pageCountFor(rows.rowCount());
    state.counters["addedMB"] = static_cast<double>(added) / (1024.0 * 1024.0);
}
// Only sizes up to 10^4 rows, against 10^6 for the preview above.
BENCHMARK(BM_QtPreviewWidgetFirstPage)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseRealTime();

// Jump to a random page of a million-row report and paint what is in view.
void BM_ReportPaging(benchmark::State& state) {
    app();
    const RecordTable& rows = table(1000000);
    // The report and preview are built once, before the loop, so only page changes and repaints
    // are timed.
    const RecordReport report(rows, QLocale::system(), QDateTime::currentDateTime());
    TReportPreview preview(report);
    preview.resize(1280, 800);
    preview.show();
    QCoreApplication::processEvents();
    std::mt19937 rng(3);
    // Pages painted while the window was first shown are left out of the per-step count.
    const long long before = preview.pages()->pagesPainted();
    for (auto _ : state) {
        // A page from 1 to pageCount inclusive.
        preview.pages()->setCurrentPage(1 + static_cast<int>(rng() % report.pageCount()));
        preview.pages()->viewport()->repaint();
    }
    // The max with 1 avoids dividing by zero when no iteration ran.
    state.counters["pagesPerStep"] =
        static_cast<double>(preview.pages()->pagesPainted() - before) /
        static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
}
BENCHMARK(BM_ReportPaging)->Unit(benchmark::kMillisecond)->UseRealTime();

// A search through every cell of the report's rows: a text of one row and a text of
// every row (a unit).
void BM_ReportFind(benchmark::State& state) {
    app();
    const RecordTable& rows = table(static_cast<int>(state.range(0)));
    const RecordReport report(rows, QLocale::system(), QDateTime::currentDateTime());
    // The second benchmark argument selects the text: 0 searches for "54321", any other value for
    // "nf".
    const QString text = state.range(1) == 0 ? QStringLiteral("54321") : QStringLiteral("nf");
    int matches = 0;
    int pages = 0;
    for (auto _ : state) {
        // The search is built inside the loop, so each iteration times a complete scan.
        const ReportSearch search(report, text);
        matches = search.matchCount();
        pages = search.pageCount(report);
    }
    state.counters["matches"] = matches;
    state.counters["pages"] = pages;
}
BENCHMARK(BM_ReportFind)
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->Args({1000000, 0})
    ->Args({1000000, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The page list of a 10^5-row report scrolled to a random place and painted.
void BM_ReportPageList(benchmark::State& state) {
    app();
    const RecordTable& rows = table(100000);
    const RecordReport report(rows, QLocale::system(), QDateTime::currentDateTime());
    TReportPreview preview(report);
    preview.resize(1280, 800);
    preview.show();
    QCoreApplication::processEvents();
    TReportThumbnails& list = *preview.thumbnails();
    std::mt19937 rng(5);
    // Pages painted when the preview was first shown are excluded, as in the paging benchmark.
    const long long before = list.pagesPainted();
    for (auto _ : state) {
        list.setCurrentPage(1 + static_cast<int>(rng() % report.pageCount()));
        list.viewport()->repaint();
    }
    state.counters["pagesPerStep"] =
        static_cast<double>(list.pagesPainted() - before) /
        static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
}
BENCHMARK(BM_ReportPageList)->Unit(benchmark::kMillisecond)->UseRealTime();

// Whole reports written as PDF files.
void BM_ReportPdf(benchmark::State& state) {
    app();
    const RecordTable& rows = table(static_cast<int>(state.range(0)));
    const RecordReport report(rows, QLocale::system(), QDateTime::currentDateTime());
    // Every iteration overwrites the same file; the directory and the file are removed when the
    // function returns.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("report.pdf"));
    for (auto _ : state) {
        const ReportExportResult result = exportRecordReportPdf(report, file);
        // The first failed export marks the benchmark as failed and ends the loop.
        if (!result.ok) {
            state.SkipWithError("export failed");
            break;
        }
    }
    // kIsRate divides the total, pages times iterations, by the elapsed time, giving pages per
    // second.
    state.counters["pages/s"] = benchmark::Counter(static_cast<double>(report.pageCount()) *
                                                       static_cast<double>(state.iterations()),
                                                   benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReportPdf)
    ->Arg(41 + 44 * 99)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

// Defines main, which runs every benchmark registered above.
BENCHMARK_MAIN();
