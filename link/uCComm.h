#pragma once

#include "LinkTypes.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>

class QSerialPort;
class SerialReader;

// A failure TCComm raises to the caller of Open or of an assignment that opens
// ("COM1 has been opened!", "Failed to open COM1!").
class CommError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// TCComm: a serial port link. Opens the port named CommPort, sets its line, and raises
// everything the port has queued as OnReceiveData. Receive only.
//
// Threading: created, used and destroyed on the GUI thread; every property, Open, Close
// and every event run there. The port itself is read on a reader thread of its own
// (SerialReader), which stamps each byte with its arrival time and queues it; the GUI
// thread is woken and raises what is queued. Bytes are delivered in arrival order, each
// once; a delivery raised while a handler still runs (a modal loop inside it) is taken
// up by the running delivery after the handler returns, so the handler never sees bytes
// out of order.
class TCComm : public QObject {
    Q_OBJECT
public:
    using TBaudrate = ::TBaudRate;
    enum class TParity : std::uint8_t { Non, Odd, Even, Mark, Space };
    // Buffer is valid only while the handler runs; a handler copies what it keeps.
    using TReceiveDataEvent =
        std::function<void(QObject* sender, const std::uint8_t* Buffer, std::uint32_t BufferLen)>;
    // Lists the port names present; empty: the platform's (availableSerialPortNames).
    using PortLister = std::function<QStringList()>;

    // Driver queues; the output queue is never used, the link only receives.
    static constexpr qint64 inputQueueSize = 5120;
    static constexpr qint64 outputQueueSize = 2048;
    // Longest pause between two received characters within one read.
    static constexpr int readIntervalTimeoutMs = 100;

    explicit TCComm(QObject* owner, PortLister lister = {});
    // Closes an open port, raising OnClosed.
    ~TCComm() override;

    // Opens CommPort, sets the line and starts delivering. Throws CommError when a port
    // is open already, or when the port cannot be opened or refuses a line setting
    // (then nothing stays open).
    void Open();
    // Stops delivering and closes the port; raises OnClosed only when a port was open.
    void Close();

    bool Connected() const { return m_connected; }
    // Assigning a different value while open applies the line at once. A value the open
    // port refuses is not kept: the line goes back to what it was and CommError names the
    // setting ("Failed to set the stop bits 1.5 on ttyS0!"); the port stays open, unless
    // it refuses the old line too, when it is closed (OnClosed) and the text says so.
    TBaudrate BaudRate() const { return m_baudRate; }
    void setBaudRate(TBaudrate value);
    TByteSize ByteSize() const { return m_byteSize; }
    void setByteSize(TByteSize value);
    TStopBits StopBits() const { return m_stopBits; }
    void setStopBits(TStopBits value);
    TParity Parity() const { return m_parity; }
    void setParity(TParity value);
    // A name different from the one held (case counts) closes, opens and applies the
    // line, whether a port was open or not; Open's errors reach the caller.
    QString CommPort() const { return m_commPort; }
    void setCommPort(const QString& value);

    // While connected, true holds the deliveries; false drops what arrived meanwhile
    // and delivers again, as the USB link does around a printed report.
    bool ReadPause() const { return m_readPause; }
    void setReadPause(bool value);

    // Names of the ports present, sorted ignoring case; built at creation.
    const QStringList& PortList() const { return m_portList; }
    // Builds PortList again (ports plugged in or pulled out).
    void refreshPortList();
    // The platform's reason for the last failed open or line setting ("Permission
    // denied", "The port refused the stop bits 1.5: ..."), or empty.
    QString lastErrorText() const { return m_lastErrorText; }

    // The rate a value stands for (110 .. 256000 for the ordinals 0 .. 14).
    static std::int32_t baudRateOf(TBaudrate rate);

    TReceiveDataEvent OnReceiveData;
    // While OnReceiveData runs: the arrival time of each of its bytes, in milliseconds
    // since the epoch (UTC); null outside it.
    const std::int64_t* ReceiveTimes() const { return m_receiveTimes; }
    TNotifyEvent OnOpened;
    TNotifyEvent OnClosed;
    // The open port went away (a USB-serial cable pulled, a terminal hung up). Raised
    // after the port has been closed (and OnClosed raised), with everything it had
    // received delivered.
    TNotifyEvent OnRemoval;

protected:
    bool event(QEvent* e) override;

private:
    QString ApplySettings(QString* reason = nullptr);
    QString writeLine(QSerialPort& port, QString* reason);
    static QString refusedText(const QString& setting, const QString& reason);
    void deliverQueued();
    void portError(int error);
    void portLost();
    [[noreturn]] void failOpen();
    template <typename T> void assignLine(T* field, T value);
    void raise(const TNotifyEvent& event);

    std::unique_ptr<SerialReader> m_port; // null while closed
    const std::int64_t* m_receiveTimes = nullptr;
    TBaudrate m_baudRate = TBaudrate::CBR_9600;
    QString m_commPort = QStringLiteral("COM1");
    QStringList m_portList;
    TByteSize m_byteSize = TByteSize::_8;
    TParity m_parity = TParity::Non;
    TStopBits m_stopBits = TStopBits::_1;
    bool m_connected = false;
    bool m_readPause = false;
    bool m_delivering = false;
    bool m_moreQueued = false;
    bool m_lossQueued = false;
    PortLister m_lister;
    QString m_lastErrorText;
};
