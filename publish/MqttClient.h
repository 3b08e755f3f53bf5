#pragma once

#include "PublishOptions.h"

#include <QString>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

struct mosquitto;

// One MQTT 3.1.1 connection to a broker through libmosquitto: QoS 1 publishing, keep-alive,
// reconnection with a growing delay (1 s doubling up to 30 s), TLS for mqtts://, and
// PREFIX/status kept "online" (retained) while connected, "offline" as the will.
//
// Threads: the network loop runs on a thread of the client's own, which drives libmosquitto
// (mosquitto_loop, in its threaded mode) and connects again after every failure, the
// first included, until stop() or a refusal; libmosquitto's own loop thread gives up after
// a failed first connection or a TLS error. The Events are called on that thread.
// publish() may be called from any thread; start() and stop() from the thread that owns
// the client. A message that was sent but not acknowledged when the connection broke is
// sent again by libmosquitto on the next connection, before anything published after it.
class MqttClient {
public:
    struct Events {
        std::function<void()> connected;
        std::function<void(const QString& reason)> disconnected; // a connection that was up
        std::function<void(int mid)> acknowledged;
        // A refusal that trying again cannot cure (credentials, certificates, protocol):
        // said once; the owner stops the client.
        std::function<void(const QString& message)> refused;
    };

    MqttClient(MqttSettings settings, QString clientId, QString statusTopic, Events events);
    ~MqttClient();
    MqttClient(const MqttClient&) = delete;
    MqttClient& operator=(const MqttClient&) = delete;

    // Configures the connection and starts connecting in the background; false (with
    // the reason) only for settings that cannot work (a TLS file that does not load).
    bool start(QString* error);
    // QoS 1. The message id, or -1 while not connected (nothing was queued).
    int publish(const std::string& topic, const char* data, int size, bool retain);
    // Sends "offline" to the status topic (retained); its message id, or -1.
    int publishOffline();
    // Disconnects cleanly where connected and ends the network thread.
    void stop();

    bool isConnected() const { return m_connected.load(); }
    QString brokerName() const;

private:
    static void onConnect(mosquitto* mosq, void* self, int rc);
    static void onDisconnect(mosquitto* mosq, void* self, int rc);
    static void onPublish(mosquitto* mosq, void* self, int mid);
    static void onLog(mosquitto* mosq, void* self, int level, const char* text);
    void refuse(const QString& message);
    void run();
    // Waits before the next attempt; false when stop() came first.
    bool pause(int seconds);

    MqttSettings m_settings;
    QString m_clientId;
    std::string m_statusTopic;
    Events m_events;
    mosquitto* m_mosq = nullptr;
    std::thread m_loop;
    std::mutex m_stopMutex;
    std::condition_variable m_stopWake;
    std::atomic<bool> m_stopping{false};
    std::atomic<bool> m_freshConnection{false}; // the delay starts again at 1 s
    std::atomic<bool> m_connected{false};
    std::atomic<bool> m_refused{false};
};
