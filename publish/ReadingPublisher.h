#pragma once

#include "MqttClient.h"
#include "PublishOptions.h"
#include "ReadingSpool.h"
#include "RecordRow.h"

#include <QObject>
#include <QProcessEnvironment>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Publishes every recorded reading to an MQTT broker, store and forward: each reading is
// first durable in the spool, then published from it in order (QoS 1, PREFIX/reading, one
// JSON object per reading), and the spool's cursor follows the broker's acknowledgements.
// A broker that is down, restarted or out of reach only makes the spool grow; what it has
// not acknowledged is sent, oldest first, once it is back, also by the next run on the
// same spool after a kill.
//
// Threads: add(), finish() and the destructor are called on the owner's thread; add()
// forms the JSON object and appends it to the spool (one write, no sync), so a killed
// process loses no reading that was recorded. A worker thread of the publisher's own syncs
// the spool, publishes from it and moves the cursor;
// libmosquitto's network thread (see MqttClient) only hands its events to the worker.
// `say` is called on the worker or the network thread; `refused` on the owner's thread,
// from its event loop.
class ReadingPublisher : public QObject {
    Q_OBJECT

public:
    struct Settings {
        MqttSettings mqtt;
        QString meterId;
        QString session; // empty: "<start time>-<pid>"
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    };

    explicit ReadingPublisher(Settings settings);
    ~ReadingPublisher() override;

    // Opens the spool and starts connecting; false with the reason when the spool or the
    // TLS files cannot be used.
    bool start(QString* error);
    // One recorded reading.
    void add(qint64 seq, qint64 utcMSecs, const RecordRowTexts& texts, bool hold);
    // The end: waits up to the timeout for the broker to acknowledge what is spooled,
    // says "offline", disconnects and says how many readings stay in the spool.
    // Returns 1 after a refusal, else 0.
    int finish();

    // A line for the user (the spool full, the broker lost or back).
    std::function<void(const QString& line)> say;
    // A permanent refusal by the broker (credentials, certificate).
    std::function<void(const QString& message)> refused;

    QString readingTopic() const { return QString::fromStdString(m_readingTopic); }
    QString spoolDirectory() const { return m_spoolDir; }
    QString session() const { return m_session; }
    // Readings spooled and not yet acknowledged (as the worker last saw them).
    qint64 pendingCount() const { return m_pending.load(); }
    qint64 acknowledgedCount() const { return m_acknowledged.load(); }
    bool isConnected() const { return m_client && m_client->isConnected(); }

    // The "<start time>-<pid>" of this process: 2026-12-13T09:10:40+01:00-4242.
    static QString processSession();

private:
    // On the owner's thread, queued by name from the network thread: the event is made
    // inside Qt and the refusal read under our own lock, so the hand-over is one the
    // thread sanitizer can follow.
    Q_INVOKABLE void sayRefusal();

    struct Inflight {
        int mid;
        qint64 end;
        bool acked;
    };

    void run();
    void syncSpool();
    void takeAcks(const std::vector<int>& mids);
    void feed();
    void tell(const QString& line);

    Settings m_settings;
    QString m_session;
    QString m_spoolDir;
    std::string m_readingTopic;
    ReadingSpool m_spool; // append() on the owner's thread, the rest on the worker
    std::unique_ptr<MqttClient> m_client;
    std::thread m_worker;

    // Owner's thread.
    qint64 m_offsetMinute = -1; // the zone offset of this minute
    int m_offset = 0;
    std::string m_framed; // the reading being appended
    bool m_refusalSaid = false;
    bool m_spoolFull = false;
    qint64 m_firstDropped = 0;
    qint64 m_lastDropped = 0;

    std::mutex m_mutex;
    std::condition_variable m_wake; // the worker's
    std::condition_variable m_done; // the owner's, in finish()
    bool m_appended = false;
    bool m_compactNow = false; // the spool is full and every reading acknowledged
    std::vector<int> m_acks;
    int m_connectionEvents = 0;
    bool m_stop = false;
    bool m_refused = false;
    QString m_refusal;
    int m_offlineMid = -2;
    bool m_offlineAcked = false;

    // Worker thread only.
    std::deque<Inflight> m_inflight;
    bool m_holding = false; // a reading taken from the spool waits for the connection
    std::string m_held;
    qint64 m_heldEnd = 0;
    bool m_syncFailed = false;

    std::atomic<qint64> m_pending{0};
    std::atomic<qint64> m_acknowledged{0};
};
