#pragma once

// A program a test starts with fork and exec, its standard output and error read through
// pipes. Tests whose own process runs threads use this rather than QProcess: once QProcess
// has started a child, the thread sanitizer no longer follows the starting thread's locks
// and reports the test's own locked data as races.

#include <QByteArray>
#include <QElapsedTimer>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <csignal>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

class ChildProcess {
public:
    ChildProcess() = default;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess() {
        if (running()) {
            signal(SIGKILL);
            waitFinished(10000);
        }
        closePipes();
    }

    // Starts program with args and the environment env; with mergeErrors its standard
    // error goes where its standard output goes. False when it cannot be started.
    bool start(const QString& program, const QStringList& args,
               const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment(),
               bool mergeErrors = false) {
        closePipes();
        out.clear();
        err.clear();
        m_ended = false;
        int outPipe[2];
        int errPipe[2];
        if (::pipe2(outPipe, O_CLOEXEC) != 0 || ::pipe2(errPipe, O_CLOEXEC) != 0) {
            return false;
        }
        // Everything the child needs is made before the fork: after it, only calls that
        // are safe in a child of a threaded process.
        std::vector<std::string> strings{program.toStdString()};
        for (const QString& a : args) {
            strings.push_back(a.toStdString());
        }
        const auto argCount = strings.size();
        for (const QString& e : env.toStringList()) {
            strings.push_back(e.toStdString());
        }
        std::vector<char*> argv;
        std::vector<char*> envp;
        for (std::size_t i = 0; i < strings.size(); ++i) {
            (i < argCount ? argv : envp).push_back(strings[i].data());
        }
        argv.push_back(nullptr);
        envp.push_back(nullptr);
        const std::string folder = workingDirectory.toStdString();
        m_pid = ::fork();
        if (m_pid == 0) {
            if (!folder.empty() && ::chdir(folder.c_str()) != 0) {
                ::_exit(127);
            }
            ::dup2(outPipe[1], STDOUT_FILENO);
            ::dup2(mergeErrors ? outPipe[1] : errPipe[1], STDERR_FILENO);
            ::execve(argv[0], argv.data(), envp.data());
            ::_exit(127);
        }
        ::close(outPipe[1]);
        ::close(errPipe[1]);
        m_out = outPipe[0];
        m_err = errPipe[0];
        if (m_pid < 0) {
            closePipes();
            return false;
        }
        return true;
    }

    pid_t pid() const { return m_pid; }
    void signal(int s) const {
        if (m_pid > 0 && !m_ended) {
            ::kill(m_pid, s);
        }
    }
    bool running() {
        reap(WNOHANG);
        return m_pid > 0 && !m_ended;
    }

    // Reads what the child wrote, waiting up to waitMs for the first bytes; true when
    // something came.
    bool read(int waitMs) {
        pollfd fds[2] = {{m_out, POLLIN, 0}, {m_err, POLLIN, 0}};
        if (::poll(fds, 2, waitMs) <= 0) {
            return false;
        }
        bool any = false;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].revents & (POLLIN | POLLHUP)) {
                any |= drain(i == 0 ? m_out : m_err, i == 0 ? &out : &err);
            }
        }
        return any;
    }

    // Waits for the end, reading all the while; false when it did not end in time.
    bool waitFinished(int timeoutMs) {
        QElapsedTimer timer;
        timer.start();
        while (running()) {
            if (timeoutMs >= 0 && timer.elapsed() > timeoutMs) {
                return false;
            }
            read(20);
        }
        while (read(0)) {
        }
        return true;
    }

    // After the end: whether it exited by itself, and its status.
    bool normalExit() const { return m_ended && WIFEXITED(m_status); }
    int exitCode() const { return WIFEXITED(m_status) ? WEXITSTATUS(m_status) : -1; }

    QString workingDirectory; // where the next start runs; empty: this process's own
    QByteArray out;           // standard output (and error, merged) read so far
    QByteArray err;

private:
    void reap(int flags) {
        if (m_pid > 0 && !m_ended && ::waitpid(m_pid, &m_status, flags) == m_pid) {
            m_ended = true;
        }
    }
    static bool drain(int fd, QByteArray* into) {
        if (fd < 0) {
            return false;
        }
        char buffer[4096];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            into->append(buffer, n);
            return true;
        }
        return false;
    }
    void closePipes() {
        for (int* fd : {&m_out, &m_err}) {
            if (*fd >= 0) {
                ::close(*fd);
                *fd = -1;
            }
        }
    }

    pid_t m_pid = -1;
    int m_status = 0;
    bool m_ended = false;
    int m_out = -1;
    int m_err = -1;
};
