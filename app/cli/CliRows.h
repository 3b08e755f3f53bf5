#pragma once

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

// Prints each recorded frame as one line (see appendRowLine).
class CliRowPrinter : public DecoderHooks {
public:
    CliRowPrinter(std::FILE* out, QChar timeSeparator);
    // Into a block-buffered output; the caller flushes it and checks for failure.
    CliRowPrinter(CliOutput* out, QChar timeSeparator);

    void appendRecord(const MeterReading& reading) override;

    std::int64_t rows() const { return m_rows; }

private:
    std::FILE* m_file = nullptr;
    CliOutput* m_output = nullptr;
    RecordClock m_clock;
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
