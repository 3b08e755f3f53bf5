// velor-cli record --mqtt against a real mosquitto broker: the readings arrive as the
// documented objects with the printed values; a broker stopped for 10 s and a SIGKILL
// during an outage lose nothing and keep the order; a full spool says so; the systemd
// unit's command line runs on the simulated bridge.
#include "CliRecorder.h"
#include "MosquittoBroker.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <set>

using namespace mqtttest;

namespace {

std::vector<std::string> payloads(const std::vector<Message>& messages) {
    std::vector<std::string> out;
    for (const Message& m : messages) {
        out.push_back(m.payload);
    }
    return out;
}

QStringList publishArgs(const MosquittoBroker& broker, const QString& topic,
                        const QString& spool) {
    return {"--mqtt", broker.url(), "--mqtt-topic", topic, "--mqtt-spool", spool};
}

} // namespace

TEST(PublishBroker, ReadingsArriveAsDocumentedObjectsWithThePrintedValues) {
    MosquittoBroker broker;
    ASSERT_TRUE(broker.start());
    Subscriber sub(broker.port(), "lab/m1/#");
    ASSERT_TRUE(sub.waitSubscribed());
    QTemporaryDir spool;
    CliRecorder rec(QStringList{"--sim", "--frames", "25", "--decimal-separator", "."} +
                    publishArgs(broker, "lab/m1", spool.path()));
    ASSERT_EQ(rec.finish(), 0) << rec.err.toStdString();
    ASSERT_EQ(rec.rows.size(), 25);
    ASSERT_TRUE(waitFor([&] { return sub.on("/reading").size() >= 25; }, 20000));
    EXPECT_TRUE(rec.err.contains("acknowledged every reading")) << rec.err.toStdString();

    const std::vector<Message> readings = sub.on("/reading");
    ASSERT_EQ(readings.size(), 25u);
    const QRegularExpression sessionForm(
        QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d(Z|[+-]\\d\\d:\\d\\d)-\\d+$"));
    const QRegularExpression timeForm(
        QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}(Z|[+-]\\d\\d:\\d\\d)$"));
    const QStringList topKeys{"frequency", "hold", "primary", "secondary", "seq", "session", "time"};
    const QStringList displayKeys{"display_unit", "mode", "status", "text", "unit", "value"};
    const QStringList baseUnits{"F", "H", "Ohm", "%", "deg", ""};
    QString session;
    for (size_t i = 0; i < readings.size(); ++i) {
        EXPECT_FALSE(readings[i].retained);
        QJsonParseError parseError{};
        const QJsonDocument doc =
            QJsonDocument::fromJson(QByteArray::fromStdString(readings[i].payload), &parseError);
        ASSERT_EQ(parseError.error, QJsonParseError::NoError) << readings[i].payload;
        const QJsonObject o = doc.object();
        const QStringList row = rec.rows[static_cast<int>(i)].split(u'\t');
        ASSERT_EQ(row.size(), 9);
        const std::string where = rec.rows[static_cast<int>(i)].toStdString() + "  <->  " +
                                  readings[i].payload;
        QStringList keys = o.keys();
        keys.sort();
        EXPECT_EQ(keys, topKeys) << where;
        EXPECT_EQ(o["seq"].toInteger(), row[0].toLongLong()) << where;
        EXPECT_TRUE(sessionForm.match(o["session"].toString()).hasMatch()) << where;
        if (i == 0) {
            session = o["session"].toString();
        }
        EXPECT_EQ(o["session"].toString(), session) << where;
        const QString time = o["time"].toString();
        EXPECT_TRUE(timeForm.match(time).hasMatch()) << where;
        // The same moment as the printed time stamp (taken a moment apart).
        const QDateTime sent = QDateTime::fromString(time.left(19), Qt::ISODate);
        const QDateTime printedTime =
            QDateTime::fromString(row[1], QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        EXPECT_LE(std::abs(sent.secsTo(printedTime)), 1) << where;
        EXPECT_EQ(o["frequency"].toString(), row[8]) << where;
        EXPECT_TRUE(o["hold"].isBool()) << where;
        for (const auto& [name, first] : {std::pair{"primary", 2}, std::pair{"secondary", 5}}) {
            const QJsonObject d = o[QLatin1StringView(name)].toObject();
            QStringList dk = d.keys();
            dk.sort();
            EXPECT_EQ(dk, displayKeys) << where;
            EXPECT_EQ(d["mode"].toString(), row[first]) << where;
            EXPECT_EQ(d["text"].toString(), row[first + 1]) << where;
            EXPECT_EQ(d["display_unit"].toString(), row[first + 2]) << where;
            EXPECT_TRUE(baseUnits.contains(d["unit"].toString())) << where;
            bool numeric = false;
            const double shown = row[first + 1].toDouble(&numeric);
            if (numeric) {
                // The value is the shown number in the base unit: a power of ten apart.
                ASSERT_TRUE(d["value"].isDouble()) << where;
                const double value = d["value"].toDouble();
                if (shown != 0) {
                    const double ratio = std::log10(value / shown);
                    EXPECT_NEAR(ratio, std::round(ratio), 1e-9) << where;
                }
                EXPECT_EQ(d["status"].toString(), "") << where;
            } else {
                EXPECT_TRUE(d["value"].isNull()) << where;
            }
        }
    }
    // The status: "online" while recording, "offline" retained at the clean end.
    const std::vector<Message> status = sub.on("/status");
    ASSERT_FALSE(status.empty());
    EXPECT_EQ(status.front().payload, "online");
    EXPECT_EQ(status.back().payload, "offline");
    Subscriber late(broker.port(), "lab/m1/status");
    ASSERT_TRUE(waitFor([&] { return !late.messages().empty(); }, 20000));
    EXPECT_EQ(late.messages().front().payload, "offline");
    EXPECT_TRUE(late.messages().front().retained);
}

TEST(PublishBroker, BrokerStoppedForTenSecondsLosesNothingAndKeepsTheOrder) {
    MosquittoBroker broker;
    ASSERT_TRUE(broker.start());
    Subscriber sub(broker.port(), "lab/m2/reading");
    ASSERT_TRUE(sub.waitSubscribed());
    QTemporaryDir spool;
    CliRecorder rec(QStringList{"--sim"} + publishArgs(broker, "lab/m2", spool.path()));
    ASSERT_TRUE(waitFor([&] { return sub.messages().size() >= 5; }, 30000));
    broker.stop();
    const int printedBefore = (rec.poll(), rec.rows.size());
    // The outage: recording goes on.
    QElapsedTimer outage;
    outage.start();
    while (outage.elapsed() < 10000) {
        rec.poll(200);
    }
    EXPECT_GT(rec.rows.size(), printedBefore);
    ASSERT_TRUE(broker.start());
    const int printedDuring = rec.rows.size();
    // Readings recorded after the broker is back arrive as well.
    ASSERT_TRUE(rec.waitRows(printedDuring + 5));
    ASSERT_TRUE(waitFor(
        [&] {
            const auto s = seqsBySession(payloads(sub.messages()));
            return !s.empty() && !s.begin()->second.empty() &&
                   *std::max_element(s.begin()->second.begin(), s.begin()->second.end()) >=
                       printedDuring + 2;
        },
        90000))
        << rec.err.toStdString();
    rec.signal(SIGTERM);
    ASSERT_EQ(rec.finish(), 0) << rec.err.toStdString();
    const std::vector<qint64> printed = rec.numbers();
    ASSERT_TRUE(waitFor(
        [&] {
            const auto s = seqsBySession(payloads(sub.messages()));
            return s.size() == 1 && allArrivedInOrder(s.begin()->second, printed);
        },
        30000));
    const auto bySession = seqsBySession(payloads(sub.messages()));
    ASSERT_EQ(bySession.size(), 1u);
    EXPECT_TRUE(allArrivedInOrder(bySession.begin()->second, printed));
    EXPECT_TRUE(rec.err.contains("lost the MQTT broker")) << rec.err.toStdString();
    EXPECT_TRUE(rec.err.contains("acknowledged every reading")) << rec.err.toStdString();
}

TEST(PublishBroker, BrokerDownAtTheStartGetsEveryReadingOnceItIsUp) {
    MosquittoBroker broker;
    ASSERT_TRUE(broker.start());
    Subscriber sub(broker.port(), "lab/m4/reading");
    ASSERT_TRUE(sub.waitSubscribed());
    broker.stop(); // the subscription is kept for when it is back
    QTemporaryDir spool;
    CliRecorder rec(QStringList{"--sim", "--frames", "10", "--mqtt-timeout", "60"} +
                    publishArgs(broker, "lab/m4", spool.path()));
    ASSERT_TRUE(rec.waitRows(3));
    ASSERT_TRUE(broker.start());
    ASSERT_EQ(rec.finish(), 0) << rec.err.toStdString();
    EXPECT_TRUE(rec.err.contains("acknowledged every reading")) << rec.err.toStdString();
    ASSERT_TRUE(waitFor([&] { return sub.messages().size() >= 10; }, 30000));
    const auto bySession = seqsBySession(payloads(sub.messages()));
    ASSERT_EQ(bySession.size(), 1u);
    EXPECT_TRUE(allArrivedInOrder(bySession.begin()->second, rec.numbers()));
}

TEST(PublishBroker, KilledDuringAnOutageTheNextRunSendsWhatWasNotAcknowledged) {
    MosquittoBroker broker;
    ASSERT_TRUE(broker.start());
    Subscriber sub(broker.port(), "lab/m3/reading");
    ASSERT_TRUE(sub.waitSubscribed());
    QTemporaryDir spool;
    std::vector<qint64> firstRun;
    {
        CliRecorder rec(QStringList{"--sim"} + publishArgs(broker, "lab/m3", spool.path()));
        ASSERT_TRUE(waitFor([&] { return sub.messages().size() >= 3; }, 30000));
        broker.stop();
        const int before = (rec.poll(), rec.rows.size());
        ASSERT_TRUE(rec.waitRows(before + 6));
        rec.signal(SIGKILL);
        EXPECT_EQ(rec.finish(), -1);
        firstRun = rec.numbers();
    }
    ASSERT_GE(firstRun.size(), 9u);
    ASSERT_TRUE(broker.start());
    CliRecorder again(QStringList{"--sim", "--frames", "4"} +
                      publishArgs(broker, "lab/m3", spool.path()));
    ASSERT_EQ(again.finish(), 0) << again.err.toStdString();
    EXPECT_TRUE(again.err.contains("from before wait in the spool")) << again.err.toStdString();
    EXPECT_TRUE(again.err.contains("acknowledged every reading")) << again.err.toStdString();
    ASSERT_TRUE(waitFor([&] { return seqsBySession(payloads(sub.messages())).size() == 2; },
                        20000));
    ASSERT_TRUE(waitFor(
        [&] {
            const auto s = seqsBySession(payloads(sub.messages()));
            size_t distinct = 0;
            for (const auto& [name, seqs] : s) {
                distinct += std::set<qint64>(seqs.begin(), seqs.end()).size();
            }
            return distinct >= firstRun.size() + 4;
        },
        20000));
    // Sessions sort by their start time: the killed run first.
    const auto bySession = seqsBySession(payloads(sub.messages()));
    ASSERT_EQ(bySession.size(), 2u);
    EXPECT_TRUE(allArrivedInOrder(bySession.begin()->second, firstRun));
    EXPECT_TRUE(allArrivedInOrder(std::next(bySession.begin())->second, again.numbers()));
    // The old session's readings went out before the new session's.
    const std::vector<std::string> all = payloads(sub.messages());
    const QString oldSession = bySession.begin()->first;
    size_t lastOld = 0;
    size_t firstNew = all.size();
    for (size_t i = 0; i < all.size(); ++i) {
        const QString s = QJsonDocument::fromJson(QByteArray::fromStdString(all[i]))
                              .object()["session"]
                              .toString();
        if (s == oldSession) {
            lastOld = i;
        } else {
            firstNew = std::min(firstNew, i);
        }
    }
    EXPECT_LT(lastOld, firstNew);
}

TEST(PublishBroker, AFullSpoolSaysSoAndRecordingGoesOn) {
    // Nothing listens on this port: every reading stays in the spool.
    const int port = freePort();
    QTemporaryDir spool;
    CliRecorder rec({"--sim", "--frames", "30", "--mqtt",
                     QStringLiteral("mqtt://127.0.0.1:%1").arg(port), "--mqtt-spool",
                     spool.path(), "--mqtt-spool-limit", "4K", "--mqtt-timeout", "1"});
    ASSERT_EQ(rec.finish(), 0) << rec.err.toStdString();
    EXPECT_EQ(rec.rows.size(), 30);
    const QRegularExpression full(QStringLiteral(
        "velor-cli: the MQTT spool \\S+ is full \\(limit 4K, (\\d+) readings wait for the "
        "broker\\): from reading (\\d+) on, readings are recorded but not published"));
    const QRegularExpressionMatch m = full.match(rec.err);
    ASSERT_TRUE(m.hasMatch()) << rec.err.toStdString();
    EXPECT_EQ(m.captured(1).toInt() + 1, m.captured(2).toInt());
    EXPECT_EQ(rec.err.count("is full"), 1) << "said once";
    EXPECT_TRUE(rec.err.contains(QStringLiteral("%1 readings stay in the spool").arg(m.captured(1))))
        << rec.err.toStdString();
    EXPECT_LE(QFileInfo(spool.filePath("spool")).size(), 4096);
}

TEST(PublishBroker, TheUnitsCommandLineRecordsAndSpoolsInItsStateDirectory) {
    QFile unit(QStringLiteral(VELOR_UNIT));
    ASSERT_TRUE(unit.open(QIODevice::ReadOnly));
    QString execStart;
    for (const QByteArray& line : unit.readAll().split('\n')) {
        if (line.startsWith("ExecStart=")) {
            execStart = QString::fromUtf8(line.mid(10));
        }
    }
    ASSERT_TRUE(execStart.startsWith("/usr/bin/velor-cli record --device %i ")) << execStart.toStdString();
    ASSERT_TRUE(execStart.endsWith("$VELOR_RECORD_OPTIONS")) << execStart.toStdString();
    MosquittoBroker broker;
    ASSERT_TRUE(broker.start());
    Subscriber sub(broker.port(), "velor/#");
    ASSERT_TRUE(sub.waitSubscribed());
    QTemporaryDir state;
    // What /etc/velor/record-<meter>.conf would hold; the simulated bridge stands in for
    // --device (the meter) and a frame limit for the service's stop.
    const QString options = QStringLiteral("--mqtt %1 --frames 3").arg(broker.url());
    QStringList args = execStart.section(u' ', 2)
                           .replace(QStringLiteral("--device %i"), QStringLiteral("--sim"))
                           .replace(QStringLiteral("$VELOR_RECORD_OPTIONS"), options)
                           .split(u' ', Qt::SkipEmptyParts);
    QProcessEnvironment env;
    env.insert("STATE_DIRECTORY", state.path());
    CliRecorder rec(args, env);
    ASSERT_EQ(rec.finish(), 0) << rec.err.toStdString();
    EXPECT_TRUE(QFileInfo::exists(state.filePath("spool/spool"))) << rec.err.toStdString();
    ASSERT_TRUE(waitFor([&] { return sub.on("/reading").size() >= 3; }, 20000));
    EXPECT_TRUE(QString::fromStdString(sub.on("/reading").front().topic)
                    .endsWith("/SIM0001/reading"));
}

// A long run: VELOR_SOAK_SECONDS of record --sim --mqtt while the broker is restarted every
// VELOR_SOAK_RESTART_SECONDS (default 300); every recorded frame must arrive. Skipped
// unless VELOR_SOAK_SECONDS is set.
TEST(PublishBroker, SoakWithBrokerRestarts) {
    const int seconds = qEnvironmentVariableIntValue("VELOR_SOAK_SECONDS");
    if (seconds <= 0) {
        GTEST_SKIP() << "set VELOR_SOAK_SECONDS to run the soak";
    }
    const int restartEvery = qEnvironmentVariableIsSet("VELOR_SOAK_RESTART_SECONDS")
                                 ? qEnvironmentVariableIntValue("VELOR_SOAK_RESTART_SECONDS")
                                 : 300;
    MosquittoBroker broker;
    ASSERT_TRUE(broker.start());
    Subscriber sub(broker.port(), "soak/#");
    ASSERT_TRUE(sub.waitSubscribed());
    QTemporaryDir spool;
    CliRecorder rec(QStringList{"--sim", "--seconds", QString::number(seconds), "--mqtt-timeout",
                                "60"} +
                    publishArgs(broker, "soak/m1", spool.path()));
    QElapsedTimer clock;
    clock.start();
    int restarts = 0;
    while (clock.elapsed() < qint64(seconds) * 1000 - 5000) {
        rec.poll(1000);
        if (clock.elapsed() >= qint64(restarts + 1) * restartEvery * 1000 &&
            clock.elapsed() < qint64(seconds) * 1000 - 20000) {
            broker.stop();
            QThread::sleep(2);
            ASSERT_TRUE(broker.start());
            ++restarts;
        }
    }
    ASSERT_EQ(rec.finish(seconds * 1000 + 120000), 0) << rec.err.toStdString();
    const std::vector<qint64> printed = rec.numbers();
    waitFor([&] {
        const auto s = seqsBySession(payloads(sub.on("/reading")));
        return s.size() == 1 && allArrivedInOrder(s.begin()->second, printed);
    }, 60000);
    const auto bySession = seqsBySession(payloads(sub.on("/reading")));
    ASSERT_EQ(bySession.size(), 1u);
    const std::vector<qint64>& arrived = bySession.begin()->second;
    const size_t distinct = std::set<qint64>(arrived.begin(), arrived.end()).size();
    std::printf("soak: %d s, %d broker restarts, %zu frames recorded, %zu distinct readings "
                "received (%zu messages with duplicates)\n",
                seconds, restarts, printed.size(), distinct, arrived.size());
    EXPECT_EQ(distinct, printed.size());
    EXPECT_TRUE(allArrivedInOrder(arrived, printed));
}
