#include "SerialReader.h"

#include <QDateTime>
#include <QMetaObject>
#include <QSerialPort>

#include <algorithm>
#include <memory>
#include <type_traits>
#include <utility>

class SerialReader::Worker : public QObject {
public:
    explicit Worker(std::function<void()> wake) : m_wake(std::move(wake)) {}

    // Reader thread.
    bool open(const QString& name, QString* error) {
        auto port = std::make_unique<QSerialPort>(name);
        // Exclusive: a second opener of the same port is refused.
        if (!port->open(QIODevice::ReadWrite)) {
            *error = port->errorString();
            return false;
        }
        m_port = port.release();
        m_port->setParent(this);
        return true;
    }
    void start() {
        if (!m_port) {
            return;
        }
        connect(m_port, &QSerialPort::readyRead, this, &Worker::read);
        connect(m_port, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError e) {
            if (e == QSerialPort::ResourceError || e == QSerialPort::ReadError) {
                fail();
            }
        });
    }
    void close() {
        if (!m_port) {
            return;
        }
        m_port->disconnect(this);
        m_port->clear(QSerialPort::Input);
        m_port->close();
        delete m_port;
        m_port = nullptr;
        const std::lock_guard lock(m_mutex);
        m_taken = {};
        m_lost = false;
    }
    void discardPort() {
        if (m_port) {
            m_port->readAll();
            m_port->clear(QSerialPort::Input);
        }
    }
    QSerialPort* port() const { return m_port; }

    // Owner's thread.
    Taken take() {
        const std::lock_guard lock(m_mutex);
        return std::exchange(m_taken, {});
    }
    bool hasQueued() const {
        const std::lock_guard lock(m_mutex);
        return !m_taken.bytes.empty();
    }
    void discardQueued() {
        const std::lock_guard lock(m_mutex);
        m_taken = {};
    }
    bool lost() const {
        const std::lock_guard lock(m_mutex);
        return m_lost;
    }

private:
    void read() {
        const QByteArray bytes = m_port->readAll();
        if (bytes.isEmpty()) {
            return;
        }
        // The arrival time, taken where the bytes come off the port.
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        bool wasEmpty = false;
        {
            const std::lock_guard lock(m_mutex);
            wasEmpty = m_taken.bytes.empty();
            m_taken.bytes.insert(m_taken.bytes.end(), bytes.begin(), bytes.end());
            m_taken.arrivalMs.insert(m_taken.arrivalMs.end(), static_cast<std::size_t>(bytes.size()),
                                     now);
            if (m_taken.bytes.size() > queueCapacity) {
                const auto drop = static_cast<std::ptrdiff_t>(m_taken.bytes.size() - queueCapacity);
                m_taken.bytes.erase(m_taken.bytes.begin(), m_taken.bytes.begin() + drop);
                m_taken.arrivalMs.erase(m_taken.arrivalMs.begin(), m_taken.arrivalMs.begin() + drop);
            }
        }
        if (wasEmpty) {
            m_wake();
        }
    }
    void fail() {
        {
            const std::lock_guard lock(m_mutex);
            if (m_lost) {
                return;
            }
            m_lost = true;
        }
        // The port's notifier keeps firing on a dead line.
        m_port->disconnect(this);
        m_wake();
    }

    std::function<void()> m_wake;
    QSerialPort* m_port = nullptr; // reader thread only
    mutable std::mutex m_mutex;
    Taken m_taken;
    bool m_lost = false;
};

SerialReader::SerialReader(std::function<void()> wake) : m_worker(new Worker(std::move(wake))) {
    m_thread.setObjectName(QStringLiteral("serial-reader"));
    m_worker->moveToThread(&m_thread);
    QObject::connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread.start();
}

SerialReader::~SerialReader() {
    close();
    m_thread.quit();
    m_thread.wait();
}

template <typename Fn> auto SerialReader::onThread(Fn fn) {
    using Result = std::invoke_result_t<Fn>;
    if constexpr (std::is_void_v<Result>) {
        QMetaObject::invokeMethod(m_worker, fn, Qt::BlockingQueuedConnection);
    } else {
        Result result{};
        QMetaObject::invokeMethod(
            m_worker, [&] { result = fn(); }, Qt::BlockingQueuedConnection);
        return result;
    }
}

bool SerialReader::open(const QString& name, QString* error) {
    QString reason;
    const bool ok = onThread([&] { return m_worker->open(name, &reason); });
    *error = reason;
    return ok;
}

bool SerialReader::withPort(const std::function<bool(QSerialPort&)>& fn) {
    return onThread([&] { return m_worker->port() != nullptr && fn(*m_worker->port()); });
}

void SerialReader::start() {
    onThread([this] { m_worker->start(); });
}

void SerialReader::close() {
    onThread([this] { m_worker->close(); });
}

SerialReader::Taken SerialReader::take() {
    return m_worker->take();
}

bool SerialReader::hasQueued() const {
    return m_worker->hasQueued();
}

void SerialReader::discard() {
    onThread([this] { m_worker->discardPort(); });
    m_worker->discardQueued();
}

bool SerialReader::lost() const {
    return m_worker->lost();
}
