#pragma once

#include "RecordFileWriter.h"
#include "RecordTable.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringConverter>
#include <QStringList>

#include <memory>
#include <vector>

// Appends rows to a tab-separated record file while they are recorded, so that the file
// grows with the recording and opens in the program at any moment. The lines are those
// the record file writer makes, so the file is what saving the same rows would give.
// Used from one thread at a time.
class RecordRowWriter {
public:
    explicit RecordRowWriter(QStringConverter::Encoding encoding = QStringConverter::System);
    ~RecordRowWriter();
    RecordRowWriter(const RecordRowWriter&) = delete;
    RecordRowWriter& operator=(const RecordRowWriter&) = delete;

    // Creates the file, replacing one that exists, writes the header line and makes both
    // the file and its name in the folder durable.
    bool create(const QString& fileName, const QStringList& header = defaultRecordHeader());
    // Writes the rows in one go. When the write fails (a full disk) the file is cut back
    // to its last whole line, so it never ends in a torn row.
    bool write(const std::vector<RecordValues>& rows);
    // Makes everything written so far durable.
    bool sync();
    void close();
    // Closes the file and deletes it.
    void remove();

    bool isOpen() const { return m_file.isOpen(); }
    QString fileName() const { return m_file.fileName(); }
    // Why the last step failed: the system's text of the cause.
    QString errorString() const { return m_error; }
    qint64 rowsWritten() const { return m_rows; }

private:
    bool writeBytes(const QByteArray& bytes);

    QStringConverter::Encoding m_encoding;
    QFile m_file;
    std::unique_ptr<RecordTable> m_scratch; // the rows of one write, for the file writer
    QString m_error;
    qint64 m_rows = 0;
    qint64 m_size = 0; // bytes of whole lines in the file
};
