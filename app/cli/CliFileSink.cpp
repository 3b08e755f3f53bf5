/*
 * Writes a live recording's rows to a file through an unbuffered QFile, formatting each row into
 * one reused std::string and writing it whole. start must come first: it truncates the file,
 * writes the CSV header if there is one, and syncs the file and its directory. Each row appends a
 * line and arms a single-shot timer that syncs later; finish stops the timer, syncs a last time
 * and closes. After the first failed write or sync, fail is called once and rows are dropped.
 */
#include "CliFileSink.h"

#include "FileSync.h"

#include <QFileInfo>

#include <cstdio>

namespace {

// A row arriving while the timer runs does not restart it, so rows at 0, 100 and 200 ms are all
// synced together at 250 ms.
constexpr int syncDelayMs = 250;

void printError(const QString& text) {
    std::fprintf(stderr, "velor-cli: %s\n", qPrintable(text));
}

} // namespace

CliFileSink::CliFileSink(QString fileName, CliRowFormat format, QChar decimalSeparator)
    : m_fileName(std::move(fileName)), m_format(format), m_decimalSeparator(decimalSeparator) {
    m_sync.setSingleShot(true);
    m_sync.setInterval(syncDelayMs);
    // m_failed keeps a sync failure from calling fail a second time, or after a write failure has
    // already called it.
    QObject::connect(&m_sync, &QTimer::timeout, &m_sync, [this] {
        if (!m_failed && !sync() && fail) {
            m_failed = true;
            fail(1,
                 QStringLiteral("cannot write %1: %2; recording ended").arg(m_fileName, m_error));
        }
    });
}

bool CliFileSink::start(const QString& meterId) {
    Q_UNUSED(meterId);
    m_file.setFileName(m_fileName);
    // Unbuffered, so a failed write shows up at the write call itself, and m_size matches the
    // bytes really written.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        printError(QStringLiteral("cannot write %1: %2").arg(m_fileName, m_file.errorString()));
        return false;
    }
    m_line.clear();
    if (m_format == CliRowFormat::Csv) {
        appendCsvHeader(&m_line);
    }
    // For jsonl m_line is empty and writeLine writes nothing; the sync still makes the newly
    // created file durable.
    if (!writeLine(m_line) || !sync()) {
        printError(QStringLiteral("cannot write %1: %2").arg(m_fileName, m_error));
        return false;
    }
    // Syncing the directory makes the new file's entry durable as well as its data.
    syncDirectory(QFileInfo(m_fileName).absolutePath());
    return true;
}

void CliFileSink::row(const RecordedRow& row) {
    if (m_failed) {
        return;
    }
    // The zone offset is looked up at most once per UTC minute by m_zone, not once per row.
    const CliRowStamp stamp{row.seq, row.utcMSecs, m_zone.offsetAt(row.utcMSecs)};
    m_line.clear();
    if (m_format == CliRowFormat::Csv) {
        appendCsvRow(&m_line, stamp, *row.texts, m_decimalSeparator);
    } else {
        appendJsonLine(&m_line, stamp, *row.texts, row.reading && row.reading->hold,
                       m_decimalSeparator);
    }
    if (!writeLine(m_line)) {
        m_failed = true;
        if (fail) {
            fail(1, QStringLiteral("cannot write %1: %2; recording ended, the %3 rows written "
                                   "before are kept")
                        .arg(m_fileName, m_error)
                        .arg(m_rows));
        }
        return;
    }
    // Only whole lines written are counted; this is the number reported by fail and by finish.
    ++m_rows;
    if (!m_sync.isActive()) {
        m_sync.start();
    }
}

int CliFileSink::finish() {
    m_sync.stop();
    if (!m_file.isOpen()) {
        return 0;
    }
    // After a failure no sync is tried and no message printed here, because fail has already
    // reported it; the status is still 1.
    const bool synced = !m_failed && sync();
    m_file.close();
    if (!synced) {
        if (!m_failed) {
            printError(QStringLiteral("cannot write %1: %2").arg(m_fileName, m_error));
        }
        return 1;
    }
    std::fprintf(stderr, "velor-cli: %lld rows written to %s\n", static_cast<long long>(m_rows),
                 qPrintable(m_fileName));
    return 0;
}

bool CliFileSink::writeLine(const std::string& line) {
    qint64 done = 0;
    const auto size = static_cast<qint64>(line.size());
    while (done < size) {
        const qint64 n = m_file.write(line.data() + done, size - done);
        // A write of zero bytes counts as a failure too, otherwise the loop would never end.
        if (n <= 0) {
            m_error = m_file.errorString();
            // Back to the last whole line: a reader never meets half a row.
            if (!m_file.isSequential()) {
                // Cuts off the partial row: with m_size 1000 and 40 bytes of a 60-byte row
                // written, the file goes back to 1000 bytes.
                m_file.resize(m_size);
                m_file.seek(m_size);
            }
            return false;
        }
        done += n;
    }
    // m_size advances only after the whole line is in, so it always marks the end of the last
    // complete row.
    m_size += size;
    return true;
}

bool CliFileSink::sync() {
    return syncFileData(m_file, &m_error);
}
