#include "CliRowFormat.h"

#include "BaseUnit.h"
#include "ReadingJson.h"
#include "RecordClock.h"

#include <QByteArray>

#include <array>
#include <charconv>

namespace {

qint64 floorDiv(qint64 a, qint64 b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

// A value text with its decimal separator as ".".
QString pointDecimal(const QString& text, QChar separator) {
    if (separator == u'.' || !text.contains(separator)) {
        return text;
    }
    QString copy = text;
    copy.replace(separator, u'.');
    return copy;
}

// Room for one field written by writeCsvField: UTF-8 takes at most three bytes a
// character, a doubled quote two, and the field's own quotes.
std::size_t csvFieldRoom(const QString& text) {
    return 3 * static_cast<std::size_t>(text.size()) + 2;
}

// The ASCII characters a CSV field holds as they are: all but the comma, the quote and
// the line breaks.
constexpr std::array<bool, 128> csvPlain = [] {
    std::array<bool, 128> plain{};
    for (std::size_t c = 0; c < plain.size(); ++c) {
        plain[c] = c != ',' && c != '"' && c != '\r' && c != '\n';
    }
    return plain;
}();

// writeCsvField for a field that holds more than plain ASCII: θ, a quote, a comma.
char* writeQuotedCsvField(char* out, QStringView text, char16_t decimalSeparator) {
    QString copy;
    if (decimalSeparator != u'.' && text.contains(QChar(decimalSeparator))) {
        copy = text.toString();
        copy.replace(QChar(decimalSeparator), u'.');
        text = copy;
    }
    bool quote = false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        quote = quote || u == u',' || u == u'"' || u == u'\r' || u == u'\n';
    }
    if (!quote) {
        return writeUtf8(out, text);
    }
    *out++ = '"';
    for (const char ch : text.toUtf8()) {
        if (ch == '"') {
            *out++ = '"';
        }
        *out++ = ch;
    }
    *out++ = '"';
    return out;
}

// One CSV field: as it is when it holds no comma, quote or line break, else quoted with
// its quotes doubled. UTF-8. A decimal separator other than "." (value fields) becomes ".".
char* writeCsvField(char* out, QStringView text, char16_t decimalSeparator = u'.') {
    const qsizetype n = text.size();
    const QChar* t = text.data();
    for (qsizetype i = 0; i < n; ++i) {
        char16_t u = t[i].unicode();
        u = u == decimalSeparator ? u'.' : u;
        if (u >= 0x80 || !csvPlain[u]) {
            return writeQuotedCsvField(out, text, decimalSeparator);
        }
        out[i] = static_cast<char>(u);
    }
    return out + n;
}

// The base-unit number and its unit: two fields, both empty when the text is no number.
// At most baseNumberRoom + 8 bytes.
char* writeBaseValue(char* out, QStringView value, const QString& unit) {
    *out++ = ',';
    int exponent = 0;
    const char* base = baseUnitName(unit, &exponent);
    char* const number = base != nullptr ? writeBaseNumber(out, value, exponent) : nullptr;
    if (number == nullptr) {
        *out++ = ',';
        return out;
    }
    out = number;
    *out++ = ',';
    while (*base != 0) {
        *out++ = *base++;
    }
    return out;
}

// Makes room for at most `room` bytes at the end of out, lets write fill it from the
// given pointer, and keeps what it wrote.
template <class Write>
void appendWritten(std::string* out, std::size_t room, Write write) {
    const std::size_t start = out->size();
    out->resize(start + room);
    char* const end = write(out->data() + start);
    out->resize(static_cast<std::size_t>(end - out->data()));
}

} // namespace

std::optional<CliRowFormat> cliRowFormatNamed(const QString& name) {
    if (name == u"tsv") {
        return CliRowFormat::Tsv;
    }
    if (name == u"csv") {
        return CliRowFormat::Csv;
    }
    if (name == u"jsonl") {
        return CliRowFormat::Jsonl;
    }
    return std::nullopt;
}

std::optional<CliFileForm> cliFileFormOf(const QString& fileName) {
    const qsizetype slash = fileName.lastIndexOf(u'/');
    const qsizetype dot = fileName.lastIndexOf(u'.');
    if (dot < 0 || dot < slash) {
        return std::nullopt;
    }
    const QString extension = fileName.mid(dot).toLower();
    if (extension == u".txt" || extension == u".xls") {
        return CliFileForm::RecordText;
    }
    if (extension == u".xml") {
        return CliFileForm::RecordXml;
    }
    if (extension == u".csv") {
        return CliFileForm::Csv;
    }
    if (extension == u".jsonl") {
        return CliFileForm::Jsonl;
    }
    return std::nullopt;
}

QString cliFileFormList() {
    return QStringLiteral(".txt, .xls, .xml, .csv or .jsonl");
}

void appendCsvHeader(std::string* out) {
    out->append("NO,Time,MMode,MValue,MUnit,SMode,SValue,SUnit,Freq,"
                "MBaseValue,MBaseUnit,SBaseValue,SBaseUnit\r\n");
}

void appendCsvRow(std::string* out, const CliRowStamp& stamp, const RecordRowTexts& row,
                  QChar decimalSeparator) {
    const QString* fields[] = {&row.aMMode,  &row.aMValue, &row.aMUnit, &row.aSMode,
                               &row.aSValue, &row.aSUnit,  &row.aFreq};
    std::size_t room = 64 + isoLocalTimeRoom + 2 * (baseNumberRoom + 8);
    for (const QString* field : fields) {
        room += csvFieldRoom(*field);
    }
    const char16_t separator = decimalSeparator.unicode();
    // The base-unit numbers read "," and "." alike; another separator is turned first.
    const bool turn = separator != u'.' && separator != u',';
    appendWritten(out, room, [&](char* p) {
        p = std::to_chars(p, p + 24, stamp.seq).ptr;
        *p++ = ',';
        p = writeIsoLocalTime(p, stamp.utcMSecs, stamp.offsetSeconds);
        for (const QString* field : fields) {
            *p++ = ',';
            const bool value = field == &row.aMValue || field == &row.aSValue;
            p = writeCsvField(p, *field, value ? separator : u'.');
        }
        if (turn) {
            p = writeBaseValue(p, pointDecimal(row.aMValue, decimalSeparator), row.aMUnit);
            p = writeBaseValue(p, pointDecimal(row.aSValue, decimalSeparator), row.aSUnit);
        } else {
            p = writeBaseValue(p, row.aMValue, row.aMUnit);
            p = writeBaseValue(p, row.aSValue, row.aSUnit);
        }
        *p++ = '\r';
        *p++ = '\n';
        return p;
    });
}

void appendJsonLine(std::string* out, const CliRowStamp& stamp, const RecordRowTexts& row,
                    bool hold, QChar decimalSeparator) {
    ReadingJsonInput input;
    input.seq = stamp.seq;
    input.utcMSecs = stamp.utcMSecs;
    input.offsetSeconds = stamp.offsetSeconds;
    input.hold = hold;
    input.row = &row;
    input.decimalSeparator = decimalSeparator;
    appendReadingJson(*out, input);
    out->push_back('\n');
}

int ZoneOffsetCache::offsetAt(qint64 utcMSecs) {
    const qint64 minute = floorDiv(utcMSecs, 60000);
    if (!m_valid || minute != m_minute) {
        m_offset = RecordClock::systemZoneOffset(minute * 60);
        m_minute = minute;
        m_valid = true;
    }
    return m_offset;
}
