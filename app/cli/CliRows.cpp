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
            const std::size_t at = static_cast<std::size_t>(out - line->data());
            line->resize(line->size() + static_cast<std::size_t>(bytes.size()));
            out = line->data() + at;
            out = std::copy(bytes.begin(), bytes.end(), out);
        }
    }
    *out++ = '\n';
    line->resize(static_cast<std::size_t>(out - line->data()));
}

CliRowPrinter::CliRowPrinter(std::FILE* out, QChar timeSeparator)
    : m_file(out), m_clock(timeSeparator) {}

CliRowPrinter::CliRowPrinter(CliOutput* out, QChar timeSeparator)
    : m_output(out), m_clock(timeSeparator) {}

void CliRowPrinter::appendRecord(const MeterReading& reading) {
    ++m_rows;
    if (m_output != nullptr) {
        appendRowLine(m_output->buffer(), m_rows, recordRowTexts(reading, &m_clock));
        m_output->endLine();
        return;
    }
    m_line.clear();
    appendRowLine(&m_line, m_rows, recordRowTexts(reading, &m_clock));
    std::fwrite(m_line.data(), 1, m_line.size(), m_file);
}

CliTableRecorder::CliTableRecorder(RecordTable* table, QChar timeSeparator)
    : m_table(table), m_clock(timeSeparator) {}

void CliTableRecorder::appendRecord(const MeterReading& reading) {
    appendRecordRow(m_table, recordRowTexts(reading, &m_clock));
}
