/*
 * Carries each recorded reading from the owner's thread into the spool, and from the spool to the
 * MQTT broker through a worker thread. add() frames the reading as JSON, appends it and raises
 * m_appended. The network thread's events push acknowledgement ids and a connection count under
 * m_mutex and wake the worker through m_wake. Each worker round syncs the spool, retires
 * acknowledged in-flight readings in order, publishes up to the window, writes the cursor and
 * compacts, then signals m_done, on which add() and finish() wait. start() must succeed before
 * add(), and finish() joins the worker before the spool is closed.
 */
#include "ReadingPublisher.h"

#include "ReadingJson.h"
#include "RecordClock.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QSysInfo>

#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

// Messages handed to libmosquitto and not yet acknowledged, at most.
constexpr size_t window = 64;
// The cursor is written at most this often while acknowledgements stream in.
constexpr auto cursorInterval = std::chrono::milliseconds(20);
// Once every reading is acknowledged, a spool file larger than this is cut back.
constexpr qint64 compactThreshold = 1 << 20;
// Said once when the broker has not answered this long after the start.
constexpr auto firstConnectGrace = std::chrono::seconds(5);

// Only exactly 1 takes the singular, so 0 gives "0 readings" and 3 gives "3 readings".
QString readingsText(qint64 n) {
    return n == 1 ? QStringLiteral("1 reading") : QStringLiteral("%1 readings").arg(n);
}

} // namespace

// An empty configured session is replaced by processSession(), computed once here and kept for
// every reading of this publisher.
ReadingPublisher::ReadingPublisher(Settings settings)
    : m_settings(std::move(settings)),
      m_session(m_settings.session.isEmpty() ? processSession() : m_settings.session) {}

// The worker is stopped and joined before the client stops, so it never calls into a stopped
// client; a publisher never started, or already finished (finish() joins), skips the join.
ReadingPublisher::~ReadingPublisher() {
    if (m_worker.joinable()) {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        m_worker.join();
    }
    if (m_client) {
        m_client->stop();
    }
}

// The local time is converted to a time carrying its own UTC offset, so ISODate prints the offset
// (e.g. +01:00), and the pid follows after a dash.
QString ReadingPublisher::processSession() {
    const QDateTime start = QDateTime::currentDateTime();
    return start.toOffsetFromUtc(start.offsetFromUtc()).toString(Qt::ISODate) + u'-' +
           QString::number(QCoreApplication::applicationPid());
}

bool ReadingPublisher::start(QString* error) {
    const MqttSettings& mqtt = m_settings.mqtt;
    // An empty prefix falls back to one derived from the meter id; the same prefix also forms the
    // status topic given to the client below.
    const QString prefix =
        mqtt.topicPrefix.isEmpty() ? defaultTopicPrefix(m_settings.meterId) : mqtt.topicPrefix;
    m_readingTopic = (prefix + QStringLiteral("/reading")).toStdString();
    m_spoolDir = mqtt.spoolDir.isEmpty()
                     ? defaultSpoolDir(m_settings.environment, m_settings.meterId)
                     : mqtt.spoolDir;
    // The spool is opened before any client exists, so a spool in use or unwritable fails start()
    // without a connection attempt.
    if (!m_spool.open(m_spoolDir, mqtt.spoolLimit, error)) {
        return false;
    }
    // Seeds the count the owner reads with the readings left by an earlier run, before the worker
    // first updates it.
    m_pending.store(m_spool.pendingCount());
    // The id joins the host name, meterIdLevel of the meter id and the pid, so two processes on
    // one host differ at least by pid.
    const QString clientId = QStringLiteral("velor-%1-%2-%3")
                                 .arg(QSysInfo::machineHostName(), meterIdLevel(m_settings.meterId))
                                 .arg(QCoreApplication::applicationPid());
    MqttClient::Events events;
    // Connection changes only bump a counter under the lock; the worker compares it with the count
    // it last saw, so several changes between wake-ups are handled in one round.
    events.connected = [this] {
        {
            std::lock_guard lock(m_mutex);
            ++m_connectionEvents;
        }
        m_wake.notify_all();
    };
    events.disconnected = [this](const QString& reason) {
        {
            std::lock_guard lock(m_mutex);
            ++m_connectionEvents;
        }
        m_wake.notify_all();
        if (!reason.isEmpty()) {
            tell(QStringLiteral("lost the MQTT broker %1 (%2); readings wait in the spool")
                     .arg(m_client->brokerName(), reason));
        }
    };
    // The acknowledgement of the offline status goes to finish() through m_done and never reaches
    // the worker's list, since it has no in-flight entry.
    events.acknowledged = [this](int mid) {
        {
            std::lock_guard lock(m_mutex);
            if (mid == m_offlineMid) {
                m_offlineAcked = true;
                m_done.notify_all();
                return;
            }
            m_acks.push_back(mid);
        }
        m_wake.notify_all();
    };
    // The refusal is stored for finish() and also queued to the owner's event loop, where
    // sayRefusal() passes it on once.
    events.refused = [this](const QString& message) {
        {
            std::lock_guard lock(m_mutex);
            m_refused = true;
            m_refusal = message;
            m_done.notify_all();
        }
        QMetaObject::invokeMethod(this, "sayRefusal", Qt::QueuedConnection);
    };
    m_client = std::make_unique<MqttClient>(mqtt, clientId, prefix + QStringLiteral("/status"),
                                            std::move(events));
    // On a client failure the spool is closed again, releasing its lock, and the publisher stays
    // unstarted, so finish() returns at once.
    if (!m_client->start(error)) {
        m_spool.close();
        return false;
    }
    QString line = QStringLiteral("publishing to %1 as %2 (spool %3)")
                       .arg(mqtt.url, readingTopic(), m_spoolDir);
    if (m_spool.pendingCount() > 0) {
        line += QStringLiteral("; %1 from before wait in the spool")
                    .arg(readingsText(m_spool.pendingCount()));
    }
    tell(line);
    // The worker starts last, once the spool and client are ready, since run() uses both without
    // checks.
    m_worker = std::thread([this] { run(); });
    return true;
}

void ReadingPublisher::add(qint64 seq, qint64 utcMSecs, const RecordRowTexts& texts, bool hold) {
    // Floors toward minus infinity for times before 1970: -1 ms gives (-1 - 59999) / 60000 = -1,
    // not 0.
    const qint64 minute = utcMSecs >= 0 ? utcMSecs / 60000 : (utcMSecs - 59999) / 60000;
    // The zone offset is looked up once per minute of reading time and reused for the other
    // readings of that minute.
    if (minute != m_offsetMinute) {
        m_offsetMinute = minute;
        m_offset = RecordClock::systemZoneOffset(minute * 60);
    }
    // Leaves recordHeaderSize zero bytes in front for the spool to fill with length and CRC, so
    // the JSON is written right after them.
    m_framed.assign(ReadingSpool::recordHeaderSize, '\0');
    appendReadingJson(m_framed, {seq, m_session, utcMSecs, m_offset, &texts, hold});
    QString error;
    ReadingSpool::AppendResult result = m_spool.append(m_framed, &error);
    // A full spool whose readings are all acknowledged can be emptied: the worker is asked to
    // compact with threshold 0, and the append is tried once more.
    if (result == ReadingSpool::AppendResult::Full && m_spool.pendingCount() == 0) {
        // Every reading is acknowledged: the worker cuts the file back.
        std::unique_lock lock(m_mutex);
        m_compactNow = true;
        m_wake.notify_all();
        // Waits on m_done, which the worker signals after clearing m_compactNow at the end of its
        // round; after one second the retry below may still return Full.
        m_done.wait_for(lock, std::chrono::seconds(1), [this] { return !m_compactNow; });
        lock.unlock();
        result = m_spool.append(m_framed, &error);
    }
    // Leaving the dropped state reports the range of sequence numbers that were recorded but not
    // spooled.
    if (result == ReadingSpool::AppendResult::Appended) {
        if (m_spoolFull) {
            m_spoolFull = false;
            tell(QStringLiteral("the MQTT spool has room again: publishing goes on with "
                                "reading %1; readings %2 to %3 were not published")
                     .arg(seq)
                     .arg(m_firstDropped)
                     .arg(m_lastDropped));
        }
        {
            std::lock_guard lock(m_mutex);
            // m_appended is a flag, so many appends between two wake-ups cost the worker one sync.
            m_appended = true;
        }
        m_wake.notify_one();
        return;
    }
    // Only the first dropped reading is reported; later ones just move m_lastDropped, so one
    // message covers the whole gap.
    if (!m_spoolFull) {
        m_spoolFull = true;
        m_firstDropped = seq;
        if (result == ReadingSpool::AppendResult::Full) {
            tell(QStringLiteral("the MQTT spool %1 is full (limit %2, %3 wait for the broker): "
                                "from reading %4 on, readings are recorded but not published "
                                "until the broker takes the waiting ones")
                     .arg(m_spoolDir, byteSizeText(m_spool.limitBytes()),
                          readingsText(m_spool.pendingCount()))
                     .arg(seq));
        } else {
            tell(QStringLiteral("%1; from reading %2 on, readings are recorded but not "
                                "published until the spool can be written")
                     .arg(error)
                     .arg(seq));
        }
    }
    m_lastDropped = seq;
}

// say may be unset; the line is then dropped.
void ReadingPublisher::tell(const QString& line) {
    if (say) {
        say(line);
    }
}

// Each round waits under m_mutex for a reason, copies and clears the shared flags, then does the
// file and network work with the lock released, so add() and the network thread are not held up by
// syncs.
void ReadingPublisher::run() {
    std::vector<int> acks;
    int seenConnectionEvents = 0;
    const Clock::time_point started = Clock::now();
    bool toldNoAnswer = false;
    Clock::time_point lastCursor = Clock::now();
    std::unique_lock lock(m_mutex);
    for (;;) {
        const auto ready = [&] {
            return m_stop || m_appended || m_compactNow || !m_acks.empty() ||
                   m_connectionEvents != seenConnectionEvents;
        };
        // The wait is bounded only when something is due on time: a dirty cursor within
        // cursorInterval, a sync retry each second, the no-answer message at firstConnectGrace
        // after the start; otherwise only an event wakes it.
        if (m_spool.cursorDirty()) {
            m_wake.wait_for(lock, cursorInterval, ready);
        } else if (m_syncFailed) {
            m_wake.wait_for(lock, std::chrono::seconds(1), ready);
        } else if (!toldNoAnswer && !m_client->isConnected()) {
            m_wake.wait_until(lock, started + firstConnectGrace, ready);
        } else {
            m_wake.wait(lock, ready);
        }
        const bool stopping = m_stop;
        const bool appended = m_appended;
        const bool compactNow = m_compactNow;
        m_appended = false;
        // Swapping takes every queued id at once and hands back the vector cleared last round, so
        // both buffers are reused.
        acks.swap(m_acks);
        const bool connectionChanged = m_connectionEvents != seenConnectionEvents;
        seenConnectionEvents = m_connectionEvents;
        lock.unlock();

        // toldNoAnswer is also set once the broker has connected, so the message is said at most
        // once per run, and only if no connection came within the grace.
        if (connectionChanged && m_client->isConnected()) {
            toldNoAnswer = true;
        } else if (!toldNoAnswer && Clock::now() - started >= firstConnectGrace) {
            toldNoAnswer = true;
            tell(QStringLiteral("the MQTT broker %1 does not answer yet; readings wait in "
                                "the spool")
                     .arg(m_client->brokerName()));
        }
        // Syncing comes before feed(), since next() hands out only bytes below the synced end.
        if (appended || m_syncFailed) {
            syncSpool();
        }
        // Acknowledgements are applied before feeding, so the window slots they free are refilled
        // in the same round.
        takeAcks(acks);
        acks.clear();
        feed();
        const Clock::time_point now = Clock::now();
        // The cursor is written when stopping, when nothing is in flight, or at most every
        // cursorInterval while acknowledgements stream in.
        if (m_spool.cursorDirty() &&
            (stopping || m_inflight.empty() || now - lastCursor >= cursorInterval)) {
            m_spool.writeCursor();
            lastCursor = now;
        }
        // With nothing pending the file is cut back only past compactThreshold, unless add()
        // asked, in which case any file larger than its header is cut.
        if (m_spool.pendingCount() == 0) {
            m_spool.compact(compactNow ? 0 : compactThreshold);
        }

        lock.lock();
        // Cleared whether or not compact() did anything, so add() stops waiting and retries its
        // append.
        m_compactNow = false;
        // Refreshed under the lock before m_done is notified, so finish() rechecks pendingCount()
        // against this round's result.
        m_pending.store(m_spool.pendingCount());
        m_done.notify_all();
        if (stopping) {
            break;
        }
    }
    lock.unlock();
    // A cursor still dirty here, after a write that failed in the last round, gets one more try
    // before the worker ends.
    if (m_spool.cursorDirty()) {
        m_spool.writeCursor();
    }
}

// A failed sync is reported only on the change to failing; m_syncFailed makes run() retry each
// second until a sync succeeds.
void ReadingPublisher::syncSpool() {
    if (!m_spool.sync()) {
        if (!m_syncFailed) {
            m_syncFailed = true;
            tell(m_spool.errorString() + QStringLiteral("; readings wait until it can be synced"));
        }
    } else {
        m_syncFailed = false;
    }
}

// Acknowledgements may come out of order: each marks its entry, and only the leading run of marked
// entries is retired, so the cursor never passes an unacknowledged reading. With 5, 6 and 7 in
// flight, acks for 6 and 7 retire nothing; a later ack for 5 retires all three and moves the
// cursor to 7's end with count 3.
void ReadingPublisher::takeAcks(const std::vector<int>& mids) {
    for (const int mid : mids) {
        for (Inflight& f : m_inflight) {
            if (f.mid == mid && !f.acked) {
                f.acked = true;
                break;
            }
        }
    }
    qint64 count = 0;
    qint64 end = 0;
    while (!m_inflight.empty() && m_inflight.front().acked) {
        end = m_inflight.front().end;
        ++count;
        m_inflight.pop_front();
    }
    if (count > 0) {
        m_spool.acknowledge(end, count);
        m_acknowledged.fetch_add(count);
    }
}

// Publishes while fewer than window readings are unacknowledged and the client is connected; a
// reading taken from the spool stays in m_held until publish() returns an id, so a failed publish
// neither skips nor rereads it.
void ReadingPublisher::feed() {
    while (m_inflight.size() < window && m_client->isConnected()) {
        if (!m_holding) {
            // With no synced reading left, or a read that failed, the round ends; the next wake-up
            // tries again.
            if (!m_spool.next(&m_held, &m_heldEnd)) {
                return;
            }
            m_holding = true;
        }
        const int mid = m_client->publish(m_readingTopic, m_held.data(),
                                          static_cast<int>(m_held.size()), false);
        if (mid < 0) {
            return; // the connection just went; published when it is back
        }
        m_holding = false;
        m_inflight.push_back({mid, m_heldEnd, false});
    }
}

// Returns 0 at once when start() never succeeded or finish() already joined the worker.
int ReadingPublisher::finish() {
    if (!m_worker.joinable()) {
        return 0;
    }
    const auto deadline = Clock::now() + std::chrono::milliseconds(m_settings.mqtt.timeoutMs);
    std::unique_lock lock(m_mutex);
    m_wake.notify_all();
    // The wait ends early on a refusal or once the worker has seen every reading acknowledged.
    m_done.wait_until(lock, deadline, [this] { return m_refused || m_spool.pendingCount() == 0; });
    const bool refusedNow = m_refused;
    const QString refusal = m_refusal;
    // The offline status is published only after a full drain on a live connection; its
    // acknowledgement gets until the later of the deadline and one second from now.
    const bool drained = !refusedNow && m_spool.pendingCount() == 0;
    if (drained && m_client->isConnected()) {
        lock.unlock();
        // The lock is dropped around the publish, since the acknowledgement callback takes m_mutex
        // on the network thread.
        const int mid = m_client->publishOffline();
        lock.lock();
        m_offlineMid = mid;
        if (mid >= 0) {
            // The retained status is worth a moment past the timeout.
            const auto statusDeadline = std::max(deadline, Clock::now() + std::chrono::seconds(1));
            m_done.wait_until(lock, statusDeadline, [this] { return m_offlineAcked || m_refused; });
        }
    }
    // The worker is joined before the client stops and the spool closes, so neither is used by it
    // afterwards.
    m_stop = true;
    lock.unlock();
    m_wake.notify_all();
    m_worker.join();
    m_client->stop();
    // finish() and sayRefusal() share m_refusalSaid, so whichever runs first reports the refusal
    // and the other stays silent.
    if (refusedNow && !m_refusalSaid) {
        m_refusalSaid = true;
        tell(refusal);
    }
    // Read before close(), which sets every count back to zero.
    const qint64 left = m_spool.pendingCount();
    const QString dir = m_spool.directory();
    m_spool.close();
    m_pending.store(left);
    // After a refusal with nothing left no summary follows, as the refusal was already said.
    if (left == 0 && !refusedNow) {
        tell(QStringLiteral("the MQTT broker %1 acknowledged every reading")
                 .arg(m_client->brokerName()));
    } else if (left > 0) {
        tell(QStringLiteral("%1 %2 in the spool %3 for the next run%4")
                 .arg(readingsText(left), left == 1 ? QStringLiteral("stays") : QStringLiteral("stay"),
                      dir,
                      refusedNow ? QString()
                                 : QStringLiteral(" (not acknowledged by the MQTT broker %1 "
                                                  "within %2 s)")
                                       .arg(m_client->brokerName())
                                       .arg(m_settings.mqtt.timeoutMs / 1000.0)));
    }
    return refusedNow ? 1 : 0;
}

void ReadingPublisher::sayRefusal() {
    // finish() may have said it already, when the recording had ended before.
    if (m_refusalSaid) {
        return;
    }
    // The flag is set even when refused is unset, so finish() does not say the refusal later.
    m_refusalSaid = true;
    QString message;
    {
        std::lock_guard lock(m_mutex);
        message = m_refusal;
    }
    if (refused) {
        refused(message);
    }
}
