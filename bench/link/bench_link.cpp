// The USB link's running costs: the CPU share of a connected link that polls a silent
// bridge (the scripted library: the link's own cost; the simulated bridge: with a
// library behind it), and the time from a read returning bytes to OnReceiveData
// running on the GUI thread, median and worst.
#include "LatencyCounters.h"
#include "ManualDeviceWatcher.h"
#include "ScriptedControl.h"
#include "SimControl.h"
#include "uCP2110.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <utility>
#include <vector>

namespace {

// This is CPU time for the whole process, all threads together, so any thread the link starts is
// counted as well.
double processCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The named library and a ManualDeviceWatcher are handed to the link through its options. The link
// has no parent, so the returned unique_ptr owns it.
std::unique_ptr<TCP2110> makeLink(const char* library) {
    TCP2110::Options options;
    options.libraryFileName = QString::fromLatin1(library);
    options.watcher = std::make_unique<ManualDeviceWatcher>();
    return std::make_unique<TCP2110>(nullptr, std::move(options));
}

// The GUI thread sits in its event loop for the given time, as the window does.
void idleFor(int ms) {
    // A local event loop quits after the given milliseconds, so the link's timers and queued calls
    // run in the meantime, as they would in the window.
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void measureIdle(benchmark::State& state, TCP2110& link) {
    // A failed connect skips the benchmark before any iteration, so no counters are set.
    if (!link.Connect()) {
        state.SkipWithError("cannot connect");
        return;
    }
    constexpr int windowMs = 1000;
    double cpu = 0;
    double wall = 0;
    // CPU and wall time are summed over all iterations, so cpu_percent is the average share of one
    // core. For example, 0.03 s of CPU over 3 s of wall time gives 1 percent.
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = processCpuSeconds();
        idleFor(windowMs);
        cpu += processCpuSeconds() - cpuStart;
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    link.Disconnect();
    state.counters["cpu_percent"] = 100.0 * cpu / wall;
    // The poll rate is derived from the pause, not counted: a 10 ms pause gives 100.
    state.counters["polls_per_s"] = 1000.0 / link.pollPauseMs();
}

void BM_IdleLinkScripted(benchmark::State& state) {
    ScriptedControl script;
    script.addDevice("A1", "/dev/hidraw1");
    const auto link = makeLink(ScriptedControl::fileName);
    measureIdle(state, *link);
}

void BM_IdleLinkSimulatedBridge(benchmark::State& state) {
    SimControl sim;
    sim.setSource("SIM0001", "none");
    const auto link = makeLink(SimControl::fileName);
    measureIdle(state, *link);
}

void BM_ReadToReceiveDataLatency(benchmark::State& state) {
    ScriptedControl script;
    script.addDevice("A1", "/dev/hidraw1");
    const auto link = makeLink(ScriptedControl::fileName);
    // The read interval is set before connecting.
    link->setReadTimeInterval(1);
    std::vector<double> latenciesUs;
    QEventLoop loop;
    // The handler measures from the moment the script recorded its last data read, converts
    // nanoseconds to microseconds, and quits the loop so the next iteration can queue another
    // frame.
    link->OnReceiveData = [&](QObject*, const std::uint8_t*, std::uint32_t) {
        const std::int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count();
        latenciesUs.push_back(static_cast<double>(now - script.lastDataReadNs()) / 1000.0);
        loop.quit();
    };
    if (!link->Connect()) {
        state.SkipWithError("cannot connect");
        return;
    }
    const std::uint8_t frame[17] = {0x00, 0x0D, 0, 0,    0, 2, 0x30, 0x39, 0x52,
                                    0,    1,    1, 0x23, 4, 0, 0x0D, 0x0A};
    for (auto _ : state) {
        // Each iteration queues one read carrying the whole 17-byte frame, then waits until
        // OnReceiveData has run.
        script.queueRead(HID_UART_READ_TIMED_OUT, frame, sizeof frame, sizeof frame);
        loop.exec();
    }
    link->Disconnect();
    // The latencies are moved to the helper, which sorts them. With 2000 samples, p99 is the value
    // at index 1980.
    setLatencyCounters(state, std::move(latenciesUs));
}

} // namespace

// The idle benchmarks use real time, because the measuring thread spends nearly all of it waiting
// in the event loop.
BENCHMARK(BM_IdleLinkScripted)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_IdleLinkSimulatedBridge)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadToReceiveDataLatency)->Iterations(2000)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
