/*
 * Builds the simulated USB bus and the HID transport that reads it. SimBus keeps a mutex-guarded
 * list of bridges; each is a Cp2110Emulator that shares the bus's SimClock and is fed by a
 * LineSource, which makeSource picks from a text. EmulatorTransport never holds the lock while it
 * loops, because it works on the copy that bridges() returns. An opened bridge comes back as an
 * EmulatedDevice, which passes each HID call to the chip under its handle. pull and reset call
 * pull() on a chip before it leaves the list, so devices that callers still hold keep a live chip
 * object.
 */
#include "SimBus.h"

#include "MeterSource.h"
#include "PartsModel.h"

#include <cstdlib>

#include <atomic>

namespace hidtouart {

namespace {

// An open node of an emulated bridge.
class EmulatedDevice : public HidDevice {
public:
    // Holding the chip by shared_ptr keeps it alive after pull or reset erases it from the bus, so
    // the destructor's detach always has an object to call.
    EmulatedDevice(std::shared_ptr<Cp2110Emulator> chip, int handle)
        : m_chip(std::move(chip)), m_handle(handle) {}
    ~EmulatedDevice() override { m_chip->detach(m_handle); }

    int getFeatureReport(std::uint8_t* data, std::size_t length) override {
        return m_chip->getFeature(m_handle, data, length);
    }
    int sendFeatureReport(const std::uint8_t* data, std::size_t length) override {
        return m_chip->sendFeature(m_handle, data, length);
    }
    int readReport(std::uint8_t* data, std::size_t length, int timeoutMs) override {
        // Stamps the simulated time before the read starts, so that waitForInput can tell whether
        // the clock moved since this read looked.
        m_askedAtUs.store(m_chip->clock().nowUs());
        return m_chip->readReport(m_handle, data, length, timeoutMs);
    }
    int writeReport(const std::uint8_t* data, std::size_t length) override {
        return m_chip->writeReport(m_handle, data, length);
    }
    void interruptRead() override { m_chip->interruptRead(m_handle); }
    // Reports arrive on demand exactly when the shared clock is manual, that is, when it moves
    // only through advanceUs.
    bool reportsOnDemand() const override { return m_chip->clock().manual(); }
    // Returns at once when the clock moved since the last readReport looked.
    void waitForInput(int timeoutMs) override {
        // On the real clock the wait ends at once, because its predicate holds whenever the clock
        // is not manual; on a manual clock it blocks until time differs from the stamp or
        // timeoutMs of real time pass.
        m_chip->clock().waitUntilMoved(m_askedAtUs.load(), std::chrono::milliseconds(timeoutMs));
    }

private:
    std::shared_ptr<Cp2110Emulator> m_chip;
    int m_handle;
    // Atomic because readReport and waitForInput may run on different threads; it starts at 0, so
    // before the first read any manual time other than 0 counts as moved.
    std::atomic<std::uint64_t> m_askedAtUs{0};
};

} // namespace

SimBus::SimBus() { reset(); }

// Exact "default" and "none" come first, then a "parts:" prefix, and any other text is taken as a
// capture file path. A plan that does not parse gives nullptr, and callers treat nullptr as an
// unknown source. Both callers hold m_mutex while calling it.
std::unique_ptr<LineSource> SimBus::makeSource(const std::string& source, std::uint32_t seed) {
    const std::uint64_t now = m_clock.nowUs();
    if (source == "default") {
        return std::make_unique<MeterSource>(now, seed);
    }
    if (source == "none") {
        return std::make_unique<SilentSource>();
    }
    if (source.rfind("parts:", 0) == 0) {
        // substr(6) drops the six characters of "parts:", so "parts:1kOhm:5%" hands "1kOhm:5%" to
        // the parser.
        const std::optional<PartsPlan> plan = parsePartsPlan(source.substr(6));
        return plan ? std::make_unique<PartsSource>(*plan, now) : nullptr;
    }
    return CaptureSource::fromFile(source, now);
}

std::shared_ptr<Cp2110Emulator> SimBus::addBridge(const std::string& serial,
                                                  std::uint16_t productId,
                                                  std::uint16_t vendorId) {
    std::lock_guard lock(m_mutex);
    // The seed is the node number this bridge is about to take plus one: the first bridge gets 1
    // and the second gets 2.
    const auto seed = static_cast<std::uint32_t>(m_nextNode + 1);
    // VELOR_SIM_SOURCE names what new bridges are fed by ("parts:100nF:5%"), so a
    // program that loads this library plays a sorting session without code of its own.
    const char* chosen = std::getenv("VELOR_SIM_SOURCE");
    // An unset variable, or one that names no known source, leaves source null, and the default
    // scenario is used instead.
    std::unique_ptr<LineSource> source = chosen ? makeSource(chosen, seed) : nullptr;
    auto chip = std::make_shared<Cp2110Emulator>(&m_clock, serial, productId,
                                                 source ? std::move(source)
                                                        : makeSource("default", seed));
    // The counter is read before it is incremented, giving /sim/hidraw0, then /sim/hidraw1 and so
    // on; reset() never rewinds it.
    m_bridges.push_back({"/sim/hidraw" + std::to_string(m_nextNode++), vendorId, chip});
    return chip;
}

std::shared_ptr<Cp2110Emulator> SimBus::bridge(const std::string& serial) const {
    std::lock_guard lock(m_mutex);
    // A linear search in plug order, so when serials repeat the earlier bridge hides the later
    // one.
    for (const auto& b : m_bridges) {
        if (b.chip->serial() == serial) {
            return b.chip;
        }
    }
    return nullptr;
}

std::string SimBus::pathOf(const std::string& serial) const {
    std::lock_guard lock(m_mutex);
    for (const auto& b : m_bridges) {
        if (b.chip->serial() == serial) {
            return b.path;
        }
    }
    // The empty string stands for "no such serial"; VelorSim_DevicePath relies on it.
    return {};
}

bool SimBus::pull(const std::string& serial) {
    std::lock_guard lock(m_mutex);
    for (auto it = m_bridges.begin(); it != m_bridges.end(); ++it) {
        if (it->chip->serial() == serial) {
            // The chip is told it was pulled before it is erased, so devices that still share it
            // see the removal.
            it->chip->pull();
            m_bridges.erase(it);
            return true;
        }
    }
    return false;
}

void SimBus::reset() {
    {
        std::lock_guard lock(m_mutex);
        for (auto& b : m_bridges) {
            b.chip->pull();
        }
        m_bridges.clear();
    }
    m_clock.setManual(false);
    addBridge("SIM0001");
}

bool SimBus::setSource(const std::string& serial, const std::string& source) {
    const auto chip = bridge(serial);
    if (!chip) {
        return false;
    }
    std::unique_ptr<LineSource> line;
    {
        std::lock_guard lock(m_mutex);
        // The source is built under the lock because makeSource is only ever called under it. It
        // gets the seed the next bridge would get.
        line = makeSource(source, static_cast<std::uint32_t>(m_nextNode + 1));
    }
    // For an unknown source the bridge keeps its current source.
    if (!line) {
        return false;
    }
    chip->setSource(std::move(line));
    return true;
}

std::vector<SimBus::Bridge> SimBus::bridges() const {
    std::lock_guard lock(m_mutex);
    return m_bridges;
}

std::vector<HidDeviceInfo> EmulatorTransport::enumerate(std::uint16_t vendorId,
                                                        std::uint16_t productId) {
    std::vector<HidDeviceInfo> list;
    for (const auto& b : m_bus->bridges()) {
        // Zero for vendorId or productId matches any value, and bridges that are no longer present
        // are skipped.
        if ((vendorId != 0 && b.vendorId != vendorId) ||
            (productId != 0 && b.chip->productId() != productId) || !b.chip->present()) {
            continue;
        }
        HidDeviceInfo info;
        info.path = b.path;
        info.vendorId = b.vendorId;
        info.productId = b.chip->productId();
        info.manufacturer = b.chip->manufacturer();
        info.product = b.chip->product();
        // With the Strings fault set, the entry has no serial and its path is marked unreadable.
        if (b.chip->hasFault(SimFault::Strings)) {
            info.pathReadable = false;
        } else {
            info.serial = b.chip->serial();
        }
        list.push_back(std::move(info));
    }
    return list;
}

std::unique_ptr<HidDevice> EmulatorTransport::open(const std::string& path, OpenFailure* why) {
    // Other is also the answer for a path that is not on the bus; the loop stops at the first
    // bridge with that path.
    OpenFailure failure = OpenFailure::Other;
    std::unique_ptr<HidDevice> device;
    for (const auto& b : m_bus->bridges()) {
        if (b.path != path) {
            continue;
        }
        // AccessDenied takes precedence over the Open fault. With the Open fault, or when attach
        // returns a negative handle, no device is made and the failure stays Other.
        if (b.chip->hasFault(SimFault::AccessDenied)) {
            failure = OpenFailure::AccessDenied;
        } else if (!b.chip->hasFault(SimFault::Open)) {
            if (const int handle = b.chip->attach(); handle >= 0) {
                device = std::make_unique<EmulatedDevice>(b.chip, handle);
            }
        }
        break;
    }
    if (why) {
        *why = device ? OpenFailure::None : failure;
    }
    return device;
}

} // namespace hidtouart
