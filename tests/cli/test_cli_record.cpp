// velor-cli record on the simulated bridge, on a scripted library and on the serial
// port of velor-cli simulate: rows as decode prints them, the limits, and the clear
// failures.
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct RecordRun {
    int exitCode = -1;
    QStringList rows;
    QString err;
    qint64 ms = 0;
};

RecordRun runRecord(const QStringList& args, const QString& scriptedDevices = {}) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!scriptedDevices.isEmpty()) {
        env.insert(QStringLiteral("VELOR_SCRIPTED_DEVICES"), scriptedDevices);
    }
    p.setProcessEnvironment(env);
    QElapsedTimer timer;
    timer.start();
    p.start(QStringLiteral(VELOR_CLI), QStringList{QStringLiteral("record")} + args);
    p.waitForFinished(30000);
    RecordRun run;
    run.ms = timer.elapsed();
    run.exitCode = p.exitCode();
    run.rows = QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    run.err = QString::fromUtf8(p.readAllStandardError());
    return run;
}

} // namespace

TEST(CliRecord, SimulatedBridgePrintsNumberedRowsUpToTheFrameLimit) {
    const RecordRun r = runRecord({"--sim", "--frames", "4", "--decimal-separator", "."});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    ASSERT_EQ(r.rows.size(), 4);
    for (int i = 0; i < 4; ++i) {
        const QStringList fields = r.rows[i].split(u'\t');
        ASSERT_EQ(fields.size(), 9) << r.rows[i].toStdString();
        EXPECT_EQ(fields[0], QString::number(i + 1));
        EXPECT_FALSE(fields[2].isEmpty()); // primary mode
    }
    EXPECT_TRUE(r.err.contains("SIM0001"));
}

TEST(CliRecord, OutputFileHoldsThePrintedRows) {
    QTemporaryDir dir;
    const QString text = dir.filePath("log.txt");
    const RecordRun r = runRecord({"--sim", "--frames", "3", "--output", text});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines =
        QString::fromLocal8Bit(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[0].startsWith("NO\tTime\tMMode"));
    for (int i = 0; i < 3; ++i) {
        // Same row but for the time stamp, taken a moment apart.
        QStringList printed = r.rows[i].split(u'\t');
        QStringList saved = lines[i + 1].split(u'\t');
        ASSERT_EQ(saved.size(), 9);
        printed.removeAt(1);
        saved.removeAt(1);
        EXPECT_EQ(saved, printed);
    }
    // A file that cannot be written fails the run.
    const RecordRun bad =
        runRecord({"--sim", "--frames", "1", "--output", dir.filePath("no/such/dir/x.xml")});
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_TRUE(bad.err.contains("cannot write"));
}

TEST(CliRecord, SecondsLimitEndsTheRecording) {
    const RecordRun r = runRecord({"--sim", "--seconds", "2", "--changes"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_GE(r.ms, 1900);
    EXPECT_LT(r.ms, 10000);
    EXPECT_GE(r.rows.size(), 1);
}

TEST(CliRecord, FailuresEndWithAMessageAndStatusOne) {
    struct Case {
        const char* what;
        QStringList args;
        QString devices;
        const char* message;
        const char* fix = ""; // a second text the message must hold
    };
    const Case cases[] = {
        {"libraryMissing",
         {"--library", "/nonexistent/libnothing.so"},
         {},
         "DLL File is not Exists!"},
        {"noBridge", {"--library", VELOR_SCRIPTED_SO}, {}, "no bridge found"},
        {"portMissing",
         {"--port", "/dev/velor-no-such-port"},
         {},
         "Failed to open /dev/velor-no-such-port!"},
        // 21 = HID_UART_DEVICE_ACCESS_ERROR: the node exists, the user may not open it.
        {"bridgeNotPermitted",
         {"--library", VELOR_SCRIPTED_SO},
         "Q7=/dev/hidraw9!open=21",
         "(USB bridge /dev/hidraw9) was found, but this user may not open it",
         "sudo udevadm control --reload-rules && sudo udevadm trigger"},
        {"bridgeRefusedOtherwise",
         {"--library", VELOR_SCRIPTED_SO},
         "Q7=/dev/hidraw9!open=20",
         "cannot open the bridge Q7"},
        {"bridgeSilent",
         {"--library", VELOR_SCRIPTED_SO, "--silence", "1"},
         "Q7=/dev/hidraw9",
         "no data from the meter for 1 s"},
    };
    for (const Case& c : cases) {
        const RecordRun r = runRecord(c.args, c.devices);
        EXPECT_EQ(r.exitCode, 1) << c.what << ": " << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromLatin1(c.message)))
            << c.what << ": " << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromLatin1(c.fix))) << c.what;
        EXPECT_TRUE(r.rows.isEmpty()) << c.what;
    }
}

TEST(CliRecord, BadOptionsAreRefused) {
    for (const QStringList& args : {QStringList{"--frames", "0"}, QStringList{"--seconds", "x"},
                                    QStringList{"--bogus"}, QStringList{"--library"},
                                    QStringList{"--port"}, QStringList{"--port", ""}}) {
        const RecordRun r = runRecord(args);
        EXPECT_EQ(r.exitCode, 2) << args.join(' ').toStdString();
    }
}

namespace {

// velor-cli simulate, running until stopped; the name of its terminal once it is up.
class Simulator {
public:
    explicit Simulator(const QStringList& args = {}) {
        m_process.start(QStringLiteral(VELOR_CLI), QStringList{QStringLiteral("simulate")} + args);
        m_process.setReadChannel(QProcess::StandardOutput);
        while (!m_process.canReadLine() && m_process.waitForReadyRead(10000)) {
        }
        m_name = QString::fromLocal8Bit(m_process.readLine()).trimmed();
    }
    ~Simulator() { stop(); }
    const QString& name() const { return m_name; }
    // Interrupts it as Ctrl-C would; its exit code.
    int stop() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            m_process.waitForFinished(10000);
        }
        return m_process.exitCode();
    }
    QString err() { return QString::fromUtf8(m_process.readAllStandardError()); }
    QProcess& process() { return m_process; }

private:
    QProcess m_process;
    QString m_name;
};

} // namespace

TEST(CliRecordPort, RecordsExactlyTheFramesAskedForFromTheSimulatedMeter) {
    Simulator sim;
    ASSERT_TRUE(sim.name().startsWith("/dev/")) << sim.name().toStdString();
    constexpr int frames = 6;
    const RecordRun r =
        runRecord({"--port", sim.name(), "--frames", QString::number(frames),
                   "--decimal-separator", "."});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    ASSERT_EQ(r.rows.size(), frames);
    for (int i = 0; i < frames; ++i) {
        const QStringList fields = r.rows[i].split(u'\t');
        ASSERT_EQ(fields.size(), 9) << r.rows[i].toStdString();
        EXPECT_EQ(fields[0], QString::number(i + 1));
        EXPECT_FALSE(fields[2].isEmpty());
    }
    EXPECT_TRUE(r.err.contains("recording from " + sim.name()));
    EXPECT_EQ(sim.stop(), 0);
    const QRegularExpressionMatch sent =
        QRegularExpression(QStringLiteral("(\\d+) frames sent")).match(sim.err());
    ASSERT_TRUE(sent.hasMatch());
    EXPECT_GE(sent.captured(1).toInt(), frames);
}

TEST(CliRecordPort, TheMeterGoingAwayEndsTheRecordingWithItsRows) {
    Simulator sim({"--seconds", "2"});
    ASSERT_FALSE(sim.name().isEmpty());
    const RecordRun r = runRecord({"--port", sim.name()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("the serial port " + sim.name() + " went away"))
        << r.err.toStdString();
    EXPECT_GE(r.rows.size(), 2);
}

TEST(CliSimulate, BadOptionsAreRefused) {
    for (const QStringList& args : {QStringList{"--seconds", "0"}, QStringList{"--seed", "x"},
                                    QStringList{"--bogus"}}) {
        QProcess p;
        p.start(QStringLiteral(VELOR_CLI), QStringList{QStringLiteral("simulate")} + args);
        ASSERT_TRUE(p.waitForFinished(10000));
        EXPECT_EQ(p.exitCode(), 2) << args.join(' ').toStdString();
        EXPECT_TRUE(p.readAllStandardOutput().isEmpty()); // no terminal was made
    }
}
