/*
 * Writes a sorting lot as CSV: one header line, then one line per sorted part with its part
 * number, row, primary and secondary readings, deviation and bin name. Texts are written as UTF-8
 * and quoted when needed. Numbers go through appendJsonNumber, and a missing secondary or
 * deviation leaves its field empty.
 */
#include "LotCsv.h"

#include "ReadingJson.h"
#include "SortingLot.h"

#include <QSaveFile>

namespace {

// A CSV field: quoted when it holds a comma, a quote or a line break.
void appendField(std::string& out, const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    // A field holding a comma, a quote or a line break is quoted, with inner quotes doubled: a"b
    // becomes "a""b".
    if (utf8.contains(',') || utf8.contains('"') || utf8.contains('\n') || utf8.contains('\r')) {
        out += '"';
        for (char c : utf8) {
            if (c == '"') {
                out += '"';
            }
            out += c;
        }
        out += '"';
    } else {
        out.append(utf8.constData(), static_cast<std::size_t>(utf8.size()));
    }
}

} // namespace

std::string lotCsvHeader() {
    return "part,row,mode,value,unit,secondary_mode,secondary,secondary_unit,deviation,bin\n";
}

void appendLotCsvLine(std::string& out, const SortingLot& lot, const SortedPart& part) {
    const CapturedPart& c = part.captured;
    out += std::to_string(part.part);
    out += ',';
    out += std::to_string(c.row);
    out += ',';
    appendField(out, c.mode);
    out += ',';
    appendJsonNumber(out, c.value);
    out += ',';
    appendField(out, c.unit);
    out += ',';
    appendField(out, c.secondaryMode);
    out += ',';
    if (c.secondary) {
        appendJsonNumber(out, *c.secondary);
    }
    out += ',';
    appendField(out, c.secondaryUnit);
    out += ',';
    if (part.deviation) {
        appendJsonNumber(out, *part.deviation);
    }
    out += ',';
    appendField(out, lot.binName(part.bin));
    out += '\n';
}

std::string lotCsv(const SortingLot& lot) {
    std::string out = lotCsvHeader();
    for (const SortedPart& part : lot.parts()) {
        appendLotCsvLine(out, lot, part);
    }
    return out;
}

bool writeLotCsv(const SortingLot& lot, const QString& fileName, QString* error) {
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the old file in place.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = file.errorString();
        return false;
    }
    const std::string csv = lotCsv(lot);
    file.write(csv.data(), static_cast<qint64>(csv.size()));
    if (!file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}
