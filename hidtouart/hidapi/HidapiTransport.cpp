/*
 * Reaches real bridges through hidapi. The transport initialises hidapi once, lists devices sorted
 * by path with their wide strings converted to UTF-8, and opens a path into an HidapiDevice whose
 * report calls go straight to hidapi and return its results. HidHandle and EnumerationFree tie
 * hid_close and hid_free_enumeration to scope, so no return path leaks. When hid_init failed,
 * enumerate returns an empty list and open fails with Other.
 */
#include "HidapiTransport.h"

#include <hidapi/hidapi.h>

#include <algorithm>
#include <cerrno>

#include <unistd.h>

namespace hidtouart {

namespace {

struct HidCloser {
    void operator()(hid_device* d) const { hid_close(d); }
};
using HidHandle = std::unique_ptr<hid_device, HidCloser>;

struct EnumerationFree {
    void operator()(hid_device_info* list) const { hid_free_enumeration(list); }
};

class HidapiDevice : public HidDevice {
public:
    explicit HidapiDevice(HidHandle device) : m_device(std::move(device)) {}

    int getFeatureReport(std::uint8_t* data, std::size_t length) override {
        return hid_get_feature_report(m_device.get(), data, length);
    }
    int sendFeatureReport(const std::uint8_t* data, std::size_t length) override {
        return hid_send_feature_report(m_device.get(), data, length);
    }
    int readReport(std::uint8_t* data, std::size_t length, int timeoutMs) override {
        return hid_read_timeout(m_device.get(), data, length, timeoutMs);
    }
    int writeReport(const std::uint8_t* data, std::size_t length) override {
        return hid_write(m_device.get(), data, length);
    }

private:
    HidHandle m_device;
};

// Encodes one code point as one to four bytes; for example, U+00E9 gives 0xC3 0xA9.
void appendUtf8(std::string* out, char32_t c) {
    // Surrogate halves and values above U+10FFFF have no UTF-8 form, so they are replaced with
    // U+FFFD.
    if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) {
        c = 0xFFFD;
    }
    if (c < 0x80) {
        out->push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out->push_back(static_cast<char>(0xC0 | (c >> 6)));
        out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out->push_back(static_cast<char>(0xE0 | (c >> 12)));
        out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out->push_back(static_cast<char>(0xF0 | (c >> 18)));
        out->push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

} // namespace

std::optional<std::string> wideToUtf8(const wchar_t* text, std::size_t maxChars) {
    if (!text) {
        return std::nullopt;
    }
    std::string out;
    // The loop stops at the terminator or after maxChars characters, whichever comes first, so an
    // unterminated string is never read beyond that limit.
    for (std::size_t i = 0; i < maxChars && text[i] != L'\0'; ++i) {
        appendUtf8(&out, static_cast<char32_t>(text[i]));
    }
    return out;
}

// hid_init returns 0 on success, and the destructor calls hid_exit only in that case.
HidapiTransport::HidapiTransport() : m_initialised(hid_init() == 0) {}

HidapiTransport::~HidapiTransport() {
    if (m_initialised) {
        hid_exit();
    }
}

std::vector<HidDeviceInfo> HidapiTransport::enumerate(std::uint16_t vendorId,
                                                      std::uint16_t productId) {
    std::vector<HidDeviceInfo> list;
    if (!m_initialised) {
        return list;
    }
    std::unique_ptr<hid_device_info, EnumerationFree> found(hid_enumerate(vendorId, productId));
    for (const hid_device_info* d = found.get(); d; d = d->next) {
        if (!d->path) {
            continue;
        }
        HidDeviceInfo info;
        info.path = d->path;
        info.vendorId = d->vendor_id;
        info.productId = d->product_id;
        info.serial = wideToUtf8(d->serial_number);
        info.manufacturer = wideToUtf8(d->manufacturer_string);
        info.product = wideToUtf8(d->product_string);
        list.push_back(std::move(info));
    }
    // Sorting by path gives the same set of devices the same device numbers on every call.
    std::sort(list.begin(), list.end(),
              [](const HidDeviceInfo& a, const HidDeviceInfo& b) { return a.path < b.path; });
    return list;
}

OpenFailure openFailureOf(const std::string& path) {
    // errno is read only when access failed; any other cause, such as a missing node, counts as
    // Other.
    if (::access(path.c_str(), R_OK | W_OK) != 0 && (errno == EACCES || errno == EPERM)) {
        return OpenFailure::AccessDenied;
    }
    return OpenFailure::Other;
}

std::unique_ptr<HidDevice> HidapiTransport::open(const std::string& path, OpenFailure* why) {
    HidHandle device(m_initialised ? hid_open_path(path.c_str()) : nullptr);
    if (!device) {
        if (why) {
            *why = m_initialised ? openFailureOf(path) : OpenFailure::Other;
        }
        return nullptr;
    }
    return std::make_unique<HidapiDevice>(std::move(device));
}

} // namespace hidtouart
