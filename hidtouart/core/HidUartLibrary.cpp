/*
 * Implements what the C entry points do over one HidTransport. Devices are addressed by index into
 * a fresh, filtered and path-sorted enumeration on each call. An opened device is addressed by a
 * raw-pointer handle that is the key of m_open, which owns a shared_ptr to the Cp2110Device.
 * Enumeration, opening and the table itself are guarded by m_mutex. Every per-device call first
 * takes a shared_ptr copy through find() and then talks to the device outside the lock, so a
 * blocking read on one handle does not stall calls on the others.
 */
#include "HidUartLibrary.h"

#include "SLABHIDtoUART.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace hidtouart {

HidUartLibrary::HidUartLibrary(std::unique_ptr<HidTransport> transport)
    : m_transport(std::move(transport)) {}

// Clearing under the lock drops the table's references; a device still held by a call in flight on
// another thread lives until that call returns its shared_ptr.
HidUartLibrary::~HidUartLibrary() {
    std::lock_guard lock(m_mutex);
    m_open.clear();
}

// n leaves room for the terminator: with a buffer of L bytes, a text of L or more characters keeps
// its first L-1, and an empty text yields just the zero byte.
void copyDeviceString(const std::string& text, char* buffer) {
    const std::size_t n = std::min<std::size_t>(text.size(), HID_UART_DEVICE_STRLEN - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
}

std::optional<std::string> deviceString(const HidDeviceInfo& info, std::uint32_t type) {
    // Upper-case, zero-padded to four digits, e.g. 0x00AB gives "00AB"; eight bytes hold the four
    // digits and the terminator.
    auto hex4 = [](std::uint16_t v) {
        char text[8];
        std::snprintf(text, sizeof text, "%04X", v);
        return std::string(text);
    };
    switch (type) {
    case HID_UART_GET_VID_STR:
        return hex4(info.vendorId);
    case HID_UART_GET_PID_STR:
        return hex4(info.productId);
    case HID_UART_GET_PATH_STR:
        // An unreadable path has no string, which the callers turn into
        // HID_UART_DEVICE_ACCESS_ERROR.
        if (!info.pathReadable) {
            return std::nullopt;
        }
        return info.path;
    case HID_UART_GET_SERIAL_STR:
        return info.serial;
    case HID_UART_GET_MANUFACTURER_STR:
        return info.manufacturer;
    case HID_UART_GET_PRODUCT_STR:
        return info.product;
    // Callers range-check the type first, so this branch only guards direct use.
    default:
        return std::nullopt;
    }
}

std::vector<HidDeviceInfo> HidUartLibrary::devices(std::uint16_t vid, std::uint16_t pid) {
    std::vector<HidDeviceInfo> found;
    // Zero for both IDs means the two default products, queried one after the other, never every
    // HID device.
    if (vid == 0 && pid == 0) {
        for (std::uint16_t p : {cp2110::cp2110ProductId, cp2110::cp2114ProductId}) {
            auto list = m_transport->enumerate(cp2110::siliconVendorId, p);
            found.insert(found.end(), list.begin(), list.end());
        }
    } else {
        found = m_transport->enumerate(vid, pid);
    }
    // A transport may match loosely; only what was asked for is addressed by index.
    std::erase_if(found, [&](const HidDeviceInfo& d) {
        // Against the defaults: a device must carry the vendor ID and one of the two product IDs.
        if (vid == 0 && pid == 0) {
            return d.vendorId != cp2110::siliconVendorId ||
                   (d.productId != cp2110::cp2110ProductId &&
                    d.productId != cp2110::cp2114ProductId);
        }
        // Otherwise a zero field is a wildcard, e.g. vid 0 with pid P keeps any vendor's product
        // P, while a non-zero field must match exactly.
        return (vid != 0 && d.vendorId != vid) || (pid != 0 && d.productId != pid);
    });
    // Sorting by path keeps indexes the same across calls while the set of devices is unchanged;
    // stable_sort keeps enumeration order for equal paths.
    std::stable_sort(found.begin(), found.end(),
                     [](const HidDeviceInfo& a, const HidDeviceInfo& b) { return a.path < b.path; });
    return found;
}

int HidUartLibrary::getNumDevices(std::uint32_t* count, std::uint16_t vid, std::uint16_t pid) {
    if (!count) {
        return HID_UART_INVALID_PARAMETER;
    }
    // Enumeration runs under the mutex, as m_mutex also guards the transport's enumeration.
    std::lock_guard lock(m_mutex);
    *count = static_cast<std::uint32_t>(devices(vid, pid).size());
    return HID_UART_SUCCESS;
}

int HidUartLibrary::getString(std::uint32_t index, std::uint16_t vid, std::uint16_t pid,
                              char* text, std::uint32_t type) {
    // The type is checked before any enumeration, so a bad type fails even when no device exists.
    if (!text || type < HID_UART_GET_VID_STR || type > HID_UART_GET_PRODUCT_STR) {
        return HID_UART_INVALID_PARAMETER;
    }
    std::optional<std::string> value;
    {
        std::lock_guard lock(m_mutex);
        const auto list = devices(vid, pid);
        // The index refers to the enumeration of this call, so it can point at another device if
        // devices came or went since HidUart_GetNumDevices.
        if (index >= list.size()) {
            return HID_UART_DEVICE_NOT_FOUND;
        }
        value = deviceString(list[index], type);
    }
    if (!value) {
        return HID_UART_DEVICE_ACCESS_ERROR;
    }
    // The copy into the caller's buffer runs after the lock is released, from the local value.
    copyDeviceString(*value, text);
    return HID_UART_SUCCESS;
}

int HidUartLibrary::open(void** handle, std::uint32_t index, std::uint16_t vid,
                         std::uint16_t pid) {
    if (!handle) {
        return HID_UART_INVALID_PARAMETER;
    }
    *handle = nullptr;
    // The lock is held through the transport open and Cp2110Device::open, so concurrent opens run
    // one at a time.
    std::lock_guard lock(m_mutex);
    const auto list = devices(vid, pid);
    if (index >= list.size()) {
        return HID_UART_DEVICE_NOT_FOUND;
    }
    OpenFailure why = OpenFailure::None;
    auto node = m_transport->open(list[index].path, &why);
    if (!node) {
        // The one failure the user can fix: say it apart from the rest.
        return why == OpenFailure::AccessDenied ? HID_UART_DEVICE_ACCESS_ERROR
                                                : HID_UART_DEVICE_IO_FAILED;
    }
    std::unique_ptr<Cp2110Device> device;
    const int status = Cp2110Device::open(std::move(node), list[index], &device);
    // On failure the unique_ptr releases the device, and nothing enters the table.
    if (status != HID_UART_SUCCESS) {
        return status;
    }
    std::shared_ptr<Cp2110Device> shared(std::move(device));
    *handle = shared.get();
    m_open.emplace(shared.get(), std::move(shared));
    return HID_UART_SUCCESS;
}

// Returns a copy of the shared_ptr, so the device outlives the lock and a concurrent close; an
// unknown or null handle gives nullptr.
std::shared_ptr<Cp2110Device> HidUartLibrary::find(void* handle) const {
    std::lock_guard lock(m_mutex);
    const auto it = m_open.find(handle);
    return it == m_open.end() ? nullptr : it->second;
}

int HidUartLibrary::close(void* handle) {
    std::shared_ptr<Cp2110Device> device;
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_open.find(handle);
        if (it == m_open.end()) {
            return HID_UART_INVALID_DEVICE_OBJECT;
        }
        // Taking the handle out of the table first makes later lookups, including a second close,
        // fail, while calls already holding a shared_ptr finish on the device.
        device = std::move(it->second);
        m_open.erase(it);
    }
    // Closing outside the lock keeps the drain-thread join from holding up other handles' calls.
    return device->close();
}

int HidUartLibrary::isOpened(void* handle, std::int32_t* opened) {
    if (!opened) {
        return HID_UART_INVALID_PARAMETER;
    }
    const auto device = find(handle);
    *opened = device && device->isOpen() ? 1 : 0;
    return device ? HID_UART_SUCCESS : HID_UART_INVALID_DEVICE_OBJECT;
}

int HidUartLibrary::getOpenedString(void* handle, char* text, std::uint32_t type) {
    if (!text || type < HID_UART_GET_VID_STR || type > HID_UART_GET_PRODUCT_STR) {
        return HID_UART_INVALID_PARAMETER;
    }
    const auto device = find(handle);
    if (!device) {
        return HID_UART_INVALID_DEVICE_OBJECT;
    }
    // Taken at open: answers even while a read waits, and after the device is pulled.
    const auto value = deviceString(device->info(), type);
    if (!value) {
        return HID_UART_DEVICE_ACCESS_ERROR;
    }
    copyDeviceString(*value, text);
    return HID_UART_SUCCESS;
}

int HidUartLibrary::getPartNumber(void* handle, std::uint8_t* part, std::uint8_t* version) {
    if (!part || !version) {
        return HID_UART_INVALID_PARAMETER;
    }
    const auto device = find(handle);
    if (!device) {
        return HID_UART_INVALID_DEVICE_OBJECT;
    }
    cp2110::Version v;
    const int status = device->partNumber(&v);
    *part = v.partNumber;
    *version = v.deviceVersion;
    return status;
}

int HidUartLibrary::setUartConfig(void* handle, std::uint32_t baud, std::uint8_t dataBits,
                                  std::uint8_t parity, std::uint8_t stopBits, std::uint8_t flow) {
    const auto device = find(handle);
    if (!device) {
        return HID_UART_INVALID_DEVICE_OBJECT;
    }
    // The brace order follows UartConfig's fields (baud, parity, flow, data bits, stop bits), not
    // the C argument order; swapping entries would silently mix the byte-sized settings.
    return device->setUartConfig({baud, parity, flow, dataBits, stopBits});
}

int HidUartLibrary::getUartConfig(void* handle, std::uint32_t* baud, std::uint8_t* dataBits,
                                  std::uint8_t* parity, std::uint8_t* stopBits,
                                  std::uint8_t* flow) {
    if (!baud || !dataBits || !parity || !stopBits || !flow) {
        return HID_UART_INVALID_PARAMETER;
    }
    const auto device = find(handle);
    if (!device) {
        return HID_UART_INVALID_DEVICE_OBJECT;
    }
    cp2110::UartConfig c;
    const int status = device->uartConfig(&c);
    // The outputs are touched only on success, so a failed query leaves the caller's values as
    // they were.
    if (status == HID_UART_SUCCESS) {
        *baud = c.baudRate;
        *dataBits = c.dataBits;
        *parity = c.parity;
        *stopBits = c.stopBits;
        *flow = c.flowControl;
    }
    return status;
}

int HidUartLibrary::setTimeouts(void* handle, std::uint32_t readMs, std::uint32_t writeMs) {
    const auto device = find(handle);
    if (!device) {
        return HID_UART_INVALID_DEVICE_OBJECT;
    }
    device->setTimeouts(readMs, writeMs);
    return HID_UART_SUCCESS;
}

int HidUartLibrary::getPinConfig(void* handle, std::uint8_t* pins, std::int32_t* useSuspendValues,
                                 std::uint16_t* suspendValue, std::uint16_t* suspendMode,
                                 std::uint8_t* rs485Level, std::uint8_t* clockDivider) {
    if (!pins || !useSuspendValues || !suspendValue || !suspendMode || !rs485Level ||
        !clockDivider) {
        return HID_UART_INVALID_PARAMETER;
    }
    const auto device = find(handle);
    if (!device) {
        return HID_UART_INVALID_DEVICE_OBJECT;
    }
    cp2110::PinConfig c;
    const int status = device->pinConfig(&c);
    if (status == HID_UART_SUCCESS) {
        // The caller's pin buffer must hold as many bytes as the mode table the chip reports.
        std::copy(c.modes.begin(), c.modes.end(), pins);
        *useSuspendValues = (c.suspendMode & 0x8000) ? 1 : 0;
        *suspendValue = c.suspendLatch;
        *suspendMode = static_cast<std::uint16_t>(c.suspendMode & 0x7FFF);
        *rs485Level = c.rs485Level;
        *clockDivider = c.clockDivider;
    }
    return status;
}

int HidUartLibrary::readLatch(void* handle, std::uint16_t* latch) {
    if (!latch) {
        return HID_UART_INVALID_PARAMETER;
    }
    const auto device = find(handle);
    if (!device) {
        return HID_UART_INVALID_DEVICE_OBJECT;
    }
    return device->readLatch(latch);
}

int HidUartLibrary::read(void* handle, std::uint8_t* buffer, std::uint32_t count,
                         std::uint32_t* read, std::int64_t* arrivalMs) {
    if (!buffer || !read) {
        return HID_UART_INVALID_PARAMETER;
    }
    *read = 0;
    const auto device = find(handle);
    if (!device) {
        return HID_UART_INVALID_DEVICE_OBJECT;
    }
    return device->read(buffer, count, read, arrivalMs);
}

int HidUartLibrary::write(void* handle, const std::uint8_t* buffer, std::uint32_t count,
                          std::uint32_t* written) {
    if (!buffer || !written) {
        return HID_UART_INVALID_PARAMETER;
    }
    *written = 0;
    const auto device = find(handle);
    if (!device) {
        return HID_UART_INVALID_DEVICE_OBJECT;
    }
    return device->write(buffer, count, written);
}

// The number of handles currently in the table; a closed handle no longer counts.
std::size_t HidUartLibrary::openHandles() const {
    std::lock_guard lock(m_mutex);
    return m_open.size();
}

} // namespace hidtouart
