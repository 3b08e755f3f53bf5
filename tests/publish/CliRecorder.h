#pragma once

// velor-cli record as a child process: its printed rows read as they come, signals, the
// end with its exit status and standard error.

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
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
        m_process.setProcessEnvironment(env);
        m_process.start(QStringLiteral(VELOR_CLI), QStringList{QStringLiteral("record")} + args);
        m_process.waitForStarted();
    }
    ~CliRecorder() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    // Reads what was printed so far.
    void poll(int waitMs = 0) {
        // Without an event loop the process's pipes are read only in these waits.
        if (m_process.waitForReadyRead(qMax(waitMs, 1))) {
            while (m_process.waitForReadyRead(1)) {
            }
        }
        while (m_process.canReadLine()) {
            const QString line = QString::fromUtf8(m_process.readLine()).chopped(1);
            if (!line.isEmpty()) {
                rows << line;
            }
        }
        err += QString::fromUtf8(m_process.readAllStandardError());
    }
    // Waits until at least n rows were printed.
    bool waitRows(int n, int timeoutMs = 30000) {
        QElapsedTimer t;
        t.start();
        while (rows.size() < n && t.elapsed() < timeoutMs &&
               m_process.state() != QProcess::NotRunning) {
            poll(200);
        }
        poll();
        return rows.size() >= n;
    }
    void signal(int s) { ::kill(static_cast<pid_t>(m_process.processId()), s); }
    // The exit status, or -1 after a crash, a kill or a hang.
    int finish(int timeoutMs = 60000) {
        const bool ended =
            m_process.state() == QProcess::NotRunning || m_process.waitForFinished(timeoutMs);
        m_process.setReadChannel(QProcess::StandardOutput);
        const QByteArray rest = m_process.readAllStandardOutput();
        for (const QByteArray& line : rest.split('\n')) {
            if (!line.isEmpty()) {
                rows << QString::fromUtf8(line);
            }
        }
        err += QString::fromUtf8(m_process.readAllStandardError());
        return ended && m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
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
    QProcess m_process;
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
