#pragma once

#include "CliRowFormat.h"
#include "RecordSessionSink.h"

#include <QFile>
#include <QTimer>

#include <string>

// The rows of a live recording as a CSV or JSON-lines file: created (and its header
// written) before the first row, grown row by row, and made durable within a quarter of a
// second of each row. A failed write ends the recording with status 1; the file then ends
// in a whole line.
class CliFileSink : public RecordSessionSink {
public:
    // decimalSeparator: the one the rows' value texts were made with.
    CliFileSink(QString fileName, CliRowFormat format, QChar decimalSeparator);

    bool start(const QString& meterId) override;
    void row(const RecordedRow& row) override;
    int finish() override;

private:
    bool writeLine(const std::string& line);
    bool sync();

    QString m_fileName;
    CliRowFormat m_format;
    QChar m_decimalSeparator;
    QFile m_file;
    QTimer m_sync;
    QString m_error; // the system's text of the last failure
    ZoneOffsetCache m_zone;
    std::string m_line;
    qint64 m_size = 0; // bytes of whole lines in the file
    qint64 m_rows = 0;
    bool m_failed = false;
};
