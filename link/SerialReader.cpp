#include "SerialReader.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QSerialPort>

#include <memory>
#include <utility>

namespace {

const QEvent::Type workerWakeType = static_cast<QEvent::Type>(QEvent::registerEventType());
const QEvent::Type ownerWakeType = static_cast<QEvent::Type>(QEvent::registerEventType());

} // namespace

// The reader thread's side: owns the port and runs the jobs the owner hands over.
class SerialReader::Worker : public QObject {
public:
    explicit Worker(SerialReader* reader) : m_reader(reader) {}

    QSerialPort* port = nullptr; // reader thread only

    void startReading() {
        connect(port, &QSerialPort::readyRead, this, [this] {
            const QByteArray bytes = port->readAll();
            if (!bytes.isEmpty()) {
                m_reader->queue(bytes);
            }
        });
        connect(port, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError e) {
            if (e == QSerialPort::ResourceError || e == QSerialPort::ReadError) {
                // The port's notifier keeps firing on a dead line.
                port->disconnect(this);
                m_reader->fail();
            }
        });
    }

protected:
    bool event(QEvent* e) override {
        if (e->type() != workerWakeType) {
            return QObject::event(e);
        }
        std::vector<std::function<void()>> jobs;
        {
            const std::lock_guard lock(m_reader->m_mutex);
            m_reader->m_workerWake = new QEvent(workerWakeType); // this thread's, for next time
            jobs = std::exchange(m_reader->m_jobs, {});
        }
        for (const auto& job : jobs) {
            job();
        }
        const std::size_t done = jobs.size();
        jobs.clear();
        // Told under the lock: once the owner sees the jobs done, this thread touches
        // nothing of the reader any more (the owner may be about to destroy it).
        const std::lock_guard lock(m_reader->m_mutex);
        m_reader->m_jobsFinished += done;
        m_reader->m_jobsDone.notify_all();
        return true;
    }

private:
    SerialReader* m_reader;
};

SerialReader::SerialReader(QObject* owner)
    : m_owner(owner), m_worker(new Worker(this)),
      m_workerWake(new QEvent(workerWakeType)), m_ownerWake(new QEvent(ownerWakeType)) {
    // Made before the thread starts, so the thread sees them whole.
    m_thread.setObjectName(QStringLiteral("serial-reader"));
    m_worker->moveToThread(&m_thread);
    m_thread.start();
}

SerialReader::~SerialReader() {
    close();
    m_thread.quit();
    m_thread.wait();
    delete m_worker;
    delete m_workerWake; // one already posted went with the thread's posted events
    delete m_ownerWake;  // one already posted goes with the owner's posted events
}

QEvent::Type SerialReader::wakeType() {
    return ownerWakeType;
}

void SerialReader::rearm() {
    const std::lock_guard lock(m_mutex);
    if (!m_ownerWake) {
        m_ownerWake = new QEvent(ownerWakeType);
    }
}

void SerialReader::run(std::function<void()> job) {
    std::unique_lock lock(m_mutex);
    m_jobs.push_back(std::move(job));
    const std::uint64_t mine = ++m_jobsPosted;
    if (QEvent* wake = std::exchange(m_workerWake, nullptr)) {
        QCoreApplication::postEvent(m_worker, wake);
    }
    m_jobsDone.wait(lock, [&] { return m_jobsFinished >= mine; });
}

bool SerialReader::open(const QString& name, QString* error) {
    bool ok = false;
    QString reason;
    run([&] {
        auto port = std::make_unique<QSerialPort>(name);
        // Exclusive: a second opener of the same port is refused.
        if (!port->open(QIODevice::ReadWrite)) {
            reason = port->errorString();
            return;
        }
        m_worker->port = port.release();
        m_worker->port->setParent(m_worker);
        ok = true;
    });
    *error = reason;
    return ok;
}

bool SerialReader::withPort(const std::function<bool(QSerialPort&)>& fn) {
    bool ok = false;
    run([&] { ok = m_worker->port != nullptr && fn(*m_worker->port); });
    return ok;
}

void SerialReader::start() {
    run([this] {
        if (m_worker->port) {
            m_worker->startReading();
        }
    });
}

void SerialReader::close() {
    run([this] {
        if (QSerialPort* port = std::exchange(m_worker->port, nullptr)) {
            port->disconnect(m_worker);
            port->clear(QSerialPort::Input);
            port->close();
            delete port;
        }
    });
    const std::lock_guard lock(m_mutex);
    m_taken = {};
    m_lost = false;
}

SerialReader::Taken SerialReader::take() {
    const std::lock_guard lock(m_mutex);
    return std::exchange(m_taken, {});
}

bool SerialReader::hasQueued() const {
    const std::lock_guard lock(m_mutex);
    return !m_taken.bytes.empty();
}

void SerialReader::discard() {
    run([this] {
        if (m_worker->port) {
            m_worker->port->readAll();
            m_worker->port->clear(QSerialPort::Input);
        }
    });
    const std::lock_guard lock(m_mutex);
    m_taken = {};
}

bool SerialReader::lost() const {
    const std::lock_guard lock(m_mutex);
    return m_lost;
}

void SerialReader::queue(const QByteArray& bytes) {
    // The arrival time, taken where the bytes come off the port.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const std::lock_guard lock(m_mutex);
    const bool wasEmpty = m_taken.bytes.empty();
    m_taken.bytes.insert(m_taken.bytes.end(), bytes.begin(), bytes.end());
    m_taken.arrivalMs.insert(m_taken.arrivalMs.end(), static_cast<std::size_t>(bytes.size()), now);
    if (m_taken.bytes.size() > queueCapacity) {
        const auto drop = static_cast<std::ptrdiff_t>(m_taken.bytes.size() - queueCapacity);
        m_taken.bytes.erase(m_taken.bytes.begin(), m_taken.bytes.begin() + drop);
        m_taken.arrivalMs.erase(m_taken.arrivalMs.begin(), m_taken.arrivalMs.begin() + drop);
    }
    if (wasEmpty) {
        wakeOwner();
    }
}

void SerialReader::fail() {
    const std::lock_guard lock(m_mutex);
    if (!m_lost) {
        m_lost = true;
        wakeOwner();
    }
}

void SerialReader::wakeOwner() {
    if (QEvent* wake = std::exchange(m_ownerWake, nullptr)) {
        QCoreApplication::postEvent(m_owner, wake);
    }
}
