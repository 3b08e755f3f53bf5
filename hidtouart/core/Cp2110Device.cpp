#include "Cp2110Device.h"

#include "SLABHIDtoUART.h"

#include <algorithm>
#include <array>
#include <chrono>

#if defined(__linux__)
#include <pthread.h>
#endif

namespace hidtouart {

namespace {
using Clock = std::chrono::steady_clock;

// Now, as the stamp of bytes that have just come: milliseconds since the epoch (UTC).
std::int64_t wallClockMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The drain thread carries a name of its own, so the library's threads can be told from
// the program's (and from a sanitizer's). Named by its creator: it has the name as soon
// as the open returns.
void nameDrainThread(std::thread& thread) {
#if defined(__linux__)
    pthread_setname_np(thread.native_handle(), Cp2110Device::drainThreadName);
#else
    (void)thread;
#endif
}

// A device that keeps sending cannot hold the open hostage.
constexpr int maxDrainedReports = 4096;
} // namespace

Cp2110Device::Cp2110Device(std::unique_ptr<HidDevice> device, HidDeviceInfo info)
    : m_device(std::move(device)), m_info(std::move(info)), m_isOpen(m_device != nullptr) {}

Cp2110Device::~Cp2110Device() { close(); }

int Cp2110Device::open(std::unique_ptr<HidDevice> device, const HidDeviceInfo& info,
                       std::unique_ptr<Cp2110Device>* opened, bool drainInBackground) {
    if (!device) {
        return HID_UART_DEVICE_IO_FAILED;
    }
    std::unique_ptr<Cp2110Device> d(new Cp2110Device(std::move(device), info));
    d->m_backgroundDrain = drainInBackground;
    const int status = d->handshake();
    if (status != HID_UART_SUCCESS) {
        d->m_isOpen.store(false);
        d->m_device.reset(); // released without touching the chip again
        return status;
    }
    if (drainInBackground) {
        d->startDrain();
    }
    *opened = std::move(d);
    return HID_UART_SUCCESS;
}

// Version check, line settings set and read back, UART on, both FIFOs purged, and the
// reports already queued on the host drained, so the first read starts clean.
int Cp2110Device::handshake() {
    const auto lock = chipLock();
    cp2110::Version version;
    std::array<std::uint8_t, 3> v{};
    if (int s = getFeature(cp2110::ridVersion, v.data(), v.size()); s != HID_UART_SUCCESS) {
        return s;
    }
    version = *cp2110::parseVersion(v);
    if (version.partNumber != cp2110::cp2110PartNumber &&
        version.partNumber != cp2110::cp2114PartNumber) {
        return HID_UART_DEVICE_NOT_SUPPORTED;
    }
    // The chip forgets its line settings at power-up: the meter's 9600 8-N-1.
    const cp2110::UartConfig line;
    const auto report = cp2110::encodeUartConfig(line);
    if (int s = setFeature(report.data(), report.size()); s != HID_UART_SUCCESS) {
        return s;
    }
    std::array<std::uint8_t, 9> back{};
    if (int s = getFeature(cp2110::ridUartConfig, back.data(), back.size());
        s != HID_UART_SUCCESS) {
        return s;
    }
    if (cp2110::parseUartConfig(back) != line) {
        return HID_UART_DEVICE_IO_FAILED;
    }
    if (int s = setByte(cp2110::ridUartEnable, 1); s != HID_UART_SUCCESS) {
        return s;
    }
    if (int s = setByte(cp2110::ridPurgeFifos, cp2110::purgeBoth); s != HID_UART_SUCCESS) {
        return s;
    }
    discardQueuedInput();
    m_onDemand.store(m_device->reportsOnDemand());
    return HID_UART_SUCCESS;
}

void Cp2110Device::discardQueuedInput() {
    std::array<std::uint8_t, cp2110::maxReportSize> report{};
    for (int i = 0; i < maxDrainedReports; ++i) {
        if (m_device->readReport(report.data(), report.size(), 0) <= 0) {
            break;
        }
    }
    std::lock_guard fifo(m_fifoMutex);
    m_fifo.clear();
}

// ---- the drain ----

std::unique_lock<std::mutex> Cp2110Device::chipLock() const {
    m_chipWaiters.fetch_add(1);
    std::unique_lock lock(m_mutex);
    m_chipWaiters.fetch_sub(1);
    return lock;
}

void Cp2110Device::startDrain() {
    m_stopDrain.store(false);
    m_drain = std::thread([this] { drainLoop(); });
    nameDrainThread(m_drain);
}

void Cp2110Device::stopDrain() {
    if (!m_drain.joinable()) {
        return;
    }
    m_stopDrain.store(true);
    m_device->interruptRead();
    m_drain.join();
}

void Cp2110Device::store(const std::uint8_t* report, int length) {
    std::lock_guard fifo(m_fifoMutex);
    if (length < 0) {
        m_readFailed = true;
    } else {
        // Stamped where the bytes come off the device: their time does not depend on when
        // the program gets round to reading them.
        m_fifo.push(cp2110::uartData(std::span(report, static_cast<std::size_t>(length))),
                    wallClockMs());
    }
    m_fifoChanged.notify_all();
}

void Cp2110Device::drainQueued() {
    std::array<std::uint8_t, cp2110::maxReportSize> report{};
    for (int i = 0; i < maxDrainedReports; ++i) {
        const int got = m_device->readReport(report.data(), report.size(), 0);
        if (got == 0) {
            return;
        }
        store(report.data(), got);
        if (got < 0) {
            return;
        }
    }
}

void Cp2110Device::drainLoop() {
    std::array<std::uint8_t, cp2110::maxReportSize> report{};
    while (!m_stopDrain.load()) {
        // A caller waiting for the chip goes first; it holds the chip for one call.
        while (m_chipWaiters.load() > 0 && !m_stopDrain.load()) {
            std::this_thread::yield();
        }
        bool onDemand = false;
        int got = 0;
        {
            std::lock_guard chip(m_mutex);
            onDemand = m_device->reportsOnDemand();
            m_onDemand.store(onDemand);
            // Stored under the chip lock, so a read that drains by itself keeps the order.
            got = m_device->readReport(report.data(), report.size(), onDemand ? 0 : drainWaitMs);
            if (got != 0) {
                store(report.data(), got);
            }
        }
        if (onDemand && got == 0) {
            m_device->waitForInput(drainWaitMs);
        } else if (got < 0) {
            // A device that is gone fails at once: no busy loop over it.
            std::this_thread::sleep_for(std::chrono::milliseconds(drainWaitMs));
        }
    }
}

bool Cp2110Device::readsItself() const {
    return !m_backgroundDrain || m_onDemand.load();
}

int Cp2110Device::getFeature(std::uint8_t reportId, std::uint8_t* report, std::size_t length) {
    if (!m_device) {
        return HID_UART_INVALID_DEVICE_OBJECT;
    }
    report[0] = reportId;
    const int got = m_device->getFeatureReport(report, length);
    if (got != static_cast<int>(length) || report[0] != reportId) {
        return HID_UART_DEVICE_IO_FAILED;
    }
    return HID_UART_SUCCESS;
}

int Cp2110Device::setFeature(const std::uint8_t* report, std::size_t length) {
    if (!m_device) {
        return HID_UART_INVALID_DEVICE_OBJECT;
    }
    if (m_device->sendFeatureReport(report, length) != static_cast<int>(length)) {
        return HID_UART_DEVICE_IO_FAILED;
    }
    return HID_UART_SUCCESS;
}

int Cp2110Device::setByte(std::uint8_t reportId, std::uint8_t value) {
    const std::array<std::uint8_t, 2> report{reportId, value};
    return setFeature(report.data(), report.size());
}

int Cp2110Device::partNumber(cp2110::Version* version) {
    const auto lock = chipLock();
    std::array<std::uint8_t, 3> v{};
    if (int s = getFeature(cp2110::ridVersion, v.data(), v.size()); s != HID_UART_SUCCESS) {
        return s;
    }
    *version = *cp2110::parseVersion(v);
    if (version->partNumber != cp2110::cp2110PartNumber &&
        version->partNumber != cp2110::cp2114PartNumber) {
        return HID_UART_DEVICE_NOT_SUPPORTED;
    }
    return HID_UART_SUCCESS;
}

int Cp2110Device::setUartConfig(const cp2110::UartConfig& config) {
    if (!cp2110::isValidUartConfig(config)) {
        return HID_UART_INVALID_PARAMETER;
    }
    const auto lock = chipLock();
    const auto report = cp2110::encodeUartConfig(config);
    return setFeature(report.data(), report.size());
}

int Cp2110Device::uartConfig(cp2110::UartConfig* config) {
    const auto lock = chipLock();
    std::array<std::uint8_t, 9> r{};
    if (int s = getFeature(cp2110::ridUartConfig, r.data(), r.size()); s != HID_UART_SUCCESS) {
        return s;
    }
    *config = *cp2110::parseUartConfig(r);
    return HID_UART_SUCCESS;
}

int Cp2110Device::pinConfig(cp2110::PinConfig* config) {
    const auto lock = chipLock();
    cp2110::PinConfigReport r{};
    if (int s = getFeature(cp2110::ridPinConfig, r.data(), r.size()); s != HID_UART_SUCCESS) {
        return s;
    }
    *config = *cp2110::parsePinConfig(r);
    return HID_UART_SUCCESS;
}

int Cp2110Device::readLatch(std::uint16_t* latch) {
    const auto lock = chipLock();
    std::array<std::uint8_t, 3> r{};
    if (int s = getFeature(cp2110::ridGetGpio, r.data(), r.size()); s != HID_UART_SUCCESS) {
        return s;
    }
    *latch = static_cast<std::uint16_t>(r[1] | r[2] << 8);
    return HID_UART_SUCCESS;
}

void Cp2110Device::setTimeouts(std::uint32_t readMs, std::uint32_t writeMs) {
    const auto lock = chipLock();
    m_readTimeoutMs.store(readMs);
    m_writeTimeoutMs = writeMs;
}

int Cp2110Device::read(std::uint8_t* buffer, std::uint32_t count, std::uint32_t* read,
                       std::int64_t* arrivalMs) {
    *read = 0;
    if (count < 1 || count > HID_UART_MAX_READ_SIZE) {
        return HID_UART_INVALID_REQUEST_LENGTH;
    }
    bool waitAllowed = m_readTimeoutMs.load() > 0;
    if (readsItself()) {
        const auto lock = chipLock();
        if (!m_device) {
            return HID_UART_INVALID_DEVICE_OBJECT;
        }
        drainQueued();
        // Nobody fills the FIFO while we wait, and simulated time stands still.
        waitAllowed = false;
    } else if (!m_isOpen.load()) {
        return HID_UART_INVALID_DEVICE_OBJECT;
    }
    const auto deadline = Clock::now() + std::chrono::milliseconds(m_readTimeoutMs.load());
    std::unique_lock fifo(m_fifoMutex);
    for (;;) {
        *read += static_cast<std::uint32_t>(
            m_fifo.pop(buffer + *read, count - *read, arrivalMs ? arrivalMs + *read : nullptr));
        if (*read == count) {
            return HID_UART_SUCCESS;
        }
        // Bytes already gathered are never dropped for an error: they are handed out
        // with 0x12, and the next read meets the error.
        if (m_readFailed) {
            if (*read > 0) {
                return HID_UART_READ_TIMED_OUT;
            }
            m_readFailed = false;
            return HID_UART_READ_ERROR;
        }
        if (!waitAllowed || !m_isOpen.load()) {
            return HID_UART_READ_TIMED_OUT;
        }
        if (m_fifoChanged.wait_until(fifo, deadline) == std::cv_status::timeout) {
            waitAllowed = false; // the time-out passed: one last look at the FIFO
        }
    }
}

int Cp2110Device::write(const std::uint8_t* buffer, std::uint32_t count,
                        std::uint32_t* written) {
    *written = 0;
    if (count < 1 || count > HID_UART_MAX_WRITE_SIZE) {
        return HID_UART_INVALID_REQUEST_LENGTH;
    }
    const auto lock = chipLock();
    if (!m_device) {
        return HID_UART_INVALID_DEVICE_OBJECT;
    }
    std::array<std::uint8_t, cp2110::maxReportSize> report{};
    while (*written < count) {
        const std::uint32_t n =
            std::min<std::uint32_t>(count - *written, cp2110::maxUartDataPerReport);
        report[0] = static_cast<std::uint8_t>(n);
        std::copy_n(buffer + *written, n, report.begin() + 1);
        if (m_device->writeReport(report.data(), n + 1) != static_cast<int>(n + 1)) {
            return HID_UART_WRITE_ERROR;
        }
        *written += n;
    }
    return HID_UART_SUCCESS;
}

int Cp2110Device::closeLocked() {
    if (!m_device) {
        return HID_UART_INVALID_DEVICE_OBJECT;
    }
    m_isOpen.store(false);
    const int status = setByte(cp2110::ridUartEnable, 0);
    m_device.reset();
    std::lock_guard fifo(m_fifoMutex);
    m_fifo.clear();
    m_fifoChanged.notify_all();
    return status;
}

int Cp2110Device::close() {
    stopDrain();
    const auto lock = chipLock();
    return closeLocked();
}

std::size_t Cp2110Device::surplusBytes() const {
    std::lock_guard fifo(m_fifoMutex);
    return m_fifo.size();
}

std::uint64_t Cp2110Device::overwrittenBytes() const {
    std::lock_guard fifo(m_fifoMutex);
    return m_fifo.overwritten();
}

} // namespace hidtouart
