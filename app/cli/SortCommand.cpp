// velor-cli sort: the parts in a record file, captured as the Bench window captures them,
// sorted into tolerance bins; the lot as text, JSON or CSV, and its report as PDF.
#include "SortCommand.h"

#include "LotCsv.h"
#include "LotReport.h"
#include "ReadingJson.h"
#include "SortFormat.h"
#include "SortOptions.h"
#include "SortingLot.h"

#include <QCommandLineParser>
#include <QDateTime>
#include <QCoreApplication>

#include <cstdio>
#include <memory>
#include <string>

namespace {

void printSortHelp() {
    std::fputs("usage: velor-cli sort FILE --nominal VALUE [options]\n"
               "Finds the parts in a record file and sorts them into tolerance bins. A part is\n"
               "a run of readings of one mode and unit between readings without a number (the\n"
               "meter shows OPEN between parts); it is captured once, when K readings in a row\n"
               "lie within ±B % of their mean, as their mean. It goes to the first bin whose\n"
               "limits hold its deviation from the nominal (limits inclusive); to AUX when its\n"
               "secondary value fails the secondary limit; to OUT otherwise.\n",
               stdout);
    std::fputs(sortOptionsHelp(), stdout);
    std::fputs("  --format text|json|csv   text: the parts and the bins as tab-separated tables\n"
               "                           (default); json: one object; csv: one line per part\n"
               "  --pdf LOT.pdf            also write the lot report (a summary page with the\n"
               "                           bins and a histogram, then the parts)\n"
               "  --help                   show this help\n"
               "Exit status: 0 done; 1 FILE cannot be read or LOT.pdf cannot be written;\n"
               "2 bad arguments or setup.\n",
               stdout);
}

// Writes one JSON object: nominal and unit, then bins, parts and stats, ended by a line end. The
// part, bin and stats writers are the ones SortingSink also uses.
void appendJson(std::string& out, const SortingLot& lot) {
    const SortSetup& s = lot.setup();
    out += "{\"nominal\": ";
    appendJsonNumber(out, s.nominal);
    out += ", \"unit\": ";
    appendJsonString(out, s.unit);
    out += ", ";
    appendBinsJson(out, lot);
    out += ", \"parts\": [";
    bool first = true;
    for (const SortedPart& p : lot.parts()) {
        // A comma goes before every part but the first.
        out += first ? "" : ", ";
        first = false;
        appendPartJson(out, lot, p);
    }
    out += "], \"stats\": ";
    appendLotStatsJson(out, lot);
    out += "}\n";
}

// Writes two tab-separated tables with a blank line between them. In the parts table the value has
// 6 significant digits, and the secondary is its mode and value with 4 significant digits, or "-"
// when there is none.
void appendText(std::string& out, const SortingLot& lot) {
    const auto utf8 = [](const QString& s) { return s.toUtf8().toStdString(); };
    out += "part\trow\tmode\tvalue\tsecondary\tdeviation\tbin\n";
    for (const SortedPart& p : lot.parts()) {
        const CapturedPart& c = p.captured;
        out += std::to_string(p.part) + '\t' + std::to_string(c.row) + '\t' + utf8(c.mode) + '\t' +
               utf8(formatQuantity(c.value, c.unit, 6)) + '\t' +
               (c.secondary ? utf8(c.secondaryMode + u' ' +
                                   formatQuantity(*c.secondary, c.secondaryUnit, 4))
                            : std::string("-")) +
               '\t' + utf8(formatDeviation(p.deviation)) + '\t' + utf8(lot.binName(p.bin)) + '\n';
    }
    out += "\nbin\tlow\thigh\tcount\n";
    for (int b = 0; b < lot.binCount(); ++b) {
        out += utf8(lot.binName(b));
        // Only bins before auxBin have percentage limits; the AUX and OUT rows leave low and high
        // empty.
        if (b < lot.auxBin()) {
            const ToleranceBin& bin = lot.setup().bins[static_cast<std::size_t>(b)];
            out += '\t' + utf8(QString::number(bin.low, 'g', 6)) + " %\t" +
                   utf8(QString::number(bin.high, 'g', 6)) + " %";
        } else {
            out += "\t\t";
        }
        out += '\t' + std::to_string(lot.count(b)) + '\n';
    }
    // Parts that never settled have no bin, so they get a row of their own after the bins.
    out += "unsettled\t\t\t" + std::to_string(lot.unsettled()) + '\n';
}

} // namespace

int runSortCommand(int argc, char** argv) {
    // Only the lot report paints (text needs the Gui application); no display is needed,
    // nor used if there is one.
    const std::unique_ptr<QCoreApplication> app = cliApplication(argc, argv, asksForPdf(argc, argv));
    QCoreApplication::setApplicationName(QStringLiteral("velor-cli"));
    QStringList args = QCoreApplication::arguments();
    // arguments() holds the program, then "sort"; removing the command leaves the program first,
    // where the parser expects it, and the options after it.
    args.removeAt(1); // the command
    QCommandLineParser parser;
    QList<QCommandLineOption> setupOptions;
    // name + 2 skips the leading "--" of each shared name, so "--nominal" is registered as
    // "nominal"; each takes a value.
    for (const char* name : sortOptionNames) {
        setupOptions.append(QCommandLineOption(QString::fromLatin1(name + 2), {},
                                               QStringLiteral("value")));
    }
    const QCommandLineOption format(QStringLiteral("format"), {}, QStringLiteral("form"),
                                    QStringLiteral("text"));
    const QCommandLineOption pdf(QStringLiteral("pdf"), {}, QStringLiteral("file"));
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    parser.addOptions(setupOptions);
    parser.addOption(format);
    parser.addOption(pdf);
    parser.addOption(help);
    parser.addPositionalArgument(QStringLiteral("file"), {});
    if (!parser.parse(args)) {
        std::fprintf(stderr, "velor-cli: %s (see velor-cli sort --help)\n",
                     qPrintable(parser.errorText()));
        return 2;
    }
    if (parser.isSet(help)) {
        printSortHelp();
        return 0;
    }
    // Exactly one positional argument: the record file.
    if (parser.positionalArguments().size() != 1) {
        std::fputs("velor-cli: sort takes one FILE (see velor-cli sort --help)\n", stderr);
        return 2;
    }
    const QString form = parser.value(format);
    if (form != u"text" && form != u"json" && form != u"csv") {
        std::fputs("velor-cli: --format is text, json or csv\n", stderr);
        return 2;
    }
    SortSetupTexts texts;
    // The "--" goes back on each name because takeSortOption matches the full spelling, such as
    // "--nominal".
    for (const QCommandLineOption& option : setupOptions) {
        if (parser.isSet(option)) {
            takeSortOption(QStringLiteral("--") + option.names().front(), parser.value(option), &texts);
        }
    }
    // Only --nominal is required; the other setup texts may stay empty.
    if (texts.nominal.isEmpty()) {
        std::fputs("velor-cli: sort needs --nominal, such as --nominal 100nF\n", stderr);
        return 2;
    }
    QString error;
    std::optional<SortSetup> setup = parseSortSetup(texts, &error);
    if (!setup) {
        std::fprintf(stderr, "velor-cli: %s\n", qPrintable(error));
        return 2;
    }
    // An empty --pdf value is rejected before the file is read, so a slow read cannot end in a
    // useless error.
    if (parser.isSet(pdf) && parser.value(pdf).isEmpty()) {
        std::fputs("velor-cli: --pdf needs a file name\n", stderr);
        return 2;
    }

    SortingLot lot(std::move(*setup));
    // Rows stream into the lot one at a time; when the reader starts the file again, reset empties
    // the lot so no row counts twice. A failed read returns its status (1) before any output.
    if (const int status = streamRecordFileForCli(
            parser.positionalArguments().front(), [&](const ReadRow& row) { lot.add(row); },
            [&] { lot.reset(); })) {
        return status;
    }
    std::string out;
    if (form == u"json") {
        appendJson(out, lot);
    } else if (form == u"csv") {
        out = lotCsv(lot);
    } else {
        appendText(out, lot);
    }
    // The lot goes to standard output before the PDF is made; a write error seen at the flush
    // gives status 1.
    std::fwrite(out.data(), 1, out.size(), stdout);
    if (std::fflush(stdout) != 0) {
        return 1;
    }
    // The PDF comes last, so when it cannot be written the printed lot stands and the status is 1.
    if (parser.isSet(pdf)) {
        const ReportExportResult written =
            exportLotReportPdf(lot, QDateTime::currentDateTime(), parser.value(pdf));
        if (!written.ok) {
            std::fprintf(stderr, "velor-cli: cannot write %s: %s\n", qPrintable(parser.value(pdf)),
                         qPrintable(written.error));
            return 1;
        }
    }
    return 0;
}
