/*
 * Keeps readings in an append-only file inside one folder guarded by a lock file, with a separate
 * two-slot cursor file holding the first unacknowledged offset. open() takes the lock, checks or
 * writes the header, reads the cursor and scans the records after it, cutting a torn tail.
 * append() writes under m_mutex on the recording thread, while sync(), next(), acknowledge(),
 * writeCursor() and compact() move m_synced, m_readPos and m_cursor on the other; next() hands out
 * only bytes already synced. Three handles on the spool file split appending, syncing and reading.
 */
#include "ReadingSpool.h"

#include "FileSync.h"

#include <QDir>

#include <cstring>

#include <zlib.h>

namespace {

// Compared byte for byte on open; a file with any other header is refused.
constexpr char magic[ReadingSpool::headerSize] = {'V', 'S', 'P', 'O', 'O', 'L', '1', '\n'};
// Generation (8 bytes), cursor (8) and CRC (4) fill 20 of the 24 bytes; the rest stays zero.
constexpr qint64 slotSize = 24;
// Readings are handed out from blocks of this size.
constexpr qint64 readAhead = 256 * 1024;
// A reading is a JSON object of a few hundred bytes; a length past this is damage.
constexpr quint32 maxPayload = 1 << 20;

// Little-endian: the lowest byte comes first, so 0x01020304 is stored as 04 03 02 01.
void putU32(char* out, quint32 v) {
    for (int i = 0; i < 4; ++i) {
        out[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    }
}

void putU64(char* out, quint64 v) {
    for (int i = 0; i < 8; ++i) {
        out[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    }
}

// Reads little-endian back by folding in from the highest byte down.
quint32 getU32(const char* in) {
    quint32 v = 0;
    for (int i = 3; i >= 0; --i) {
        v = (v << 8) | static_cast<unsigned char>(in[i]);
    }
    return v;
}

quint64 getU64(const char* in) {
    quint64 v = 0;
    for (int i = 7; i >= 0; --i) {
        v = (v << 8) | static_cast<unsigned char>(in[i]);
    }
    return v;
}

// A short read counts as a failure, so a file shorter than asked is never taken as data.
bool readExactly(QFile& file, qint64 pos, char* out, qint64 size) {
    return file.seek(pos) && file.read(out, size) == size;
}

} // namespace

// A zero seed starts a fresh CRC in zlib; the size is narrowed to zlib's uInt.
quint32 spoolCrc32(const char* data, qsizetype size) {
    return static_cast<quint32>(
        ::crc32(0, reinterpret_cast<const Bytef*>(data), static_cast<uInt>(size)));
}

ReadingSpool::ReadingSpool() = default;

ReadingSpool::~ReadingSpool() {
    close();
}

// Always returns false, so callers can write return fail(...).
bool ReadingSpool::fail(const QString& what, const QFileDevice& file) {
    m_error = QStringLiteral("%1 %2: %3").arg(what, file.fileName(), file.errorString());
    return false;
}

bool ReadingSpool::open(const QString& dir, qint64 limitBytes, QString* error) {
    // Closing first makes a second open() on the same object reset every offset and the lock.
    close();
    m_dir = dir;
    m_limit = limitBytes;
    const auto failed = [&](const QString& text) {
        *error = text;
        close();
        return false;
    };
    if (!QDir().mkpath(dir)) {
        return failed(QStringLiteral("cannot create the spool folder %1").arg(dir));
    }
    const QDir folder(dir);
    m_lock = std::make_unique<QLockFile>(folder.filePath(QStringLiteral("lock")));
    m_lock->setStaleLockTime(0);
    // tryLock(0) returns at once instead of waiting for the holder to let go.
    if (!m_lock->tryLock(0)) {
        qint64 pid = 0;
        QString host;
        QString app;
        // The holder's pid is named only when another process holds the lock and its info can be
        // read.
        const bool known = m_lock->error() == QLockFile::LockFailedError &&
                           m_lock->getLockInfo(&pid, &host, &app);
        return failed(known ? QStringLiteral("the spool %1 is in use by process %2").arg(dir).arg(pid)
                            : QStringLiteral("cannot lock the spool %1").arg(dir));
    }
    m_file.setFileName(folder.filePath(QStringLiteral("spool")));
    // The same spool file gets separate handles for appending, syncing and reading, so a read's
    // seek never moves the append handle.
    m_syncer.setFileName(m_file.fileName());
    m_reader.setFileName(m_file.fileName());
    m_cursorFile.setFileName(folder.filePath(QStringLiteral("cursor")));
    const bool created = !m_file.exists();
    if (!m_file.open(QIODevice::Append | QIODevice::Unbuffered) ||
        !m_syncer.open(QIODevice::ReadWrite | QIODevice::Unbuffered) ||
        !m_reader.open(QIODevice::ReadOnly | QIODevice::Unbuffered) ||
        !m_cursorFile.open(QIODevice::ReadWrite | QIODevice::Unbuffered)) {
        fail(QStringLiteral("cannot open"), m_file.isOpen() ? m_cursorFile : m_file);
        return failed(m_error);
    }
    // A new file, or one too short to hold the header, is truncated and given a synced header,
    // then syncDirectory() is called on the folder.
    if (created || m_file.size() < headerSize) {
        if (!m_file.resize(0) || m_file.write(magic, headerSize) != headerSize ||
            !syncFileData(m_file, &m_error)) {
            fail(QStringLiteral("cannot write"), m_file);
            return failed(m_error);
        }
        syncDirectory(dir);
    } else {
        char head[headerSize];
        if (!readExactly(m_reader, 0, head, headerSize) ||
            std::memcmp(head, magic, headerSize) != 0) {
            return failed(QStringLiteral("%1 is not a spool of this program").arg(m_file.fileName()));
        }
    }
    // The cursor is read before scanning, since the scan starts at it and counts only the readings
    // after it.
    readCursor();
    if (!scan()) {
        return failed(m_error);
    }
    // Handing out resumes at the first unacknowledged reading, so whatever the broker had not
    // acknowledged is published again.
    m_readPos = m_cursor;
    return true;
}

void ReadingSpool::close() {
    // A dirty cursor is written before the handles close; afterwards every offset is zero and the
    // lock is released.
    if (m_file.isOpen() && cursorDirty()) {
        writeCursor();
    }
    m_file.close();
    m_syncer.close();
    m_reader.close();
    m_cursorFile.close();
    m_lock.reset();
    m_end = m_synced = m_cursor = m_cursorWritten = m_readPos = m_pendingCount = 0;
    m_buffer.clear();
    m_generation = 0;
}

bool ReadingSpool::readCursor() {
    // Starts from the header end and generation 0; a slot counts only if fully read with a
    // matching CRC, and the higher generation wins. Slots of generations 6 and 7 with 7 torn leave
    // 6's cursor; with no valid slot the cursor stays at the header.
    m_cursor = headerSize;
    m_generation = 0;
    char raw[2 * slotSize] = {};
    const qint64 got = m_cursorFile.seek(0) ? m_cursorFile.read(raw, sizeof raw) : 0;
    for (int s = 0; s < 2; ++s) {
        const char* slot = raw + s * slotSize;
        if (got < (s + 1) * slotSize || getU32(slot + 16) != spoolCrc32(slot, 16)) {
            continue;
        }
        const quint64 generation = getU64(slot);
        if (generation >= m_generation) {
            m_generation = generation;
            m_cursor = static_cast<qint64>(getU64(slot + 8));
        }
    }
    // A cursor inside the header is lifted to its end.
    m_cursor = qMax(m_cursor, headerSize);
    m_cursorWritten = m_cursor;
    return true;
}

// Walks records from the cursor, reading ahead in blocks, and stops at the first record that is
// short, longer than maxPayload or fails its CRC; everything from there on is cut off.
bool ReadingSpool::scan() {
    const qint64 size = m_file.size();
    if (m_cursor > size) {
        // The file was cut back after everything was acknowledged, before the cursor
        // followed.
        m_cursor = size;
    }
    qint64 pos = m_cursor;
    qint64 count = 0;
    bool readFailed = false;
    std::string buffer;
    qint64 bufferStart = pos;
    // The bytes [pos, pos + bytes) from a block read ahead; null past the end.
    const auto bytesAt = [&](qint64 bytes) -> const char* {
        if (pos + bytes > size) {
            return nullptr;
        }
        if (pos < bufferStart || pos + bytes > bufferStart + static_cast<qint64>(buffer.size())) {
            // A block is at least the bytes asked for and at most what is left of the file: with
            // 300 bytes left it is 300 bytes.
            const qint64 block = qMin(size - pos, qMax<qint64>(bytes, readAhead));
            buffer.resize(static_cast<size_t>(block));
            bufferStart = pos;
            if (!readExactly(m_reader, pos, buffer.data(), block)) {
                buffer.clear();
                readFailed = true;
                return nullptr;
            }
        }
        return buffer.data() + (pos - bufferStart);
    };
    for (;;) {
        const char* head = bytesAt(recordHeaderSize);
        if (!head) {
            break;
        }
        const quint32 length = getU32(head);
        const quint32 crc = getU32(head + 4);
        // A length past maxPayload is not read at all, so a damaged header cannot make the scan
        // allocate a huge buffer.
        const char* record = length <= maxPayload ? bytesAt(recordHeaderSize + length) : nullptr;
        if (!record || spoolCrc32(record + recordHeaderSize, length) != crc) {
            break;
        }
        pos += recordHeaderSize + length;
        ++count;
    }
    if (readFailed) {
        return fail(QStringLiteral("cannot read"), m_reader);
    }
    if (pos < size) {
        // A reading cut short by a crash or a power cut, and nothing whole after it.
        if (!m_file.resize(pos) || !syncFileData(m_file, &m_error)) {
            return fail(QStringLiteral("cannot repair"), m_file);
        }
    }
    // What survives the scan counts as synced, so next() may hand it out at once.
    m_end = m_synced = pos;
    m_pendingCount = count;
    // A cursor cut back to the file size is written, so the next open does not find it past the
    // end again.
    if (m_cursor != m_cursorWritten) {
        return writeCursor();
    }
    return true;
}

ReadingSpool::AppendResult ReadingSpool::append(std::string& framed, QString* error) {
    // The header is filled outside the lock, since framed belongs to the caller; only the limit
    // check and the write need m_mutex. A 300-byte payload makes a 308-byte record, Full when
    // m_end + 308 passes the limit.
    const qint64 size = static_cast<qint64>(framed.size());
    const qsizetype length = static_cast<qsizetype>(size - recordHeaderSize);
    putU32(framed.data(), static_cast<quint32>(length));
    putU32(framed.data() + 4, spoolCrc32(framed.data() + recordHeaderSize, length));
    std::lock_guard lock(m_mutex);
    if (m_limit > 0 && m_end + size > m_limit) {
        return AppendResult::Full;
    }
    // One write of header and payload: a reading is in the file whole or cut short at its
    // end, never interleaved.
    if (m_file.write(framed.data(), size) != size) {
        if (error) {
            *error = QStringLiteral("cannot write %1: %2").arg(m_file.fileName(),
                                                               m_file.errorString());
        }
        // Cutting back to m_end drops any part of the record that did reach the file.
        m_file.resize(m_end);
        return AppendResult::Failed;
    }
    m_end += size;
    ++m_pendingCount;
    return AppendResult::Appended;
}

ReadingSpool::AppendResult ReadingSpool::appendPayload(const std::string& payload,
                                                       QString* error) {
    std::string framed(recordHeaderSize, '\0');
    framed += payload;
    return append(framed, error);
}

bool ReadingSpool::sync() {
    // m_end is read under the lock and the sync runs unlocked; appends made meanwhile count as
    // synced only after a later sync, since m_synced takes just this end.
    qint64 end = 0;
    {
        std::lock_guard lock(m_mutex);
        end = m_end;
    }
    if (m_synced == end) {
        return true;
    }
    if (!syncFileData(m_syncer, &m_error)) {
        m_error = QStringLiteral("cannot write %1: %2").arg(m_file.fileName(), m_error);
        return false;
    }
    m_synced = end;
    return true;
}

qint64 ReadingSpool::pendingCount() const {
    std::lock_guard lock(m_mutex);
    return m_pendingCount;
}

qint64 ReadingSpool::fileSize() const {
    std::lock_guard lock(m_mutex);
    return m_end;
}

// Reads ahead in blocks: the file below m_synced only changes when compact() empties it.
bool ReadingSpool::next(std::string* payload, qint64* endOffset) {
    // Makes the bytes [m_readPos, m_readPos + bytes) available in m_buffer, reading a new block
    // from m_readPos when they lie outside it; bytes past m_synced count as not there yet.
    const auto have = [&](qint64 bytes) {
        if (m_readPos + bytes > m_synced) {
            return false;
        }
        if (m_readPos >= m_bufferStart &&
            m_readPos + bytes <= m_bufferStart + static_cast<qint64>(m_buffer.size())) {
            return true;
        }
        const qint64 size = qMin(m_synced - m_readPos, qMax<qint64>(bytes, readAhead));
        m_buffer.resize(static_cast<size_t>(size));
        m_bufferStart = m_readPos;
        if (!readExactly(m_reader, m_readPos, m_buffer.data(), size)) {
            m_buffer.clear();
            return false;
        }
        return true;
    };
    if (!have(recordHeaderSize)) {
        return false;
    }
    const quint32 length = getU32(m_buffer.data() + (m_readPos - m_bufferStart));
    if (!have(recordHeaderSize + length)) {
        return false;
    }
    payload->assign(m_buffer.data() + (m_readPos - m_bufferStart) + recordHeaderSize, length);
    m_readPos += recordHeaderSize + length;
    *endOffset = m_readPos;
    return true;
}

void ReadingSpool::acknowledge(qint64 endOffset, qint64 count) {
    std::lock_guard lock(m_mutex);
    // Only forward moves within the file count, so a repeated or stale end offset, for example one
    // from before compact(), leaves cursor and count alone.
    if (endOffset > m_cursor && endOffset <= m_end) {
        m_cursor = endOffset;
        m_pendingCount = qMax<qint64>(0, m_pendingCount - count);
    }
}

bool ReadingSpool::writeCursor() {
    // Writes the next generation into the slot of its parity, so the other slot keeps the previous
    // cursor: generation 7 goes to byte 24, generation 8 to byte 0. The generation and written
    // cursor change only after the sync succeeds.
    char slot[slotSize] = {};
    const quint64 generation = m_generation + 1;
    putU64(slot, generation);
    putU64(slot + 8, static_cast<quint64>(m_cursor));
    putU32(slot + 16, spoolCrc32(slot, 16));
    const qint64 at = static_cast<qint64>(generation % 2) * slotSize;
    if (!m_cursorFile.seek(at) || m_cursorFile.write(slot, slotSize) != slotSize) {
        return fail(QStringLiteral("cannot write"), m_cursorFile);
    }
    if (!syncFileData(m_cursorFile, &m_error)) {
        m_error = QStringLiteral("cannot write %1: %2").arg(m_cursorFile.fileName(), m_error);
        return false;
    }
    m_generation = generation;
    m_cursorWritten = m_cursor;
    return true;
}

bool ReadingSpool::compact(qint64 thresholdBytes) {
    std::unique_lock lock(m_mutex);
    // Cuts back only when nothing is pending, the file is past the threshold and it holds more
    // than the header.
    if (m_cursor != m_end || m_end <= thresholdBytes || m_end == headerSize) {
        return true;
    }
    // File first, cursor after: a cursor past the end of the file reads as "all
    // acknowledged" when the spool is opened again.
    if (!m_file.resize(headerSize) || !syncFileData(m_file, &m_error)) {
        return fail(QStringLiteral("cannot cut back"), m_file);
    }
    // Every offset returns to the header and the read-ahead buffer is dropped, since its bytes no
    // longer match the file.
    m_end = m_synced = m_cursor = m_readPos = headerSize;
    m_pendingCount = 0;
    m_buffer.clear();
    // The lock is released before writeCursor(), which touches only the cursor file and cursor
    // fields.
    lock.unlock();
    return writeCursor();
}
