#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <thread>
#include <string>
#include <vector>

namespace hidtouart {

// What enumeration tells about one HID device. A string the device does not give
// (or that cannot be read) is absent.
struct HidDeviceInfo {
    std::string path; // the key to open it by; on Linux the hidraw devnode
    bool pathReadable = true;
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    std::optional<std::string> serial;
    std::optional<std::string> manufacturer;
    std::optional<std::string> product;
};

// One opened HID device. Byte 0 of every report buffer is the report ID and counts
// in the lengths. Callers serialise the report calls themselves; waitForInput,
// reportsOnDemand and interruptRead may run beside them on another thread.
class HidDevice {
public:
    virtual ~HidDevice() = default;

    // data[0] holds the report ID on entry. Returns the bytes received (report ID
    // included) or -1 when the device refused the report or is gone.
    virtual int getFeatureReport(std::uint8_t* data, std::size_t length) = 0;
    // Returns the bytes sent or -1.
    virtual int sendFeatureReport(const std::uint8_t* data, std::size_t length) = 0;
    // One interrupt IN report: the bytes read (report ID first), 0 when none came
    // within timeoutMs (0 = do not wait), -1 on error or when the device is gone.
    // A transport whose time does not run by itself may return 0 at once: callers
    // take a 0 as "the time-out has passed".
    virtual int readReport(std::uint8_t* data, std::size_t length, int timeoutMs) = 0;
    // One interrupt OUT report; the bytes sent or -1.
    virtual int writeReport(const std::uint8_t* data, std::size_t length) = 0;

    // True while reports appear only when the device is asked for them (a simulated
    // bridge whose clock is moved by hand). Such a device never waits in readReport;
    // its reader waits in waitForInput instead, and a read of the library also takes
    // what is queued at once, so moving the clock and then reading sees the bytes.
    virtual bool reportsOnDemand() const { return false; }
    // Ends a readReport waiting on another thread early (it returns 0), so a close
    // need not wait out the time-out; a device that cannot does nothing.
    virtual void interruptRead() {}
    // Waits up to timeoutMs of real time for a reason to ask again (the simulated
    // clock moved); asked only while reportsOnDemand() holds.
    virtual void waitForInput(int timeoutMs) {
        std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
    }
};

// Why a device could not be opened.
enum class OpenFailure {
    None,
    AccessDenied, // the node exists but this user may not open it (no udev rule, no seat)
    Other,        // gone, busy or not a HID device
};

// Finds and opens HID devices.
class HidTransport {
public:
    virtual ~HidTransport() = default;

    // Devices with this vendor and product ID (0 matches any), in a stable order.
    virtual std::vector<HidDeviceInfo> enumerate(std::uint16_t vendorId,
                                                 std::uint16_t productId) = 0;
    // nullptr when the device cannot be opened; why tells the reason when not null.
    virtual std::unique_ptr<HidDevice> open(const std::string& path, OpenFailure* why) = 0;
};

} // namespace hidtouart
