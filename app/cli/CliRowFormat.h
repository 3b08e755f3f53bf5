#pragma once

#include "RecordRow.h"

#include <QChar>
#include <QString>
#include <QtGlobal>

#include <optional>
#include <string>

// The forms in which velor-cli prints rows for people and scripts.
//   tsv    the record file's columns, tab-separated, in the locale's 8-bit encoding
//   csv    RFC 4180 (a header line, CR LF line ends, quoted where needed), UTF-8
//   jsonl  one reading object a line (see ReadingJson.h), UTF-8
// csv and jsonl carry the time as ISO 8601 local time with its offset and milliseconds,
// numbers with "." whatever the locale, and each value also as a number in its base unit.
enum class CliRowFormat { Tsv, Csv, Jsonl };

std::optional<CliRowFormat> cliRowFormatNamed(const QString& name);

// What an output file named on the command line holds, by its extension (any case).
enum class CliFileForm {
    RecordText, // .txt, .xls: the tab-separated record file (CR LF, the header line)
    RecordXml,  // .xml: the XML data packet
    Csv,        // .csv
    Jsonl,      // .jsonl
};
std::optional<CliFileForm> cliFileFormOf(const QString& fileName);
// ".txt, .xls, .xml, .csv or .jsonl", for the message that refuses another extension.
QString cliFileFormList();

// When and which row: its NO, its UTC time and the local zone's offset then.
struct CliRowStamp {
    qint64 seq = 0;
    qint64 utcMSecs = 0;
    int offsetSeconds = 0;
};

// "NO,Time,MMode,…,Freq,MBaseValue,MBaseUnit,SBaseValue,SBaseUnit" and CR LF.
void appendCsvHeader(std::string* out);
// One CSV record and CR LF. decimalSeparator is the one the value texts were made with;
// it is written as ".".
void appendCsvRow(std::string* out, const CliRowStamp& stamp, const RecordRowTexts& row,
                  QChar decimalSeparator);
// One reading object and "\n".
void appendJsonLine(std::string* out, const CliRowStamp& stamp, const RecordRowTexts& row,
                    bool hold, QChar decimalSeparator);

// The local zone's offset from UTC, asked of the system once a minute of UTC time (zone
// offsets change on whole minutes), so that a row costs no look-up.
class ZoneOffsetCache {
public:
    int offsetAt(qint64 utcMSecs);

private:
    bool m_valid = false;
    qint64 m_minute = 0;
    int m_offset = 0;
};
