/*
 * Stores the record rows column by column: a number with its presence flag, a 64-bit time code,
 * and seven text ids per row that point into a pool holding each distinct stored text once. A time
 * of the shape "YYYY-MM-DD HH:MM:SS" is packed into its code with bit 63 set, and any other time
 * is interned so that its code is the pool id. Appends go through appendEncoded, which emits
 * rowsAppended and moves the current row at once. Between beginAppendBatch and the outermost
 * endAppendBatch, appended rows are instead collected and signalled as one range.
 */
#include "RecordTable.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace {

// Lets storedText skip the encode-decode round trip for text made only of characters below 128.
bool isAscii(QStringView text) {
    for (const QChar c : text) {
        if (c.unicode() >= 128) {
            return false;
        }
    }
    return true;
}

int digit(QChar c) {
    return c >= u'0' && c <= u'9' ? c.unicode() - u'0' : -1;
}

// Two or four decimal digits at text[at…]; -1 if any is not a digit.
int digits(QStringView text, int at, int count) {
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const int d = digit(text[at + i]);
        if (d < 0) {
            return -1;
        }
        value = value * 10 + d;
    }
    return value;
}

// Layout of a packed time stamp "YYYY-MM-DD HH:MM:SS": flag in bit 63, the time separator
// (a Latin-1 character) in bits 49..56, the year in 35..48, then month, day, hour, minute
// and second in seven bits each, so that any two-digit text comes back exactly.
constexpr std::uint64_t packedFlag = std::uint64_t{1} << 63;
// These are where the five two-digit parts sit in the text and where their bits go. Seven bits
// hold up to 127, so every value from 00 to 99 fits.
constexpr int twoDigitOffsets[5] = {5, 8, 11, 14, 17};
constexpr int twoDigitShifts[5] = {28, 21, 14, 7, 0};

// Returns 0 for any text not in that exact shape; no packed code is 0 because bit 63 is set. Both
// time separators must be the same character, since only one is stored, and it must be below 256
// to fit its eight bits.
std::uint64_t packTime(QStringView s) {
    if (s.size() != 19 || s[4] != u'-' || s[7] != u'-' || s[10] != u' ' || s[13] != s[16] ||
        s[13].unicode() >= 256) {
        return 0;
    }
    const int year = digits(s, 0, 4);
    if (year < 0) {
        return 0;
    }
    // The year holds at most 9999, which fits its 14 bits (maximum 16383).
    std::uint64_t code =
        packedFlag | std::uint64_t{s[13].unicode()} << 49 | static_cast<std::uint64_t>(year) << 35;
    for (int i = 0; i < 5; ++i) {
        const int v = digits(s, twoDigitOffsets[i], 2);
        if (v < 0) {
            return 0;
        }
        code |= static_cast<std::uint64_t>(v) << twoDigitShifts[i];
    }
    return code;
}

} // namespace

RecordTable::RecordTable(QStringConverter::Encoding encoding, QObject* parent)
    : QObject(parent), m_encoding(encoding) {}

// Gives the form a text is kept in: whatever the table's encoding returns after encoding and
// decoding it, cut to recordTextWidth characters, with trailing spaces dropped and leading spaces
// kept.
QString RecordTable::storedText(QStringView text) const {
    QString s;
    if (isAscii(text)) {
        s = text.toString();
    } else {
        QStringEncoder encoder(m_encoding);
        const QByteArray bytes = encoder(text);
        QStringDecoder decoder(m_encoding);
        s = decoder(bytes);
    }
    // Cut to 20 characters (a surrogate pair is one character), then drop trailing blanks.
    qsizetype end = 0;
    // A 25-letter text keeps its first 20 letters, and "ab  " becomes "ab". A lone high surrogate
    // at the end counts as one character.
    for (int count = 0; end < s.size() && count < recordTextWidth; ++count) {
        end += (s[end].isHighSurrogate() && end + 1 < s.size()) ? 2 : 1;
    }
    while (end > 0 && s[end - 1] == u' ') {
        --end;
    }
    s.truncate(end);
    return s;
}

// Texts are compared in their stored form, so inputs that differ only past the 20th character or
// in trailing spaces share one id. Ids start at 1, the pool's size after the first push.
RecordTable::TextId RecordTable::internText(QStringView text) {
    QString stored = storedText(text);
    const auto it = m_poolIndex.constFind(stored);
    if (it != m_poolIndex.constEnd()) {
        return it.value();
    }
    m_pool.push_back(stored);
    const auto id = static_cast<TextId>(m_pool.size());
    m_poolIndex.insert(std::move(stored), id);
    return id;
}

// A time that packTime cannot pack is kept as pool text, and its code is then the id itself.
std::uint64_t RecordTable::encodeTime(QStringView text) {
    const std::uint64_t packed = packTime(text);
    return packed != 0 ? packed : internText(text);
}

// Packs a time straight from raw bytes without building a QString first. Bytes map one to one onto
// characters only below 0x80; any other byte, or a length other than 19, gives 0.
std::uint64_t RecordTable::packTimeBytes(QByteArrayView bytes) {
    if (bytes.size() != 19) {
        return 0;
    }
    char16_t chars[19];
    for (int i = 0; i < 19; ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c >= 0x80) {
            return 0;
        }
        chars[i] = c;
    }
    return packTime(QStringView(chars, 19));
}

// Reverses packTime and writes exactly 19 characters with no terminator. Digits are filled from
// the right, so a year value of 7 comes out as "0007". The code must be a packed one.
void RecordTable::unpackTime(std::uint64_t code, char16_t out[19]) {
    const auto put = [out](int at, int value, int count) {
        for (int i = count - 1; i >= 0; --i) {
            out[at + i] = static_cast<char16_t>(u'0' + value % 10);
            value /= 10;
        }
    };
    put(0, static_cast<int>(code >> 35 & 0x3FFF), 4);
    for (int i = 0; i < 5; ++i) {
        put(twoDigitOffsets[i], static_cast<int>(code >> twoDigitShifts[i] & 0x7F), 2);
    }
    const auto separator = static_cast<char16_t>(code >> 49 & 0xFF);
    out[4] = u'-';
    out[7] = u'-';
    out[10] = u' ';
    out[13] = separator;
    out[16] = separator;
}

// texts[0] is the time and texts[1..7] are aMMode to aFreq in order. A missing value becomes
// nullText, while an empty text gets a pool id, so null and empty stay distinct.
void RecordTable::append(const RecordValues& values) {
    EncodedRow row;
    row.hasNumber = values.aNO.has_value();
    row.number = values.aNO.value_or(0);
    row.time = values.texts[0] ? encodeTime(*values.texts[0]) : nullText;
    for (std::size_t i = 0; i < row.texts.size(); ++i) {
        const auto& t = values.texts[i + 1];
        row.texts[i] = t ? internText(*t) : nullText;
    }
    appendEncoded(row);
}

// m_texts holds seven ids per row, so row r's texts sit at r*7 to r*7+6.
void RecordTable::appendEncoded(const EncodedRow& row) {
    m_number.push_back(row.number);
    m_hasNumber.push_back(row.hasNumber);
    m_time.push_back(row.time);
    m_texts.insert(m_texts.end(), row.texts.begin(), row.texts.end());
    ++m_logSize;
    const int at = rowCount() - 1;
    // Inside a batch, the first new row is remembered and the current row moves without
    // currentChanged; endAppendBatch later signals the whole range.
    if (m_batchDepth > 0) {
        if (m_batchFirst < 0) {
            m_batchFirst = at;
        }
        m_current = at;
        return;
    }
    emit rowsAppended(at, at);
    setCurrent(at);
}

void RecordTable::beginAppendBatch() {
    ++m_batchDepth;
}

void RecordTable::endAppendBatch() {
    // Batches nest, and only the end matching the outermost begin signals. An end with no open
    // batch does nothing.
    if (m_batchDepth == 0 || --m_batchDepth > 0) {
        return;
    }
    if (m_batchFirst >= 0) {
        const int from = m_batchFirst;
        m_batchFirst = -1;
        emit rowsAppended(from, rowCount() - 1);
        // During the batch, m_current already reached the last row silently. Resetting it makes
        // setCurrent see a change and emit currentChanged.
        m_current = -1;
        setCurrent(rowCount() - 1);
    }
}

// Drops rows from index rows onward, but only while a batch is open and all of those rows were
// appended in it. Texts they interned stay in the pool. For example, with a batch started at row
// 10 and 15 rows, a value of 12 keeps rows 0 to 11 and makes row 11 current.
void RecordTable::discardBatchRowsFrom(int rows) {
    if (m_batchDepth == 0 || m_batchFirst < 0 || rows < m_batchFirst || rows >= rowCount()) {
        return;
    }
    const auto n = static_cast<std::size_t>(rows);
    m_logSize -= rowCount() - rows;
    m_number.resize(n);
    m_hasNumber.resize(n);
    m_time.resize(n);
    m_texts.resize(n * 7);
    m_current = rows - 1;
    // Once every batch row is gone, endAppendBatch has nothing left to signal.
    if (rows == m_batchFirst) {
        m_batchFirst = -1;
    }
}

// Moves all of other's rows to the end of this table, then clears other, which makes other emit
// cleared and currentChanged(-1).
void RecordTable::takeRows(RecordTable& other) {
    if (other.isEmpty()) {
        return;
    }
    const int from = rowCount();
    const int added = other.rowCount();
    // An empty table takes other's storage whole, pool included, so the ids stay valid as they
    // are.
    if (isEmpty()) {
        m_number = std::move(other.m_number);
        m_hasNumber = std::move(other.m_hasNumber);
        m_time = std::move(other.m_time);
        m_texts = std::move(other.m_texts);
        m_pool = std::move(other.m_pool);
        m_poolIndex = std::move(other.m_poolIndex);
    } else {
        // The other table's texts get this table's ids; each id is looked up once.
        std::vector<TextId> ids(other.m_pool.size() + 1, nullText);
        // ids maps other's ids to this table's, with nullText meaning not yet looked up. It has
        // one slot more than the pool because ids start at 1, and a null id stays null.
        const auto idOf = [&](TextId id) {
            if (id != nullText && ids[id] == nullText) {
                ids[id] = internText(other.poolText(id));
            }
            return ids[id];
        };
        m_number.insert(m_number.end(), other.m_number.begin(), other.m_number.end());
        m_hasNumber.insert(m_hasNumber.end(), other.m_hasNumber.begin(), other.m_hasNumber.end());
        m_time.reserve(m_time.size() + other.m_time.size());
        for (const std::uint64_t code : other.m_time) {
            // Packed times carry no pool id and are copied unchanged.
            m_time.push_back(isPackedTime(code) ? code : idOf(static_cast<TextId>(code)));
        }
        m_texts.reserve(m_texts.size() + other.m_texts.size());
        for (const TextId id : other.m_texts) {
            m_texts.push_back(idOf(id));
        }
    }
    other.clear();
    m_logSize += added;
    if (m_batchDepth > 0) {
        if (m_batchFirst < 0) {
            m_batchFirst = from;
        }
        m_current = rowCount() - 1;
        return;
    }
    emit rowsAppended(from, rowCount() - 1);
    setCurrent(rowCount() - 1);
}

// Fills only an empty table, copying other's rows and pool. It emits no signal and makes the last
// row current silently.
void RecordTable::copyRowsFrom(const RecordTable& other) {
    if (!isEmpty()) {
        return;
    }
    m_number = other.m_number;
    m_hasNumber = other.m_hasNumber;
    m_time = other.m_time;
    m_texts = other.m_texts;
    m_pool = other.m_pool;
    m_poolIndex = other.m_poolIndex;
    m_logSize = other.rowCount();
    m_current = other.rowCount() - 1;
}

// Emits cleared and currentChanged(-1) even when the table was already empty.
void RecordTable::clear() {
    m_number = {};
    m_hasNumber = {};
    m_time = {};
    m_texts = {};
    m_pool = {};
    m_poolIndex = {};
    m_logSize = 0;
    m_batchFirst = -1;
    m_current = -1;
    emit cleared();
    emit currentChanged(-1);
}

// row must be a valid index, since it is not checked.
std::optional<std::int32_t> RecordTable::number(int row) const {
    const auto r = static_cast<std::size_t>(row);
    return m_hasNumber[r] ? std::optional<std::int32_t>(m_number[r]) : std::nullopt;
}

// Valid only for aMMode to aFreq. For example, row 2 with aSUnit (7) reads m_texts[2*7 + 5], that
// is m_texts[19].
RecordTable::TextId RecordTable::textId(int row, RecordField field) const {
    return m_texts[static_cast<std::size_t>(row) * 7 + static_cast<std::size_t>(field - aMMode)];
}

// aNO comes back as decimal text and a packed time as its 19-character stamp. A null field gives
// nullopt.
std::optional<QString> RecordTable::text(int row, RecordField field) const {
    if (field == aNO) {
        const auto n = number(row);
        return n ? std::optional<QString>(QString::number(*n)) : std::nullopt;
    }
    if (field == aTime) {
        const std::uint64_t code = timeCode(row);
        if (isPackedTime(code)) {
            char16_t chars[19];
            unpackTime(code, chars);
            return QString(reinterpret_cast<const QChar*>(chars), 19);
        }
        const auto id = static_cast<TextId>(code);
        return id == nullText ? std::nullopt : std::optional<QString>(poolText(id));
    }
    const TextId id = textId(row, field);
    return id == nullText ? std::nullopt : std::optional<QString>(poolText(id));
}

bool RecordTable::isNull(int row, RecordField field) const {
    switch (field) {
    case aNO:
        return !m_hasNumber[static_cast<std::size_t>(row)];
    case aTime:
        return timeCode(row) == nullText;
    default:
        return textId(row, field) == nullText;
    }
}

RecordValues RecordTable::values(int row) const {
    RecordValues values;
    values.aNO = number(row);
    for (int f = aTime; f <= aFreq; ++f) {
        values.texts[static_cast<std::size_t>(f - aTime)] = text(row, static_cast<RecordField>(f));
    }
    return values;
}

// Emits currentChanged only when the row actually changes.
void RecordTable::setCurrent(int row) {
    if (row != m_current) {
        m_current = row;
        emit currentChanged(row);
    }
}

void RecordTable::first() {
    // An empty table gets -1.
    setCurrent(isEmpty() ? -1 : 0);
}

void RecordTable::next() {
    if (!eof()) {
        // Moving past the last row reaches the end; the signal reports the row it stopped at.
        m_current = m_current + 1;
        // Stepping onto rowCount(), the end, changes m_current without any signal.
        if (m_current < rowCount()) {
            emit currentChanged(m_current);
        }
    }
}

void RecordTable::last() {
    setCurrent(rowCount() - 1);
}

std::size_t RecordTable::memoryUsage() const {
    // This is an estimate: vector capacities, one bit per presence flag, and for each pool string
    // two bytes per character plus 32 for its header.
    std::size_t bytes = m_number.capacity() * sizeof(std::int32_t) + m_hasNumber.capacity() / 8 +
                        m_time.capacity() * sizeof(std::uint64_t) +
                        m_texts.capacity() * sizeof(TextId) + m_pool.capacity() * sizeof(QString);
    for (const QString& s : m_pool) {
        bytes += static_cast<std::size_t>(s.capacity()) * 2 + 32;
    }
    // A hash node holds a key, a value and bookkeeping.
    bytes += static_cast<std::size_t>(m_poolIndex.capacity()) * (sizeof(QString) + 16);
    return bytes;
}

void RecordTable::moveTo(int row) {
    // Out-of-range rows are ignored, and the current row stays as it is.
    if (row >= 0 && row < rowCount()) {
        setCurrent(row);
    }
}
