/*
 * Sorts rows while they are recorded and prints each part as soon as it is captured, then the bins
 * at the end. row() turns a recorded row's texts into a SortRow and adds it to the lot. When the
 * lot returns a captured part, row() writes that part as one line in the chosen form (JSON, CSV or
 * tab-separated text) and flushes it. finish() is called after the last row; it writes the closing
 * summary, writes the PDF report when a file was named, and returns the exit status.
 */
#include "SortingSink.h"

#include "LotCsv.h"
#include "LotReport.h"
#include "ReadingJson.h"
#include "SortOptions.h"

#include <QDateTime>

#include <string>

SortingSink::SortingSink(SortSetup setup, std::FILE* out, Form form, const QString& reportFile)
    : m_lot(std::move(setup)), m_out(out), m_form(form), m_reportFile(reportFile) {}

// Each piece of text is flushed at once, so a reader of a pipe sees a part as soon as it is
// captured.
void SortingSink::print(const std::string& text) {
    // The rows go to the same stream, so a part's line follows the row that completed it.
    std::fputs(text.c_str(), m_out);
    std::fflush(m_out);
}

// addRow returns null until a run of readings settles into a part, so most rows print nothing.
void SortingSink::row(const RecordedRow& row) {
    const RecordRowTexts& t = *row.texts;
    const SortRow sortRow{row.seq, t.aMMode, t.aMValue, t.aMUnit, t.aSMode, t.aSValue, t.aSUnit};
    const SortedPart* part = m_lot.addRow(sortRow);
    if (!part) {
        return;
    }
    std::string line;
    if (m_form == Form::Json) {
        appendPartJson(line, m_lot, *part);
        line += '\n';
    } else if (m_form == Form::Csv) {
        // m_headed makes the CSV header come once, just before the first part's line.
        if (!m_headed) {
            line = lotCsvHeader();
            m_headed = true;
        }
        appendLotCsvLine(line, m_lot, *part);
    } else {
        const CapturedPart& c = part->captured;
        // Tab-separated fields are PART, part number, row, value, unit, secondary, deviation and
        // bin; a missing secondary or deviation leaves its field empty.
        line = "PART\t" + std::to_string(part->part) + '\t' + std::to_string(c.row) + '\t';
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
    }
    print(line);
}

// In JSON only the bins object closes the stream, after the per-part objects; text gives a BIN
// line per bin and an UNSETTLED line.
int SortingSink::finish() {
    std::string out;
    if (m_form == Form::Json) {
        out = "{";
        appendBinsJson(out, m_lot);
        out += "}\n";
    } else if (m_form == Form::Csv) {
        // A lot without parts is still a CSV file with its header.
        out = m_headed ? std::string() : lotCsvHeader();
        m_headed = true;
    } else {
        for (int b = 0; b < m_lot.binCount(); ++b) {
            out += "BIN\t" + m_lot.binName(b).toStdString() + '\t' +
                   std::to_string(m_lot.count(b)) + '\n';
        }
        out += "UNSETTLED\t" + std::to_string(m_lot.unsettled()) + '\n';
    }
    print(out);
    // Without a report file the summary is the whole result and the status is 0.
    if (m_reportFile.isEmpty()) {
        return 0;
    }
    const ReportExportResult written =
        exportLotReportPdf(m_lot, QDateTime::currentDateTime(), m_reportFile);
    if (!written.ok) {
        std::fprintf(stderr, "velor-cli: cannot write %s: %s\n", qPrintable(m_reportFile),
                     qPrintable(written.error));
        return 1;
    }
    return 0;
}
