#pragma once

#include "CliRowFormat.h"
#include "DecoderHooks.h"
#include "RecordClock.h"
#include "RecordRow.h"

#include <QChar>

#include <cstdint>
#include <cstdio>
#include <string>

class CliOutput;

// Appends one row as a tab-separated line in the local 8-bit encoding: NO, then the
// record file's columns Time, MMode, MValue, MUnit, SMode, SValue, SUnit, Freq.
void appendRowLine(std::string* line, std::int64_t number, const RecordRowTexts& row);

// Prints each recorded frame as one line (see appendRowLine; or in another form).
class CliRowPrinter : public DecoderHooks {
public:
    CliRowPrinter(std::FILE* out, QChar timeSeparator);
    // Into a block-buffered output; the caller flushes it and checks for failure.
    CliRowPrinter(CliOutput* out, QChar timeSeparator);

    // The form of the lines; decimalSeparator is the one the decoder forms values with.
    void setFormat(CliRowFormat format, QChar decimalSeparator);
    // Before the first row: the header line of the forms that have one.
    void begin();
    void appendRecord(const MeterReading& reading) override;

    std::int64_t rows() const { return m_rows; }

private:
    void appendLine(const MeterReading& reading, std::string* line);
    void write(std::string* line);

    std::FILE* m_file = nullptr;
    CliOutput* m_output = nullptr;
    RecordClock m_clock;
    CliRowFormat m_format = CliRowFormat::Tsv;
    QChar m_decimalSeparator = u'.';
    ZoneOffsetCache m_zone;
    std::string m_line;
    std::int64_t m_rows = 0;
};

class RecordTable;

// Appends each recorded frame to a record table, as the window's record pane does.
class CliTableRecorder : public DecoderHooks {
public:
    CliTableRecorder(RecordTable* table, QChar timeSeparator);

    void appendRecord(const MeterReading& reading) override;

private:
    RecordTable* m_table;
    RecordClock m_clock;
};
