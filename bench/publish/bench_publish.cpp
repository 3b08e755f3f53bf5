// Publishing to a real mosquitto broker on loopback: what the spool adds to the recording
// thread per reading, reading → subscriber latency, the replay of 10^5 spooled readings
// after an outage, and the CPU share of a connected publisher while the meter is idle.
#include "MosquittoBroker.h"
#include "ReadingJson.h"
#include "ReadingPublisher.h"
#include "ReadingSpool.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <mutex>
#include <vector>

using namespace mqtttest;

namespace {

// Every benchmark here shares one QCoreApplication, made on the first call and never destroyed.
// argc and argv are static because Qt keeps referring to them after the constructor returns.
QCoreApplication* app() {
    static int argc = 1;
    static char name[] = "bench_publish";
    static char* argv[] = {name, nullptr};
    static auto* instance = new QCoreApplication(argc, argv);
    return instance;
}

// The value and the secondary value vary with n. For n = 1234, aMValue is "2334" (2000 + 1234 %
// 900 = 2000 + 334), and aSValue is "0.034" (1234 % 100 = 34, padded to two digits).
RecordRowTexts sampleRow(int n) {
    RecordRowTexts t;
    t.aTime = QStringLiteral("2026-12-13 09:10:40");
    t.aMMode = QStringLiteral("Cp");
    t.aMValue = QString::number(2000 + n % 900);
    t.aMUnit = QStringLiteral("uF");
    t.aSMode = QStringLiteral("D");
    t.aSValue = QStringLiteral("0.0%1").arg(n % 100, 2, 10, QChar(u'0'));
    t.aFreq = QStringLiteral("120Hz");
    return t;
}

// The large number passed to appendReadingJson grows by 500 with each n, so consecutive payloads
// differ there as well as in the row.
std::string samplePayload(int n) {
    const RecordRowTexts row = sampleRow(n);
    std::string out;
    appendReadingJson(out, {n, QStringLiteral("2026-12-13T09:10:40+01:00-4242"),
                            1797149440125 + n * 500LL, 3600, &row, false});
    return out;
}

// Every publisher here talks to the broker over loopback on the broker's own port. The topic
// prefix matches the subscription "bench/m1/reading" used by the latency benchmark.
ReadingPublisher::Settings publisherSettings(const MosquittoBroker& broker, const QString& spool) {
    ReadingPublisher::Settings s;
    s.mqtt.url = broker.url();
    s.mqtt.host = QStringLiteral("127.0.0.1");
    s.mqtt.port = broker.port();
    s.mqtt.topicPrefix = QStringLiteral("bench/m1");
    s.mqtt.spoolDir = spool;
    // The shift is done in 64 bits: 4 << 30 as an int would overflow, while here it gives
    // 4294967296 bytes (4 GiB).
    s.mqtt.spoolLimit = qint64(4) << 30;
    s.meterId = QStringLiteral("SIM0001");
    return s;
}

// The spool's share of a reading on the recording thread: CRC and one write to the file.
void BM_SpoolAppend(benchmark::State& state) {
    QTemporaryDir dir;
    ReadingSpool spool;
    QString error;
    spool.open(dir.path(), 0, &error);
    // The record is built once, with recordHeaderSize zero bytes ahead of the payload, so the loop
    // times only append.
    std::string framed(ReadingSpool::recordHeaderSize, '\0');
    framed += samplePayload(7);
    for (auto _ : state) {
        benchmark::DoNotOptimize(spool.append(framed));
    }
    // Reports the header plus the payload, the bytes each append hands the spool.
    state.counters["bytes/reading"] = static_cast<double>(framed.size());
}
BENCHMARK(BM_SpoolAppend)->Iterations(200000)->Unit(benchmark::kMicrosecond);

// The checksum alone, its part of the above.
void BM_SpoolCrc(benchmark::State& state) {
    const std::string payload = samplePayload(7);
    for (auto _ : state) {
        benchmark::DoNotOptimize(spoolCrc32(payload.data(), static_cast<qsizetype>(payload.size())));
    }
}
BENCHMARK(BM_SpoolCrc)->Unit(benchmark::kMicrosecond);

// The whole of ReadingPublisher::add on the recording thread, with the broker connected:
// the JSON object, the spool's write and waking the worker.
void BM_PublisherAdd(benchmark::State& state) {
    app();
    MosquittoBroker broker;
    broker.start();
    QTemporaryDir spool;
    ReadingPublisher publisher(publisherSettings(broker, spool.path()));
    QString error;
    publisher.start(&error);
    // Waits until the publisher reports being connected, bounded by 20000, so the loop measures
    // add on the connected path.
    waitFor([&] { return publisher.isConnected(); }, 20000);
    const RecordRowTexts row = sampleRow(3);
    // The time is read once outside the loop, so reading the clock is not part of what is
    // measured.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    qint64 seq = 0;
    for (auto _ : state) {
        publisher.add(++seq, now, row, false);
    }
    publisher.finish();
}
BENCHMARK(BM_PublisherAdd)->Iterations(100000)->Unit(benchmark::kMicrosecond);

// One reading at a time, as the meter sends them: from add() to the subscriber's callback.
void BM_ReadingToSubscriberLatency(benchmark::State& state) {
    app();
    MosquittoBroker broker;
    broker.start();
    Subscriber sub(broker.port(), "bench/m1/reading");
    sub.waitSubscribed();
    std::mutex mutex;
    std::condition_variable arrived;
    size_t count = 0;
    // Counts arrivals under the mutex and wakes the waiting loop; the loop reads count only under
    // the same mutex.
    sub.onMessage = [&](const Message&) {
        std::lock_guard lock(mutex);
        ++count;
        arrived.notify_all();
    };
    QTemporaryDir spool;
    ReadingPublisher publisher(publisherSettings(broker, spool.path()));
    QString error;
    publisher.start(&error);
    waitFor([&] { return publisher.isConnected(); }, 20000);
    const RecordRowTexts row = sampleRow(3);
    std::vector<double> micros;
    qint64 seq = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        publisher.add(++seq, QDateTime::currentMSecsSinceEpoch(), row, false);
        std::unique_lock lock(mutex);
        // Waits until the message count reaches seq, i.e. until this reading has arrived: the
        // third add waits for three messages. After 5 s it gives up and the time still counts.
        arrived.wait_for(lock, std::chrono::seconds(5), [&] { return count >= size_t(seq); });
        const auto t1 = std::chrono::steady_clock::now();
        lock.unlock();
        micros.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        // The measured span is reported by hand because the registration below sets UseManualTime.
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    std::sort(micros.begin(), micros.end());
    // Takes the element at floor(q · size), clamped to the last one, and converts µs to ms. With
    // 2000 samples, p50 is element 1000 and p99 is element 1980.
    const auto at = [&](double q) {
        return micros[std::min(micros.size() - 1, static_cast<size_t>(q * micros.size()))] / 1000;
    };
    state.counters["p50_ms"] = at(0.50);
    state.counters["p99_ms"] = at(0.99);
    state.counters["max_ms"] = micros.back() / 1000;
    publisher.finish();
}
BENCHMARK(BM_ReadingToSubscriberLatency)->Iterations(2000)->UseManualTime()->Unit(benchmark::kMillisecond);

// 10^5 readings spooled during an outage, then the broker is there: how fast they go out.
void BM_ReplaySpooled(benchmark::State& state) {
    app();
    const int readings = 100000;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir spoolDir;
        {
            ReadingSpool spool;
            QString error;
            spool.open(spoolDir.path(), 0, &error);
            for (int n = 1; n <= readings; ++n) {
                spool.appendPayload(samplePayload(n));
            }
            spool.sync();
        }
        // The broker and publisher are made only after the spool is full, so all 100000 readings
        // wait in the spool when timing resumes.
        MosquittoBroker broker;
        broker.start();
        ReadingPublisher publisher(publisherSettings(broker, spoolDir.path()));
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        QString error;
        publisher.start(&error);
        // Done when nothing is pending, bounded by 120000.
        waitFor([&] { return publisher.pendingCount() == 0; }, 120000);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.PauseTiming();
        // For example, 100000 readings in 2.5 s give 40000 readings/s.
        state.counters["readings/s"] = readings / seconds;
        state.counters["acknowledged"] = static_cast<double>(publisher.acknowledgedCount());
        publisher.finish();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ReplaySpooled)->Iterations(1)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// Connected, nothing to send: the process's CPU time over 10 s, as a share of one core.
void BM_IdleConnectedCpu(benchmark::State& state) {
    app();
    MosquittoBroker broker;
    broker.start();
    QTemporaryDir spool;
    ReadingPublisher publisher(publisherSettings(broker, spool.path()));
    QString error;
    publisher.start(&error);
    waitFor([&] { return publisher.isConnected(); }, 20000);
    // The 500 ms pause keeps the work of connecting out of the idle measurement.
    QThread::msleep(500);
    for (auto _ : state) {
        timespec c0{};
        timespec c1{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &c0);
        const auto t0 = std::chrono::steady_clock::now();
        QThread::sleep(10);
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &c1);
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        // The seconds difference absorbs a negative nanosecond difference. From 1.9 s to 2.1 s: (2
        // − 1) + (0.1e9 − 0.9e9)/1e9 = 0.2 s.
        const double cpu = (c1.tv_sec - c0.tv_sec) + (c1.tv_nsec - c0.tv_nsec) / 1e9;
        // This is a share of one core, so several busy threads could push it past 100.
        state.counters["cpu_percent"] = 100 * cpu / wall;
    }
    publisher.finish();
}
BENCHMARK(BM_IdleConnectedCpu)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

// main does not create the Qt application; each benchmark that needs one calls app().
BENCHMARK_MAIN();
