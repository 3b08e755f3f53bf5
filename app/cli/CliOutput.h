#pragma once

#include <QString>

#include <cstddef>
#include <string>
#include <string_view>

// A command's output stream, written in large blocks straight to a file descriptor.
// A terminal gets each line at once, as a person watching expects; a file or a pipe
// gets blocks. Every write is checked: the first failure is kept (later output is
// dropped) and the caller reports it and ends with a non-zero status.
class CliOutput {
public:
    static constexpr std::size_t defaultBlockSize = 64 * 1024;

    // lineBuffered: write out at the end of every line.
    CliOutput(int fd, bool lineBuffered, std::size_t blockSize = defaultBlockSize);
    CliOutput(const CliOutput&) = delete;
    CliOutput& operator=(const CliOutput&) = delete;

    // Line-buffered when fd is a terminal.
    static CliOutput forDescriptor(int fd);

    void append(std::string_view text) { m_buffer.append(text); }
    // The pending bytes, for formatting in place; follow with endLine().
    std::string* buffer() { return &m_buffer; }
    // The caller has appended a whole line: writes out when it is time to.
    void endLine() {
        if (m_lineBuffered || m_buffer.size() >= m_blockSize) {
            flush();
        }
    }
    // Writes out what is buffered; false once any write has failed.
    bool flush();

    bool failed() const { return m_errno != 0; }
    // The system's text of the first failure ("No space left on device").
    QString errorText() const;

private:
    int m_fd;
    bool m_lineBuffered;
    std::size_t m_blockSize;
    std::string m_buffer;
    int m_errno = 0;
};
