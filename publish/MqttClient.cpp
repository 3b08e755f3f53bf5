#include "MqttClient.h"

#include <mosquitto.h>

#include <chrono>

#ifdef Q_OS_UNIX
#include <csignal>
#include <pthread.h>
#endif

namespace {

constexpr int keepAliveSeconds = 30;
// A connection not made in this time (no CONNACK) is given up and tried again.
constexpr auto connectTimeout = std::chrono::seconds(15);
// Messages sent and not yet acknowledged: enough to keep a loopback link busy while a
// backlog is replayed.
constexpr unsigned maxInflight = 64;

void initLibrary() {
    static std::once_flag once;
    std::call_once(once, [] { mosquitto_lib_init(); });
}

// An encrypted key would make OpenSSL ask on the terminal; a service has none.
int noKeyPassword(char*, int, int, void*) {
    return 0;
}

QString connackText(int rc) {
    switch (rc) {
    case 1:
        return QStringLiteral("it does not speak MQTT 3.1.1");
    case 2:
        return QStringLiteral("it rejected the client id");
    case 4:
        return QStringLiteral("the user name or password is wrong");
    case 5:
        return QStringLiteral("not authorized (check the user name and password)");
    default:
        return QStringLiteral("%1").arg(QString::fromUtf8(mosquitto_connack_string(rc)));
    }
}

} // namespace

MqttClient::MqttClient(MqttSettings settings, QString clientId, QString statusTopic,
                       Events events)
    : m_settings(std::move(settings)), m_clientId(std::move(clientId)),
      m_statusTopic(statusTopic.toStdString()), m_events(std::move(events)) {
    initLibrary();
}

MqttClient::~MqttClient() {
    stop();
    if (m_mosq) {
        mosquitto_destroy(m_mosq);
    }
}

QString MqttClient::brokerName() const {
    return QStringLiteral("%1:%2").arg(m_settings.host).arg(m_settings.port);
}

bool MqttClient::start(QString* error) {
    m_mosq = mosquitto_new(m_clientId.toUtf8().constData(), true, this);
    if (!m_mosq) {
        *error = QStringLiteral("cannot create the MQTT client");
        return false;
    }
    mosquitto_int_option(m_mosq, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
    mosquitto_int_option(m_mosq, MOSQ_OPT_TCP_NODELAY, 1);
    mosquitto_max_inflight_messages_set(m_mosq, maxInflight);
    mosquitto_threaded_set(m_mosq, true);
    mosquitto_connect_callback_set(m_mosq, &MqttClient::onConnect);
    mosquitto_disconnect_callback_set(m_mosq, &MqttClient::onDisconnect);
    mosquitto_publish_callback_set(m_mosq, &MqttClient::onPublish);
    mosquitto_log_callback_set(m_mosq, &MqttClient::onLog);
    static const char offline[] = "offline";
    mosquitto_will_set(m_mosq, m_statusTopic.c_str(), int(sizeof offline - 1), offline, 1, true);
    if (!m_settings.username.isEmpty()) {
        const QByteArray user = m_settings.username.toUtf8();
        const QByteArray password = m_settings.password.toUtf8();
        mosquitto_username_pw_set(m_mosq, user.constData(),
                                  m_settings.hasPassword ? password.constData() : nullptr);
    }
    if (m_settings.tls) {
        const QByteArray ca = m_settings.caFile.toLocal8Bit();
        const QByteArray cert = m_settings.certFile.toLocal8Bit();
        const QByteArray key = m_settings.keyFile.toLocal8Bit();
        int rc = MOSQ_ERR_SUCCESS;
        if (ca.isEmpty()) {
            mosquitto_int_option(m_mosq, MOSQ_OPT_TLS_USE_OS_CERTS, 1);
            if (!cert.isEmpty()) {
                rc = mosquitto_tls_set(m_mosq, nullptr, "/etc/ssl/certs", cert.constData(),
                                       key.constData(), &noKeyPassword);
            }
        } else {
            rc = mosquitto_tls_set(m_mosq, ca.constData(), nullptr,
                                   cert.isEmpty() ? nullptr : cert.constData(),
                                   key.isEmpty() ? nullptr : key.constData(), &noKeyPassword);
        }
        if (rc != MOSQ_ERR_SUCCESS) {
            *error = QStringLiteral("cannot use the TLS files for %1: %2")
                         .arg(brokerName(), QString::fromUtf8(mosquitto_strerror(rc)));
            return false;
        }
    }
    m_loop = std::thread([this] { run(); });
    return true;
}

int MqttClient::publish(const std::string& topic, const char* data, int size, bool retain) {
    if (!m_mosq || !m_connected.load()) {
        return -1;
    }
    int mid = 0;
    const int rc = mosquitto_publish(m_mosq, &mid, topic.c_str(), size, data, 1, retain);
    return rc == MOSQ_ERR_SUCCESS ? mid : -1;
}

int MqttClient::publishOffline() {
    static const char offline[] = "offline";
    return publish(m_statusTopic, offline, int(sizeof offline - 1), true);
}

void MqttClient::stop() {
    if (!m_loop.joinable()) {
        return;
    }
    {
        std::lock_guard lock(m_stopMutex);
        m_stopping.store(true);
    }
    // Connected, the loop sends DISCONNECT and sees the connection end.
    mosquitto_disconnect(m_mosq);
    m_stopWake.notify_all();
    m_loop.join();
    m_connected.store(false);
}

bool MqttClient::pause(int seconds) {
    std::unique_lock lock(m_stopMutex);
    return !m_stopWake.wait_for(lock, std::chrono::seconds(seconds),
                                [this] { return m_stopping.load(); });
}

// Connects, runs the connection, and after it ended or could not be made waits 1 s, 2 s,
// 4 s … up to 30 s before the next attempt.
void MqttClient::run() {
#ifdef Q_OS_UNIX
    // OpenSSL writes to the socket without MSG_NOSIGNAL: a broker gone makes that write
    // fail with EPIPE on this thread, never a SIGPIPE that ends the process.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
#endif
    using Clock = std::chrono::steady_clock;
    const QByteArray host = m_settings.host.toUtf8();
    int delay = 1;
    bool first = true;
    while (!m_stopping.load() && !m_refused.load()) {
        mosquitto_log_callback_set(m_mosq, &MqttClient::onLog); // see onConnect
        int rc = first ? mosquitto_connect_async(m_mosq, host.constData(), m_settings.port,
                                                 keepAliveSeconds)
                       : mosquitto_reconnect_async(m_mosq);
        first = false;
        const Clock::time_point attempt = Clock::now();
        Clock::time_point stopSeen{};
        while (rc == MOSQ_ERR_SUCCESS && !m_refused.load()) {
            // A TLS handshake with a broker that went away can leave libmosquitto waiting.
            if (!m_connected.load() && Clock::now() - attempt > connectTimeout) {
                break;
            }
            if (m_stopping.load()) {
                // Time to send DISCONNECT; a connection still being made is dropped.
                if (stopSeen == Clock::time_point{}) {
                    stopSeen = Clock::now();
                }
                if (!m_connected.load() || Clock::now() - stopSeen > std::chrono::seconds(2)) {
                    break;
                }
            }
            rc = mosquitto_loop(m_mosq, 1000, 1);
        }
        if (m_freshConnection.exchange(false)) {
            delay = 1;
        }
        if (m_connected.exchange(false) && m_events.disconnected) {
            // libmosquitto does not call on_disconnect for every way a connection ends.
            m_events.disconnected(m_stopping.load() ? QString()
                                                    : QString::fromUtf8(mosquitto_strerror(rc)));
        }
        if (m_stopping.load() || m_refused.load() || !pause(delay)) {
            break;
        }
        delay = qMin(delay * 2, 30);
    }
}

void MqttClient::refuse(const QString& message) {
    if (!m_refused.exchange(true) && m_events.refused) {
        m_events.refused(message);
    }
}

void MqttClient::onConnect(mosquitto* mosq, void* self, int rc) {
    auto* client = static_cast<MqttClient*>(self);
    if (rc != 0) {
        client->refuse(QStringLiteral("the MQTT broker %1 refused the connection: %2")
                           .arg(client->brokerName(), connackText(rc)));
        return;
    }
    // libmosquitto formats a log line for every packet while a log callback is set; it is
    // needed only while connecting (the TLS failures).
    mosquitto_log_callback_set(mosq, nullptr);
    static const char online[] = "online";
    mosquitto_publish(mosq, nullptr, client->m_statusTopic.c_str(), int(sizeof online - 1),
                      online, 1, true);
    client->m_connected.store(true);
    client->m_freshConnection.store(true);
    if (client->m_events.connected) {
        client->m_events.connected();
    }
}

void MqttClient::onDisconnect(mosquitto*, void* self, int rc) {
    auto* client = static_cast<MqttClient*>(self);
    // Failed attempts to connect end here too; only a connection that was up is lost.
    if (client->m_connected.exchange(false) && client->m_events.disconnected) {
        client->m_events.disconnected(rc == 0 ? QString()
                                              : QString::fromUtf8(mosquitto_strerror(rc)));
    }
}

void MqttClient::onPublish(mosquitto*, void* self, int mid) {
    auto* client = static_cast<MqttClient*>(self);
    if (client->m_events.acknowledged) {
        client->m_events.acknowledged(mid);
    }
}

// libmosquitto tells a failed TLS handshake only in its log: the certificate checks are
// permanent failures, a connection that broke during the handshake is not.
void MqttClient::onLog(mosquitto*, void* self, int level, const char* text) {
    auto* client = static_cast<MqttClient*>(self);
    if (level != MOSQ_LOG_ERR || !text) {
        return;
    }
    const QString line = QString::fromUtf8(text);
    if (!line.contains(QLatin1StringView("OpenSSL Error"))) {
        return;
    }
    const QString reason = line.section(u':', -1).trimmed();
    if (line.contains(QLatin1StringView("certificate verify failed"))) {
        client->refuse(QStringLiteral("the certificate of the MQTT broker %1 is not trusted%2 (%3)")
                           .arg(client->brokerName(),
                                client->m_settings.caFile.isEmpty()
                                    ? QStringLiteral(" by the system's CAs")
                                    : QStringLiteral(" by ") + client->m_settings.caFile,
                                reason));
    } else if (line.contains(QLatin1StringView("alert")) &&
               (line.contains(QLatin1StringView("certificate")) ||
                line.contains(QLatin1StringView("unknown ca")))) {
        client->refuse(QStringLiteral("the MQTT broker %1 refused the client certificate (%2)")
                           .arg(client->brokerName(), reason));
    } else if (line.contains(QLatin1StringView("key values mismatch")) ||
               line.contains(QLatin1StringView("wrong version number"))) {
        client->refuse(QStringLiteral("cannot speak TLS with the MQTT broker %1 (%2)")
                           .arg(client->brokerName(), reason));
    }
}
