#pragma once

// A real pseudo-terminal for the serial link's tests: the link opens its terminal
// side by name, the test writes and hangs up on the other side.
#include <QString>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

class PseudoTerminal {
public:
    PseudoTerminal() {
        int terminal = -1;
        char name[128] = {};
        if (::openpty(&m_master, &terminal, name, nullptr, nullptr) != 0) {
            ADD_FAILURE() << "openpty failed, errno " << errno;
            return;
        }
        // Raw from the start, so bytes written before the link sets the line pass as they
        // are; the terminal side is closed here and opened by the link alone.
        termios tio{};
        ::tcgetattr(terminal, &tio);
        ::cfmakeraw(&tio);
        ::tcsetattr(terminal, TCSANOW, &tio);
        ::close(terminal);
        m_name = QString::fromLocal8Bit(name);
    }
    ~PseudoTerminal() { hangUp(); }
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    // The terminal's name, as the link opens it ("/dev/pts/3").
    const QString& name() const { return m_name; }
    int master() const { return m_master; }

    // Writes all bytes to the other side of the terminal.
    bool write(const std::uint8_t* data, std::size_t count) {
        while (count > 0) {
            const ssize_t n = ::write(m_master, data, count);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                return false;
            }
            data += n;
            count -= static_cast<std::size_t>(n);
        }
        return true;
    }
    // The terminal's line settings, read from the other side.
    termios line() const {
        termios tio{};
        ::tcgetattr(m_master, &tio);
        return tio;
    }
    // Closes the other side: the terminal hangs up, as a pulled cable does.
    void hangUp() {
        if (m_master >= 0) {
            ::close(m_master);
            m_master = -1;
        }
    }

private:
    int m_master = -1;
    QString m_name;
};
