#pragma once

#include <QFile>
#include <QLockFile>
#include <QString>
#include <QtGlobal>

#include <memory>
#include <mutex>
#include <string>

// The durable queue of readings on their way to the broker: an append-only file of
// records and a cursor of what the broker acknowledged, both in one folder.
//
//   spool      "VSPOOL1\n", then per reading: length (u32 LE), CRC-32 of the payload
//              (u32 LE), the payload (the reading's JSON object)
//   cursor     two slots of 24 bytes written in turn: generation (u64), the spool offset of
//              the first reading not yet acknowledged (u64), CRC-32 of those 16 bytes; the
//              valid slot of the higher generation holds, so a torn write leaves the other
//   lock       held while a process uses the folder
//
// Readings are appended (written, not yet synced) on the recording thread as they are
// recorded, so a killed process loses none; they are made durable
// (sync()) before they are handed out for publishing, oldest first. Acknowledged readings
// only move the cursor; once every reading is acknowledged and the file has grown past a
// threshold, it is cut back to its header. After a crash a reading cut short at the end of
// the file is dropped; the cursor may lag the broker (a cursor not yet written): those
// readings are published again, and receivers drop them by (session, seq).
//
// Threads: append() may be called on one thread (the recording's) while another thread
// calls the rest (sync, next, acknowledge, writeCursor, compact); open() and close() when
// neither runs. A lock guards the file's end; the sync itself runs outside it.
class ReadingSpool {
public:
    enum class AppendResult { Appended, Full, Failed };

    ReadingSpool();
    ~ReadingSpool();
    ReadingSpool(const ReadingSpool&) = delete;
    ReadingSpool& operator=(const ReadingSpool&) = delete;

    // Opens (creates) the spool in dir; limitBytes caps the spool file (0: no cap).
    // False with the reason in error (a folder that cannot be made, a spool in use).
    bool open(const QString& dir, qint64 limitBytes, QString* error);
    void close();

    // Appends one reading; durable after the next successful sync(). framed holds
    // recordHeaderSize bytes of room, then the payload; the room is filled in. Full when
    // the limit would be passed; Failed when the file cannot be written (the reason in
    // error): the file is cut back to its last whole reading.
    AppendResult append(std::string& framed, QString* error = nullptr);
    // The same for a payload without room (tests, tools).
    AppendResult appendPayload(const std::string& payload, QString* error = nullptr);
    // Makes the appended readings durable.
    bool sync();

    // The next reading not yet handed out, oldest first; false when there is none.
    // endOffset identifies it for acknowledge().
    bool next(std::string* payload, qint64* endOffset);

    // The broker has the readings up to endOffset (count of them); the cursor moves in
    // memory, and is made durable by writeCursor().
    void acknowledge(qint64 endOffset, qint64 count);
    bool cursorDirty() const { return m_cursor != m_cursorWritten; }
    bool writeCursor();
    // Cuts the file back to its header when every reading is acknowledged and the file
    // is larger than thresholdBytes; the cursor is written.
    bool compact(qint64 thresholdBytes);

    qint64 pendingCount() const;
    qint64 fileSize() const;
    qint64 limitBytes() const { return m_limit; }
    const QString& directory() const { return m_dir; }
    // The reason of the last failure of sync(), writeCursor() or compact().
    QString errorString() const { return m_error; }

    static constexpr qint64 headerSize = 8;
    static constexpr qint64 recordHeaderSize = 8;

private:
    bool readCursor();
    bool scan(); // validates the readings after the cursor; cuts a torn tail
    bool fail(const QString& what, const QFileDevice& file);

    QString m_dir;
    std::unique_ptr<QLockFile> m_lock;
    mutable std::mutex m_mutex; // m_end, m_cursor, m_pendingCount and m_file's writes
    QFile m_file;               // appends (O_APPEND)
    QFile m_syncer;             // syncs the file; any handle of a file syncs its data
    QFile m_reader; // hands out; unbuffered, as the file is cut back and grown again
    QFile m_cursorFile;
    qint64 m_limit = 0;
    qint64 m_end = 0;           // end of the last whole reading
    qint64 m_synced = 0;        // durable up to here
    qint64 m_cursor = 0;        // first reading not acknowledged
    qint64 m_cursorWritten = 0; // the cursor as on disk
    qint64 m_readPos = 0;       // next reading to hand out
    std::string m_buffer;       // the file from m_bufferStart, read ahead
    qint64 m_bufferStart = 0;
    qint64 m_pendingCount = 0;  // readings from m_cursor to m_end
    quint64 m_generation = 0;
    QString m_error;
};

// CRC-32 (IEEE 802.3), by zlib.
quint32 spoolCrc32(const char* data, qsizetype size);
