/*
 * Reads a record file, either tab-separated text or an XML data packet, from a chunked byte source
 * into a row sink, which can be the table itself. readSource wraps the source in CountedSource for
 * progress, statistics and cancellation, then hands it to the streaming text reader or to readXml.
 * readXml first tries the fast path on UTF-8 input; if that gives up, it drops the rows it added,
 * rewinds, and reads again through the guarded general XML reader. The outcome is chosen from
 * cancellation first, then the source's read error or change, then whether the parse succeeded. An
 * outcome that keeps no rows removes every row this read added.
 */
#include "RecordFileReader.h"

#include "RawTextIds.h"
#include "RecordByteSource.h"
#include "RecordFileName.h"
#include "RecordFileWriter.h"
#include "RecordRowSink.h"
#include "RecordTable.h"
#include "RecordXmlFastPath.h"
#include "RecordXmlGuard.h"

#include <QIODevice>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <array>
#include <cstring>
#include <optional>
#include <vector>

namespace {

// Gives the UTF-16 code unit, so parseWholeNumber can compare the characters of any view against
// char16_t literals.
char16_t unitOf(QChar c) {
    return c.unicode();
}

// A plain decimal whole number with an optional sign, in the range of aNO.
template <typename View> bool parseWholeNumber(View text, std::int32_t* value) {
    qsizetype i = 0;
    bool negative = false;
    if (!text.isEmpty() && (unitOf(text[0]) == u'-' || unitOf(text[0]) == u'+')) {
        negative = unitOf(text[0]) == u'-';
        i = 1;
    }
    // An empty text or a lone sign has no digits and is rejected.
    if (i >= text.size()) {
        return false;
    }
    long long v = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = unitOf(text[i]);
        if (c < u'0' || c > u'9') {
            return false;
        }
        v = v * 10 + (c - u'0');
        // The magnitude is capped as the digits come in, at 2147483648, which is the largest
        // allowed (for -2147483648). A long run of digits therefore cannot overflow v.
        if (v > 2147483648LL) {
            return false;
        }
    }
    v = negative ? -v : v;
    // Only after the sign is applied can 2147483648 be ruled out: "-2147483648" passes,
    // "2147483648" fails.
    if (v > 2147483647LL) {
        return false;
    }
    *value = static_cast<std::int32_t>(v);
    return true;
}

// The 8-bit text of a piece of a text file. Bytes that are no character in the encoding
// become U+FFFD; so do U+FFFE and U+FFFF, which no XML file can hold: a row read from
// text must survive being saved as an XML packet and opened again.
class PieceDecoder {
public:
    explicit PieceDecoder(QStringConverter::Encoding encoding) : m_encoding(encoding) {}

    // Never rejects a piece. Only a piece with a byte of 128 or more goes through the chosen
    // encoding's decoder; any other piece is read as Latin-1.
    bool operator()(QByteArrayView piece, QString* text) const {
        for (const char c : piece) {
            if (static_cast<unsigned char>(c) >= 128) {
                QStringDecoder decoder(m_encoding);
                *text = decoder(piece);
                // A QChar is one UTF-16 unit, so only U+FFFE and U+FFFF reach this test. Surrogate
                // pairs pass unchanged.
                for (QChar& ch : *text) {
                    if (ch.unicode() >= 0xFFFE) {
                        ch = QChar::ReplacementCharacter;
                    }
                }
                return true;
            }
        }
        *text = QString::fromLatin1(piece);
        return true;
    }

private:
    QStringConverter::Encoding m_encoding;
};

// A whole number read a byte at a time, with the rules of parseWholeNumber: an optional
// sign first, then at least one digit, within the range of aNO.
class StreamedNumber {
public:
    void feed(char c) {
        // m_count counts every byte, so only the first byte may be a sign. A sign further on, as
        // in "1-2", fails the digit test and marks the number bad.
        if (m_count++ == 0 && (c == '-' || c == '+')) {
            m_negative = c == '-';
            return;
        }
        if (c < '0' || c > '9') {
            m_bad = true;
            return;
        }
        m_digits = true;
        // Clamped at 2147483649, so the value cannot overflow. A clamped value is out of range
        // with either sign, while 2147483648 itself stays exact and is allowed as a negative.
        m_value = std::min<long long>(m_value * 10 + (c - '0'), 2147483649LL);
    }
    bool value(std::int32_t* number) const {
        const long long v = m_negative ? -m_value : m_value;
        // Example: "-" alone has no digits and fails, "-2147483648" passes, "+2147483648" fails,
        // and "" fails.
        if (m_bad || !m_digits || v > 2147483647LL || v < -2147483648LL) {
            return false;
        }
        *number = static_cast<std::int32_t>(v);
        return true;
    }

private:
    long long m_value = 0;
    int m_count = 0;
    bool m_negative = false;
    bool m_digits = false;
    bool m_bad = false;
};

// The text form, read as it streams past. A line is held only as far as the table keeps
// it: of each piece the first keptPieceBytes bytes (enough for the 20 characters a field
// keeps in any 8-bit or multi-byte encoding), the number of the first piece as it is read.
class TextReader {
public:
    static constexpr int keptPieceBytes = 96;

    TextReader(RecordRowSink* sink, QStringConverter::Encoding encoding)
        : m_sink(sink), m_decode(encoding), m_ids(sink), m_keepsTime(sink->keepsTime()) {}

    // False when a line fails; *ended when a NUL byte ended the text.
    bool feed(QByteArrayView chunk, bool* ended) {
        const char* p = chunk.data();
        const char* const end = p + chunk.size();
        while (p < end) {
            // A CR at the end of one chunk followed by an LF at the start of the next still makes
            // one line break: the LF right after a CR is skipped.
            if (m_afterCr) {
                m_afterCr = false;
                if (*p == '\n') {
                    ++p;
                    continue;
                }
            }
            const char* run = p;
            // Scans a run of ordinary bytes in one step. The run is copied only for lines after
            // the header.
            while (p < end && !isSpecial(*p)) {
                ++p;
            }
            if (p > run) {
                m_anyByte = true;
                m_lineOpen = true;
                if (!m_header) {
                    addToPiece(run, p - run);
                }
                // A run that reaches the chunk's end leaves the piece open, so the next chunk adds
                // to it.
                if (p == end) {
                    break;
                }
            }
            const char c = *p++;
            // A NUL ends the text at once. No byte after it, in this chunk or a later one, is
            // read, because readText stops fetching.
            if (c == '\0') {
                *ended = true;
                return true;
            }
            // Set for line breaks too, so a text made only of line breaks still has a header line
            // and is not treated as empty.
            m_anyByte = true;
            if (c == '\r' || c == '\n') {
                m_afterCr = c == '\r';
                if (!endLine()) {
                    return false;
                }
                continue;
            }
            m_lineOpen = true; // a TAB
            // Tabs in the header are not counted, so the header line may have any number of
            // columns.
            if (m_header) {
                continue;
            }
            // A line with more pieces than recordFieldCount fails the whole read, not just that
            // line.
            if (++m_piece >= recordFieldCount) {
                return false; // a tenth piece
            }
            // A piece's end is the next piece's start, or m_used for the last piece (see piece()).
            m_pieceStart[static_cast<std::size_t>(m_piece)] = m_used;
            m_pieceLength = 0;
        }
        return true;
    }

    // The end of the text: a last line without a line break counts.
    bool finish() {
        // An empty source, or one that starts with a NUL, has no header line and reads as damaged.
        if (!m_anyByte) {
            return false; // no header line to remove
        }
        // A last line without a line break is stored here. A text that ends on a break has no open
        // line left.
        return !m_lineOpen || endLine();
    }

private:
    static bool isSpecial(char c) { return c == '\t' || c == '\r' || c == '\n' || c == '\0'; }

    void addToPiece(const char* bytes, qsizetype n) {
        // Piece 0 is the row number. Its bytes go to the StreamedNumber and are never stored, so a
        // number of any length takes no room in m_line.
        if (m_piece == 0) {
            for (qsizetype i = 0; i < n; ++i) {
                m_number.feed(bytes[i]);
            }
            return;
        }
        // Example: with 90 bytes of the piece already kept, a 20-byte run copies 6 bytes and
        // m_pieceLength becomes 96. Later runs of that piece copy nothing.
        const qsizetype kept = std::min<qsizetype>(n, std::max(0, keptPieceBytes - m_pieceLength));
        std::memcpy(m_line.data() + m_used, bytes, static_cast<std::size_t>(kept));
        m_used += static_cast<int>(kept);
        m_pieceLength = static_cast<int>(std::min<qsizetype>(m_pieceLength + n, keptPieceBytes));
    }

    QByteArrayView piece(int i) const {
        const auto at = static_cast<std::size_t>(i);
        const int end = i == m_piece ? m_used : m_pieceStart[at + 1];
        return QByteArrayView(m_line.data() + m_pieceStart[at], end - m_pieceStart[at]);
    }

    bool endLine() {
        // The header flag is cleared before storing, so only the first line is skipped. The
        // per-line state is reset whether or not the row was stored.
        const bool header = m_header;
        m_header = false;
        const bool ok = header || storeRow();
        m_lineOpen = false;
        m_piece = 0;
        m_used = 0;
        m_pieceLength = 0;
        m_number = StreamedNumber();
        return ok;
    }

    bool storeRow() {
        RecordTable::EncodedRow row;
        // A line whose first piece is no whole number fails the read. This includes an empty line,
        // so a blank line anywhere after the header, even a trailing one, damages the file.
        row.hasNumber = m_number.value(&row.number);
        if (!row.hasNumber) {
            return false;
        }
        // The time is piece 1. It is read only when the sink keeps time, and only when the line
        // reached that piece.
        if (m_piece >= 1 && m_keepsTime) {
            row.time = RecordTable::packTimeBytes(piece(1));
            // A 0 from packTimeBytes sends the piece through decoding and the sink's encodeTime
            // instead.
            if (row.time == 0) {
                QString time;
                m_decode(piece(1), &time);
                row.time = m_sink->encodeTime(time);
            }
        }
        // Pieces 2 and on go to texts[i - 2]; missing trailing pieces leave those texts as
        // EncodedRow starts them. id() cannot fail here, because PieceDecoder accepts every piece.
        for (int i = 2; i <= m_piece; ++i) {
            m_ids.id(i, piece(i), m_decode, &row.texts[static_cast<std::size_t>(i - 2)]);
        }
        m_sink->append(row);
        return true;
    }

    RecordRowSink* m_sink;
    PieceDecoder m_decode;
    RawTextIds m_ids;
    bool m_keepsTime;
    bool m_header = true;
    bool m_afterCr = false;
    bool m_anyByte = false;
    bool m_lineOpen = false;
    int m_piece = 0;
    int m_pieceLength = 0;
    int m_used = 0;
    // Each entry is a piece's offset in m_line.
    std::array<int, recordFieldCount> m_pieceStart{};
    // The kept bytes of pieces 1 on, back to back. Each piece takes at most keptPieceBytes, so a
    // line always fits.
    std::array<char, recordFieldCount * keptPieceBytes> m_line{};
    StreamedNumber m_number;
};

// One field the packet describes: its name and whether its values are whole numbers.
struct PacketField {
    QString name;
    bool integer = false;
};

// These type names make a field integer. Any other fieldtype is read as text.
bool isIntegerFieldType(QStringView type) {
    return type == u"i4" || type == u"i2" || type == u"i1" || type == u"i8" || type == u"ui1" ||
           type == u"ui2" || type == u"ui4" || type == u"ui8";
}

// A FIELD without attrname or fieldtype fails the packet, and other children of FIELDS are
// skipped. The order of the FIELD elements sets each field's position in a row.
bool readPacketFields(QXmlStreamReader* xml, std::vector<PacketField>* fields) {
    while (xml->readNextStartElement()) {
        if (xml->name() != u"FIELD") {
            xml->skipCurrentElement();
            continue;
        }
        const QXmlStreamAttributes attributes = xml->attributes();
        if (!attributes.hasAttribute(QStringLiteral("attrname")) ||
            !attributes.hasAttribute(QStringLiteral("fieldtype"))) {
            return false;
        }
        fields->push_back({attributes.value(QStringLiteral("attrname")).toString(),
                           isIntegerFieldType(attributes.value(QStringLiteral("fieldtype")))});
        xml->skipCurrentElement();
    }
    return !xml->hasError();
}

bool readPacketMetadata(QXmlStreamReader* xml, std::vector<PacketField>* fields) {
    bool haveFields = false;
    while (xml->readNextStartElement()) {
        // Only the first FIELDS element is read; a later one is skipped.
        if (xml->name() == u"FIELDS" && !haveFields) {
            haveFields = readPacketFields(xml, fields);
            if (!haveFields) {
                return false;
            }
        } else {
            xml->skipCurrentElement();
        }
    }
    // METADATA without FIELDS fails the packet.
    return haveFields && !xml->hasError();
}

// One ROW of the packet copied by field position into a new row of the table.
bool readPacketRow(const QXmlStreamAttributes& attributes, const std::vector<PacketField>& fields,
                   bool mappedControls, RecordRowSink* sink) {
    // A packet that describes more fields than a row holds fails at its first ROW, not while its
    // metadata is read. With no ROW, it loads.
    if (fields.size() > static_cast<std::size_t>(recordFieldCount)) {
        return false;
    }
    RecordTable::EncodedRow row;
    for (std::size_t f = 0; f < fields.size(); ++f) {
        const PacketField& field = fields[f];
        QStringView value;
        bool present = false;
        for (const QXmlStreamAttribute& a : attributes) {
            if (a.name() == field.name) {
                value = a.value();
                present = true;
                break;
            }
        }
        // An absent attribute leaves that field as EncodedRow starts it, aNO included.
        if (!present) {
            continue;
        }
        std::int32_t number = 0;
        const bool isNumber = parseWholeNumber(value, &number);
        // A value in an integer field must parse as a whole number. A value in a text field that
        // happens to parse is still kept as its text.
        if (field.integer && !isNumber) {
            return false;
        }
        // The field at position aNO must be a whole number, whatever its declared type.
        if (f == aNO) {
            if (!isNumber) {
                return false;
            }
            row.hasNumber = true;
            row.number = number;
            continue;
        }
        if (f == aTime && !sink->keepsTime()) {
            continue;
        }
        // An integer field is stored in canonical form: "+007" parses to 7 and is stored as "7".
        // Text fields go through restoreControls when the guard reports mapped controls.
        const QString text = field.integer ? QString::number(number)
                             : mappedControls ? RecordXmlGuard::restoreControls(value)
                                              : value.toString();
        if (f == aTime) {
            row.time = sink->encodeTime(text);
        } else {
            // The remaining positions map to texts[f - 2].
            row.texts[f - 2] = sink->internText(text);
        }
    }
    sink->append(row);
    return true;
}

bool readPacket(QXmlStreamReader* xml, bool mappedControls, RecordRowSink* sink) {
    // The root must be DATAPACKET. METADATA must come before ROWDATA, because a ROWDATA seen
    // before it is skipped. Only the first of each is used.
    if (!xml->readNextStartElement() || xml->name() != u"DATAPACKET") {
        return false;
    }
    std::vector<PacketField> fields;
    bool haveMetadata = false;
    bool haveRows = false;
    while (xml->readNextStartElement()) {
        if (xml->name() == u"METADATA" && !haveMetadata) {
            haveMetadata = readPacketMetadata(xml, &fields);
            if (!haveMetadata) {
                return false;
            }
        } else if (xml->name() == u"ROWDATA" && haveMetadata && !haveRows) {
            haveRows = true;
            while (xml->readNextStartElement()) {
                // Children of ROWDATA other than ROW are skipped. A ROW is read from its
                // attributes alone, and its content is then skipped.
                if (xml->name() == u"ROW" &&
                    !readPacketRow(xml->attributes(), fields, mappedControls, sink)) {
                    return false;
                }
                xml->skipCurrentElement();
            }
        } else {
            xml->skipCurrentElement();
        }
    }
    // A packet without a ROWDATA fails. An empty ROWDATA loads zero rows.
    if (!haveRows || xml->hasError()) {
        return false;
    }
    // Only whitespace, comments and processing instructions may follow the packet.
    while (!xml->atEnd()) {
        // Reading to the end lets QXmlStreamReader report any element or text after the root as an
        // error.
        xml->readNext();
    }
    return !xml->hasError();
}

bool isUtf8(QStringConverter::Encoding encoding) {
#ifdef Q_OS_WIN
    return encoding == QStringConverter::Utf8;
#else
    // Outside Windows the system encoding counts as UTF-8, so such input is neither converted nor
    // kept off the fast path.
    return encoding == QStringConverter::Utf8 || encoding == QStringConverter::System;
#endif
}

// The source as the readers see it: counts what was read, reports progress, and ends
// early when a stop is requested.
class CountedSource : public RecordByteSource {
public:
    CountedSource(RecordByteSource* source, RecordFileProgress* progress, RecordReadStats* stats)
        : m_source(source), m_progress(progress), m_stats(stats) {
        // The total is the source's size, which for a file is its size when opened.
        if (m_progress) {
            m_progress->total = source->size();
        }
    }
    QByteArrayView next() override {
        // Cancellation is checked before each chunk. Once it is seen, next stays empty and rewind
        // refuses, so both readers stop as if at the end.
        if (m_progress && m_progress->cancel.load()) {
            m_cancelled = true;
            return {};
        }
        const QByteArrayView chunk = m_source->next();
        // Counts every chunk handed out, so a file read twice, by the fast path and then the
        // general reader, is counted twice.
        m_stats->bytesRead += chunk.size();
        if (m_progress) {
            m_progress->done = m_source->position();
        }
        return chunk;
    }
    bool rewind() override { return !m_cancelled && m_source->rewind(); }
    qint64 size() const override { return m_source->size(); }
    qint64 position() const override { return m_source->position(); }
    bool cancelled() const { return m_cancelled; }

private:
    RecordByteSource* m_source;
    RecordFileProgress* m_progress;
    RecordReadStats* m_stats;
    bool m_cancelled = false;
};

bool readText(RecordByteSource* source, RecordRowSink* sink, QStringConverter::Encoding encoding,
              RecordReadStats* stats) {
    TextReader reader(sink, encoding);
    // The reader holds one line of cut pieces, whatever the file's lines are.
    stats->peakHeld = std::max<qint64>(stats->peakHeld, sizeof(TextReader));
    bool ended = false;
    while (!ended) {
        const QByteArrayView chunk = source->next();
        // An empty chunk means the end or a failure; readSource tells these apart by the source's
        // status.
        if (chunk.isEmpty()) {
            break;
        }
        if (!reader.feed(chunk, &ended)) {
            return false;
        }
    }
    // finish also runs after a NUL ended the text, so the line open at that point is stored.
    return reader.finish();
}

// The file's bytes through the guard, as a device the general XML reader pulls from; the
// locale's 8-bit text is turned into UTF-8 on the way. It ends early where the guard
// refused the file, so the reader sees a document cut short there.
class GuardedXmlDevice : public QIODevice {
public:
    GuardedXmlDevice(RecordByteSource* source, QStringConverter::Encoding encoding,
                     RecordReadStats* stats)
        : m_source(source), m_guard(true), m_stats(stats) {
        // Other encodings are decoded chunk by chunk with a stateful QStringDecoder, so a
        // character split between chunks comes out whole. The text is then turned into UTF-8 for
        // the guard.
        if (!isUtf8(encoding)) {
            m_decoder.emplace(encoding);
        }
        // Opened here, so QXmlStreamReader can read from it as soon as it is built.
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    const RecordXmlGuard& guard() const { return m_guard; }
    bool isSequential() const override { return true; }
    // At the end only once the source has ended and all pending bytes have been handed out.
    bool atEnd() const override { return m_end && m_pos == m_pending.size(); }
    qint64 bytesAvailable() const override { return m_pending.size() - m_pos; }

protected:
    // Fills the request as far as the file goes: the reader takes a short read at the
    // start for the end of the document.
    qint64 readData(char* data, qint64 maxSize) override {
        qint64 copied = 0;
        // Loops until the request is full or the source ends. A refill that produces no bytes
        // without ending just loops again.
        while (copied < maxSize) {
            if (m_pos == m_pending.size()) {
                if (m_end) {
                    break;
                }
                refill();
                continue;
            }
            const qint64 n = std::min<qint64>(maxSize - copied, m_pending.size() - m_pos);
            std::memcpy(data + copied, m_pending.constData() + m_pos, static_cast<std::size_t>(n));
            m_pos += n;
            copied += n;
        }
        return copied;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    void refill() {
        m_pending.clear();
        m_pos = 0;
        const QByteArrayView chunk = m_source->next();
        if (chunk.isEmpty()) {
            m_end = true;
            return;
        }
        if (m_decoder) {
            m_guard.feed(QString((*m_decoder)(chunk)).toUtf8(), &m_pending);
        } else {
            m_guard.feed(chunk, &m_pending);
        }
        // A failing guard ends the device after the bytes it let through, so the XML reader meets
        // a document cut short.
        m_end = m_guard.failed();
        // peakHeld keeps the largest capacity the pending buffer reached. The nesting and
        // attribute peaks are copied as the guard reports them.
        m_stats->peakHeld = std::max<qint64>(m_stats->peakHeld, m_pending.capacity());
        m_stats->peakNesting = m_guard.peakNesting();
        m_stats->peakAttributes = m_guard.peakAttributes();
    }

    RecordByteSource* m_source;
    RecordXmlGuard m_guard;
    RecordReadStats* m_stats;
    std::optional<QStringDecoder> m_decoder;
    QByteArray m_pending;
    qsizetype m_pos = 0;
    bool m_end = false;
};

bool readXmlGeneral(RecordByteSource* source, RecordRowSink* sink,
                    QStringConverter::Encoding encoding, RecordReadStats* stats) {
    GuardedXmlDevice input(source, encoding, stats);
    QXmlStreamReader xml(&input);
    // The guard's verdict is checked as well as the parse, so either one failing makes the file
    // damaged.
    return readPacket(&xml, input.guard().mapsControls(), sink) && !input.guard().failed();
}

bool readXml(CountedSource* source, RecordRowSink* sink, QStringConverter::Encoding encoding,
             RecordReadStats* stats, bool fastPath) {
    stats->passes = 1;
    // The fast path is tried only on UTF-8 input; any other encoding goes straight to the general
    // reader.
    if (fastPath && isUtf8(encoding)) {
        const int before = sink->rowCount();
        if (readOwnRecordXml(source, sink, &stats->peakHeld)) {
            return true;
        }
        // Rows the fast path added before giving up are dropped, so the general pass starts from
        // the same row count.
        sink->discardRowsFrom(before);
        // A cancel or a source failure is not retried, since a second pass would meet the same
        // end.
        if (source->cancelled() || source->status() != RecordByteSource::Status::Ok) {
            return false;
        }
        if (!source->rewind()) {
            return false;
        }
        stats->passes = 2;
    }
    return readXmlGeneral(source, sink, encoding, stats);
}

RecordLoadResult readSource(RecordByteSource* raw, RecordFileFormat format, RecordRowSink* sink,
                            const RecordReadOptions& options, bool fastPath = true) {
    RecordLoadResult result;
    const int before = sink->rowCount();
    CountedSource source(raw, options.progress, &result.stats);
    const bool read = format == RecordFileFormat::Xml
                          ? readXml(&source, sink, options.encoding, &result.stats, fastPath)
                          : readText(&source, sink, options.encoding, &result.stats);
    using Outcome = RecordLoadResult::Outcome;
    // Cancellation is checked first, so it wins even if the source also failed. Read errors and
    // changes are taken from the raw source and override the parse result.
    if (source.cancelled()) {
        result.outcome = Outcome::Cancelled;
    } else if (raw->status() == RecordByteSource::Status::ReadError) {
        result.outcome = Outcome::ReadError;
        result.reason = raw->errorText();
    } else if (raw->status() == RecordByteSource::Status::Changed) {
        result.outcome = Outcome::Changed;
    } else {
        result.outcome = read ? Outcome::Loaded : Outcome::Damaged;
    }
    // Rows are dropped back to the count taken before this read, so rows the sink already held are
    // kept.
    if (!result.keepsRows()) {
        sink->discardRowsFrom(before);
    }
    return result;
}

RecordLoadResult readSource(RecordByteSource* raw, RecordFileFormat format, RecordTable* table,
                            const RecordReadOptions& options, bool fastPath = true) {
    // The table form reads through a RecordTableSink over the table.
    RecordTableSink sink(table);
    return readSource(raw, format, &sink, options, fastPath);
}

template <typename Rows>
RecordLoadResult readFile(const QString& fileName, Rows* rows, const RecordReadOptions& options) {
    RecordFileSource source(fileName, options.chunkSize);
    RecordLoadResult result;
    // Opening errors are reported before any byte is read. NotRegular keeps its own outcome; any
    // other failed status becomes CannotOpen with the system's text.
    switch (source.status()) {
    case RecordByteSource::Status::Ok:
        break;
    case RecordByteSource::Status::NotRegular:
        result.outcome = RecordLoadResult::Outcome::NotRegular;
        return result;
    default:
        result.outcome = RecordLoadResult::Outcome::CannotOpen;
        result.reason = source.errorText();
        return result;
    }
    // The hook is set only after the open checks pass, so it runs only on chunks of a real read.
    source.setAfterChunk(options.afterChunk);
    // The format comes from the file name's extension alone, not from the content.
    return readSource(&source, recordFileFormat(fileName), rows, options);
}

} // namespace

RecordLoadResult readRecordFile(const QString& fileName, RecordTable* table,
                                const RecordReadOptions& options) {
    return readFile(fileName, table, options);
}

RecordLoadResult readRecordFile(const QString& fileName, RecordRowSink* sink,
                                const RecordReadOptions& options) {
    return readFile(fileName, sink, options);
}

RecordLoadResult readRecordBytes(QByteArrayView bytes, RecordFileFormat format,
                                 RecordTable* table, const RecordReadOptions& options) {
    // Bytes in memory go through the same chunked path as a file, with the same chunk size.
    RecordMemorySource source(bytes, options.chunkSize);
    return readSource(&source, format, table, options);
}

RecordLoadResult readRecordBytes(QByteArrayView bytes, RecordFileFormat format,
                                 RecordRowSink* sink, const RecordReadOptions& options) {
    RecordMemorySource source(bytes, options.chunkSize);
    return readSource(&source, format, sink, options);
}

// The short forms keep only whether the load succeeded and use default options apart from the
// encoding.
bool readRecordText(QByteArrayView bytes, RecordTable* table, QStringConverter::Encoding encoding) {
    RecordReadOptions options;
    options.encoding = encoding;
    return readRecordBytes(bytes, RecordFileFormat::Text, table, options).ok();
}

bool readRecordXml(QByteArrayView bytes, RecordTable* table, QStringConverter::Encoding encoding) {
    RecordReadOptions options;
    options.encoding = encoding;
    return readRecordBytes(bytes, RecordFileFormat::Xml, table, options).ok();
}

bool readRecordXmlGeneral(QByteArrayView bytes, RecordTable* table,
                          QStringConverter::Encoding encoding) {
    RecordReadOptions options;
    options.encoding = encoding;
    RecordMemorySource source(bytes, options.chunkSize);
    // false turns the fast path off, so the bytes go through the guarded general reader only.
    return readSource(&source, RecordFileFormat::Xml, table, options, false).ok();
}

bool loadRecordFile(const QString& fileName, RecordTable* table,
                    QStringConverter::Encoding encoding) {
    RecordReadOptions options;
    options.encoding = encoding;
    // The file is read with default options apart from the encoding, so there is no progress,
    // cancellation or chunk hook.
    return readRecordFile(fileName, table, options).ok();
}
