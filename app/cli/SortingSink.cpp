#include "SortingSink.h"

#include "ReadingJson.h"

#include <string>

SortingSink::SortingSink(SortSetup setup, std::FILE* out) : m_lot(std::move(setup)), m_out(out) {}

void SortingSink::row(const RecordedRow& row) {
    const RecordRowTexts& t = *row.texts;
    const SortRow sortRow{row.seq, t.aMMode, t.aMValue, t.aMUnit, t.aSMode, t.aSValue, t.aSUnit};
    const SortedPart* part = m_lot.addRow(sortRow);
    if (!part) {
        return;
    }
    const CapturedPart& c = part->captured;
    std::string line = "PART\t" + std::to_string(part->part) + '\t' + std::to_string(c.row) + '\t';
    appendJsonNumber(line, c.value);
    line += '\t';
    line += c.unit.toStdString();
    line += '\t';
    if (c.secondary) {
        appendJsonNumber(line, *c.secondary);
    }
    line += '\t';
    if (part->deviation) {
        appendJsonNumber(line, *part->deviation);
    }
    line += '\t';
    line += m_lot.binName(part->bin).toStdString();
    line += '\n';
    // The rows go to the same stream, so the part line follows the row that completed it.
    std::fputs(line.c_str(), m_out);
    std::fflush(m_out);
}

int SortingSink::finish() {
    std::string out;
    for (int b = 0; b < m_lot.binCount(); ++b) {
        out += "BIN\t" + m_lot.binName(b).toStdString() + '\t' + std::to_string(m_lot.count(b)) + '\n';
    }
    out += "UNSETTLED\t" + std::to_string(m_lot.unsettled()) + '\n';
    std::fputs(out.c_str(), m_out);
    std::fflush(m_out);
    return 0;
}
