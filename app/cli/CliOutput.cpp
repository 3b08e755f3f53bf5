/*
 * Buffers a command's output in memory and writes it to a file descriptor with write(2), retrying
 * interrupted writes. The first errno is kept, and every later flush drops its bytes.
 */
#include "CliOutput.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

CliOutput::CliOutput(int fd, bool lineBuffered, std::size_t blockSize)
    : m_fd(fd), m_lineBuffered(lineBuffered), m_blockSize(blockSize) {
    // The extra room lets the line that pushes the buffer past blockSize fit without reallocating,
    // because endLine flushes only after the whole line has been appended.
    m_buffer.reserve(blockSize + 4096);
}

CliOutput CliOutput::forDescriptor(int fd) {
    return CliOutput(fd, ::isatty(fd) == 1);
}

bool CliOutput::flush() {
    if (m_errno != 0) {
        m_buffer.clear();
        return false;
    }
    const char* p = m_buffer.data();
    std::size_t left = m_buffer.size();
    while (left > 0) {
        const ssize_t n = ::write(m_fd, p, left);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            m_errno = errno;
            break;
        }
        if (n == 0) { // no progress and no error: treat as a device that takes nothing
            m_errno = EIO;
            break;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    // The buffer is cleared even after a partial failure; bytes that were not written are dropped,
    // not retried.
    m_buffer.clear();
    return m_errno == 0;
}

QString CliOutput::errorText() const {
    return m_errno != 0 ? QString::fromLocal8Bit(std::strerror(m_errno)) : QString();
}
