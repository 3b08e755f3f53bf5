/*
 * Builds a tab-separated record file one batch of rows at a time, producing the same bytes
 * writeRecordText gives for the whole table. create truncates the file, then writes and syncs the
 * header line. Each write turns its rows into text through an empty scratch table and appends
 * them. m_size counts the bytes of completed writes only, so a failed write cuts the file back to
 * the last whole batch.
 */
#include "RecordRowWriter.h"

#include "FileSync.h"

#include <QBuffer>
#include <QFileInfo>

RecordRowWriter::RecordRowWriter(QStringConverter::Encoding encoding)
    : m_encoding(encoding), m_scratch(std::make_unique<RecordTable>(encoding)) {}

RecordRowWriter::~RecordRowWriter() {
    close();
}

bool RecordRowWriter::create(const QString& fileName, const QStringList& header) {
    close();
    m_rows = 0;
    m_size = 0;
    m_file.setFileName(fileName);
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        m_error = m_file.errorString();
        return false;
    }
    // The writer's text of an empty table is the header line alone.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    writeRecordText(*m_scratch, header, &buffer, m_encoding);
    // The header is synced before create succeeds; later writes are synced only when sync() is
    // called.
    if (!writeBytes(buffer.data()) || !sync()) {
        return false;
    }
    syncDirectory(QFileInfo(fileName).absolutePath());
    return true;
}

bool RecordRowWriter::write(const std::vector<RecordValues>& rows) {
    if (rows.empty()) {
        return true;
    }
    for (const RecordValues& row : rows) {
        m_scratch->append(row);
    }
    // With an empty header the writer's text starts with a bare line break: the rows
    // follow it.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    writeRecordText(*m_scratch, QStringList(), &buffer, m_encoding);
    m_scratch->clear();
    // sliced(2) drops the CR LF of the empty header line, leaving only the rows' own lines.
    if (!writeBytes(buffer.data().sliced(2))) {
        return false;
    }
    // Rows are counted only after all their bytes have been written.
    m_rows += static_cast<qint64>(rows.size());
    return true;
}

bool RecordRowWriter::writeBytes(const QByteArray& bytes) {
    if (!m_file.isOpen()) {
        m_error = QStringLiteral("the file is not open");
        return false;
    }
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 n = m_file.write(bytes.constData() + done, bytes.size() - done);
        if (n <= 0) {
            m_error = m_file.errorString();
            // Back to the last whole line: a reader never meets half a row.
            if (!m_file.isSequential()) {
                // m_size covers only completed writes, so the cut ends on a line end.
                m_file.resize(m_size);
                m_file.seek(m_size);
            }
            return false;
        }
        done += n;
    }
    m_size += bytes.size();
    return true;
}

bool RecordRowWriter::sync() {
    // A closed file has nothing to sync and counts as a success.
    return !m_file.isOpen() || syncFileData(m_file, &m_error);
}

void RecordRowWriter::close() {
    if (m_file.isOpen()) {
        m_file.close();
    }
}

void RecordRowWriter::remove() {
    close();
    if (!m_file.fileName().isEmpty()) {
        m_file.remove();
    }
}
