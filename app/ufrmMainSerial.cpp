// The serial link CComm1 and its part in the connection control: the serial ports
// listed in cbbDevices after the bridges, connecting to the chosen port at 9600 8-N-1,
// the no-data watchdog and a port that goes away while open. The "USB" annunciator
// stays the bridge's. Everything here runs on the GUI thread.
#include "ufrmMain.h"

#include "DeviceChoice.h"
#include "MsgDlg.h"
#include "SystemErrorBox.h"
#include "TLcdPanel.h"
#include "uCComm.h"
#include "uCP2110.h"

#include <QComboBox>
#include <QPushButton>
#include <QTimer>

namespace {

void inform(const QString& text) {
    ShowMsgDlg(text, mtInformation, {mbOK}, 0);
}

QString serialCableMessage(const QString& port) {
    return QStringLiteral("The cable on serial port %1 is not connected properly, please check "
                          "and re-try.")
        .arg(port);
}

QString serialRemovedMessage(const QString& port) {
    return QStringLiteral("Serial port %1 is no longer present.  Please ensure that the cable "
                          "is plugged in.")
        .arg(port);
}

} // namespace

void TfrmMain::createSerialLink() {
    CComm1 = new TCComm(this, m_options.serialPorts);
    CComm1->setObjectName(QStringLiteral("CComm1"));
    CComm1->OnReceiveData = [this](QObject*, const std::uint8_t* buffer, std::uint32_t length) {
        CComm1ReceiveData(buffer, length);
    };
    CComm1->OnOpened = [this](QObject*) { CComm1Opened(); };
    CComm1->OnClosed = [this](QObject*) { CComm1Closed(); };
    CComm1->OnRemoval = [this](QObject*) { CComm1Removal(); };
    connect(cbbDevices, &QComboBox::activated, this, &TfrmMain::cbbDevicesChange);
}

void TfrmMain::Button1Click() {
    CComm1->Open();
}

void TfrmMain::Button2Click() {
    CComm1->Close();
}

// Runs after the bridges were listed: the serial ports follow them. The entry the user
// picked stays chosen while it is listed; a serial port is never selected unless it was
// picked, so with no bridge and no pick nothing is selected and a connect says that no
// device was found. The list is shown only when there is a choice or a serial port, so
// with one bridge alone the window is as it always was.
void TfrmMain::listSerialPorts(const QStringList& bridges) {
    m_bridgeCount = static_cast<int>(bridges.size());
    CComm1->refreshPortList();
    cbbDevices->addItems(CComm1->PortList());
    const DeviceChoice choice = chooseDevice(bridges, CComm1->PortList(), m_chosenDevice);
    cbbDevices->setCurrentIndex(choice.index);
    CP21101->setDeviceName(choice.bridge);
    cbbDevices->setVisible(cbbDevices->count() > 1 || !CComm1->PortList().isEmpty());
}

void TfrmMain::cbbDevicesChange(int index) {
    if (index < 0) {
        return;
    }
    m_chosenDevice = cbbDevices->itemText(index);
    if (index < m_bridgeCount) {
        CP21101->setDeviceName(m_chosenDevice);
    }
}

bool TfrmMain::serialPortChosen() const {
    return cbbDevices->currentIndex() >= 0 && cbbDevices->currentIndex() >= m_bridgeCount;
}

// The serial side of btnConnectClick (the button has flipped already); false leaves
// the click to the bridge.
bool TfrmMain::serialConnectClick() {
    if (CComm1->Connected()) {
        Button2Click(); // CComm1Closed sets the window's state
        return true;
    }
    if (CP21101->Connected() || !serialPortChosen()) {
        return false;
    }
    connectSerialPort(cbbDevices->currentText());
    return true;
}

// The meter's line: 9600 baud, 8 data bits, no parity, one stop bit.
void TfrmMain::connectSerialPort(const QString& port) {
    CComm1->setBaudRate(TBaudRate::CBR_9600);
    CComm1->setByteSize(TByteSize::_8);
    CComm1->setParity(TCComm::TParity::Non);
    CComm1->setStopBits(TStopBits::_1);
    try {
        if (CComm1->CommPort() != port) {
            CComm1->setCommPort(port); // a new name opens
        } else {
            Button1Click();
        }
    } catch (const CommError& e) {
        QString text = QString::fromStdString(e.what());
        if (!CComm1->lastErrorText().isEmpty()) {
            text += QStringLiteral("\n\n") + CComm1->lastErrorText();
        }
        showSystemError(this, text);
    }
    if (!CComm1->Connected()) {
        btnConnect->setChecked(false);
        btnConnect->setText(QStringLiteral("Connection"));
    }
}

void TfrmMain::CComm1Opened() {
    btnConnect->setChecked(CComm1->Connected());
    btnConnect->setText(QStringLiteral("Disconnection"));
    timerDisconectedUSB->start();
}

// The communication indicator keeps the phase it last had.
void TfrmMain::CComm1Closed() {
    btnConnect->setChecked(CComm1->Connected());
    btnConnect->setText(QStringLiteral("Connection"));
    timerDisconectedUSB->stop();
}

// The open port went away; the link has closed it (CComm1Closed ran) and delivered
// what it had received, so the record table holds every reading that came.
void TfrmMain::CComm1Removal() {
    inform(serialRemovedMessage(CComm1->CommPort()));
}

// The watchdog's expiry while a serial port is connected; false when none is.
bool TfrmMain::serialWatchdogExpired() {
    if (!CComm1->Connected()) {
        return false;
    }
    Button2Click();
    timerDisconectedUSB->stop();
    inform(serialCableMessage(CComm1->CommPort()));
    return true;
}

// Runs once while the window is destroyed: closes an open port; nothing the link
// raises from then on reaches the window.
void TfrmMain::serialFormDestroy() {
    CComm1->Close();
    CComm1->OnReceiveData = nullptr;
    CComm1->OnOpened = nullptr;
    CComm1->OnClosed = nullptr;
    CComm1->OnRemoval = nullptr;
}
