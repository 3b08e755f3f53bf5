#pragma once

#include <QEvent>
#include <QObject>
#include <QString>
#include <QThread>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

class QSerialPort;

// The serial port of TCComm, opened and read on a thread of its own: the bytes are taken
// from the port as they come and stamped with their arrival time there, so a GUI thread
// that is busy for a while neither loses them to the driver's queue nor records them
// under the time it got round to them.
//
// Threading: every call below is made on the owner's (GUI) thread. Calls that touch the
// port run on the reader thread while the caller waits. The reader thread only reads,
// stamps and queues, and posts the owner an event of wakeType() when the queue was empty
// or the port failed; the owner calls rearm() and then takes what is queued. Work and
// data cross between the threads under the object's own mutex; each side posts only
// wake-up events that the other side made, so neither frees what the other allocated.
class SerialReader {
public:
    // Bytes queued at most while nobody takes them (minutes of the line); older ones go.
    static constexpr std::size_t queueCapacity = 1u << 20;

    struct Taken {
        std::vector<std::uint8_t> bytes;
        std::vector<std::int64_t> arrivalMs; // one per byte, ms since the epoch (UTC)
    };

    // owner: receives the wake-up events, on its own thread.
    explicit SerialReader(QObject* owner);
    // Closes the port and ends the thread.
    ~SerialReader();
    SerialReader(const SerialReader&) = delete;
    SerialReader& operator=(const SerialReader&) = delete;

    // The type of the owner's wake-up events (an event of a reader already gone may
    // still come: it is a wake-up like any other).
    static QEvent::Type wakeType();
    // The owner has handled a wake-up: the next one may be posted.
    void rearm();

    // Opens the port exclusively; false with the system's reason.
    bool open(const QString& name, QString* error);
    // Runs fn with the open port on the reader thread and returns its result.
    bool withPort(const std::function<bool(QSerialPort&)>& fn);
    // Starts reading: from here on what comes is queued.
    void start();
    void close();

    // Everything queued, oldest first.
    Taken take();
    bool hasQueued() const;
    // Drops what is queued and what waits in the port.
    void discard();
    // The port failed while open (a cable pulled, a terminal hung up).
    bool lost() const;

private:
    class Worker;
    friend class Worker;
    // Runs job on the reader thread and waits until it has run.
    void run(std::function<void()> job);
    // Reader thread: the port's bytes and failures.
    void queue(const QByteArray& bytes);
    void fail();
    void wakeOwner(); // with m_mutex held

    QObject* m_owner;
    QThread m_thread;
    Worker* m_worker;

    mutable std::mutex m_mutex;
    std::condition_variable m_jobsDone;
    std::vector<std::function<void()>> m_jobs;
    std::uint64_t m_jobsPosted = 0;
    std::uint64_t m_jobsFinished = 0;
    QEvent* m_workerWake = nullptr; // made on the reader thread, posted by the owner
    QEvent* m_ownerWake = nullptr;  // made on the owner's thread, posted by the reader
    Taken m_taken;
    bool m_lost = false;
};
