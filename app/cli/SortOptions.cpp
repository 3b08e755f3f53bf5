/*
 * Shared plumbing of the sort and record commands. It recognizes the sorting options and collects
 * their values as SortSetupTexts for parsing elsewhere. It reads a record file, reporting a
 * failure as one line on standard error, and can also stream the file's decoded rows. It writes
 * statistics, lot figures, parts and bins as JSON fragments that callers put together, and picks
 * the application object a command needs.
 */
#include "SortOptions.h"

#include "ReadingJson.h"
#include "ReadingStatistics.h"
#include "RecordFileReader.h"
#include "RecordRowSink.h"
#include "RowReader.h"
#include "SortingLot.h"

#include <QFileInfo>
#include <QGuiApplication>

#include <cstdio>
#include <cstring>

// Names must match exactly, so a joined form like "--nominal=100nF" is not recognized here; the
// value comes as the next argument.
bool isSortOption(const QString& arg) {
    for (const char* name : sortOptionNames) {
        if (arg == QLatin1String(name)) {
            return true;
        }
    }
    return false;
}

// An unknown name is ignored; a repeated option keeps its last value.
void takeSortOption(const QString& arg, const QString& value, SortSetupTexts* texts) {
    if (arg == u"--nominal") {
        texts->nominal = value;
    } else if (arg == u"--tolerance") {
        texts->tolerances = value;
    } else if (arg == u"--secondary-max") {
        texts->secondaryMax = value;
    } else if (arg == u"--secondary-min") {
        texts->secondaryMin = value;
    } else if (arg == u"--settle") {
        texts->settle = value;
    } else if (arg == u"--band") {
        texts->band = value;
    }
}

const char* sortOptionsHelp() {
    return "  --nominal VALUE          the nominal with its unit: 100nF, 4.7mH, 220Ohm, 1kOhm\n"
           "                           (prefixes p n u m k M)\n"
           "  --tolerance LIST         tolerance bins in percent, tightest first, each\n"
           "                           symmetric (1) or asymmetric (-20:+80); default 1,2,5\n"
           "  --secondary-max X        a part whose secondary value (D, ESR, …) is above X\n"
           "                           goes to AUX\n"
           "  --secondary-min X        … below X (Q min; with --secondary-max a θ range)\n"
           "  --settle K               readings that must agree to capture a part (default 3)\n"
           "  --band B                 … within ±B % of their mean (default 0.5)\n";
}

// The existence check comes first so a missing file gets a plain "no such file". A damaged file
// reports how many rows the sink took before the damage.
int readRecordFileForCli(const QString& fileName, RecordRowSink* sink) {
    const QFileInfo info(fileName);
    if (!info.exists()) {
        std::fprintf(stderr, "velor-cli: cannot read %s: no such file\n", qPrintable(fileName));
        return 1;
    }
    const RecordLoadResult result = readRecordFile(fileName, sink);
    if (result.ok()) {
        return 0;
    }
    QString why;
    switch (result.outcome) {
    case RecordLoadResult::Outcome::Damaged:
        why = QStringLiteral("not a record file, or damaged after row %1").arg(sink->rowCount());
        break;
    case RecordLoadResult::Outcome::NotRegular:
        why = QStringLiteral("not a regular file");
        break;
    default:
        // Outcomes other than these two use the reader's reason, or a generic one when it gave
        // none.
        why = result.reason.isEmpty() ? QStringLiteral("cannot be read") : result.reason;
        break;
    }
    std::fprintf(stderr, "velor-cli: %s: %s\n", qPrintable(fileName), qPrintable(why));
    return 1;
}

// The row callback needs the stream's pool, so it reads it through rows, which is set right after
// construction. The callback runs only inside readRecordFileForCli, by which time rows points at
// the stream.
int streamRecordFileForCli(const QString& fileName,
                           const std::function<void(const ReadRow& row)>& addRow,
                           const std::function<void()>& startOver) {
    RowReader reader;
    RecordRowStream* rows = nullptr;
    RecordRowStream stream(
        [&](const RecordTable::EncodedRow& row) { addRow(reader.read(rows->pool(), row)); },
        startOver);
    rows = &stream;
    return readRecordFileForCli(fileName, &stream);
}

// Writes one object per group of display, mode and unit, with its count, min, max, mean and stdev.
void appendStatisticsJson(std::string& out, const ReadingStatistics& stats) {
    out += "{\"rows\": ";
    out += std::to_string(stats.rows());
    out += ", \"groups\": [";
    bool first = true;
    for (const ReadingStatistics::Group& g : stats.groups()) {
        out += first ? "" : ", ";
        first = false;
        out += "{\"display\": \"";
        out += displayName(g.display);
        out += "\", \"mode\": ";
        appendJsonString(out, g.mode);
        out += ", \"unit\": ";
        appendJsonString(out, g.unit);
        out += ", \"count\": ";
        out += std::to_string(g.stats.count());
        out += ", \"min\": ";
        appendJsonNumber(out, g.stats.min());
        out += ", \"max\": ";
        appendJsonNumber(out, g.stats.max());
        out += ", \"mean\": ";
        appendJsonNumber(out, g.stats.mean());
        out += ", \"stdev\": ";
        appendJsonNumber(out, g.stats.stdev());
        out += '}';
    }
    out += "]}";
}

namespace {

// A missing value is written as JSON null.
void appendOptional(std::string& out, std::optional<double> v) {
    if (v) {
        appendJsonNumber(out, *v);
    } else {
        out += "null";
    }
}

} // namespace

// With no captured values every statistic is null, not read from empty stats; count still says 0.
// cp and cpk are null whenever the lot gives none.
void appendLotStatsJson(std::string& out, const SortingLot& lot) {
    const RunningStats& v = lot.valueStats();
    const RunningStats& d = lot.deviationStats();
    const bool any = v.count() > 0;
    out += "{\"count\": ";
    out += std::to_string(v.count());
    out += ", \"min\": ";
    appendOptional(out, any ? std::optional<double>(v.min()) : std::nullopt);
    out += ", \"max\": ";
    appendOptional(out, any ? std::optional<double>(v.max()) : std::nullopt);
    out += ", \"mean\": ";
    appendOptional(out, any ? std::optional<double>(v.mean()) : std::nullopt);
    out += ", \"stdev\": ";
    appendOptional(out, any ? std::optional<double>(v.stdev()) : std::nullopt);
    out += ", \"mean_deviation\": ";
    appendOptional(out, any ? std::optional<double>(d.mean()) : std::nullopt);
    out += ", \"stdev_deviation\": ";
    appendOptional(out, any ? std::optional<double>(d.stdev()) : std::nullopt);
    out += ", \"cp\": ";
    appendOptional(out, lot.cp());
    out += ", \"cpk\": ";
    appendOptional(out, lot.cpk());
    out += '}';
}

void appendPartJson(std::string& out, const SortingLot& lot, const SortedPart& part) {
    out += "{\"part\": ";
    out += std::to_string(part.part);
    out += ", \"row\": ";
    out += std::to_string(part.captured.row);
    out += ", \"value\": ";
    appendJsonNumber(out, part.captured.value);
    out += ", \"secondary\": ";
    appendOptional(out, part.captured.secondary);
    out += ", \"deviation\": ";
    appendOptional(out, part.deviation);
    out += ", \"bin\": ";
    appendJsonString(out, lot.binName(part.bin));
    out += '}';
}

void appendBinsJson(std::string& out, const SortingLot& lot) {
    const SortSetup& s = lot.setup();
    out += "\"bins\": [";
    for (int b = 0; b < lot.binCount(); ++b) {
        // A comma goes before every bin but the first; only bins before auxBin carry low and high.
        out += b ? ", " : "";
        out += "{\"name\": ";
        appendJsonString(out, lot.binName(b));
        if (b < lot.auxBin()) {
            out += ", \"low\": ";
            appendJsonNumber(out, s.bins[static_cast<std::size_t>(b)].low);
            out += ", \"high\": ";
            appendJsonNumber(out, s.bins[static_cast<std::size_t>(b)].high);
        }
        out += ", \"count\": ";
        out += std::to_string(lot.count(b));
        out += '}';
    }
    out += "], \"unsettled\": ";
    out += std::to_string(lot.unsettled());
}

// Scans the raw arguments from index 2, after the program and the command, before Qt parses them.
// It matches by prefix, so "--pdf=out.pdf" counts too.
bool asksForPdf(int argc, char** argv) {
    for (int i = 2; i < argc; ++i) {
        if (std::strncmp(argv[i], "--pdf", 5) == 0) {
            return true;
        }
    }
    return false;
}

// Painting sets the offscreen platform before the QGuiApplication exists, so no display is needed.
// argc is taken by reference because Qt keeps using it.
std::unique_ptr<QCoreApplication> cliApplication(int& argc, char** argv, bool painting) {
    if (painting) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return std::make_unique<QGuiApplication>(argc, argv);
    }
    return std::make_unique<QCoreApplication>(argc, argv);
}
