#pragma once

#include "RecordFileName.h"

#include <QByteArrayView>
#include <QString>
#include <QStringConverter>

#include <functional>

class RecordRowSink;
class RecordTable;
struct RecordFileProgress;

// Reading record files into the table. Rows are appended to those already there. A file
// is read a chunk at a time and never held whole: a field is cut to what the table keeps
// while it is read, and the XML form passes a guard that bounds every element (see
// RecordXmlGuard), so any file is read or refused in time and memory linear in its size.
//
// Tab-separated text: the first line (the header) is skipped whatever it holds; each
// further line is one row whose pieces fill the fields in order. Lines end at CR LF, CR or
// LF; a NUL byte ends the text. Fails on an empty file, a line of more than nine pieces
// and a first piece that is no whole number (an empty line included).
//
// The XML data packet: the fields described in its FIELDS are taken by position, their
// values converted to the table's field types; a missing value stays null. Fails on a
// document that is no data packet, a row of a packet with more than nine fields, and a
// value that does not convert to a whole number where one is needed.

struct RecordReadOptions {
    QStringConverter::Encoding encoding = QStringConverter::System;
    qsizetype chunkSize = 256 * 1024;
    // Bytes read so far and the file's size, and a request to stop (from another thread).
    RecordFileProgress* progress = nullptr;
    // Runs after every chunk read from a file, with the bytes read so far.
    std::function<void(qint64)> afterChunk;
};

// What a read cost, counted by the reader itself.
struct RecordReadStats {
    qint64 bytesRead = 0;   // taken from the file, a second pass included
    qint64 peakHeld = 0;    // most bytes held at once besides the chunk being read
    int peakNesting = 0;    // deepest element nesting passed to the general XML reader
    int peakAttributes = 0; // most attributes of one element passed to it
    int passes = 0;         // 2 when the fast path for the program's own XML gave way
};

struct RecordLoadResult {
    enum class Outcome {
        Loaded,     // every row of the file
        Damaged,    // the file's content fails; the rows before the fault were read
        CannotOpen, // missing or not permitted
        NotRegular, // a pipe, a device, a directory: refused before reading
        ReadError,  // the medium failed; reason holds the system's text
        Changed,    // the file was cut or rewritten while it was read
        Cancelled,
    };
    Outcome outcome = Outcome::Loaded;
    QString reason; // the system's text, where it has one
    RecordReadStats stats;

    bool ok() const { return outcome == Outcome::Loaded; }
    // Whether rows were kept: only a file that was read whole, faults and all, gives rows.
    bool keepsRows() const { return outcome == Outcome::Loaded || outcome == Outcome::Damaged; }
};

// Reads the file in the form its extension selects. When the result keeps no rows, the
// table is left as it was.
RecordLoadResult readRecordFile(const QString& fileName, RecordTable* table,
                                const RecordReadOptions& options = {});
// The same for bytes in memory, handed to the reader in chunks of options.chunkSize.
RecordLoadResult readRecordBytes(QByteArrayView bytes, RecordFileFormat format,
                                 RecordTable* table, const RecordReadOptions& options = {});
// The same into any sink of rows (a table's, or a stream that keeps no rows): the rows it
// takes are those the table would; when the result keeps no rows, it has dropped them.
RecordLoadResult readRecordFile(const QString& fileName, RecordRowSink* sink,
                                const RecordReadOptions& options = {});
RecordLoadResult readRecordBytes(QByteArrayView bytes, RecordFileFormat format,
                                 RecordRowSink* sink, const RecordReadOptions& options = {});

// The forms of the above that only tell whether the whole file was read.
bool readRecordText(QByteArrayView bytes, RecordTable* table,
                    QStringConverter::Encoding encoding = QStringConverter::System);
bool readRecordXml(QByteArrayView bytes, RecordTable* table,
                   QStringConverter::Encoding encoding = QStringConverter::System);
// The XML form with the general XML reader alone, without the fast path for the program's
// own form (for comparing the two).
bool readRecordXmlGeneral(QByteArrayView bytes, RecordTable* table,
                          QStringConverter::Encoding encoding = QStringConverter::System);
bool loadRecordFile(const QString& fileName, RecordTable* table,
                    QStringConverter::Encoding encoding = QStringConverter::System);
