#pragma once

class RecordByteSource;
class RecordRowSink;
class RecordTable;

#include <QByteArrayView>

// Reads an XML record file written in exactly this program's own form (the bytes
// writeRecordXml produces, attributes in any order) straight into the sink, about ten
// times faster than a general XML reader. Returns false as soon as the bytes leave that
// form — the caller then discards the rows it appended and reads the file with the
// general reader, which alone decides whether the file is good. UTF-8 text only. Holds
// one chunk of the file and at most one row besides; peakHeld is raised to the most
// bytes held at once.
bool readOwnRecordXml(RecordByteSource* source, RecordRowSink* sink, qint64* peakHeld);
// The same over bytes in memory, into a table.
bool readOwnRecordXml(QByteArrayView bytes, RecordTable* table);
