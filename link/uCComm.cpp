#include "uCComm.h"

#include "SerialPorts.h"
#include "SerialReader.h"

#include <QSerialPort>

#include <algorithm>
#include <array>

namespace {

constexpr std::array<std::int32_t, 15> rates{110,   300,   600,    1200,   2400,
                                             4800,  9600,  14400,  19200,  38400,
                                             56000, 57600, 115200, 128000, 256000};

QSerialPort::Parity qtParity(TCComm::TParity parity) {
    switch (parity) {
    case TCComm::TParity::Odd:
        return QSerialPort::OddParity;
    case TCComm::TParity::Even:
        return QSerialPort::EvenParity;
    case TCComm::TParity::Mark:
        return QSerialPort::MarkParity;
    case TCComm::TParity::Space:
        return QSerialPort::SpaceParity;
    case TCComm::TParity::Non:
        break;
    }
    return QSerialPort::NoParity;
}

QSerialPort::StopBits qtStopBits(TStopBits bits) {
    switch (bits) {
    case TStopBits::_1_5:
        return QSerialPort::OneAndHalfStop;
    case TStopBits::_2:
        return QSerialPort::TwoStop;
    case TStopBits::_1:
        break;
    }
    return QSerialPort::OneStop;
}

} // namespace

TCComm::TCComm(QObject* owner, PortLister lister) : QObject(owner), m_lister(std::move(lister)) {
    refreshPortList();
}

TCComm::~TCComm() {
    Close();
}

std::int32_t TCComm::baudRateOf(TBaudrate rate) {
    return rates.at(static_cast<std::size_t>(rate));
}

void TCComm::refreshPortList() {
    QStringList names = m_lister ? m_lister() : availableSerialPortNames();
    std::stable_sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    m_portList = names;
}

void TCComm::failOpen() {
    throw CommError(QStringLiteral("Failed to open %1!").arg(m_commPort).toStdString());
}

void TCComm::Open() {
    if (m_port) {
        throw CommError(QStringLiteral("%1 has been opened!").arg(m_commPort).toStdString());
    }
    m_lastErrorText.clear();
    // The reader wakes this thread through its event queue (event()).
    auto reader = std::make_unique<SerialReader>(this);
    QString error;
    if (!reader->open(m_commPort, &error)) {
        m_lastErrorText = error;
        failOpen();
    }
    m_port = std::move(reader);
    QString reason;
    const QString refused = ApplySettings(&reason);
    if (!refused.isEmpty()) {
        // Not open after all: the port is closed again and the reason names the setting.
        m_lastErrorText = refusedText(refused, reason);
        m_port.reset();
        failOpen();
    }
    m_port->withPort([](QSerialPort& port) {
        port.setReadBufferSize(inputQueueSize);
        setReadIntervalTimeout(port, readIntervalTimeoutMs);
        // Whatever waited on the line before the port was ours is not the meter's now.
        port.clear(QSerialPort::AllDirections);
        return true;
    });
    m_port->start();
    m_lossQueued = false;
    m_readPause = false;
    m_connected = true;
    raise(OnOpened);
}

QString TCComm::refusedText(const QString& setting, const QString& reason) {
    return reason.isEmpty() ? QStringLiteral("The port refused %1.").arg(setting)
                            : QStringLiteral("The port refused %1: %2").arg(setting, reason);
}

// Writes the line: rate, data bits, parity, stop bits, DTR held on, RTS held off, no flow
// control. Returns the setting the port refused ("the stop bits 1.5") with the platform's
// reason, empty when it took them all; the modem lines are left as they are on ports that
// have none (pseudo-terminals, some adapters). The line is written on the reader's thread.
QString TCComm::ApplySettings(QString* reason) {
    if (!m_port) {
        return {};
    }
    QString refused;
    QString why;
    m_port->withPort([&](QSerialPort& port) {
        refused = writeLine(port, &why);
        if (!refused.isEmpty() && why.isEmpty()) {
            why = port.errorString();
        }
        return refused.isEmpty();
    });
    if (reason != nullptr) {
        *reason = refused.isEmpty() ? QString() : why;
    }
    return refused;
}

QString TCComm::writeLine(QSerialPort& port, QString* reason) {
    static const char* const parityNames[] = {"none", "odd", "even", "mark", "space"};
    static const char* const stopBitNames[] = {"1", "1.5", "2"};
    const int dataBits = static_cast<int>(m_byteSize) + 5;
    if (!port.setBaudRate(baudRateOf(m_baudRate))) {
        return QStringLiteral("the baud rate %1").arg(baudRateOf(m_baudRate));
    }
    if (!port.setDataBits(static_cast<QSerialPort::DataBits>(dataBits))) {
        return QStringLiteral("%1 data bits").arg(dataBits);
    }
    if (!port.setParity(qtParity(m_parity))) {
        return QStringLiteral("the parity %1")
            .arg(QLatin1StringView(parityNames[static_cast<int>(m_parity)]));
    }
#ifndef Q_OS_WIN
    // A POSIX terminal has one or two stop bits; Qt would quietly write one for 1.5.
    if (m_stopBits == TStopBits::_1_5) {
        *reason = QStringLiteral("this system's serial ports have 1 or 2 stop bits");
        return QStringLiteral("the stop bits 1.5");
    }
#else
    Q_UNUSED(reason);
#endif
    if (!port.setStopBits(qtStopBits(m_stopBits))) {
        return QStringLiteral("the stop bits %1")
            .arg(QLatin1StringView(stopBitNames[static_cast<int>(m_stopBits)]));
    }
    if (!port.setFlowControl(QSerialPort::NoFlowControl)) {
        return QStringLiteral("no flow control");
    }
    port.setDataTerminalReady(true);
    port.setRequestToSend(false);
    port.clearError();
    return {};
}

// A value the open port refuses is not kept: the line goes back to what it was and the
// port stays open. Should the port refuse even that, it is closed, so that Connected never
// stands for a line in an unknown state. Either way the error names the setting.
template <typename T> void TCComm::assignLine(T* field, T value) {
    if (*field == value) {
        return;
    }
    const T previous = *field;
    *field = value;
    if (!m_port) {
        return;
    }
    QString reason;
    const QString refused = ApplySettings(&reason);
    if (refused.isEmpty()) {
        return;
    }
    m_lastErrorText = refusedText(refused, reason);
    *field = previous;
    QString text = QStringLiteral("Failed to set %1 on %2!").arg(refused, m_commPort);
    if (!ApplySettings().isEmpty()) {
        Close();
        text += QStringLiteral(" The port was closed.");
    }
    throw CommError(text.toStdString());
}

void TCComm::setBaudRate(TBaudrate value) {
    assignLine(&m_baudRate, value);
}
void TCComm::setByteSize(TByteSize value) {
    assignLine(&m_byteSize, value);
}
void TCComm::setStopBits(TStopBits value) {
    assignLine(&m_stopBits, value);
}
void TCComm::setParity(TParity value) {
    assignLine(&m_parity, value);
}

void TCComm::setCommPort(const QString& value) {
    if (value == m_commPort) {
        return;
    }
    m_commPort = value;
    Close();
    Open(); // applies the line
}

void TCComm::setReadPause(bool value) {
    if (!m_connected || value == m_readPause) {
        return;
    }
    m_readPause = value;
    if (!value && m_port) {
        // What arrived while the deliveries were held is dropped, as on the USB link:
        // it would be recorded late under the wrong time.
        m_port->discard();
    }
}

void TCComm::Close() {
    if (!m_port) {
        return;
    }
    // Close may run inside a delivery (a handler closing the link): the reader's queue
    // being delivered is a copy, so the reader can go at once.
    const std::unique_ptr<SerialReader> port = std::move(m_port);
    port->close();
    m_connected = false;
    m_readPause = false;
    m_lossQueued = false;
    raise(OnClosed);
}

// Raises everything queued, oldest first. A call that arrives while a handler runs
// (from a modal loop inside it) only notes that more is queued; the outer call takes it
// up once the handler has returned.
void TCComm::deliverQueued() {
    if (m_delivering) {
        m_moreQueued = true;
        return;
    }
    m_delivering = true;
    do {
        m_moreQueued = false;
        if (!m_port || m_readPause) {
            break;
        }
        const SerialReader::Taken taken = m_port->take();
        if (taken.bytes.empty()) {
            continue;
        }
        if (OnReceiveData) {
            const TReceiveDataEvent handler = OnReceiveData; // the handler may replace it
            m_receiveTimes = taken.arrivalMs.data();
            handler(this, taken.bytes.data(), static_cast<std::uint32_t>(taken.bytes.size()));
            m_receiveTimes = nullptr;
        }
    } while (m_moreQueued || (m_port && !m_readPause && m_port->hasQueued()));
    m_delivering = false;
    if (m_port && m_port->lost()) {
        portError(QSerialPort::ResourceError);
    }
}

bool TCComm::event(QEvent* e) {
    if (e->type() != SerialReader::wakeType()) {
        return QObject::event(e);
    }
    if (m_port) {
        m_port->rearm();
    }
    deliverQueued();
    return true;
}

void TCComm::portError(int error) {
    if (error != QSerialPort::ResourceError && error != QSerialPort::ReadError) {
        return;
    }
    if (!m_connected || m_lossQueued) {
        return;
    }
    // Closed on the next turn of the event loop, outside any delivery.
    m_lossQueued = true;
    QMetaObject::invokeMethod(this, &TCComm::portLost, Qt::QueuedConnection);
}

void TCComm::portLost() {
    if (!m_port || !m_lossQueued) {
        return;
    }
    deliverQueued();
    if (!m_port) {
        return; // a handler closed it
    }
    Close();
    raise(OnRemoval);
}

void TCComm::raise(const TNotifyEvent& event) {
    if (event) {
        const TNotifyEvent handler = event;
        handler(this);
    }
}
