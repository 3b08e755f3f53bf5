#pragma once

// A real mosquitto broker for the tests and benchmarks: started on 127.0.0.1 and a free
// port with a config written into a scratch folder (persistence on, so a restart keeps
// queued messages and retained topics), stopped with SIGTERM at the end.
// Also a subscriber on libmosquitto with a persistent session that collects what arrives.

#include "ChildProcess.h"

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <mosquitto.h>

#include <arpa/inet.h>
#include <csignal>
#include <functional>
#include <mutex>
#include <netinet/in.h>
#include <pwd.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace mqtttest {

// A port on 127.0.0.1 that nothing listens on right now.
inline int freePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
}

inline bool portAccepts(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    return ok;
}

// Waits for a condition, polling; false when it did not come true in time.
inline bool waitFor(const std::function<bool()>& condition, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs) {
            return false;
        }
        QThread::msleep(20);
    }
    return true;
}

// Runs a program to its end (found on PATH), in folder when given; true when it exited with status 0. What it
// printed, standard error included, goes to *output when given.
inline bool runToEnd(const QString& program, const QStringList& args, QByteArray* output = nullptr,
                     const QString& folder = {}) {
    const QString path = QStandardPaths::findExecutable(program);
    ChildProcess p;
    p.workingDirectory = folder;
    if (path.isEmpty() ||
        !p.start(path, args, QProcessEnvironment::systemEnvironment(), true)) {
        return false;
    }
    const bool ended = p.waitFinished(60000);
    if (output) {
        *output = p.out;
    }
    return ended && p.normalExit() && p.exitCode() == 0;
}

class MosquittoBroker {
public:
    // extraConfig: more lines for the config (TLS listeners, a password file); %DIR% is
    // the broker's folder.
    explicit MosquittoBroker(QString extraConfig = {}, bool anonymous = true)
        : m_port(freePort()) {
        QFile conf(m_dir.filePath("mosquitto.conf"));
        conf.open(QIODevice::WriteOnly);
        // Started as root, the broker would become the user mosquitto, which may not read
        // the scratch folder: it stays the user who runs the test.
        const passwd* me = ::getpwuid(::getuid());
        conf.write(QStringLiteral("user %4\n"
                                  "per_listener_settings false\n"
                                  "listener %1 127.0.0.1\n"
                                  "allow_anonymous %2\n"
                                  "persistence true\n"
                                  "persistence_location %3/\n"
                                  "max_queued_messages 0\n"
                                  "log_dest file %3/broker.log\n"
                                  "log_type error\nlog_type warning\nlog_type notice\n")
                       .arg(m_port)
                       .arg(anonymous ? "true" : "false")
                       .arg(m_dir.path())
                       .arg(QString::fromLocal8Bit(me ? me->pw_name : "root"))
                       .toUtf8() +
                   extraConfig.replace(QStringLiteral("%DIR%"), m_dir.path()).toUtf8());
    }
    ~MosquittoBroker() { stop(); }

    int port() const { return m_port; }
    QString url() const { return QStringLiteral("mqtt://127.0.0.1:%1").arg(m_port); }
    QString dir() const { return m_dir.path(); }

    bool start(int readyPort = 0) {
        if (!m_process.start(QStringLiteral(VELOR_MOSQUITTO),
                             {"-c", m_dir.filePath("mosquitto.conf")},
                             QProcessEnvironment::systemEnvironment(), true)) {
            return false;
        }
        const int p = readyPort ? readyPort : m_port;
        return waitFor(
            [&] {
                m_process.read(0);
                return m_process.running() && portAccepts(p);
            },
            20000);
    }
    // SIGTERM: the broker saves its persistence and ends.
    void stop() {
        if (!m_process.running()) {
            return;
        }
        m_process.signal(SIGTERM);
        if (!m_process.waitFinished(20000)) {
            m_process.signal(SIGKILL);
            m_process.waitFinished(-1);
        }
    }
    // The broker's log, and what it said before it had one.
    QString log() {
        m_process.read(0);
        QFile f(m_dir.filePath("broker.log"));
        f.open(QIODevice::ReadOnly);
        return QString::fromUtf8(m_process.out + f.readAll());
    }
    // A password file with one user, made by the broker's own tool.
    QString passwordFile(const QString& user, const QString& password) {
        const QString file = m_dir.filePath("passwords");
        runToEnd(QStringLiteral("mosquitto_passwd"), {"-c", "-b", file, user, password});
        return file;
    }

private:
    QTemporaryDir m_dir;
    int m_port;
    ChildProcess m_process;
};

struct Message {
    std::string topic;
    std::string payload;
    bool retained = false;
};

// Subscribes to a topic filter with QoS 1 and a persistent session, so messages published
// while it reconnects after a broker restart wait for it at the broker.
class Subscriber {
public:
    Subscriber(int port, std::string filter, std::string id = {})
        : m_filter(std::move(filter)) {
        mosquitto_lib_init();
        if (id.empty()) {
            id = "velor-test-sub-" + std::to_string(::getpid()) + "-" + std::to_string(port) +
                 "-" + std::to_string(reinterpret_cast<quintptr>(this) & 0xFFFF);
        }
        m_mosq = mosquitto_new(id.c_str(), false, this);
        mosquitto_int_option(m_mosq, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
        mosquitto_int_option(m_mosq, MOSQ_OPT_TCP_NODELAY, 1);
        mosquitto_reconnect_delay_set(m_mosq, 1, 1, false);
        mosquitto_connect_callback_set(m_mosq, [](mosquitto* m, void* self, int rc) {
            auto* s = static_cast<Subscriber*>(self);
            if (rc == 0) {
                mosquitto_subscribe(m, nullptr, s->m_filter.c_str(), 1);
            }
        });
        mosquitto_subscribe_callback_set(m_mosq, [](mosquitto*, void* self, int, int,
                                                    const int*) {
            auto* s = static_cast<Subscriber*>(self);
            std::lock_guard lock(s->m_mutex);
            s->m_subscribed = true;
        });
        mosquitto_message_callback_set(m_mosq, [](mosquitto*, void* self,
                                                  const mosquitto_message* msg) {
            auto* s = static_cast<Subscriber*>(self);
            Message m{msg->topic,
                      std::string(static_cast<const char*>(msg->payload),
                                  static_cast<size_t>(msg->payloadlen)),
                      msg->retain};
            std::lock_guard lock(s->m_mutex);
            if (s->onMessage) {
                s->onMessage(m);
            }
            s->m_messages.push_back(std::move(m));
        });
        mosquitto_connect_async(m_mosq, "127.0.0.1", port, 10);
        mosquitto_loop_start(m_mosq);
    }
    ~Subscriber() {
        mosquitto_disconnect(m_mosq);
        mosquitto_loop_stop(m_mosq, false);
        mosquitto_destroy(m_mosq);
    }
    bool waitSubscribed(int timeoutMs = 20000) {
        return waitFor(
            [&] {
                std::lock_guard lock(m_mutex);
                return m_subscribed;
            },
            timeoutMs);
    }
    std::vector<Message> messages() {
        std::lock_guard lock(m_mutex);
        return m_messages;
    }
    // Messages on topics ending in suffix.
    std::vector<Message> on(const std::string& suffix) {
        std::vector<Message> out;
        for (Message& m : messages()) {
            if (m.topic.size() >= suffix.size() &&
                m.topic.compare(m.topic.size() - suffix.size(), suffix.size(), suffix) == 0) {
                out.push_back(std::move(m));
            }
        }
        return out;
    }
    // Called on the subscriber's thread for each message, under its lock.
    std::function<void(const Message&)> onMessage;

private:
    std::string m_filter;
    mosquitto* m_mosq = nullptr;
    std::mutex m_mutex;
    bool m_subscribed = false;
    std::vector<Message> m_messages;
};

} // namespace mqtttest
