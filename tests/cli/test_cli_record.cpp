// velor-cli record on the simulated bridge, on a scripted library and on the serial
// port of velor-cli simulate: rows as decode prints them, the limits, the clear failures,
// and the output file that grows as it records: a SIGKILL, a closed pipe, a hang-up and a
// full disk keep what was recorded.
#include "RecordFileReader.h"
#include "RecordTable.h"

#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <map>
#include <sys/resource.h>
#include <unistd.h>

namespace {

struct RecordRun {
    int exitCode = -1;
    QStringList rows;
    QString err;
    qint64 ms = 0;
};

// Runs the record subcommand to its end and collects what it left behind. The scripted device list
// goes into the child's environment only when it is non-empty, so cases that pass none inherit the
// test's own environment. Output is read only after the wait, which lasts at most 30 s, so rows
// and err hold everything printed up to then.
RecordRun runRecord(const QStringList& args, const QString& scriptedDevices = {}) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!scriptedDevices.isEmpty()) {
        env.insert(QStringLiteral("VELOR_SCRIPTED_DEVICES"), scriptedDevices);
    }
    p.setProcessEnvironment(env);
    QElapsedTimer timer;
    // The timer starts before the process does, so ms includes start-up time.
    // SecondsLimitEndsTheRecording relies on ms being at least the requested recording time.
    timer.start();
    p.start(QStringLiteral(VELOR_CLI), QStringList{QStringLiteral("record")} + args);
    p.waitForFinished(30000);
    RecordRun run;
    run.ms = timer.elapsed();
    run.exitCode = p.exitCode();
    // Splitting on newlines with SkipEmptyParts means a trailing newline adds no row. A run that
    // prints nothing gives an empty list, which the failure cases check for.
    run.rows = QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    run.err = QString::fromUtf8(p.readAllStandardError());
    return run;
}

} // namespace

// Four frames must give exactly four rows of nine tab-separated fields, numbered from 1. The
// bridge name SIM0001 is expected on standard error, not among the rows.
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

// The text file uses CRLF line ends and starts with a header line. Three frames therefore give
// four lines: the header, then one line per printed row.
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
        // Field 1 is the time stamp. Removing it from both lists compares the remaining eight
        // fields.
        printed.removeAt(1);
        saved.removeAt(1);
        EXPECT_EQ(saved, printed);
    }
    // A file that cannot be written fails the run.
    const RecordRun bad =
        runRecord({"--sim", "--frames", "1", "--output", dir.filePath("no/such/dir/x.xml")});
    // A write failure ends with status 1. BadOptionsAreRefused shows that status 2 is kept for
    // usage errors.
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_TRUE(bad.err.contains("cannot write"));
}

TEST(CliRecord, SecondsLimitEndsTheRecording) {
    // A two-second limit must make the run last at least 1.9 s, with 100 ms left for timer
    // granularity, and end well before 10 s. At least one row must still be printed.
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
    // Each devices text reaches the child as VELOR_SCRIPTED_DEVICES through runRecord. Cases
    // without one run with the test's own environment.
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
        // Every case must end with status 1, contain its message, and print no row on standard
        // output.
        EXPECT_EQ(r.exitCode, 1) << c.what << ": " << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromLatin1(c.message)))
            << c.what << ": " << r.err.toStdString();
        // A case without a second text keeps fix as "". QString::contains of an empty string is
        // true, so for those cases this check always passes.
        EXPECT_TRUE(r.err.contains(QString::fromLatin1(c.fix))) << c.what;
        EXPECT_TRUE(r.rows.isEmpty()) << c.what;
    }
}

TEST(CliRecord, BadOptionsAreRefused) {
    // Each list is a usage error and must give status 2. This includes --library and --port with
    // no value, --port with an empty value, a zero frame count and a non-numeric seconds value.
    for (const QStringList& args : {QStringList{"--frames", "0"}, QStringList{"--seconds", "x"},
                                    QStringList{"--bogus"}, QStringList{"--library"},
                                    QStringList{"--port"}, QStringList{"--port", ""}}) {
        const RecordRun r = runRecord(args);
        EXPECT_EQ(r.exitCode, 2) << args.join(' ').toStdString();
    }
}

namespace {

// A recording under way, its printed rows read as they come.
class LiveRecord {
public:
    // Starts the record subcommand and leaves it running. The clock starts only after
    // waitForStarted, so the times in printedAt count from when the process is up.
    explicit LiveRecord(const QStringList& args, rlim_t fileSizeLimit = RLIM_INFINITY) {
        if (fileSizeLimit != RLIM_INFINITY) {
            // A disk that fills: writes past the limit fail (EFBIG) instead of killing.
            m_process.setChildProcessModifier([fileSizeLimit] {
                std::signal(SIGXFSZ, SIG_IGN);
                rlimit limit{};
                getrlimit(RLIMIT_FSIZE, &limit);
                limit.rlim_cur = fileSizeLimit;
                setrlimit(RLIMIT_FSIZE, &limit);
            });
        }
        m_process.start(QStringLiteral(VELOR_CLI), QStringList{QStringLiteral("record")} + args);
        m_process.waitForStarted();
        m_clock.start();
    }
    ~LiveRecord() {
        // Kills a recording still running when the object goes away, for example after an ASSERT
        // returns early, so no child outlives its test.
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    // The next printed row, or an empty text when the process ended or went quiet.
    QString row(int timeoutMs = 15000) {
        // Waits until a whole line is buffered, since a partial line is not a row yet.
        // waitForReadyRead returns false on a timeout or when the process ends, and both cases
        // give the empty text that callers' loops stop on.
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(timeoutMs)) {
                return {};
            }
        }
        // chopped(1) drops the trailing newline. The first field, read as a number, keys
        // printedAt; a first field that is not a number gives toInt's 0.
        const QString line = QString::fromUtf8(m_process.readLine()).chopped(1);
        printedAt[line.section(u'\t', 0, 0).toInt()] = m_clock.elapsed();
        rows << line;
        return line;
    }
    qint64 now() const { return m_clock.elapsed(); }
    // Sends the signal directly to the child's pid rather than through QProcess, so a test can
    // pick SIGKILL, SIGINT, SIGTERM or SIGHUP.
    void signal(int s) { ::kill(static_cast<pid_t>(m_process.processId()), s); }
    // Waits for the end: the exit code, or -1 after a crash or a hang.
    int finish() {
        // If the process already ended, the wait is skipped. Standard error is read only after
        // this, so err holds the final messages.
        const bool ended =
            m_process.state() == QProcess::NotRunning || m_process.waitForFinished(30000);
        err = QString::fromUtf8(m_process.readAllStandardError());
        // Rows printed before the end that were not read yet.
        while (m_process.canReadLine()) {
            // canReadLine is already true here, so the zero timeout never applies. Each call moves
            // one buffered line into rows and printedAt.
            row(0);
        }
        // SIGKILL gives CrashExit. A process still running after 30 s leaves ended false. Both
        // cases return -1.
        if (!ended || m_process.exitStatus() != QProcess::NormalExit) {
            return -1;
        }
        return m_process.exitCode();
    }
    QProcess& process() { return m_process; }

    QStringList rows;
    // std::map keeps the row numbers sorted, which the loop over printedAt in the kill test
    // depends on.
    std::map<int, qint64> printedAt; // row number → when it reached us
    QString err;

private:
    QProcess m_process;
    QElapsedTimer m_clock;
};

// The record file as the program opens it, each row's fields joined by tabs.
QStringList openedRows(const QString& fileName, bool* ok = nullptr) {
    // Reads the file through the same loader the program uses, and ok reports whether loading
    // succeeded. Every row is widened to recordFieldCount fields, with an absent field taken as
    // empty text, so each row joins to a fixed number of tabs.
    RecordTable table;
    const bool loaded = loadRecordFile(fileName, &table);
    if (ok) {
        *ok = loaded;
    }
    QStringList rows;
    for (int r = 0; r < table.rowCount(); ++r) {
        QStringList fields;
        for (int f = 0; f < recordFieldCount; ++f) {
            fields << table.text(r, static_cast<RecordField>(f)).value_or(QString());
        }
        rows << fields.join(u'\t');
    }
    return rows;
}

// A printed row and a file row agree, but for the time stamp (taken a moment apart).
void expectSameRow(const QString& printed, const QString& saved) {
    QStringList a = printed.split(u'\t');
    QStringList b = saved.split(u'\t');
    // ASSERT in a void helper returns only from this helper. A field-count mismatch fails the test
    // but skips only this comparison.
    ASSERT_EQ(a.size(), 9) << printed.toStdString();
    ASSERT_EQ(b.size(), 9) << saved.toStdString();
    a.removeAt(1);
    b.removeAt(1);
    EXPECT_EQ(a, b);
}

} // namespace

TEST(CliRecordOutput, AKilledLoggersFileHoldsEveryRowPrintedASecondBeforeTheKill) {
    // The XML form is written at the end; until then its rows grow beside it.
    const struct {
        const char* output;
        const char* kept;
    } cases[] = {{"x.txt", "x.txt"}, {"x.xml", "x.xml.partial.txt"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.output);
        QTemporaryDir dir;
        const QString file = dir.filePath(QString::fromLatin1(c.kept));
        LiveRecord record(
            {"--sim", "--decimal-separator", ".", "--output", dir.filePath(c.output)});
        ASSERT_FALSE(record.row().isEmpty());
        const qint64 first = record.now();
        // Reading for 3.5 s after the first row leaves enough rows printed a full second before
        // the kill for the mustHave check below.
        while (record.now() - first < 3500) {
            ASSERT_FALSE(record.row().isEmpty());
        }
        const qint64 killedAt = record.now();
        record.signal(SIGKILL);
        EXPECT_EQ(record.finish(), -1);
        if (c.output != std::string(c.kept)) {
            EXPECT_TRUE(record.err.contains("rows kept in " + file)) << record.err.toStdString();
        }

        // mustHave is the highest row number that reached the test at least 1000 ms before the
        // kill. For example, with rows 1 to 5 arriving at 100, 1200, 2300, 3400 and 4500 ms and
        // the kill at 4600, the cutoff is 3600 and mustHave is 4.
        int mustHave = 0;
        for (const auto& [n, at] : record.printedAt) {
            if (at <= killedAt - 1000) {
                mustHave = n;
            }
        }
        ASSERT_GE(mustHave, 3);
        bool ok = false;
        const QStringList saved = openedRows(file, &ok);
        EXPECT_TRUE(ok) << "the file opens in the program";
        ASSERT_GE(saved.size(), mustHave) << "rows printed a second before the kill were lost";
        // finish has already read every row still buffered. The file can therefore hold no more
        // rows than record.rows.
        ASSERT_LE(saved.size(), record.rows.size());
        for (int i = 0; i < saved.size(); ++i) {
            expectSameRow(record.rows[i], saved[i]);
        }
        if (c.output != std::string(c.kept)) {
            // The next recording to the same file leaves those rows alone.
            const RecordRun again = runRecord({"--sim", "--frames", "1", "--output",
                                               dir.filePath(c.output)});
            EXPECT_EQ(again.exitCode, 1);
            EXPECT_TRUE(again.err.contains(file + " holds the rows of a recording"))
                << again.err.toStdString();
            EXPECT_EQ(openedRows(file).size(), saved.size());
        }
    }
}

TEST(CliRecordOutput, AClosedPipeEndsTheRecordingAsCtrlCDoes) {
    for (const char* name : {"x.txt", "x.xml"}) {
        QTemporaryDir dir;
        const QString file = dir.filePath(QString::fromLatin1(name));
        // head leaves after two lines; the status is velor-cli's (pipefail).
        QProcess shell;
        // $0 and $1 receive the program path and the file as arguments, so the shell never parses
        // them. With pipefail the status comes from the recorder, whose write after head has left
        // two lines meets a closed pipe. That must end the run with status 0 and both messages.
        shell.start(QStringLiteral("bash"),
                    {"-c", "set -o pipefail; \"$0\" record --sim --output \"$1\" | head -2",
                     QStringLiteral(VELOR_CLI), file});
        ASSERT_TRUE(shell.waitForFinished(30000)) << name;
        const QStringList printed =
            QString::fromUtf8(shell.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        const QString err = QString::fromUtf8(shell.readAllStandardError());
        EXPECT_EQ(shell.exitCode(), 0) << name << ": " << err.toStdString();
        EXPECT_TRUE(err.contains("standard output was closed")) << err.toStdString();
        EXPECT_TRUE(err.contains("rows written to")) << err.toStdString();
        bool ok = false;
        const QStringList saved = openedRows(file, &ok);
        EXPECT_TRUE(ok) << name;
        ASSERT_EQ(printed.size(), 2) << name;
        ASSERT_GE(saved.size(), 2) << name;
        expectSameRow(printed[0], saved[0]);
        expectSameRow(printed[1], saved[1]);
    }
}

TEST(CliRecordOutput, CtrlCTermOrAHangUpWriteOutWhatWasRecorded) {
    struct Case {
        const char* what;
        int signal;
    };
    // Each of the three signals is tried with both output forms: two rows are read, the signal is
    // sent, and the run must end with status 0.
    const Case endings[] = {{"SIGINT", SIGINT}, {"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}};
    for (const Case& c : endings) {
        for (const char* name : {"x.txt", "x.xml"}) {
            SCOPED_TRACE(std::string(c.what) + " " + name);
            QTemporaryDir dir;
            const QString file = dir.filePath(QString::fromLatin1(name));
            LiveRecord record({"--sim", "--output", file});
            ASSERT_FALSE(record.row().isEmpty());
            ASSERT_FALSE(record.row().isEmpty());
            record.signal(c.signal);
            EXPECT_EQ(record.finish(), 0) << record.err.toStdString();
            EXPECT_TRUE(record.err.contains("rows written to"));
            // At a clean end only the record file is left.
            EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                      QStringList{QString::fromLatin1(name)});
            bool ok = false;
            const QStringList saved = openedRows(file, &ok);
            EXPECT_TRUE(ok);
            ASSERT_GE(saved.size(), 2);
            expectSameRow(record.rows[0], saved[0]);
            expectSameRow(record.rows[1], saved[1]);
        }
    }
}

TEST(CliRecordOutput, AnOutputThatCannotBeCreatedIsReportedAtTheStart) {
    QTemporaryDir dir;
    // A directory named folder.txt cannot be opened as a file. The links point at /dev/full, where
    // writes fail with ENOSPC.
    QDir(dir.path()).mkdir("folder.txt");
    ASSERT_TRUE(QFile::link("/dev/full", dir.filePath("full.txt")));
    ASSERT_TRUE(QFile::link("/dev/full", dir.filePath("full.csv")));
    struct Case {
        QString output;
        const char* message;
    };
    const Case cases[] = {
        {dir.filePath("no/such/dir/x.txt"), "No such file or directory"},
        {dir.filePath("no/such/dir/x.xml"), "No such file or directory"},
        {dir.filePath("folder.txt"), "cannot write"},
        {dir.filePath("full.txt"), "No space left on device"},
        {dir.filePath("no/such/dir/x.csv"), "No such file or directory"},
        {dir.filePath("full.csv"), "No space left on device"},
    };
    for (const Case& c : cases) {
        // No limit: a failure found only at the end would never come.
        const RecordRun r = runRecord({"--sim", "--output", c.output});
        EXPECT_EQ(r.exitCode, 1) << c.output.toStdString();
        EXPECT_TRUE(r.err.contains("cannot write")) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromLatin1(c.message))) << r.err.toStdString();
        EXPECT_TRUE(r.rows.isEmpty()) << c.output.toStdString();
    }
}

TEST(CliRecordOutput, AFullDiskEndsTheRecordingKeepingTheRowsWritten) {
    QTemporaryDir dir;
    const QString file = dir.filePath("x.txt");
    // Room for the header and a few rows.
    LiveRecord record({"--sim", "--output", file}, 250);
    // row() both reads and records each line, so the loop needs no body. It stops when the process
    // ends or stays quiet for 15 s.
    while (!record.row().isEmpty()) {
    }
    EXPECT_EQ(record.finish(), 1);
    EXPECT_TRUE(record.err.contains("File too large")) << record.err.toStdString();
    EXPECT_TRUE(record.err.contains("written before are kept")) << record.err.toStdString();
    bool ok = false;
    const QStringList saved = openedRows(file, &ok);
    EXPECT_TRUE(ok) << "the file ends in a whole row";
    ASSERT_GE(saved.size(), 1);
    // The file must stop short of what was printed, while what it does hold matches the printed
    // rows field for field, apart from the time stamp.
    ASSERT_LT(saved.size(), record.rows.size());
    for (int i = 0; i < saved.size(); ++i) {
        expectSameRow(record.rows[i], saved[i]);
    }
}

TEST(CliRecordOutput, AFullDiskEndsAJsonLinesFileInAWholeLine) {
    QTemporaryDir dir;
    const QString file = dir.filePath("x.jsonl");
    LiveRecord record({"--sim", "--output", file}, 1000); // room for a few rows
    while (!record.row().isEmpty()) {
    }
    EXPECT_EQ(record.finish(), 1);
    EXPECT_TRUE(record.err.contains("File too large")) << record.err.toStdString();
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // A final newline shows the cut-off write left no half line at the end of the file.
    EXPECT_TRUE(bytes.endsWith('\n'));
    // trimmed removes the final newline, so split does not add an empty last element.
    const QList<QByteArray> lines = bytes.trimmed().split('\n');
    ASSERT_GE(lines.size(), 1);
    ASSERT_LT(lines.size(), record.rows.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // For example, the second line must begin with {"seq":2, which ties each line's number to
        // its position from 1.
        EXPECT_TRUE(lines[i].startsWith("{\"seq\":" + QByteArray::number(i + 1) + ",")) << lines[i].toStdString();
        EXPECT_TRUE(lines[i].endsWith("}"));
    }
}

TEST(CliRecordOutput, AFullStandardOutputEndsWithStatusOne) {
    QProcess p;
    // The first row written to standard output fails with ENOSPC. The run must still end normally,
    // not by a signal, and with status 1.
    p.setStandardOutputFile(QStringLiteral("/dev/full"));
    p.start(QStringLiteral(VELOR_CLI), {"record", "--sim"});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_TRUE(p.readAllStandardError().contains("No space left on device"));
}

namespace {

// velor-cli simulate, running until stopped; the name of its terminal once it is up.
class Simulator {
public:
    explicit Simulator(const QStringList& args = {}) {
        m_process.start(QStringLiteral(VELOR_CLI), QStringList{QStringLiteral("simulate")} + args);
        m_process.setReadChannel(QProcess::StandardOutput);
        // Each wait lasts up to 10 s. If no line arrives in time, the loop ends and readLine gives
        // the empty name that tests check for.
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
        // After a terminate, this is the code the simulator returned.
        // RecordsExactlyTheFramesAskedForFromTheSimulatedMeter expects 0.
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
    // The port name comes from the simulator's first output line. The recorder must stop after
    // exactly six frames.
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
    // The capture takes the count written before "frames sent" in the simulator's standard error.
    // It must be at least the six frames recorded.
    const QRegularExpressionMatch sent =
        QRegularExpression(QStringLiteral("(\\d+) frames sent")).match(sim.err());
    ASSERT_TRUE(sent.hasMatch());
    EXPECT_GE(sent.captured(1).toInt(), frames);
}

TEST(CliRecordPort, TheMeterGoingAwayEndsTheRecordingWithItsRows) {
    // The simulator ends on its own after two seconds. The recorder, given no limit, must then
    // stop with status 1, report the lost port, and keep the rows already printed.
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
        // Standard output is where a running simulator prints its terminal name, which Simulator
        // reads. An empty output shows the refused options made no terminal.
        EXPECT_TRUE(p.readAllStandardOutput().isEmpty()); // no terminal was made
    }
}
