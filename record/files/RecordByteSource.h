#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <memory>

class QFile;

// The bytes of a record file, handed out a chunk at a time so that a reader never holds
// more of a file than one chunk, however big the file is.
class RecordByteSource {
public:
    enum class Status {
        Ok,
        CannotOpen, // missing, no permission, …
        NotRegular, // a pipe, a device, a directory
        ReadError,  // the system's error text in errorText()
        Changed,    // the file changed size or was written while it was read
    };

    virtual ~RecordByteSource() = default;
    // The next chunk; empty at the end and after a failure (status() tells which).
    virtual QByteArrayView next() = 0;
    // Starts again at the first byte; false if that is not possible.
    virtual bool rewind() = 0;
    virtual qint64 size() const = 0;
    virtual qint64 position() const = 0;
    Status status() const { return m_status; }
    QString errorText() const { return m_errorText; }

protected:
    void fail(Status status, const QString& text = {}) {
        m_status = status;
        m_errorText = text;
    }

private:
    Status m_status = Status::Ok;
    QString m_errorText;
};

// Bytes already in memory, handed out in chunks like a file's.
class RecordMemorySource : public RecordByteSource {
public:
    RecordMemorySource(QByteArrayView bytes, qsizetype chunkSize);
    QByteArrayView next() override;
    bool rewind() override;
    qint64 size() const override { return m_bytes.size(); }
    qint64 position() const override { return m_pos; }

private:
    QByteArrayView m_bytes;
    qsizetype m_chunk;
    qsizetype m_pos = 0;
};

// A regular file read with plain reads, never mapped: a file that shrinks under the
// reader then ends early instead of faulting. Anything that is no regular file is refused
// before a byte is read (a pipe would block, a device may never end). The bytes the file
// held when opened are read; if fewer come, or at the end the file is shorter or was
// rewritten at the same size, the read ends as Changed. A file that only grew is read as
// it was when opened.
class RecordFileSource : public RecordByteSource {
public:
    RecordFileSource(const QString& fileName, qsizetype chunkSize);
    ~RecordFileSource() override;
    bool isOpen() const;
    QByteArrayView next() override;
    bool rewind() override;
    qint64 size() const override { return m_size; }
    qint64 position() const override { return m_pos; }
    // Runs after every chunk read, with the bytes read so far (a test changes the file
    // there, as another program might).
    void setAfterChunk(std::function<void(qint64)> hook) { m_afterChunk = std::move(hook); }

private:
    struct Identity {
        qint64 size = -1;
        qint64 modified = 0; // nanoseconds
        bool operator==(const Identity&) const = default;
    };
    Identity identity() const;

    std::unique_ptr<QFile> m_file;
    QString m_fileName;
    QByteArray m_buffer;
    Identity m_opened;
    qint64 m_size = 0;
    qint64 m_pos = 0;
    std::function<void(qint64)> m_afterChunk;
};
