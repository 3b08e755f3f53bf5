#pragma once

// velor-cli record as a child process: its printed rows read as they come, signals, the
// end with its exit status and standard error.

#include "ChildProcess.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <csignal>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace mqtttest {

class CliRecorder {
public:
    explicit CliRecorder(const QStringList& args, const QProcessEnvironment& extraEnv = {}) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("LC_ALL", "C.UTF-8");
        env.remove("VELOR_MQTT_USERNAME");
        env.remove("VELOR_MQTT_PASSWORD");
        for (const QString& key : extraEnv.keys()) {
            env.insert(key, extraEnv.value(key));
        }
        m_process.start(QStringLiteral(VELOR_CLI), QStringList{QStringLiteral("record")} + args,
                        env);
    }
    // Reads what was printed so far.
    void poll(int waitMs = 0) {
        if (m_process.read(qMax(waitMs, 1))) {
            while (m_process.read(1)) {
            }
        }
        takeLines(false);
    }
    // Waits until at least n rows were printed.
    bool waitRows(int n, int timeoutMs = 30000) {
        QElapsedTimer t;
        t.start();
        while (rows.size() < n && t.elapsed() < timeoutMs && m_process.running()) {
            poll(200);
        }
        poll();
        return rows.size() >= n;
    }
    void signal(int s) { m_process.signal(s); }
    // The exit status, or -1 after a crash, a kill or a hang.
    int finish(int timeoutMs = 60000) {
        const bool ended = m_process.waitFinished(timeoutMs);
        takeLines(true);
        return ended && m_process.normalExit() ? m_process.exitCode() : -1;
    }
    // The NO of each printed row.
    std::vector<qint64> numbers() const {
        std::vector<qint64> out;
        for (const QString& r : rows) {
            out.push_back(r.section(u'\t', 0, 0).toLongLong());
        }
        return out;
    }

    QStringList rows;
    QString err;

private:
    // Moves the complete lines printed so far into rows (at the end, the last one too).
    void takeLines(bool atEnd) {
        QByteArray& out = m_process.out;
        qsizetype from = 0;
        for (qsizetype nl = out.indexOf('\n'); nl >= 0; nl = out.indexOf('\n', from)) {
            if (nl > from) {
                rows << QString::fromUtf8(out.mid(from, nl - from));
            }
            from = nl + 1;
        }
        if (atEnd && from < out.size()) {
            rows << QString::fromUtf8(out.mid(from));
            from = out.size();
        }
        out.remove(0, from);
        err += QString::fromUtf8(m_process.err);
        m_process.err.clear();
    }

    ChildProcess m_process;
};

// The seq of each reading in arrival order, per session.
inline std::map<QString, std::vector<qint64>> seqsBySession(const std::vector<std::string>& payloads) {
    std::map<QString, std::vector<qint64>> out;
    for (const std::string& p : payloads) {
        const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(p)).object();
        out[o["session"].toString()].push_back(o["seq"].toInteger());
    }
    return out;
}

// Every number in expected arrived, and the first arrivals came in increasing order
// (duplicates of a reading sent again after a reconnect are allowed).
inline ::testing::AssertionResult allArrivedInOrder(const std::vector<qint64>& arrived,
                                                    const std::vector<qint64>& expected) {
    std::set<qint64> seen;
    qint64 last = 0;
    for (const qint64 s : arrived) {
        if (seen.insert(s).second) {
            if (s <= last) {
                return ::testing::AssertionFailure() << "seq " << s << " arrived after " << last;
            }
            last = s;
        }
    }
    for (const qint64 e : expected) {
        if (!seen.count(e)) {
            return ::testing::AssertionFailure()
                   << "seq " << e << " never arrived (" << seen.size() << " distinct of "
                   << expected.size() << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

} // namespace mqtttest
