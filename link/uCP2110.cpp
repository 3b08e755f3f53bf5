// TCP2110: creation, destruction, properties and the device list.
#include "uCP2110.h"

#include "ManualResetEvent.h"
#include "ReaderHandOff.h"
#include "UdevDeviceWatcher.h"

#include <cstdio>
#include <cstring>
#include <utility>

namespace {

// Every string the library fills is this long, zero-terminated.
constexpr std::size_t stringLength = HID_UART_DEVICE_STRLEN;

} // namespace

TCP2110::TCP2110(QObject* owner, Options options)
    : QObject(owner), m_watcher(std::move(options.watcher)),
      m_systemError(std::move(options.systemError)),
      m_threadLauncher(std::move(options.threadLauncher)) {
    OnCreate = std::move(options.onCreate);
    // An empty launcher falls back to a plain std::thread and a null watcher to the udev one.
    if (!m_threadLauncher) {
        m_threadLauncher = &TReadThread::launchThread;
    }
    if (!m_watcher) {
        m_watcher = std::make_unique<UdevDeviceWatcher>();
    }
    m_libraryPath = HidUartLoader::pathNextToExecutable(options.libraryFileName);
    // The hand-off is a child of this link on the GUI thread; every batch it carries ends in
    // deliver.
    m_handOff = new ReaderHandOff(
        [this](const std::uint8_t* data, std::uint32_t count, const std::int64_t* arrivalMs) {
            deliver(data, count, arrivalMs);
        },
        this);

    loadLibrary();
    if (!m_lib) {
        return; // no registration, no enumeration, no OnCreate
    }
    // The HID class GUID fills the filter, although the udev watcher ignores it. A failed
    // registration leaves m_registered false, so the destructor does not unregister.
    DeviceInterfaceFilter filter;
    m_lib->GetHidGuid(filter.classGuid.data());
    m_registered = m_watcher->registerNotifications(
        filter, [this](const DeviceNotice& notice) { deviceNotice(notice); });
    enumerateDevices();
    raise(OnCreate, this);
}

// Teardown order: the reader and device go first, then the notices, and m_lib is cleared before
// the library is unloaded, so no entry-point table outlives it.
TCP2110::~TCP2110() {
    if (m_device || m_reader) {
        Disconnect();
    }
    if (m_registered) {
        m_watcher->unregisterNotifications();
        m_registered = false;
    }
    m_deviceList.clear();
    m_lib = nullptr;
    m_loader.unload();
}

// Only Loaded sets m_lib; each failure is reported and leaves it null, which the constructor
// tests.
void TCP2110::loadLibrary() {
    switch (m_loader.load(m_libraryPath)) {
    case HidUartLoader::Result::Loaded:
        m_lib = &m_loader.entryPoints();
        return;
    case HidUartLoader::Result::FileMissing:
        reportSystemError(QStringLiteral("DLL File is not Exists!"));
        return;
    case HidUartLoader::Result::LoadFailed:
        reportSystemError(
            QStringLiteral("Cannot load %1: %2").arg(m_libraryPath, m_loader.errorText()));
        return;
    case HidUartLoader::Result::EntryPointMissing:
        reportSystemError(QStringLiteral("Cannot use %1: it has no entry point %2")
                              .arg(m_libraryPath, m_loader.errorText()));
        return;
    }
}

void TCP2110::reportSystemError(const QString& text) {
    if (m_systemError) {
        m_systemError(text);
    } else {
        std::fprintf(stderr, "%s\n", qPrintable(text));
    }
}

void TCP2110::raise(const TNotifyEvent& event, QObject* sender) {
    if (event) {
        event(sender);
    }
}

// Any status other than success returns false and leaves *out unchanged.
bool TCP2110::deviceString(std::uint32_t index, std::uint32_t type, QString* out) {
    char buffer[stringLength] = {};
    if (m_lib->GetString(index, 0, 0, buffer, type) != HID_UART_SUCCESS) {
        return false;
    }
    buffer[stringLength - 1] = '\0'; // a library that fills the whole buffer is cut
    *out = QString::fromLocal8Bit(buffer);
    return true;
}

bool TCP2110::openedString(std::uint32_t type, QString* out) {
    char buffer[stringLength] = {};
    if (m_lib->GetOpenedString(m_device, buffer, type) != HID_UART_SUCCESS) {
        return false;
    }
    buffer[stringLength - 1] = '\0';
    *out = QString::fromLocal8Bit(buffer);
    return true;
}

// A device whose serial or path cannot be read is left out. With no device listed, DeviceName is
// cleared; otherwise the list is sorted and DeviceName becomes its first usable name.
void TCP2110::enumerateDevices() {
    std::uint32_t count = 0;
    if (m_lib->GetNumDevices(&count, 0, 0) != HID_UART_SUCCESS) {
        return;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        QString serial;
        QString path;
        if (deviceString(i, HID_UART_GET_SERIAL_STR, &serial) &&
            deviceString(i, HID_UART_GET_PATH_STR, &path)) {
            m_deviceList.add(serial, path);
        }
    }
    if (m_deviceList.isEmpty()) {
        m_deviceName.clear();
        return;
    }
    m_deviceList.sort();
    m_deviceName = m_deviceList.firstUsableName();
}

// OnDeviceChange is raised for every notice, plain changes included, after any arrival or removal
// work.
void TCP2110::deviceNotice(const DeviceNotice& notice) {
    if (notice.kind == DeviceNotice::Kind::Arrival) {
        arrival(notice.path);
    } else if (notice.kind == DeviceNotice::Kind::Removal) {
        removal(notice.path);
    }
    raise(OnDeviceChange, this);
}

// OnArrival is raised once for each listed device whose path equals the notice's, ignoring case. A
// serial already in the list is not added again, so its entry keeps its earlier path.
void TCP2110::arrival(const QString& path) {
    std::uint32_t count = 0;
    if (m_lib->GetNumDevices(&count, 0, 0) != HID_UART_SUCCESS) {
        return;
    }
    // Every device present is visited, so entries missing for any reason come back.
    for (std::uint32_t i = 0; i < count; ++i) {
        QString devicePath;
        if (!deviceString(i, HID_UART_GET_PATH_STR, &devicePath)) {
            continue;
        }
        if (devicePath.compare(path, Qt::CaseInsensitive) == 0) {
            raise(OnArrival, this);
        }
        QString serial;
        if (!deviceString(i, HID_UART_GET_SERIAL_STR, &serial) ||
            !deviceString(i, HID_UART_GET_PATH_STR, &devicePath)) {
            continue;
        }
        if (!m_deviceList.containsName(serial)) {
            m_deviceList.add(serial, devicePath);
        }
    }
    m_deviceList.sort();
}

// The entry is removed by its path; OnRemoval is raised before Disconnect, so its handler still
// sees the link connected.
void TCP2110::removal(const QString& path) {
    m_deviceList.removeFirstWithValue(path);
    // Asked with the current handle, which is null when nothing is open.
    QString openPath;
    if (openedString(HID_UART_GET_PATH_STR, &openPath) &&
        openPath.compare(path, Qt::CaseInsensitive) == 0) {
        raise(OnRemoval, this);
        Disconnect();
    }
}

void TCP2110::setReadTimeInterval(std::uint32_t ms) {
    if (ms == m_readTimeInterval) {
        return;
    }
    // The reader reads the atomic at its next poll. Because an equal value returns early,
    // assigning 100 at start leaves the pause at 70.
    m_readTimeInterval = ms;
    m_pollPauseMs.store(ms);
}

// The discard flag is set only on a change from paused to running; a repeated false, or any call
// while disconnected, sets nothing.
void TCP2110::setReadPause(bool value) {
    if (!m_connected) {
        return;
    }
    if (m_readPause && !value) {
        m_discardStale.store(true); // before the reader may run again
    }
    m_readPause = value;
    m_readerPaused.store(value);
}

// Runs on the GUI thread for each batch while the reader waits for the ready event.
void TCP2110::deliver(const std::uint8_t* data, std::uint32_t count,
                      const std::int64_t* arrivalMs) {
    // Set again after the handler, also when it throws; a handler that disconnected
    // has released the event already.
    struct SetReady {
        TCP2110* self;
        ~SetReady() {
            if (self->m_ready) {
                self->m_ready->set();
            }
        }
    } setReady{this};
    const std::int64_t* outer = std::exchange(m_receiveTimes, arrivalMs);
    // Restore is destroyed before SetReady, so the previous receive times are back before the
    // reader may hand over the next batch.
    struct Restore {
        TCP2110* self;
        const std::int64_t* times;
        ~Restore() { self->m_receiveTimes = times; }
    } restore{this, outer};
    if (OnReceiveData) {
        OnReceiveData(this, data, count);
    }
}
