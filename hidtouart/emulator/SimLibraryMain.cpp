// libslabhidtouart-sim: the HID-to-UART library over emulated bridges, and the control
// functions that tests, benchmarks and the demo use to plug, pull and break them.
#include "LibraryInstance.h"
#include "SimBus.h"
#include "VelorSimControl.h"

namespace {

// The bus is declared first so it is constructed before, and destroyed after, the library, whose
// transport holds a raw pointer to it.
struct SimLibrary {
    hidtouart::SimBus bus;
    hidtouart::HidUartLibrary library{std::make_unique<hidtouart::EmulatorTransport>(&bus)};
};

// A function-local static is built on first use with thread-safe initialisation, so every exported
// function shares one bus and one library.
SimLibrary& sim() {
    static SimLibrary instance;
    return instance;
}

} // namespace

hidtouart::HidUartLibrary& loadedHidUartLibrary() { return sim().library; }

extern "C" {

HID_UART_API int HID_UART_CALL VelorSim_Reset(void) {
    sim().bus.reset();
    return 0;
}

HID_UART_API int HID_UART_CALL VelorSim_AddBridge(const char* serial) {
    if (!serial) {
        return HID_UART_INVALID_PARAMETER;
    }
    sim().bus.addBridge(serial);
    return 0;
}

HID_UART_API int HID_UART_CALL VelorSim_PullBridge(const char* serial) {
    if (!serial) {
        return HID_UART_INVALID_PARAMETER;
    }
    return sim().bus.pull(serial) ? 0 : HID_UART_DEVICE_NOT_FOUND;
}

HID_UART_API int HID_UART_CALL VelorSim_FailStep(const char* serial, int step) {
    // The step must lie within the VELOR_SIM_FAIL_ range. NONE clears every fault, and any other
    // value is cast straight to SimFault, so the two sets of numbers must stay equal.
    if (!serial || step < VELOR_SIM_FAIL_NONE || step > VELOR_SIM_FAIL_ACCESS) {
        return HID_UART_INVALID_PARAMETER;
    }
    const auto chip = sim().bus.bridge(serial);
    if (!chip) {
        return HID_UART_DEVICE_NOT_FOUND;
    }
    if (step == VELOR_SIM_FAIL_NONE) {
        chip->clearFaults();
    } else {
        chip->setFault(static_cast<hidtouart::SimFault>(step), true);
    }
    return 0;
}

HID_UART_API int HID_UART_CALL VelorSim_SetManualClock(int manual) {
    sim().bus.clock().setManual(manual != 0);
    return 0;
}

HID_UART_API int HID_UART_CALL VelorSim_AdvanceClock(uint64_t milliseconds) {
    if (!sim().bus.clock().manual()) {
        return HID_UART_INVALID_PARAMETER; // real time cannot be pushed
    }
    // Milliseconds become microseconds, so 1500 advances the clock by 1500000 µs.
    sim().bus.clock().advanceUs(milliseconds * 1000);
    return 0;
}

HID_UART_API int HID_UART_CALL VelorSim_SetSource(const char* serial, const char* source) {
    if (!serial || !source) {
        return HID_UART_INVALID_PARAMETER;
    }
    // Checking the bridge first separates an unknown serial (DEVICE_NOT_FOUND) from an unknown
    // source (INVALID_PARAMETER), since setSource reports both as false.
    if (!sim().bus.bridge(serial)) {
        return HID_UART_DEVICE_NOT_FOUND;
    }
    return sim().bus.setSource(serial, source) ? 0 : HID_UART_INVALID_PARAMETER;
}

HID_UART_API int HID_UART_CALL VelorSim_FeedBytes(const char* serial, const uint8_t* data,
                                                  uint32_t length) {
    // A null data pointer is accepted only with a length of 0.
    if (!serial || (!data && length > 0)) {
        return HID_UART_INVALID_PARAMETER;
    }
    const auto chip = sim().bus.bridge(serial);
    if (!chip) {
        return HID_UART_DEVICE_NOT_FOUND;
    }
    chip->feed(data, length);
    return 0;
}

HID_UART_API int HID_UART_CALL VelorSim_QueuedReports(const char* serial) {
    const auto chip = serial ? sim().bus.bridge(serial) : nullptr;
    // -1 stands for a null or unknown serial, since a queue length is never negative.
    return chip ? static_cast<int>(chip->queuedReports()) : -1;
}

HID_UART_API int64_t HID_UART_CALL VelorSim_DroppedReports(const char* serial) {
    const auto chip = serial ? sim().bus.bridge(serial) : nullptr;
    return chip ? static_cast<int64_t>(chip->droppedReports()) : -1;
}

HID_UART_API int HID_UART_CALL VelorSim_DevicePath(const char* serial, char* path) {
    if (!serial || !path) {
        return HID_UART_INVALID_PARAMETER;
    }
    const std::string p = sim().bus.pathOf(serial);
    if (p.empty()) {
        return HID_UART_DEVICE_NOT_FOUND;
    }
    // path is the caller's buffer; the header gives HID_UART_DEVICE_STRLEN as the size of every
    // string buffer.
    hidtouart::copyDeviceString(p, path);
    return 0;
}

} // extern "C"
