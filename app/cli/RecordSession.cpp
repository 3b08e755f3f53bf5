#include "RecordSession.h"

#include "BridgeAccessAdvice.h"
#include "LocaleSeparators.h"
#include "RecordAppend.h"
#include "RecordFileName.h"
#include "RecordFileWriter.h"
#include "RecordRow.h"
#include "RecordRowWriter.h"
#include "uCComm.h"
#include "uCP2110.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryFile>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

namespace {

// A row written to a text file is durable this long after it was recorded, at the latest
// (plus the time the disk takes).
constexpr int syncDelayMs = 250;

std::atomic<bool> interrupted{false};

extern "C" void onInterrupt(int) {
    interrupted.store(true);
}

// Ctrl-C, SIGTERM and a hang-up (the terminal closed) end the recording the same way.
constexpr int endingSignals[] = {SIGINT, SIGTERM,
#ifdef SIGHUP
                                 SIGHUP
#endif
};

// A closed standard output shows as a failed write (EPIPE), not as a signal that ends
// the process before the recording is written out.
void ignoreBrokenPipe(bool ignore) {
#ifdef SIGPIPE
    std::signal(SIGPIPE, ignore ? SIG_IGN : SIG_DFL);
#else
    Q_UNUSED(ignore);
#endif
}

void printError(const QString& text) {
    std::fprintf(stderr, "velor-cli: %s\n", qPrintable(text));
}

QString outputName(const QString& output) {
    return output.isEmpty() ? QString() : recordSaveFileName(output);
}

// Whether the XML file can be written at the end, found out now without touching it: an
// existing file opened for appending, or a scratch file created beside the new one.
bool canWriteLater(const QString& fileName, QString* error) {
    const QFileInfo info(fileName);
    if (info.exists()) {
        QFile file(fileName);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
            *error = file.errorString();
            return false;
        }
        return true;
    }
    QTemporaryFile probe(info.absolutePath() + QStringLiteral("/.velor-cli-XXXXXX"));
    if (!probe.open()) {
        *error = probe.errorString();
        return false;
    }
    return true;
}

} // namespace

RecordSession::Rows::Rows(QChar timeSeparator, RecordTable* table,
                          std::vector<RecordValues>* pending,
                          const std::vector<RecordSessionSink*>* sinks)
    : CliRowPrinter(stdout, timeSeparator), m_timeSeparator(timeSeparator), m_sinks(sinks),
      m_pending(pending) {
    if (table) {
        m_recorder.emplace(table, timeSeparator);
    }
}

void RecordSession::Rows::appendRecord(const MeterReading& reading) {
    CliRowPrinter::appendRecord(reading);
    if (m_recorder) {
        m_recorder->appendRecord(reading);
    }
    if (m_pending) {
        m_pending->push_back(
            recordValues(static_cast<std::int32_t>(rows()),
                         recordRowTexts(reading, QDateTime::currentDateTime(), m_timeSeparator)));
    }
    if (!m_sinks->empty()) {
        const QDateTime now = QDateTime::currentDateTime();
        const RecordRowTexts texts = recordRowTexts(reading, now, m_timeSeparator);
        const RecordedRow row{rows(), now.toMSecsSinceEpoch(), &texts, &reading};
        for (RecordSessionSink* sink : *m_sinks) {
            sink->row(row);
        }
    }
}

RecordSession::RecordSession(Settings settings)
    : m_settings(std::move(settings)), m_outputName(outputName(m_settings.output)),
      m_xml(!m_outputName.isEmpty() && recordFileFormat(m_outputName) == RecordFileFormat::Xml),
      m_table(m_xml ? std::make_unique<RecordTable>() : nullptr),
      m_rowWriter(m_outputName.isEmpty() ? nullptr : std::make_unique<RecordRowWriter>()),
      m_printer(localeTimeSeparator(QLocale::system()), m_table.get(),
                m_rowWriter ? &m_pending : nullptr, &m_settings.sinks),
      m_decoder(m_settings.decimalSeparator, &m_printer), m_stream(&m_decoder) {
    m_decoder.setRepeat(!m_settings.changesOnly);
    m_printer.setFormat(m_settings.format, m_settings.decimalSeparator);
    m_watchdog.setSingleShot(true);
    m_watchdog.setInterval(m_settings.silenceMs);
    connect(&m_watchdog, &QTimer::timeout, this, [this] {
        finish(1, QStringLiteral("no data from the meter for %1 s; is the cable connected?")
                      .arg(m_settings.silenceMs / 1000));
    });
    m_limit.setSingleShot(true);
    connect(&m_limit, &QTimer::timeout, this, [this] { finish(0); });
    m_interruptPoll.setInterval(100);
    connect(&m_interruptPoll, &QTimer::timeout, this, [this] {
        if (interrupted.load()) {
            finish(0);
        }
    });
    m_sync.setSingleShot(true);
    m_sync.setInterval(syncDelayMs);
    connect(&m_sync, &QTimer::timeout, this, [this] { syncOutput(); });
    for (RecordSessionSink* sink : m_settings.sinks) {
        sink->fail = [this](int code, const QString& message) { finish(code, message); };
    }
}

RecordSession::~RecordSession() = default;

int RecordSession::run() {
    if (!(m_settings.port.isEmpty() ? openBridge() : openSerialPort())) {
        return 1;
    }
    // Before the first row: an output that cannot be written is said now, not at the end.
    if (!openOutput()) {
        closeLinks();
        return 1;
    }
    if (m_xml) {
        std::fprintf(stderr, "velor-cli: recording from %s; rows kept in %s until %s is written\n",
                     qPrintable(m_source), qPrintable(m_rowWriter->fileName()),
                     qPrintable(m_outputName));
    } else {
        std::fprintf(stderr, "velor-cli: recording from %s\n", qPrintable(m_source));
    }
    if (!startSinks(m_source)) {
        closeLinks();
        if (m_xml) {
            m_rowWriter->remove(); // nothing recorded: no rows to keep beside it
        }
        return 1;
    }
    for (const int s : endingSignals) {
        std::signal(s, onInterrupt);
    }
    ignoreBrokenPipe(true);
    m_printer.begin();
    m_watchdog.start();
    m_interruptPoll.start();
    if (m_settings.seconds > 0) {
        m_limit.start(static_cast<int>(m_settings.seconds * 1000));
    }
    if (!m_done) {
        QCoreApplication::exec();
    }
    for (const int s : endingSignals) {
        std::signal(s, SIG_DFL);
    }
    closeLinks();
    std::fflush(stdout);
    ignoreBrokenPipe(false);
    const bool written = finishOutput();
    const int sinkCode = finishSinks();
    if (!written) {
        return 1;
    }
    return m_exitCode != 0 ? m_exitCode : sinkCode;
}

bool RecordSession::startSinks(const QString& meterId) {
    for (RecordSessionSink* sink : m_settings.sinks) {
        if (!sink->start(meterId)) {
            return false;
        }
    }
    return true;
}

int RecordSession::finishSinks() {
    int code = 0;
    for (RecordSessionSink* sink : m_settings.sinks) {
        const int c = sink->finish();
        if (code == 0) {
            code = c;
        }
    }
    return code;
}

// Opens the first bridge found; false (after the message) when there is none or it
// cannot be opened.
bool RecordSession::openBridge() {
    bool libraryFailed = false;
    TCP2110::Options options;
    options.libraryFileName = m_settings.library;
    options.systemError = [&libraryFailed](const QString& text) {
        libraryFailed = true;
        printError(text);
    };
    m_link = std::make_unique<TCP2110>(nullptr, std::move(options));
    if (libraryFailed || !m_link->libraryLoaded()) {
        printError(
            QStringLiteral("cannot use the HID-to-UART library %1").arg(m_link->libraryPath()));
        return false;
    }
    if (m_link->DeviceList().isEmpty() || m_link->DeviceName().isEmpty()) {
        printError(QStringLiteral("no bridge found; is the meter's cable plugged in?"));
        return false;
    }
    if (!m_settings.device.isEmpty() && !chooseBridge()) {
        return false;
    }
    m_link->OnReceiveData = [this](QObject*, const std::uint8_t* data, std::uint32_t count) {
        receive(data, count);
    };
    m_link->OnRemoval = [this](QObject*) {
        finish(1, QStringLiteral("the bridge %1 was unplugged").arg(m_link->DeviceName()));
    };
    if (!m_link->Connect()) {
        const QString denied = m_link->accessDeniedPath();
        printError(denied.isEmpty()
                       ? QStringLiteral("cannot open the bridge %1").arg(m_link->DeviceName())
                       : bridgeAccessDeniedText(denied));
        return false;
    }
    m_source = m_link->DeviceName();
    return true;
}

bool RecordSession::chooseBridge() {
    const TDeviceList& bridges = m_link->DeviceList();
    const QString& wanted = m_settings.device;
    QStringList found;
    for (qsizetype i = 0; i < bridges.count(); ++i) {
        const QString path = bridges.value(i);
        // The serial number, the device path, or the node's name alone ("hidraw3").
        if (bridges.name(i) == wanted || path == wanted ||
            (!wanted.contains(u'/') && path.section(u'/', -1) == wanted)) {
            m_link->setDeviceName(bridges.name(i));
            return true;
        }
        found << QStringLiteral("%1 (%2)").arg(bridges.name(i), path);
    }
    printError(QStringLiteral("no bridge %1; found: %2").arg(wanted, found.join(QStringLiteral(", "))));
    return false;
}

void RecordSession::closeLinks() {
    if (m_link) {
        m_link->OnReceiveData = nullptr;
        m_link->Disconnect();
    }
    if (m_serial) {
        m_serial->OnReceiveData = nullptr;
        m_serial->OnRemoval = nullptr;
        m_serial->Close();
    }
}

// The text form grows row by row in its own file. The XML form is written whole at the
// end; until then its rows grow in the same way in a text file beside it (see
// xmlRowsFileName), so that a kill loses no more of them than of a text file.
bool RecordSession::openOutput() {
    if (m_outputName.isEmpty()) {
        return true;
    }
    QString error;
    if (m_xml && !canWriteLater(m_outputName, &error)) {
        printError(QStringLiteral("cannot write %1: %2").arg(m_outputName, error));
        return false;
    }
    const QString rowsFile = m_xml ? xmlRowsFileName(m_outputName) : m_outputName;
    if (m_xml && QFileInfo::exists(rowsFile)) {
        // Never overwritten: it holds the rows of a recording that was killed.
        printError(QStringLiteral("%1 holds the rows of a recording that ended unexpectedly; "
                                  "open it in VELOR or move it away first")
                       .arg(rowsFile));
        return false;
    }
    if (!m_rowWriter->create(rowsFile)) {
        printError(QStringLiteral("cannot write %1: %2").arg(rowsFile, m_rowWriter->errorString()));
        return false;
    }
    return true;
}

QString RecordSession::xmlRowsFileName(const QString& xmlFileName) {
    return xmlFileName + QStringLiteral(".partial.txt");
}

bool RecordSession::writePendingRows() {
    if (!m_rowWriter || m_pending.empty() || m_outputFailed) {
        m_pending.clear();
        return !m_outputFailed;
    }
    const bool ok = m_rowWriter->write(m_pending);
    m_pending.clear();
    if (!ok) {
        outputFailed(QStringLiteral("cannot write %1: %2; recording ended, the %3 rows written "
                                    "before are kept")
                         .arg(m_rowWriter->fileName(), m_rowWriter->errorString())
                         .arg(m_rowWriter->rowsWritten()));
        return false;
    }
    if (!m_sync.isActive()) {
        m_sync.start();
    }
    return true;
}

bool RecordSession::syncOutput() {
    if (!m_rowWriter || m_outputFailed) {
        return !m_outputFailed;
    }
    if (!m_rowWriter->sync()) {
        outputFailed(QStringLiteral("cannot write %1: %2; recording ended")
                         .arg(m_rowWriter->fileName(), m_rowWriter->errorString()));
        return false;
    }
    return true;
}

void RecordSession::outputFailed(const QString& message) {
    m_outputFailed = true;
    if (m_done) {
        printError(message);
        m_exitCode = 1;
    } else {
        finish(1, message);
    }
}

// The rows recorded, also when the link was lost on the way.
bool RecordSession::finishOutput() {
    if (m_table) {
        // The last rows reach the file beside it first: should the XML fail, they are kept.
        writePendingRows();
        syncOutput();
        m_rowWriter->close();
        const RecordSaveResult saved = saveRecordFile(*m_table, m_outputName);
        if (!saved.ok) {
            printError(QStringLiteral("cannot write %1: %2; the rows are kept in %3")
                           .arg(saved.fileName, saved.error, m_rowWriter->fileName()));
            return false;
        }
        m_rowWriter->remove();
        std::fprintf(stderr, "velor-cli: %d rows written to %s\n", m_table->rowCount(),
                     qPrintable(saved.fileName));
        return true;
    }
    if (!m_rowWriter) {
        return true;
    }
    const bool ok = writePendingRows() && syncOutput();
    m_rowWriter->close();
    if (ok) {
        std::fprintf(stderr, "velor-cli: %lld rows written to %s\n",
                     static_cast<long long>(m_rowWriter->rowsWritten()), qPrintable(m_outputName));
    }
    return ok;
}

// Rows are printed a chunk at a time. A reader that went away (a closed pipe) ends the
// recording as Ctrl-C does; any other failed write ends it as a failure.
void RecordSession::flushStandardOutput() {
    if (m_stdoutClosed) {
        return;
    }
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) {
        return;
    }
    const int error = errno;
    m_stdoutClosed = true;
    if (error == EPIPE) {
        finish(0, QStringLiteral("standard output was closed; recording ended"));
    } else {
        finish(1, QStringLiteral("cannot write to standard output: %1")
                      .arg(QString::fromLocal8Bit(std::strerror(error))));
    }
}

void RecordSession::receive(const std::uint8_t* data, std::uint32_t count) {
    if (m_done) {
        return;
    }
    m_watchdog.start();
    // Every complete frame is taken out at once, up to the frame limit.
    const auto limitReached = [this] {
        return m_settings.frames > 0 &&
               m_decoder.framesDecoded() >= static_cast<std::uint64_t>(m_settings.frames);
    };
    m_stream.append(data, count);
    while (!limitReached() && m_stream.extractFrame()) {
    }
    flushStandardOutput();
    writePendingRows();
    if (limitReached()) {
        finish(0);
    }
}

void RecordSession::finish(int code, const QString& message) {
    if (m_done) {
        return;
    }
    m_done = true;
    m_exitCode = code;
    if (!message.isEmpty()) {
        printError(message);
    }
    m_watchdog.stop();
    m_limit.stop();
    m_interruptPoll.stop();
    m_sync.stop();
    QCoreApplication::exit(code);
}
