#include "RecordByteSource.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

RecordMemorySource::RecordMemorySource(QByteArrayView bytes, qsizetype chunkSize)
    : m_bytes(bytes), m_chunk(std::max<qsizetype>(chunkSize, 1)) {}

QByteArrayView RecordMemorySource::next() {
    const qsizetype n = std::min(m_chunk, m_bytes.size() - m_pos);
    const QByteArrayView chunk = m_bytes.sliced(m_pos, n);
    m_pos += n;
    return chunk;
}

bool RecordMemorySource::rewind() {
    m_pos = 0;
    return true;
}

RecordFileSource::RecordFileSource(const QString& fileName, qsizetype chunkSize)
    : m_file(std::make_unique<QFile>(fileName)), m_fileName(fileName) {
    m_buffer.resize(std::max<qsizetype>(chunkSize, 1));
#ifdef Q_OS_UNIX
    // Opened without waiting, so that a pipe with no writer cannot hold the reader; the
    // kind of file is then checked on the open handle itself.
    const int fd = ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        fail(Status::CannotOpen, QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        fail(Status::NotRegular);
        return;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (!m_file->open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered,
                      QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        fail(Status::CannotOpen, m_file->errorString());
        return;
    }
#else
    const QFileInfo info(fileName);
    if (info.exists() && !info.isFile()) {
        fail(Status::NotRegular);
        return;
    }
    if (!m_file->open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        fail(Status::CannotOpen, m_file->errorString());
        return;
    }
#endif
    m_opened = identity();
    m_size = m_opened.size;
}

RecordFileSource::~RecordFileSource() = default;

bool RecordFileSource::isOpen() const {
    return m_file->isOpen();
}

RecordFileSource::Identity RecordFileSource::identity() const {
    Identity id;
#ifdef Q_OS_UNIX
    struct stat st {};
    if (::fstat(m_file->handle(), &st) == 0) {
        id.size = st.st_size;
        id.modified = static_cast<qint64>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    }
#else
    const QFileInfo info(m_fileName);
    id.size = info.size();
    id.modified = info.lastModified().toMSecsSinceEpoch() * 1000000;
#endif
    return id;
}

QByteArrayView RecordFileSource::next() {
    if (status() != Status::Ok || !m_file->isOpen()) {
        return {};
    }
    // Only the bytes the file held when it was opened are read: a file that grows (a log
    // being written) is read as it was.
    const qint64 want = std::min<qint64>(m_buffer.size(), m_size - m_pos);
    const qint64 n = want > 0 ? m_file->read(m_buffer.data(), want) : 0;
    if (n < 0) {
        fail(Status::ReadError, m_file->errorString());
        return {};
    }
    m_pos += n;
    if (m_afterChunk) {
        m_afterChunk(m_pos);
    }
    if (n == 0) {
        // The end: all of the file as opened was read, and it was not cut or rewritten
        // meanwhile (growing is fine).
        const Identity now = identity();
        if (m_pos != m_size || now.size < m_size ||
            (now.size == m_size && now.modified != m_opened.modified)) {
            fail(Status::Changed);
        }
        return {};
    }
    return QByteArrayView(m_buffer.constData(), n);
}

bool RecordFileSource::rewind() {
    if (status() != Status::Ok || !m_file->seek(0)) {
        return false;
    }
    m_pos = 0;
    return true;
}
