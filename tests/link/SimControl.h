/*
 * Loads the simulator library by file name and looks up its control entry points into
 * function-pointer members, so a test drives simulated bridges through plain calls. The
 * constructor and the destructor both call reset, so each test starts and ends with the simulator
 * reset. The pointer members are initialised in declaration order after library, which must stay
 * declared first for their lookups to work. advanceDrained pairs advanceClock with queuedReports
 * to move simulated time without overfilling the bridge's report queue.
 */
#pragma once

#include "BuildSpeed.h"
#include "LoadedLibrary.h"
#include "VelorSimControl.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

// The control functions of libslabhidtouart-sim, reset to one bridge "SIM0001".
struct SimControl {
    static constexpr const char* fileName = "libslabhidtouart-sim.so";

    // The body runs after every member initialiser, so reset already holds its looked-up pointer
    // here.
    SimControl() : library(QString::fromLatin1(fileName)) { reset(); }
    ~SimControl() { reset(); }

    std::string devicePath(const char* serial) const {
        // Zero-filled and sized by HID_UART_DEVICE_STRLEN; the returned std::string copies it
        // before the buffer goes out of scope.
        char path[HID_UART_DEVICE_STRLEN] = {};
        library.get<decltype(&VelorSim_DevicePath)>("VelorSim_DevicePath")(serial, path);
        return path;
    }

    LoadedLibrary library;
    decltype(&VelorSim_Reset) reset = library.get<decltype(&VelorSim_Reset)>("VelorSim_Reset");
    decltype(&VelorSim_AddBridge) addBridge =
        library.get<decltype(&VelorSim_AddBridge)>("VelorSim_AddBridge");
    decltype(&VelorSim_PullBridge) pullBridge =
        library.get<decltype(&VelorSim_PullBridge)>("VelorSim_PullBridge");
    decltype(&VelorSim_FailStep) failStep =
        library.get<decltype(&VelorSim_FailStep)>("VelorSim_FailStep");
    decltype(&VelorSim_SetManualClock) setManualClock =
        library.get<decltype(&VelorSim_SetManualClock)>("VelorSim_SetManualClock");
    decltype(&VelorSim_AdvanceClock) advanceClock =
        library.get<decltype(&VelorSim_AdvanceClock)>("VelorSim_AdvanceClock");
    decltype(&VelorSim_SetSource) setSource =
        library.get<decltype(&VelorSim_SetSource)>("VelorSim_SetSource");
    decltype(&VelorSim_FeedBytes) feedBytes =
        library.get<decltype(&VelorSim_FeedBytes)>("VelorSim_FeedBytes");
    decltype(&VelorSim_QueuedReports) queuedReports =
        library.get<decltype(&VelorSim_QueuedReports)>("VelorSim_QueuedReports");
    decltype(&VelorSim_DroppedReports) droppedReports =
        library.get<decltype(&VelorSim_DroppedReports)>("VelorSim_DroppedReports");

    // Moves the manual clock in steps short enough for the bridge's host queue (64
    // reports, about one a millisecond while bytes arrive), each step taken off the
    // queue by the library's drain before the next. False if the drain fell behind.
    bool advanceDrained(const char* serial, std::uint64_t milliseconds) {
        constexpr std::uint64_t stepMs = 40;
        // With 100 ms asked, the steps are 40, 40 and then min(40, 20) = 20.
        for (std::uint64_t done = 0; done < milliseconds; done += stepMs) {
            advanceClock(std::min(stepMs, milliseconds - done));
            const auto until =
                std::chrono::steady_clock::now() + std::chrono::seconds(2 * buildSlowdown);
            while (queuedReports(serial) > 0) {
                if (std::chrono::steady_clock::now() > until) {
                    return false;
                }
                std::this_thread::yield();
            }
        }
        return true;
    }
};
