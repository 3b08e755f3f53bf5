// The serial link's running costs, on a real pseudo-terminal: the CPU share of an open
// port with nothing arriving (a meter switched off), and the time from bytes written
// into the terminal's other side to OnReceiveData running on the GUI thread, median
// and worst. The USB link's figures (bench_link) are the baseline.
#include "LatencyCounters.h"
#include "PseudoTerminal.h"
#include "uCComm.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <utility>
#include <vector>

namespace {

double processCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void BM_IdleSerialLink(benchmark::State& state) {
    PseudoTerminal pty;
    TCComm comm(nullptr, [] { return QStringList{}; });
    comm.setCommPort(pty.name());
    double cpu = 0;
    double wall = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = processCpuSeconds();
        QEventLoop loop;
        QTimer::singleShot(1000, &loop, &QEventLoop::quit);
        loop.exec();
        cpu += processCpuSeconds() - cpuStart;
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    comm.Close();
    state.counters["cpu_percent"] = 100.0 * cpu / wall;
}

void BM_WriteToReceiveDataLatency(benchmark::State& state) {
    PseudoTerminal pty;
    TCComm comm(nullptr, [] { return QStringList{}; });
    comm.setCommPort(pty.name());
    const std::uint8_t frame[17] = {0x00, 0x0D, 0, 0,    0, 2, 0x30, 0x39, 0x52,
                                    0,    1,    1, 0x23, 4, 0, 0x0D, 0x0A};
    std::vector<double> latenciesUs;
    std::size_t received = 0;
    std::chrono::steady_clock::time_point written;
    QEventLoop loop;
    comm.OnReceiveData = [&](QObject*, const std::uint8_t*, std::uint32_t n) {
        received += n;
        if (received >= sizeof frame) {
            latenciesUs.push_back(std::chrono::duration<double, std::micro>(
                                      std::chrono::steady_clock::now() - written)
                                      .count());
            loop.quit();
        }
    };
    for (auto _ : state) {
        received = 0;
        written = std::chrono::steady_clock::now();
        pty.write(frame, sizeof frame);
        loop.exec();
    }
    comm.Close();
    setLatencyCounters(state, std::move(latenciesUs));
}

} // namespace

BENCHMARK(BM_IdleSerialLink)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WriteToReceiveDataLatency)->Iterations(2000)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
