// Sorting's costs: what following the record table adds to the GUI thread per recorded
// row (the Bench window open and sorting), the histogram's redraw at a million parts, and
// velor-cli stats and sort over a million rows of each file form (rows per CPU-second of
// the process).
#include "BenchSession.h"
#include "RecordFileWriter.h"
#include "RecordTable.h"
#include "SortingLot.h"
#include "TBenchWindow.h"
#include "THistogramView.h"

#include <QApplication>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <vector>

namespace {

QApplication* app() {
    static int argc = 1;
    static char name[] = "bench_sorting";
    static char* argv[] = {name, nullptr};
    static QApplication* instance = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return instance;
}

// A sorting session's rows: OPEN, two settling readings, six steady ones with noise.
std::vector<RecordValues> sessionRows(int count) {
    std::vector<RecordValues> rows;
    rows.reserve(static_cast<std::size_t>(count));
    for (int n = 0; n < count; ++n) {
        const int part = n / 9;
        const int step = n % 9;
        const int counts = 9500 + (part * 7919) % 1000;
        RecordValues v;
        v.aNO = n + 1;
        QString value;
        if (step == 0) {
            value = QStringLiteral("OPEN");
        } else {
            const int c = step == 1 ? counts * 93 / 100 : step == 2 ? counts * 98 / 100 : counts + n % 3 - 1;
            value = QString::number(c / 100) + u'.' + QString::number(c % 100).rightJustified(2, u'0');
        }
        v.texts = {QStringLiteral("2026-12-13 10:00:00"), QStringLiteral("Cs"), value,
                   step == 0 ? QString() : QStringLiteral("nF"), QStringLiteral("D"),
                   step == 0 ? QString() : QStringLiteral("0.005"), QString(), QStringLiteral("1KHz")};
        rows.push_back(std::move(v));
    }
    return rows;
}

SortSetup setup100nF() {
    SortSetupTexts texts;
    texts.nominal = QStringLiteral("100nF");
    texts.secondaryMax = QStringLiteral("0.05");
    QString error;
    return *parseSortSetup(texts, &error);
}

// What the Bench window adds to the GUI thread per recorded row, open and sorting: the
// table's announcement of the row, the statistics, the lot, and the refresh it schedules.
// The rows are in the table already; each iteration announces one as the table does.
void BM_BenchWindowPerRow(benchmark::State& state) {
    app();
    const std::vector<RecordValues> rows = sessionRows(90000);
    RecordTable table;
    TBenchWindow window(&table);
    window.session()->setSetup(setup100nF());
    table.blockSignals(true);
    for (const RecordValues& r : rows) {
        table.append(r);
    }
    table.blockSignals(false);
    int i = 0;
    std::size_t parts = 0;
    for (auto _ : state) {
        emit table.rowsAppended(i, i);
        if (++i == table.rowCount()) {
            state.PauseTiming();
            parts += window.session()->lot()->parts().size();
            emit table.cleared();
            QApplication::processEvents();
            i = 0;
            state.ResumeTiming();
        }
    }
    parts += window.session()->lot()->parts().size();
    state.counters["parts"] = static_cast<double>(parts);
}
BENCHMARK(BM_BenchWindowPerRow);

// For scale: appending a row to the table itself, without the Bench window.
void BM_AppendRowAlone(benchmark::State& state) {
    app();
    const std::vector<RecordValues> rows = sessionRows(90000);
    RecordTable table;
    std::size_t i = 0;
    for (auto _ : state) {
        table.append(rows[i]);
        if (++i == rows.size()) {
            state.PauseTiming();
            table.clear();
            i = 0;
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_AppendRowAlone);

// A lot of a million parts, made once: values read already, as the Bench window's
// reader hands them on.
const SortingLot& millionPartLot() {
    static const SortingLot* lot = [] {
        SortSetup setup = setup100nF();
        setup.settle = 1;
        auto* l = new SortingLot(setup);
        static const QString f = QStringLiteral("F");
        static const QString cs = QStringLiteral("Cs");
        static const QString d = QStringLiteral("D");
        static const QString none;
        for (int p = 0; p < 1000000; ++p) {
            const auto c = static_cast<int>(9400 + static_cast<std::int64_t>(p) * 7919 % 1200);
            ReadRow open;
            open.number = 2 * p + 1;
            open.primaryMode = cs;
            l->add(open);
            ReadRow reading;
            reading.number = 2 * p + 2;
            reading.primaryMode = cs;
            reading.primary = c * 1e-11;
            reading.primaryUnit = &f;
            reading.secondaryMode = d;
            reading.secondary = 0.005;
            reading.secondaryUnit = &none;
            l->add(reading);
        }
        return l;
    }();
    return *lot;
}

// The histogram redrawn with a million parts in the lot.
void BM_HistogramRedrawMillionParts(benchmark::State& state) {
    app();
    const SortingLot& lot = millionPartLot();
    THistogramView view;
    view.resize(800, 300);
    view.setLot(&lot);
    QImage image(800, 300, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&image);
        view.paintHistogram(painter, QRectF(0, 0, 800, 300));
    }
    state.counters["parts"] = static_cast<double>(lot.parts().size());
}
BENCHMARK(BM_HistogramRedrawMillionParts)->Unit(benchmark::kMillisecond)->Iterations(100);

double childCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// A million session rows saved by the program's writer in the form the name's extension
// selects, made once per form.
QString millionRowFile(const char* extension) {
    static QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("million.") + QLatin1String(extension));
    if (!QFileInfo::exists(file)) {
        const std::vector<RecordValues> rows = sessionRows(1000000);
        RecordTable table;
        for (const RecordValues& r : rows) {
            table.append(r);
        }
        saveRecordFile(table, file);
    }
    return file;
}

// The program measured: velor-cli as built, or the one VELOR_CLI names (another build, to
// compare with).
QString cliProgram() {
    const QString named = qEnvironmentVariable("VELOR_CLI");
    return named.isEmpty() ? QStringLiteral(VELOR_CLI) : named;
}

// A velor-cli command over a million-row file of each form: rows per CPU-second of the
// process (its user and system time, start-up included).
void runCliOverMillionRows(benchmark::State& state, const char* extension,
                           const QStringList& command) {
    app();
    const QString file = millionRowFile(extension);
    double cpu = 0;
    for (auto _ : state) {
        const double before = childCpuSeconds();
        QProcess p;
        p.setStandardOutputFile(QProcess::nullDevice());
        p.start(cliProgram(), QStringList{command.front(), file} + command.mid(1));
        p.waitForFinished(600000);
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            state.SkipWithError("velor-cli failed");
            break;
        }
        cpu += childCpuSeconds() - before;
    }
    state.counters["rows_per_cpu_s"] =
        benchmark::Counter(1e6 * static_cast<double>(state.iterations()) / cpu);
    state.counters["cpu_s"] = cpu / static_cast<double>(state.iterations());
}

// velor-cli stats (target: at least a million rows per CPU-second in every form).
void BM_CliStatsMillionRows(benchmark::State& state, const char* extension) {
    runCliOverMillionRows(state, extension, {QStringLiteral("stats")});
}
BENCHMARK_CAPTURE(BM_CliStatsMillionRows, txt, "txt")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_CliStatsMillionRows, xls, "xls")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_CliStatsMillionRows, xml, "xml")->Unit(benchmark::kMillisecond)->Iterations(3);

// velor-cli sort, which reads its file the same way.
void BM_CliSortMillionRows(benchmark::State& state, const char* extension) {
    runCliOverMillionRows(state, extension,
                          {QStringLiteral("sort"), QStringLiteral("--nominal"), QStringLiteral("100nF")});
}
BENCHMARK_CAPTURE(BM_CliSortMillionRows, txt, "txt")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_CliSortMillionRows, xml, "xml")->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
