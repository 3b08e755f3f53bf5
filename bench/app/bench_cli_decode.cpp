// Frames per CPU-second of "velor-cli decode" end to end: its entry function reads 10^6
// frames from memory and writes the rows to /dev/null or to a real file, as tab-separated
// rows, CSV and JSON lines.
#include "DecodeCommand.h"
#include "FrameBuilder.h"

#include <QBuffer>
#include <QByteArray>
#include <QCoreApplication>
#include <QStringList>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int frames = 1000000;

// The stream is built once, on first use, and shared by every benchmark, so generating the 10^6
// random frames stays outside the timed loops.
const QByteArray& frameStream() {
    static const QByteArray bytes = [] {
        const std::vector<std::uint8_t> out = randomFrameStream(frames);
        return QByteArray(reinterpret_cast<const char*>(out.data()),
                          static_cast<qsizetype>(out.size()));
    }();
    return bytes;
}

void runDecode(benchmark::State& state, const char* path, const QStringList& format = {}) {
    QByteArray input = frameStream();
    for (auto _ : state) {
        // Each iteration opens a fresh read-only buffer from the start and truncates the output
        // file, so every pass decodes the whole stream into an empty file, with the open and close
        // inside the timing.
        QBuffer buffer(&input);
        buffer.open(QIODevice::ReadOnly);
        const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // Every format passes the same decimal separator ahead of its own arguments. A failed open
        // or a non-zero result marks the run as failed.
        if (fd < 0 || runDecodeCommand(QStringList{"--decimal-separator", "."} + format, &buffer, fd) != 0) {
            state.SkipWithError("decode failed");
        }
        ::close(fd);
    }
    // Items are frames, so three iterations count 3,000,000 frames against the measured time.
    state.SetItemsProcessed(state.iterations() * frames);
}

void BM_DecodeToNull(benchmark::State& state) {
    runDecode(state, "/dev/null");
}
BENCHMARK(BM_DecodeToNull)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DecodeToFile(benchmark::State& state) {
    // The temporary directory outlives the whole runDecode call and is removed only after the file
    // has been closed. The qPrintable pointer stays valid for exactly that call.
    QTemporaryDir dir;
    runDecode(state, qPrintable(dir.filePath(QStringLiteral("rows.txt"))));
}
BENCHMARK(BM_DecodeToFile)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DecodeCsvToNull(benchmark::State& state) {
    runDecode(state, "/dev/null", {"--format", "csv"});
}
BENCHMARK(BM_DecodeCsvToNull)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DecodeJsonlToNull(benchmark::State& state) {
    runDecode(state, "/dev/null", {"--format", "jsonl"});
}
BENCHMARK(BM_DecodeJsonlToNull)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DecodeCsvToFile(benchmark::State& state) {
    QTemporaryDir dir;
    runDecode(state, qPrintable(dir.filePath(QStringLiteral("rows.csv"))), {"--format", "csv"});
}
BENCHMARK(BM_DecodeCsvToFile)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

// The application object exists for the whole run, so the decode command's Qt code always has one
// in place.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
