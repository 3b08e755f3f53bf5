// The session journal: what it adds to the GUI thread per recorded row, and how many rows a
// second it makes durable when rows come as fast as they can (one fdatasync a second).
#include "RecordAppend.h"
#include "RecordJournal.h"
#include "RecordRowWriter.h"
#include "RecordTable.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

namespace {

QCoreApplication* app() {
    static int argc = 1;
    static char name[] = "bench_journal";
    static char* argv[] = {name, nullptr};
    static auto* instance = new QCoreApplication(argc, argv);
    return instance;
}

// Rows as the meter's readings make them: a wandering value, a second-by-second time.
std::vector<RecordValues> sampleRows(int count) {
    std::vector<RecordValues> rows;
    rows.reserve(static_cast<std::size_t>(count));
    for (int n = 0; n < count; ++n) {
        RecordRowTexts t;
        t.aTime = QStringLiteral("2026-12-12 %1:%2:%3")
                      .arg(n / 3600 % 24, 2, 10, QChar(u'0'))
                      .arg(n / 60 % 60, 2, 10, QChar(u'0'))
                      .arg(n % 60, 2, 10, QChar(u'0'));
        t.aMMode = QStringLiteral("Cs");
        t.aMValue = QString::number(100 + (n * 37) % 900) + QStringLiteral(".45");
        t.aMUnit = QStringLiteral("nF");
        t.aSMode = QStringLiteral("D");
        t.aSValue = QStringLiteral("0.0%1").arg(n % 100, 2, 10, QChar(u'0'));
        t.aFreq = QStringLiteral("1KHz");
        rows.push_back(recordValues(n + 1, t));
    }
    return rows;
}

RecordJournal::Options journalOptions(const QTemporaryDir& dir) {
    RecordJournal::Options options;
    options.directory = dir.path();
    options.syncIntervalMs = 1000;
    return options;
}

// Baseline: the table step of every recorded row (no grid).
void BM_TableAppend(benchmark::State& state) {
    app();
    const std::vector<RecordValues> rows = sampleRows(4096);
    RecordTable table;
    std::size_t i = 0;
    for (auto _ : state) {
        table.append(rows[i++ % rows.size()]);
    }
}
BENCHMARK(BM_TableAppend)->Iterations(500000);

// What the journal adds on the GUI thread per row, with its writer busy beside it.
void BM_JournalAppend(benchmark::State& state) {
    app();
    const std::vector<RecordValues> rows = sampleRows(4096);
    const QTemporaryDir dir;
    RecordJournal journal(journalOptions(dir));
    std::size_t i = 0;
    for (auto _ : state) {
        journal.append(rows[i++ % rows.size()]);
    }
    journal.discard();
}
BENCHMARK(BM_JournalAppend)->Iterations(500000);

// Rows fed as fast as they come, until all are durable: rows per second end to end.
void BM_JournalThroughput(benchmark::State& state) {
    app();
    const int count = static_cast<int>(state.range(0));
    const std::vector<RecordValues> rows = sampleRows(4096);
    for (auto _ : state) {
        const QTemporaryDir dir;
        RecordJournal journal(journalOptions(dir));
        const auto start = std::chrono::steady_clock::now();
        for (int n = 0; n < count; ++n) {
            journal.append(rows[static_cast<std::size_t>(n) % rows.size()]);
        }
        while (journal.durableRows() < count) {
            QThread::msleep(1);
        }
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
        journal.discard();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_JournalThroughput)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Arg(1000000);

// The writer's own pace: format, write and sync one batch.
void BM_RowWriterBatch(benchmark::State& state) {
    app();
    const std::vector<RecordValues> rows = sampleRows(static_cast<int>(state.range(0)));
    const QTemporaryDir dir;
    RecordRowWriter writer;
    writer.create(dir.filePath(QStringLiteral("rows.txt")));
    for (auto _ : state) {
        writer.write(rows);
        writer.sync();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RowWriterBatch)->Unit(benchmark::kMillisecond)->Arg(100000);

} // namespace

BENCHMARK_MAIN();
