#include "RecordXmlFastPath.h"

#include "RawTextIds.h"
#include "RecordByteSource.h"
#include "RecordFileWriter.h"
#include "RecordRowSink.h"
#include "RecordTable.h"

#include <QStringDecoder>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// A cursor over the packet's bytes.
class Scanner {
public:
    explicit Scanner(QByteArrayView bytes) : m_bytes(bytes) {}

    bool atEnd() const { return m_pos >= m_bytes.size(); }
    bool take(QByteArrayView literal) {
        const qsizetype n = literal.size();
        if (m_pos + n <= m_bytes.size() && m_bytes[m_pos] == literal[0] &&
            std::memcmp(m_bytes.data() + m_pos, literal.data(), static_cast<std::size_t>(n)) == 0) {
            m_pos += literal.size();
            return true;
        }
        return false;
    }
    // The bytes up to the next double quote, which is consumed; false at the end.
    bool takeQuoted(QByteArrayView* value) {
        const qsizetype end = m_bytes.indexOf('"', m_pos);
        if (end < 0) {
            return false;
        }
        *value = m_bytes.sliced(m_pos, end - m_pos);
        m_pos = end + 1;
        return true;
    }
    // A field name followed by =", as index into the field names; -1 when it is none.
    // The search starts at the field expected next, as the writer writes them in order.
    int takeFieldName(int expected) {
        const qsizetype eq = m_bytes.indexOf('=', m_pos);
        if (eq < 0 || eq + 1 >= m_bytes.size() || m_bytes[eq + 1] != '"') {
            return -1;
        }
        const QByteArrayView name = m_bytes.sliced(m_pos, eq - m_pos);
        for (int i = 0; i < recordFieldCount; ++i) {
            const int f = (expected + i) % recordFieldCount;
            const QByteArray& candidate = fieldNames()[static_cast<std::size_t>(f)];
            if (name.size() == candidate.size() &&
                std::memcmp(name.data(), candidate.constData(), name.size()) == 0) {
                m_pos = eq + 2;
                return f;
            }
        }
        return -1;
    }

private:
    static const std::array<QByteArray, recordFieldCount>& fieldNames() {
        static const std::array<QByteArray, recordFieldCount> names = [] {
            std::array<QByteArray, recordFieldCount> n;
            for (int f = 0; f < recordFieldCount; ++f) {
                n[static_cast<std::size_t>(f)] =
                    recordFieldNames()[static_cast<std::size_t>(f)].toLatin1();
            }
            return n;
        }();
        return names;
    }

    QByteArrayView m_bytes;
    qsizetype m_pos = 0;
};

// An attribute value as the writer escapes it, back to its text; false for anything the
// writer never writes (other references, markup, raw TAB/CR/LF, bad UTF-8).
bool unescape(QByteArrayView value, QString* text) {
    static const struct {
        const char* escape;
        char c;
    } escapes[] = {{"&lt;", '<'},    {"&gt;", '>'},    {"&amp;", '&'},
                   {"&apos;", '\''}, {"&quot;", '"'},  {"&#013;", '\r'},
                   {"&#010;", '\n'}, {"&#009;", '\t'}, {"&#092;", '\\'}};
    QByteArray bytes;
    bytes.reserve(value.size());
    bool ascii = true;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const auto c = static_cast<unsigned char>(value[i]);
        if (c == '&') {
            bool known = false;
            for (const auto& e : escapes) {
                if (value.sliced(i).startsWith(e.escape)) {
                    bytes += e.c;
                    i += static_cast<qsizetype>(std::strlen(e.escape)) - 1;
                    known = true;
                    break;
                }
            }
            if (!known) {
                return false;
            }
        } else if (c == '<' || c == 0 || c == '\t' || c == '\r' || c == '\n') {
            // Other control bytes are written as stored; these three never are (a reader
            // would turn them into blanks), nor is NUL.
            return false;
        } else {
            ascii = ascii && c < 0x80;
            bytes += static_cast<char>(c);
        }
    }
    if (ascii) {
        *text = QString::fromLatin1(bytes);
        return true;
    }
    // U+FFFE and U+FFFF (EF BF BE, EF BF BF) are no XML characters: the general reader
    // refuses the file from their row on, so this reader gives way to it.
    if (bytes.contains("\xEF\xBF\xBE") || bytes.contains("\xEF\xBF\xBF")) {
        return false;
    }
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    *text = decoder(bytes);
    return !decoder.hasError();
}

// The writer's form of aNO: an optional minus and decimal digits, nothing else (a NUL or
// a blank after the digits is for the general reader to judge).
bool parseNumber(QByteArrayView value, std::int32_t* number) {
    const bool negative = !value.isEmpty() && value.front() == '-';
    const QByteArrayView digits = negative ? value.sliced(1) : value;
    if (digits.isEmpty() || digits.size() > 10) {
        return false;
    }
    long long v = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') {
            return false;
        }
        v = v * 10 + (c - '0');
    }
    v = negative ? -v : v;
    if (v < INT32_MIN || v > INT32_MAX) {
        return false;
    }
    *number = static_cast<std::int32_t>(v);
    return true;
}

// A time stamp's stored code into *code (left alone when the sink keeps no stamps); false
// when the value is not in the writer's form.
bool timeCode(QByteArrayView value, RecordRowSink* sink, std::uint64_t* code) {
    // The common case, a stamp of plain characters, packs without building a string (and
    // is always in the writer's form).
    const bool plain = std::all_of(value.begin(), value.end(), [](char c) {
        return c >= 0x20 && c < 0x7F && c != '&' && c != '<';
    });
    if (plain && !sink->keepsTime()) {
        return true;
    }
    if (plain) {
        if (const std::uint64_t packed = RecordTable::packTimeBytes(value)) {
            *code = packed;
            return true;
        }
    }
    QString text;
    if (!unescape(value, &text)) {
        return false;
    }
    if (sink->keepsTime()) {
        *code = sink->encodeTime(text);
    }
    return true;
}

bool readRow(Scanner* in, RawTextIds* ids, RecordRowSink* sink) {
    RecordTable::EncodedRow row;
    unsigned seen = 0;
    int expected = 0;
    while (!in->take("/>")) {
        if (!in->take(" ")) {
            return false;
        }
        const int field = in->takeFieldName(expected);
        QByteArrayView value;
        if (field < 0 || (seen & (1u << field)) != 0 || !in->takeQuoted(&value)) {
            return false;
        }
        seen |= 1u << field;
        expected = field + 1;
        if (field == aNO) {
            if (!parseNumber(value, &row.number)) {
                return false;
            }
            row.hasNumber = true;
        } else if (field == aTime) {
            if (!timeCode(value, sink, &row.time)) {
                return false;
            }
        } else if (!ids->id(field, value, unescape,
                            &row.texts[static_cast<std::size_t>(field - aMMode)])) {
            return false;
        }
    }
    sink->append(row);
    return true;
}

// The unread bytes of a source: one chunk, plus what was left of the one before.
class Window {
public:
    explicit Window(RecordByteSource* source, qint64* peakHeld)
        : m_source(source), m_peakHeld(peakHeld) {}

    QByteArrayView view() const { return QByteArrayView(m_buffer).sliced(m_pos); }
    // Appends the next chunk; false at the end of the source.
    bool more() {
        const QByteArrayView chunk = m_source->next();
        if (chunk.isEmpty()) {
            return false;
        }
        m_buffer.remove(0, m_pos);
        m_pos = 0;
        m_buffer.append(chunk.data(), chunk.size());
        *m_peakHeld = std::max<qint64>(*m_peakHeld, m_buffer.size());
        return true;
    }
    // At least n unread bytes, unless the source ends first.
    bool need(qsizetype n) {
        while (view().size() < n) {
            if (!more()) {
                return false;
            }
        }
        return true;
    }
    void consume(qsizetype n) { m_pos += n; }
    bool atEnd() { return view().isEmpty() && !more(); }

private:
    RecordByteSource* m_source;
    qint64* m_peakHeld;
    QByteArray m_buffer;
    qsizetype m_pos = 0;
};

// The digits and blanks of the log of insertions, up to its closing quote; it is as long
// as the table, so it is checked as it streams past.
bool skipChangeLog(Window* in) {
    while (true) {
        const QByteArrayView v = in->view();
        for (qsizetype i = 0; i < v.size(); ++i) {
            if (v[i] == '"') {
                in->consume(i + 1);
                return true;
            }
            if (v[i] != ' ' && (v[i] < '0' || v[i] > '9')) {
                return false;
            }
        }
        in->consume(v.size());
        if (!in->more()) {
            return false;
        }
    }
}

// A row of the writer's form is a few hundred bytes; anything longer is left to the
// general reader.
constexpr qsizetype longestRow = 4096;

} // namespace

bool readOwnRecordXml(RecordByteSource* source, RecordRowSink* sink, qint64* peakHeld) {
    Window in(source, peakHeld);
    const QByteArray& head = recordXmlHead();
    const QByteArrayView paramsStart("<PARAMS");
    const QByteArrayView changeLog(" CHANGE_LOG=\"");
    in.need(head.size() + paramsStart.size() + changeLog.size());
    {
        Scanner start(in.view());
        if (!start.take(head) || !start.take(paramsStart)) {
            return false;
        }
        in.consume(head.size() + paramsStart.size());
    }
    if (in.view().startsWith(changeLog)) {
        in.consume(changeLog.size());
        if (!skipChangeLog(&in)) {
            return false;
        }
    }
    const QByteArrayView rowsStart("/></METADATA><ROWDATA>");
    const QByteArrayView rowsEnd("</ROWDATA></DATAPACKET>");
    const QByteArrayView rowStart("<ROW RowState=\"4\"");
    in.need(rowsStart.size());
    if (!in.view().startsWith(rowsStart)) {
        return false;
    }
    in.consume(rowsStart.size());
    RawTextIds ids(sink);
    while (true) {
        in.need(rowsEnd.size());
        QByteArrayView v = in.view();
        if (v.startsWith(rowsEnd)) {
            in.consume(rowsEnd.size());
            return in.atEnd();
        }
        if (!v.startsWith(rowStart)) {
            return false;
        }
        // The writer escapes every ">" in a value: the row ends at the first one, after "/".
        qsizetype end = v.indexOf('>', rowStart.size());
        while (end < 0) {
            if (v.size() > longestRow || !in.more()) {
                return false;
            }
            v = in.view();
            end = v.indexOf('>', rowStart.size());
        }
        Scanner row(v.sliced(rowStart.size(), end + 1 - rowStart.size()));
        if (v[end - 1] != '/' || !readRow(&row, &ids, sink)) {
            return false;
        }
        in.consume(end + 1);
    }
}

bool readOwnRecordXml(QByteArrayView bytes, RecordTable* table) {
    RecordMemorySource source(bytes, 256 * 1024);
    qint64 held = 0;
    RecordTableSink sink(table);
    return readOwnRecordXml(&source, &sink, &held);
}
