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

// One CSV field: as it is when it holds no comma, quote or line break, else quoted with
// its quotes doubled. UTF-8. A decimal separator other than "." (value fields) becomes
// ".". One pass over plain ASCII, the usual case.
void appendCsvField(std::string* out, QStringView text, QChar decimalSeparator = u'.') {
    const qsizetype n = text.size();
    std::array<char, 32> plain{};
    const char16_t separator = decimalSeparator.unicode();
    for (qsizetype i = 0; i < n; ++i) {
        char16_t u = text[i].unicode();
        if (u == separator) {
            u = u'.';
        }
        if (n > qsizetype(plain.size()) || u >= 0x80 || u == u',' || u == u'"' || u == u'\r' ||
            u == u'\n') {
            QString copy = text.toString();
            copy.replace(decimalSeparator, u'.');
            const QByteArray utf8 = copy.toUtf8();
            const bool quote = utf8.contains(',') || utf8.contains('"') || utf8.contains('\r') ||
                               utf8.contains('\n');
            if (!quote) {
                out->append(utf8.constData(), static_cast<std::size_t>(utf8.size()));
                return;
            }
            out->push_back('"');
            for (const char ch : utf8) {
                if (ch == '"') {
                    out->push_back('"');
                }
                out->push_back(ch);
            }
            out->push_back('"');
            return;
        }
        plain[static_cast<std::size_t>(i)] = static_cast<char>(u);
    }
    out->append(plain.data(), static_cast<std::size_t>(n));
}

// The base-unit number and its unit: two fields, both empty when the text is no number.
void appendBaseValue(std::string* out, const QString& value, const QString& unit) {
    out->push_back(',');
    if (appendBaseUnitNumber(*out, value, unit)) {
        out->push_back(',');
        const std::optional<BaseUnitScale> scale = baseUnitScale(unit);
        appendCsvField(out, scale->unit);
    } else {
        out->push_back(',');
    }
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
    std::array<char, 24> number{};
    out->append(number.data(), std::to_chars(number.begin(), number.end(), stamp.seq).ptr);
    out->push_back(',');
    appendIsoLocalTime(*out, stamp.utcMSecs, stamp.offsetSeconds);
    const QString* fields[] = {&row.aMMode,  &row.aMValue, &row.aMUnit, &row.aSMode,
                               &row.aSValue, &row.aSUnit,  &row.aFreq};
    for (const QString* field : fields) {
        out->push_back(',');
        const bool value = field == &row.aMValue || field == &row.aSValue;
        appendCsvField(out, *field, value ? decimalSeparator : QChar(u'.'));
    }
    // The base-unit numbers read "," and "." alike; another separator is turned first.
    if (decimalSeparator == u'.' || decimalSeparator == u',') {
        appendBaseValue(out, row.aMValue, row.aMUnit);
        appendBaseValue(out, row.aSValue, row.aSUnit);
    } else {
        appendBaseValue(out, pointDecimal(row.aMValue, decimalSeparator), row.aMUnit);
        appendBaseValue(out, pointDecimal(row.aSValue, decimalSeparator), row.aSUnit);
    }
    out->append("\r\n");
}

void appendJsonLine(std::string* out, const CliRowStamp& stamp, const RecordRowTexts& row,
                    bool hold, QChar decimalSeparator) {
    ReadingJsonInput input;
    input.seq = stamp.seq;
    input.utcMSecs = stamp.utcMSecs;
    input.offsetSeconds = stamp.offsetSeconds;
    input.hold = hold;
    if (decimalSeparator == u'.' ||
        (!row.aMValue.contains(decimalSeparator) && !row.aSValue.contains(decimalSeparator))) {
        input.row = &row;
        appendReadingJson(*out, input);
    } else {
        RecordRowTexts copy = row;
        copy.aMValue = pointDecimal(row.aMValue, decimalSeparator);
        copy.aSValue = pointDecimal(row.aSValue, decimalSeparator);
        input.row = &copy;
        appendReadingJson(*out, input);
    }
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
