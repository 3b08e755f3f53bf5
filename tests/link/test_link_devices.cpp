// The device list of the USB link: enumeration at creation, the device name chosen,
// and the arrival, removal and change notices with the order of their events.
#include "DeviceChoice.h"
#include "LinkProbe.h"
#include "ScriptedControl.h"
#include "UdevDeviceWatcher.h"

#include <gtest/gtest.h>

namespace {

using Strings = std::vector<std::string>;

QStringList qs(std::initializer_list<const char*> items) {
    QStringList out;
    for (const char* i : items) {
        out << QString::fromUtf8(i);
    }
    return out;
}

// Fixture for the link's device list. Each test scripts its devices on script before calling
// create, because the link enumerates them when it is built; a device added later is seen only
// through a watcher notice.
class LinkDevices : public ::testing::Test {
protected:
    // The link is given ScriptedControl::fileName, so it reads the devices and statuses that this
    // fixture's script holds.
    std::unique_ptr<TestLink> create() {
        return std::make_unique<TestLink>(ScriptedControl::fileName);
    }
    ScriptedControl script;
};

} // namespace

// The devices are added as B1 then A7, but the list is sorted by serial with entries of the form
// serial=path. The name is the first entry's serial, and enumeration raises no messages.
TEST_F(LinkDevices, CreationListsSortedBridgesAndNamesTheFirst) {
    script.addDevice("B1", "/dev/hidraw3");
    script.addDevice("A7", "/dev/hidraw5");
    const auto t = create();
    EXPECT_EQ(t->link->DeviceList().entries(), qs({"A7=/dev/hidraw5", "B1=/dev/hidraw3"}));
    EXPECT_EQ(t->link->DeviceName(), "A7");
    EXPECT_TRUE(t->messages.empty());
}

TEST_F(LinkDevices, RegistersForTheLibrarysHidGuidBeforeEnumerating) {
    script.addDevice("A", "/dev/hidraw0");
    const auto t = create();
    ASSERT_TRUE(t->watcher->filter().has_value());
    const DeviceInterfaceFilter& f = *t->watcher->filter();
    EXPECT_EQ(f.size, 32u);
    EXPECT_EQ(f.deviceType, 5u);
    EXPECT_EQ(f.reserved, 0u);
    const std::array<std::uint8_t, 16> hid{0xB2, 0x55, 0x1E, 0x4D, 0x6F, 0xF1, 0xCF, 0x11,
                                           0x88, 0xCB, 0x00, 0x11, 0x11, 0x00, 0x00, 0x30};
    EXPECT_EQ(f.classGuid, hid);
    // With one device the library is asked for the GUID, then the count once, then that device's
    // serial before its path.
    EXPECT_EQ(script.callLog(), "GetHidGuid GetNumDevices GetString(serial) GetString(path)");
}

TEST_F(LinkDevices, ABridgeWithoutReadableSerialOrPathIsNotListed) {
    script.addDevice("S1", "/dev/hidraw1");
    script.addDevice("S2", "/dev/hidraw2");
    script.addDevice("S3", "/dev/hidraw3");
    // A serial failure on hidraw1 and a path failure on hidraw2 each keep that device out of the
    // list, which leaves S3 as the only entry and the chosen name.
    script.setStatus("/dev/hidraw1", SCRIPTED_STEP_SERIAL, HID_UART_DEVICE_ACCESS_ERROR);
    script.setStatus("/dev/hidraw2", SCRIPTED_STEP_PATH, HID_UART_DEVICE_ACCESS_ERROR);
    const auto t = create();
    EXPECT_EQ(t->link->DeviceList().entries(), qs({"S3=/dev/hidraw3"}));
    EXPECT_EQ(t->link->DeviceName(), "S3");
    // Neither can be opened by naming it.
    for (const char* name : {"S1", "S2"}) {
        t->link->setDeviceName(QString::fromLatin1(name));
        EXPECT_FALSE(t->link->Connect()) << name;
    }
    // A zero count shows that the refused Connect calls opened no handle.
    EXPECT_EQ(script.openHandles(), 0);
}

// The blank serial " \t" sorts ahead of C9 because a space comes before 'C'. It is still listed,
// giving a count of 2, but it is passed over when the name is chosen.
TEST_F(LinkDevices, DeviceNameSkipsBlankSerialsAndIsEmptyWithoutBridges) {
    {
        script.addDevice(" \t", "/dev/hidraw0");
        script.addDevice("C9", "/dev/hidraw1");
        const auto t = create();
        EXPECT_EQ(t->link->DeviceList().count(), 2);
        EXPECT_EQ(t->link->DeviceName(), "C9");
    }
    // After reset nothing is scripted, so the second link lists no devices and its name is the
    // empty string.
    script.reset();
    const auto empty = create();
    EXPECT_TRUE(empty->link->DeviceList().isEmpty());
    EXPECT_EQ(empty->link->DeviceName(), "");
}

TEST_F(LinkDevices, FailedDeviceCountLeavesTheListEmpty) {
    script.addDevice("A1", "/dev/hidraw0");
    // A failing device count gives an empty list even though A1 is scripted.
    script.setNumDevicesStatus(HID_UART_DEVICE_NOT_FOUND);
    const auto t = create();
    EXPECT_TRUE(t->link->DeviceList().isEmpty());
    EXPECT_EQ(t->link->DeviceName(), "");
}

TEST_F(LinkDevices, ReplugInOtherCaseIsNotListedTwiceButRaisesArrival) {
    script.addDevice("ab12", "/dev/hidraw0");
    const auto t = create();
    script.addDevice("AB12", "/dev/hidraw7");
    t->watcher->arrive("/DEV/HIDRAW7"); // paths compare ignoring case
    // Arrival is raised because the path matched. The list keeps the first entry, ab12, because
    // AB12 differs only in case and is not added beside it.
    EXPECT_EQ(t->probe.log, (Strings{"Arrival", "DeviceChange connected=0"}));
    EXPECT_EQ(t->link->DeviceList().entries(), qs({"ab12=/dev/hidraw0"}));
}

TEST_F(LinkDevices, ArrivalAddsEveryMissingBridgeSortedAndRaisesOncePerMatchingPath) {
    script.addDevice("M2", "/dev/hidraw2");
    const auto t = create();
    script.addDevice("K1", "/dev/hidraw1");
    script.addDevice("Z0", "/dev/hidraw9");
    script.setStatus("/dev/hidraw9", SCRIPTED_STEP_SERIAL, HID_UART_DEVICE_ACCESS_ERROR);
    // A single arrival adds every scripted device that is not yet listed. Here K1 is added and Z0
    // is not, since its serial cannot be read.
    t->watcher->arrive("/dev/hidraw9");
    // Z0's path matched, so OnArrival is raised though its serial cannot be read.
    EXPECT_EQ(t->probe.log, (Strings{"Arrival", "DeviceChange connected=0"}));
    EXPECT_EQ(t->link->DeviceList().entries(), qs({"K1=/dev/hidraw1", "M2=/dev/hidraw2"}));
    // The device name is the owner's to change after a device change.
    EXPECT_EQ(t->link->DeviceName(), "M2");
}

TEST_F(LinkDevices, RemovalOfAnotherDeviceRaisesOnlyDeviceChange) {
    script.addDevice("A1", "/dev/hidraw1");
    script.addDevice("B2", "/dev/hidraw2");
    const auto t = create();
    ASSERT_TRUE(t->link->Connect());
    // The log is cleared so that only the removal's own events are compared.
    t->probe.log.clear();
    script.removeDevice("/dev/hidraw2");
    t->watcher->remove("/dev/hidraw2");
    // Removing a device other than the open one leaves the link connected, so only DeviceChange is
    // raised, with connected=1.
    EXPECT_EQ(t->probe.log, (Strings{"DeviceChange connected=1"}));
    EXPECT_EQ(t->link->DeviceList().entries(), qs({"A1=/dev/hidraw1"}));
    EXPECT_TRUE(t->link->Connected());
    t->link->Disconnect();
}

TEST_F(LinkDevices, RemovalOfTheOpenDeviceDisconnectsBeforeTheDeviceChange) {
    script.addDevice("A1", "/dev/hidraw1");
    const auto t = create();
    ASSERT_TRUE(t->link->Connect());
    t->probe.log.clear();
    script.removeDevice("/dev/hidraw1");
    // Removal is raised while the link is still connected. DeviceChange comes only after the
    // Disconnect, by which time the handle is closed.
    t->watcher->remove("/dev/HIDRAW1");
    EXPECT_EQ(t->probe.log,
              (Strings{"Removal connected=1", "Disconnect", "DeviceChange connected=0"}));
    EXPECT_TRUE(t->link->DeviceList().isEmpty());
    EXPECT_EQ(script.openHandles(), 0);
}

TEST_F(LinkDevices, RemovalWhileNothingIsOpenOnlyDropsTheEntry) {
    script.addDevice("A1", "/dev/hidraw1");
    // Two entries share the serial A1 with different paths. Removal matches by path, so only the
    // hidraw4 entry is dropped.
    script.addDevice("A1", "/dev/hidraw4");
    const auto t = create();
    t->watcher->remove("/dev/hidraw4");
    EXPECT_EQ(t->probe.log, (Strings{"DeviceChange connected=0"}));
    EXPECT_EQ(t->link->DeviceList().entries(), qs({"A1=/dev/hidraw1"}));
}

TEST_F(LinkDevices, OtherDeviceChangesRaiseOnlyDeviceChange) {
    script.addDevice("A1", "/dev/hidraw1");
    const auto t = create();
    // The log is cleared so the check below shows that a plain change makes no call to the
    // library.
    script.clearLog();
    t->watcher->change();
    EXPECT_EQ(t->probe.log, (Strings{"DeviceChange connected=0"}));
    EXPECT_EQ(script.callLog(), ""); // the library is not asked
    EXPECT_EQ(t->link->DeviceList().count(), 1);
}

TEST_F(LinkDevices, DestructionDisconnectsAndClosesTheOpenDevice) {
    script.addDevice("A1", "/dev/hidraw1");
    auto t = create();
    ASSERT_TRUE(t->link->Connect());
    ASSERT_EQ(script.openHandles(), 1);
    t->link->OnDisconnect = nullptr;
    // The link's destructor alone must close the open handle, bringing the count from 1 down to 0.
    t->link.reset();
    EXPECT_EQ(script.openHandles(), 0);
}

TEST(UdevWatcher, RegistersOnTheHidrawMonitorAndUnregistersCleanly) {
    UdevDeviceWatcher watcher;
    // Where the machine has no udev netlink socket (some containers) registration is
    // refused; the link then simply hears of no devices coming and going.
    const bool registered =
        watcher.registerNotifications(DeviceInterfaceFilter{}, [](const DeviceNotice&) {});
    // When registration is refused, the checks are skipped.
    if (registered) {
        pumpFor(50);
        watcher.unregisterNotifications();
        // Registering again after an unregistration works as the first time.
        EXPECT_TRUE(
            watcher.registerNotifications(DeviceInterfaceFilter{}, [](const DeviceNotice&) {}));
    }
    // This is called whether or not registration succeeded, so unregistering twice or without a
    // registration must be harmless.
    watcher.unregisterNotifications();
    pumpFor(10); // the notifier goes with the event loop's deferred deletes
}

// The device a connect uses: a serial port only when it was chosen.
TEST(DeviceChoice, ASerialPortIsSelectedOnlyWhenChosen) {
    // The index counts bridges first and then ports. With A1, b2 and ttyS0, choosing ttyS0 gives
    // 2. With no bridges and no choice, the index is -1 even when ports exist. A chosen bridge
    // that is gone falls back to the first bridge at 0. When a port is chosen, bridge still names
    // the first bridge.
    const struct {
        const char* what;
        QStringList bridges;
        QStringList ports;
        QString chosen;
        int index;
        QString bridge;
    } cases[] = {
        {"no bridge, a port, no choice", {}, {"ttyS0"}, "", -1, ""},
        {"no bridge, the port chosen", {}, {"ttyS0", "ttyUSB0"}, "ttyUSB0", 1, ""},
        {"no bridge, a chosen port gone", {}, {"ttyS0"}, "ttyUSB0", -1, ""},
        {"bridges, no choice", {"A1", "b2"}, {"ttyS0"}, "", 0, "A1"},
        {"bridges, the second chosen", {"A1", "b2"}, {"ttyS0"}, "b2", 1, "b2"},
        {"bridges, a port chosen", {"A1", "b2"}, {"ttyS0"}, "ttyS0", 2, "A1"},
        {"bridges, a chosen bridge gone", {"A1"}, {"ttyS0"}, "b2", 0, "A1"},
        {"nothing at all", {}, {}, "", -1, ""},
    };
    for (const auto& c : cases) {
        const DeviceChoice choice = chooseDevice(c.bridges, c.ports, c.chosen);
        // Each failure message carries the case's description so the failing row can be found.
        EXPECT_EQ(choice.index, c.index) << c.what;
        EXPECT_EQ(choice.bridge, c.bridge) << c.what;
    }
}
