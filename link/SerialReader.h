#pragma once

#include <QObject>
#include <QString>
#include <QThread>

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
// Threading: every call below is made on the owner's (GUI) thread. Those that touch the
// port run it on the reader thread and wait for it there. The reader thread only reads,
// stamps and queues, and calls wake() (which must only post to the owner's thread) when
// the queue was empty or the port failed.
class SerialReader {
public:
    // Bytes queued at most while nobody takes them (minutes of the line); older ones go.
    static constexpr std::size_t queueCapacity = 1u << 20;

    struct Taken {
        std::vector<std::uint8_t> bytes;
        std::vector<std::int64_t> arrivalMs; // one per byte, ms since the epoch (UTC)
    };

    explicit SerialReader(std::function<void()> wake);
    // Closes the port and ends the thread.
    ~SerialReader();
    SerialReader(const SerialReader&) = delete;
    SerialReader& operator=(const SerialReader&) = delete;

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
    template <typename Fn> auto onThread(Fn fn);

    QThread m_thread;
    Worker* m_worker; // lives on m_thread
};
