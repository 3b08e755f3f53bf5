#pragma once

#include "ByteFifo.h"
#include "Cp2110Reports.h"
#include "HidTransport.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace hidtouart {

// One opened CP2110: the chip protocol over a HidDevice, and the host-side FIFO that
// holds the received UART bytes until HidUart_Read takes them.
//
// The kernel keeps at most 64 input reports per open device and drops newer ones,
// and the chip sends a report about every millisecond while bytes arrive, so a reader
// that looks only now and then loses data. A drain thread therefore takes every
// report as it comes and moves its bytes into the FIFO (bounded: minutes of the line
// at full rate); read() serves from there.
//
// Threads: the drain thread is the only one that waits on the device. Every call
// that talks to the chip is serialised by one mutex, which the drain thread hands
// over as soon as a caller waits for it; the FIFO has a mutex of its own, so read()
// never waits for the device (but on a device whose reports come only on demand,
// where read() takes them itself). strings() and info() never change after open. close()
// stops and joins the drain thread before the device is released.
class Cp2110Device {
public:
    // Bytes the FIFO holds: about 18 minutes of a 9600-baud line sending without pause.
    static constexpr std::size_t fifoCapacity = 1u << 20;
    // The longest the drain thread waits on the device before it looks at its stop
    // flag again; also the longest a chip call waits for it.
    static constexpr int drainWaitMs = 20;
    // The drain thread's name, as the system lists it.
    static constexpr const char* drainThreadName = "hidtouart-drain";

    // Status codes are those of the C interface (0 success). Without a background
    // drain (fuzzing: one thread, a reproducible order) read() takes the reports.
    static int open(std::unique_ptr<HidDevice> device, const HidDeviceInfo& info,
                    std::unique_ptr<Cp2110Device>* opened, bool drainInBackground = true);
    ~Cp2110Device();

    Cp2110Device(const Cp2110Device&) = delete;
    Cp2110Device& operator=(const Cp2110Device&) = delete;

    const HidDeviceInfo& info() const { return m_info; }

    int partNumber(cp2110::Version* version);
    int setUartConfig(const cp2110::UartConfig& config);
    int uartConfig(cp2110::UartConfig* config);
    int pinConfig(cp2110::PinConfig* config);
    int readLatch(std::uint16_t* latch);
    void setTimeouts(std::uint32_t readMs, std::uint32_t writeMs);
    // Status 0 when count bytes were read; 0x12 with the partial count (maybe 0) once
    // the read time-out has passed; 0x10 on a read error with nothing gathered.
    // arrivalMs, when given, gets each byte's arrival time (ms since the epoch, UTC).
    int read(std::uint8_t* buffer, std::uint32_t count, std::uint32_t* read,
             std::int64_t* arrivalMs = nullptr);
    int write(const std::uint8_t* buffer, std::uint32_t count, std::uint32_t* written);
    // Stops the drain, disables the UART and releases the device; 0 when the UART
    // was disabled.
    int close();
    bool isOpen() const { return m_isOpen.load(); }

    std::size_t surplusBytes() const;
    // Bytes the FIFO let go because nobody read them in time.
    std::uint64_t overwrittenBytes() const;
    bool draining() const { return m_drain.joinable(); }

private:
    Cp2110Device(std::unique_ptr<HidDevice> device, HidDeviceInfo info);
    int handshake();
    int getFeature(std::uint8_t reportId, std::uint8_t* report, std::size_t length);
    int setFeature(const std::uint8_t* report, std::size_t length);
    int setByte(std::uint8_t reportId, std::uint8_t value);
    void discardQueuedInput();
    int closeLocked();

    // The device's mutex for a caller other than the drain thread.
    std::unique_lock<std::mutex> chipLock() const;
    void startDrain();
    void stopDrain();
    void drainLoop();
    // With the chip lock held: what the device has queued now goes into the FIFO.
    void drainQueued();
    // With the chip lock held: one report's bytes into the FIFO, or a failed read.
    void store(const std::uint8_t* report, int length);
    bool readsItself() const;

    mutable std::mutex m_mutex; // the chip calls, one at a time
    mutable std::atomic<int> m_chipWaiters{0};
    std::unique_ptr<HidDevice> m_device;
    const HidDeviceInfo m_info;
    std::atomic<bool> m_isOpen{false};
    std::atomic<std::uint32_t> m_readTimeoutMs{0};
    std::uint32_t m_writeTimeoutMs = 1000;

    mutable std::mutex m_fifoMutex;
    std::condition_variable m_fifoChanged;
    ByteFifo m_fifo{fifoCapacity};
    bool m_readFailed = false; // a report read failed since read() last said so

    bool m_backgroundDrain = true;
    // The device's reportsOnDemand() as the drain thread last saw it, so that read()
    // need not wait for the chip to learn it.
    std::atomic<bool> m_onDemand{false};
    std::atomic<bool> m_stopDrain{false};
    std::thread m_drain;
};

} // namespace hidtouart
