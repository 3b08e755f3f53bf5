/*
 * Turns a RecordTable into the bytes of a record file, either tab-separated text or one XML data
 * packet, and saves them. writeText and writeXml walk the rows in order and pass every piece to a
 * ChunkedOutput, which gathers the pieces in a one-megabyte buffer and hands each full buffer to
 * the device. FieldBytes supplies each field's bytes, converting and then escaping or trimming
 * each distinct pool text only once. A shared RecordFileProgress receives the count of rows
 * written and is checked for a cancel request at each flush. saveRecordFile picks the form from
 * the saved name and writes through QSaveFile, or writes in place when the target exists but is
 * neither a regular file nor a directory.
 */
#include "RecordFileWriter.h"

#include "RecordTable.h"

#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QSaveFile>
#include <QStringEncoder>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// One megabyte: the size of ChunkedOutput's buffer, and the size above which a single piece skips
// the buffer and goes straight to the device.
constexpr qsizetype chunkSize = 1 << 20;

// Writes all the bytes. A file on a full disk first takes part of a write and reports
// no error; the error (and its text) comes with the next write, so a short write is
// followed up rather than taken as the failure.
bool writeAll(QIODevice* out, const char* data, qsizetype n) {
    while (n > 0) {
        const qint64 written = out->write(data, n);
        // A write of zero bytes or fewer counts as a failure, and the device's errorString then
        // holds the cause; saveRecordFile reports that text.
        if (written <= 0) {
            return false;
        }
        data += written;
        n -= written;
    }
    return true;
}

// Counts the rows written and stops the writing when asked to.
class WriteProgress {
public:
    // progress may be null; then no rows are counted and cancelled() is always false.
    explicit WriteProgress(RecordFileProgress* progress) : m_progress(progress) {}
    void setRows(int rows) {
        if (m_progress) {
            m_progress->done = rows;
        }
    }
    // The flag is set from another thread; it is atomic, so reading it needs no lock.
    bool cancelled() const { return m_progress && m_progress->cancel.load(); }

private:
    RecordFileProgress* m_progress;
};

// Collects bytes and hands them to the device a megabyte at a time.
class ChunkedOutput {
public:
    // The buffer is allocated once and reused after every flush; m_progress is a copy that holds
    // the same RecordFileProgress pointer.
    explicit ChunkedOutput(QIODevice* out, const WriteProgress& progress = WriteProgress(nullptr))
        : m_out(out), m_progress(progress), m_buffer(new char[chunkSize]) {}

    void add(const char* data, qsizetype n) {
        // A piece that would overflow the buffer flushes it first. A piece larger than the whole
        // buffer then goes straight to the device after the buffered bytes, so the order is kept.
        // Example: with 900 KiB held, a 200 KiB piece flushes the 900 KiB and is then buffered.
        if (m_used + n > chunkSize) {
            flush();
            if (n > chunkSize) {
                // After a failure the short-circuit skips the write, so nothing more reaches the
                // device.
                m_ok = m_ok && writeAll(m_out, data, n);
                return;
            }
        }
        std::memcpy(m_buffer.get() + m_used, data, static_cast<std::size_t>(n));
        m_used += n;
    }
    void add(const QByteArray& bytes) { add(bytes.constData(), bytes.size()); }
    void add(char c) {
        if (m_used == chunkSize) {
            flush();
        }
        m_buffer[m_used++] = c;
    }
    void addNumber(long long n) {
        // 24 bytes hold the longest long long, which is 19 digits and a sign, plus the terminating
        // NUL.
        char digits[24];
        const int len = std::snprintf(digits, sizeof digits, "%lld", n);
        add(digits, len);
    }
    bool flush() {
        // A cancel request is seen only here, so it takes effect at the next full buffer or at the
        // final flush; the bytes held at that point are dropped and never written.
        if (m_ok && m_progress.cancelled()) {
            m_ok = false;
            m_cancelled = true;
        }
        if (m_ok && m_used > 0) {
            m_ok = writeAll(m_out, m_buffer.get(), m_used);
        }
        // The buffer is emptied even after a failure; later adds still fill it, but since m_ok
        // stays false, nothing more is written.
        m_used = 0;
        return m_ok;
    }
    bool ok() const { return m_ok; }
    bool cancelled() const { return m_cancelled; }
    void rowsDone(int rows) { m_progress.setRows(rows); }

private:
    QIODevice* m_out;
    WriteProgress m_progress;
    bool m_cancelled = false;
    std::unique_ptr<char[]> m_buffer;
    qsizetype m_used = 0;
    bool m_ok = true;
};

// Strips characters of code 32 and below (control characters and space) from both ends, and only
// from the ends. Example: TAB, "AB", space gives "AB", and "A B" stays as it is.
QString trimmedLow(const QString& text) {
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && text[from].unicode() <= 32) {
        ++from;
    }
    while (to > from && text[to - 1].unicode() <= 32) {
        --to;
    }
    return text.mid(from, to - from);
}

// Escapes the encoded bytes, not the characters. The five markup characters become entities, and
// CR, LF, TAB and backslash become numeric references, so no line break reaches the packet.
// Example: a"b<c gives a&quot;b&lt;c.
QByteArray xmlEscaped(const QByteArray& bytes) {
    QByteArray out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        switch (c) {
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '&':
            out += "&amp;";
            break;
        case '\'':
            out += "&apos;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\r':
            out += "&#013;";
            break;
        case '\n':
            out += "&#010;";
            break;
        case '\t':
            out += "&#009;";
            break;
        case '\\':
            out += "&#092;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// The bytes of every field value of one table in one file form, worked out once per
// distinct text: a long table repeats a few dozen texts a million times.
class FieldBytes {
public:
    // The cache has one slot for each id from 0 to poolSize(), and each slot is filled on its
    // first use.
    FieldBytes(const RecordTable& table, QStringConverter::Encoding encoding, bool xml)
        : m_table(table), m_encoder(encoding), m_xml(xml), m_cache(table.poolSize() + 1),
          m_cached(table.poolSize() + 1, false) {}

    const QByteArray& text(RecordTable::TextId id) {
        if (!m_cached[id]) {
            // The null id gives no bytes, so a missing value is written as an empty field.
            m_cache[id] =
                id == RecordTable::nullText ? QByteArray() : convert(m_table.poolText(id));
            m_cached[id] = true;
        }
        return m_cache[id];
    }

    // A time code is either a packed stamp or, when not packed, a pool text id that is written
    // like any other text.
    void time(std::uint64_t code, ChunkedOutput* out) {
        if (!RecordTable::isPackedTime(code)) {
            out->add(text(static_cast<RecordTable::TextId>(code)));
            return;
        }
        char16_t chars[19];
        RecordTable::unpackTime(code, chars);
        const char16_t sep = chars[13];
        // When the separator at position 13 is printable ASCII and outside the escaped set, the 19
        // characters are copied as their low bytes. Otherwise the stamp goes through the encoder
        // and, for XML, through the escaping.
        const bool plain = sep > 32 && sep < 128 && std::strchr("<>&'\"\\", sep) == nullptr;
        if (plain) {
            char bytes[19];
            for (int i = 0; i < 19; ++i) {
                bytes[i] = static_cast<char>(chars[i]);
            }
            out->add(bytes, 19);
        } else {
            out->add(convert(QString(reinterpret_cast<const QChar*>(chars), 19)));
        }
    }

    // XML keeps texts as stored and only escapes them; the text form trims both ends before
    // encoding.
    QByteArray convert(const QString& text) {
        if (m_xml) {
            return xmlEscaped(m_encoder(text));
        }
        return m_encoder(trimmedLow(text));
    }

private:
    const RecordTable& m_table;
    QStringEncoder m_encoder;
    bool m_xml;
    std::vector<QByteArray> m_cache;
    std::vector<bool> m_cached;
};

} // namespace

QStringList defaultRecordHeader() {
    QStringList header;
    for (const QString& title : recordColumnTitles()) {
        header << title;
    }
    return header;
}

const QByteArray& recordXmlHead() {
    // Built on the first call and shared by every later write; C++ runs a function-local static's
    // initialisation once, even with concurrent callers.
    static const QByteArray head = [] {
        QByteArray h = R"(<?xml version="1.0" standalone="yes"?>  <DATAPACKET Version="2.0">)"
                       "<METADATA><FIELDS>";
        const auto& names = recordFieldNames();
        for (int f = 0; f < recordFieldCount; ++f) {
            h += "<FIELD attrname=\"" + names[static_cast<std::size_t>(f)].toLatin1();
            // aNO is declared a four-byte integer; every other field is a string of width 20.
            h += f == aNO ? "\" fieldtype=\"i4\"/>" : "\" fieldtype=\"string\" WIDTH=\"20\"/>";
        }
        return h + "</FIELDS>";
    }();
    return head;
}

namespace {

void writeText(const RecordTable& table, const QStringList& header,
               QStringConverter::Encoding encoding, ChunkedOutput* output) {
    FieldBytes bytes(table, encoding, false);
    // The header is joined with TABs and trimmed only at its two outer ends. An empty list gives a
    // bare CR LF line, which RecordRowWriter depends on.
    output->add(bytes.convert(header.join(u'\t')));
    output->add("\r\n", 2);
    const int rows = table.rowCount();
    // The loop stops once the output has failed or has seen a cancel request.
    for (int row = 0; row < rows && output->ok(); ++row) {
        // A row with no number leaves the first field empty, and the TAB still follows.
        if (const auto n = table.number(row)) {
            output->addNumber(*n);
        }
        output->add('\t');
        bytes.time(table.timeCode(row), output);
        // The remaining fields, aMMode through aFreq in enum order, each come after a TAB.
        for (int f = aMMode; f <= aFreq; ++f) {
            output->add('\t');
            output->add(bytes.text(table.textId(row, static_cast<RecordField>(f))));
        }
        output->add("\r\n", 2);
        // The count is updated only every 4096 rows (at rows 0, 4096, 8192 and so on), and is set
        // to the full count after the loop.
        if (row % 4096 == 0) {
            output->rowsDone(row);
        }
    }
    output->rowsDone(rows);
}

void writeXml(const RecordTable& table, QStringConverter::Encoding encoding,
              ChunkedOutput* output) {
    FieldBytes bytes(table, encoding, true);
    output->add(recordXmlHead());
    output->add("<PARAMS");
    const int logged = table.insertionLogSize();
    if (logged > 0) {
        output->add(" CHANGE_LOG=\"");
        // Each insertion is logged as "i 0 4", so two insertions give CHANGE_LOG="1 0 4 2 0 4".
        // With none logged, the attribute is left out.
        for (int i = 1; i <= logged; ++i) {
            if (i > 1) {
                output->add(' ');
            }
            output->addNumber(i);
            output->add(" 0 4", 4);
        }
        output->add('"');
    }
    output->add("/></METADATA><ROWDATA>");
    const auto& names = recordFieldNames();
    std::array<QByteArray, recordFieldCount> prefixes;
    // Each field's attribute prefix (a space, its name and =") is built once rather than for every
    // row.
    for (int f = 0; f < recordFieldCount; ++f) {
        prefixes[static_cast<std::size_t>(f)] =
            ' ' + names[static_cast<std::size_t>(f)].toLatin1() + "=\"";
    }
    const int rows = table.rowCount();
    for (int row = 0; row < rows && output->ok(); ++row) {
        output->add("<ROW RowState=\"4\"");
        if (const auto n = table.number(row)) {
            output->add(prefixes[aNO]);
            output->addNumber(*n);
            output->add('"');
        }
        const std::uint64_t time = table.timeCode(row);
        // A null number, time or text is left out as an attribute rather than written as an empty
        // one.
        if (time != RecordTable::nullText) {
            output->add(prefixes[aTime]);
            bytes.time(time, output);
            output->add('"');
        }
        for (int f = aMMode; f <= aFreq; ++f) {
            const RecordTable::TextId id = table.textId(row, static_cast<RecordField>(f));
            if (id != RecordTable::nullText) {
                output->add(prefixes[static_cast<std::size_t>(f)]);
                output->add(bytes.text(id));
                output->add('"');
            }
        }
        output->add("/>", 2);
        if (row % 4096 == 0) {
            output->rowsDone(row);
        }
    }
    output->add("</ROWDATA></DATAPACKET>");
    output->rowsDone(rows);
}

} // namespace

bool writeRecordText(const RecordTable& table, const QStringList& header, QIODevice* out,
                     QStringConverter::Encoding encoding) {
    // No progress is given here, so this form counts nothing and cannot be cancelled.
    ChunkedOutput output(out);
    writeText(table, header, encoding, &output);
    // The final flush writes whatever is left and tells whether every write succeeded.
    return output.flush();
}

bool writeRecordXml(const RecordTable& table, QIODevice* out, QStringConverter::Encoding encoding) {
    ChunkedOutput output(out);
    writeXml(table, encoding, &output);
    return output.flush();
}

RecordSaveResult saveRecordFile(const RecordTable& table, const QString& fileName,
                                const QStringList& header, QStringConverter::Encoding encoding,
                                RecordFileProgress* progress) {
    RecordSaveResult result;
    // recordSaveFileName may append an extension, and the form is chosen from the resulting name,
    // not the name given.
    result.fileName = recordSaveFileName(fileName);
    result.format = recordFileFormat(result.fileName);
    if (progress) {
        progress->total = table.rowCount();
    }
    // Unbuffered: the chunks go straight to the file, so a failing write reports its own
    // cause instead of surfacing later from a buffer.
    const auto write = [&](QFileDevice* out) {
        ChunkedOutput output(out, WriteProgress(progress));
        if (result.format == RecordFileFormat::Xml) {
            writeXml(table, encoding, &output);
        } else {
            writeText(table, header, encoding, &output);
        }
        const bool ok = output.flush();
        // A cancel also makes ok false; it is checked separately so that no system error text is
        // recorded for it.
        result.cancelled = output.cancelled();
        if (!ok && !result.cancelled) {
            result.error = out->errorString();
        }
        return ok;
    };
    const QFileInfo info(result.fileName);
    // Only an existing target that is neither a regular file nor a directory is written in place;
    // a missing file, a regular file and a directory all take the QSaveFile path.
    if (info.exists() && !info.isFile() && !info.isDir()) {
        QFile file(result.fileName);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
            result.error = file.errorString();
            return result;
        }
        result.ok = write(&file);
        // Bytes already written in place stay there even when the write failed or was cancelled.
        file.close();
        return result;
    }
    QSaveFile file(result.fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        result.error = file.errorString();
        return result;
    }
    if (!write(&file)) {
        // Discards the temporary file and leaves any existing target untouched.
        file.cancelWriting();
        return result;
    }
    // commit replaces the target only at this point, after every byte has been written.
    result.ok = file.commit();
    if (!result.ok) {
        result.error = file.errorString();
    }
    return result;
}
