/*
 * Turns each decoded meter reading into an output line and hands it on. appendRowLine builds the
 * tab-separated line straight into a string: it sizes it for the worst case first, then trims it.
 * CliRowPrinter picks the tab-separated, CSV or JSON-lines form chosen by setFormat. It writes
 * into the buffer of a CliOutput or into its own string, then passes the line on through the
 * output's endLine or through fwrite. begin clears that string before writing the CSV header, so
 * it comes before any row. CliTableRecorder instead adds each reading's texts to a record table.
 */
#include "CliRows.h"

#include "CliOutput.h"
#include "RecordAppend.h"

#include <QByteArray>

#include <algorithm>
#include <charconv>
#include <iterator>

namespace {

// Writes the text at *out when it is ASCII, as all but θ and an unusual decimal
// separator are; false (nothing written) otherwise.
bool copyAscii(const QString& text, char** out) {
    // Nothing checks room here: the caller must have sized the buffer for text.size() bytes past
    // *out. On a non-ASCII character the bytes already copied stay, but *out is not advanced, so
    // the caller writes over them.
    const QChar* p = text.constData();
    const qsizetype n = text.size();
    char* o = *out;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = p[i].unicode();
        if (c >= 0x80) {
            return false;
        }
        o[i] = static_cast<char>(c);
    }
    *out = o + n;
    return true;
}

} // namespace

void appendRowLine(std::string* line, std::int64_t number, const RecordRowTexts& row) {
    const QString* fields[] = {&row.aTime,  &row.aMMode,  &row.aMValue, &row.aMUnit,
                               &row.aSMode, &row.aSValue, &row.aSUnit,  &row.aFreq};
    // An int64 takes at most 20 characters, so the 24 reserved for the number leave room for the
    // newline; one more byte per field holds its tab. With 8 fields of 5 characters each and
    // number 7, room is 24 + 8 + 40 = 72, but the line ends after 50 bytes.
    std::size_t room = 24 + std::size(fields);
    for (const QString* field : fields) {
        room += static_cast<std::size_t>(field->size());
    }
    const std::size_t start = line->size();
    line->resize(start + room);
    char* out = line->data() + start;
    out = std::to_chars(out, out + 24, number).ptr;
    for (const QString* field : fields) {
        *out++ = '\t';
        if (!copyAscii(*field, &out)) {
            // The locale's encoder; its bytes may outnumber the characters.
            const QByteArray bytes = field->toLocal8Bit();
            // Offset kept because the resize may move the string's storage. The room this field
            // reserved stays as slack, trimmed at the end.
            const std::size_t at = static_cast<std::size_t>(out - line->data());
            line->resize(line->size() + static_cast<std::size_t>(bytes.size()));
            out = line->data() + at;
            out = std::copy(bytes.begin(), bytes.end(), out);
        }
    }
    *out++ = '\n';
    // Drops the unused slack, so the string ends exactly at the newline.
    line->resize(static_cast<std::size_t>(out - line->data()));
}

CliRowPrinter::CliRowPrinter(std::FILE* out, QChar timeSeparator)
    : m_file(out), m_clock(timeSeparator) {}

CliRowPrinter::CliRowPrinter(CliOutput* out, QChar timeSeparator)
    : m_output(out), m_clock(timeSeparator) {}

void CliRowPrinter::setFormat(CliRowFormat format, QChar decimalSeparator) {
    m_format = format;
    m_decimalSeparator = decimalSeparator;
}

void CliRowPrinter::begin() {
    if (m_format != CliRowFormat::Csv) {
        return;
    }
    std::string* line = m_output != nullptr ? m_output->buffer() : &m_line;
    line->clear();
    appendCsvHeader(line);
    write(line);
}

void CliRowPrinter::appendRecord(const MeterReading& reading) {
    ++m_rows;
    // A CliOutput's buffer is not cleared here, so rows gather in it until the output flushes; the
    // own string holds one row at a time.
    std::string* line = m_output != nullptr ? m_output->buffer() : &m_line;
    if (m_output == nullptr) {
        m_line.clear();
    }
    appendLine(reading, line);
    write(line);
}

void CliRowPrinter::appendLine(const MeterReading& reading, std::string* line) {
    if (m_format == CliRowFormat::Tsv) {
        appendRowLine(line, m_rows, recordRowTexts(reading, &m_clock));
        return;
    }
    CliRowStamp stamp;
    stamp.seq = m_rows;
    // In these forms the row is stamped when it is appended, with the zone offset for that
    // instant.
    stamp.utcMSecs = RecordClock::systemNow();
    stamp.offsetSeconds = m_zone.offsetAt(stamp.utcMSecs);
    // The time stamp text is not written in these forms.
    static const QString noTime;
    const RecordRowTexts texts = recordRowTexts(reading, noTime);
    if (m_format == CliRowFormat::Csv) {
        appendCsvRow(line, stamp, texts, m_decimalSeparator);
    } else {
        appendJsonLine(line, stamp, texts, reading.hold, m_decimalSeparator);
    }
}

void CliRowPrinter::write(std::string* line) {
    if (m_output != nullptr) {
        m_output->endLine();
    } else {
        std::fwrite(line->data(), 1, line->size(), m_file);
    }
}

CliTableRecorder::CliTableRecorder(RecordTable* table, QChar timeSeparator)
    : m_table(table), m_clock(timeSeparator) {}

// Each reading gets its texts through the table's own clock, with no row number kept here.
void CliTableRecorder::appendRecord(const MeterReading& reading) {
    appendRecordRow(m_table, recordRowTexts(reading, &m_clock));
}
