// velor-cli record --port: the recording on a serial port at the meter's line,
// 9600 baud, 8 data bits, no parity, one stop bit.
#include "RecordSession.h"

#include "uCComm.h"

#include <cstdio>

bool RecordSession::openSerialPort() {
    m_serial = std::make_unique<TCComm>(nullptr);
    m_serial->OnReceiveData = [this](QObject*, const std::uint8_t* data, std::uint32_t count) {
        receive(data, count);
    };
    m_serial->OnRemoval = [this](QObject*) {
        finish(1, QStringLiteral("the serial port %1 went away").arg(m_settings.port));
    };
    try {
        if (m_serial->CommPort() != m_settings.port) {
            m_serial->setCommPort(m_settings.port); // a new name opens
        } else {
            m_serial->Open();
        }
    } catch (const CommError& e) {
        const QString reason = m_serial->lastErrorText();
        std::fprintf(stderr, "velor-cli: %s%s%s\n", e.what(), reason.isEmpty() ? "" : " ",
                     qPrintable(reason));
        return false;
    }
    m_source = m_settings.port;
    return true;
}
