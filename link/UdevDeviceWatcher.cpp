/*
 * Turns udev hotplug events on the hidraw and tty subsystems into DeviceNotice calls on the GUI
 * thread. registerNotifications creates a udev context and a netlink monitor filtered to those two
 * subsystems, then watches the monitor's socket with a QSocketNotifier whose activation runs
 * readMonitor. readMonitor takes one device, maps "add" or "remove" with a devnode to an arrival
 * or removal and passes the notice to the handler. unregisterNotifications tears all of this down;
 * it runs at the start of each registration and in the destructor, so at most one monitor is held.
 * The filter argument is ignored.
 */
#include "UdevDeviceWatcher.h"

#include <QSocketNotifier>

#include <libudev.h>

#include <cstring>

void UdevDeviceWatcher::UdevDeleter::operator()(udev* u) const {
    udev_unref(u);
}
void UdevDeviceWatcher::UdevDeleter::operator()(udev_monitor* m) const {
    udev_monitor_unref(m);
}

UdevDeviceWatcher::UdevDeviceWatcher() = default;

UdevDeviceWatcher::~UdevDeviceWatcher() {
    unregisterNotifications();
}

bool UdevDeviceWatcher::registerNotifications(const DeviceInterfaceFilter& filter,
                                              Handler handler) {
    (void)filter;
    // Registering again first drops any earlier monitor, notifier and handler.
    unregisterNotifications();
    m_udev.reset(udev_new());
    if (!m_udev) {
        return false;
    }
    m_monitor.reset(udev_monitor_new_from_netlink(m_udev.get(), "udev"));
    // hidraw for the bridges, tty for the serial ports (USB-serial cables come and go).
    if (!m_monitor ||
        udev_monitor_filter_add_match_subsystem_devtype(m_monitor.get(), "hidraw", nullptr) < 0 ||
        udev_monitor_filter_add_match_subsystem_devtype(m_monitor.get(), "tty", nullptr) < 0 ||
        udev_monitor_enable_receiving(m_monitor.get()) < 0) {
        // Any failed step releases both the monitor and the context, leaving the watcher
        // unregistered with no handler.
        m_monitor.reset();
        m_udev.reset();
        return false;
    }
    m_handler = std::move(handler);
    m_notifier = std::make_unique<QSocketNotifier>(udev_monitor_get_fd(m_monitor.get()),
                                                   QSocketNotifier::Read);
    // The notifier is also the connection's context, so the lambda is disconnected when the
    // notifier is deleted.
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(),
                     [this] { readMonitor(); });
    return true;
}

void UdevDeviceWatcher::unregisterNotifications() {
    if (m_notifier) {
        // Possibly called from inside the notifier's own signal: delete it later.
        m_notifier->setEnabled(false);
        m_notifier.release()->deleteLater();
    }
    // The notifier is disabled before the monitor whose socket it watches is released.
    m_monitor.reset();
    m_udev.reset();
    m_handler = nullptr;
}

void UdevDeviceWatcher::readMonitor() {
    // Takes one device per wake-up; the notifier fires again while more are queued.
    udev_device* device = udev_monitor_receive_device(m_monitor.get());
    if (!device) {
        return;
    }
    // Any other action, or a missing action or devnode, leaves the notice default-constructed, and
    // the handler still receives it.
    DeviceNotice notice;
    const char* action = udev_device_get_action(device);
    const char* node = udev_device_get_devnode(device);
    if (action && node && std::strcmp(action, "add") == 0) {
        notice = {DeviceNotice::Kind::Arrival, QString::fromLocal8Bit(node)};
    } else if (action && node && std::strcmp(action, "remove") == 0) {
        notice = {DeviceNotice::Kind::Removal, QString::fromLocal8Bit(node)};
    }
    // The device is released before the handler runs, so nothing of this call is used after a
    // handler that unregisters.
    udev_device_unref(device);
    if (m_handler) {
        const Handler handler = m_handler; // the handler may unregister
        handler(notice);
    }
}
