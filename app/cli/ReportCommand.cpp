#include "ReportCommand.h"

#include "RecordFileReader.h"
#include "RecordReport.h"
#include "RecordReportPainter.h"
#include "RecordTable.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLocale>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Copies the file to standard output; false (after the message) when a write fails.
bool copyToStandardOutput(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "velor-cli: cannot read %s: %s\n", qPrintable(path),
                     qPrintable(file.errorString()));
        return false;
    }
    QFile out;
    if (!out.open(stdout, QIODevice::WriteOnly) || out.write(file.readAll()) != file.size() ||
        !out.flush()) {
        std::fprintf(stderr, "velor-cli: cannot write the PDF to standard output: %s\n",
                     qPrintable(out.errorString()));
        return false;
    }
    return true;
}

// Without XDG_RUNTIME_DIR (cron, ssh, a system service) Qt's platform plugin warns and
// falls back to a folder of its own; a private one made here keeps it quiet.
class RuntimeFolder {
public:
    RuntimeFolder() {
        if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") && m_dir.isValid()) {
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_dir.path()));
        }
    }

private:
    QTemporaryDir m_dir{QDir::tempPath() + QStringLiteral("/velor-cli-runtime-XXXXXX")};
};

// One line on why FILE gave no report.
QString reportLoadFailure(const QString& input, const RecordLoadResult& loaded,
                          const RecordTable& table) {
    using Outcome = RecordLoadResult::Outcome;
    switch (loaded.outcome) {
    case Outcome::NotRegular:
        return QStringLiteral("cannot read %1: not a regular file (only a regular file can be "
                              "opened, not a folder, pipe or device)")
            .arg(input);
    case Outcome::Changed:
        return QStringLiteral("cannot read %1: it changed while it was read").arg(input);
    case Outcome::CannotOpen:
    case Outcome::ReadError:
        return QStringLiteral("cannot read %1: %2").arg(input, loaded.reason);
    default:
        return QStringLiteral("%1 is not a readable record file (failed after %2 rows)")
            .arg(input)
            .arg(table.rowCount());
    }
}

} // namespace

std::unique_ptr<CommandLine> reportCommandLine() {
    auto line = std::make_unique<CommandLine>(
        QStringLiteral("velor-cli"), QStringLiteral("report"),
        QStringLiteral("[OPTION]... FILE --pdf OUT.pdf"),
        QStringLiteral(
            "Writes the printed record report of a record file (\".xml\" the XML data\n"
            "packet, any other name tab-separated text, as the program saves them) as a\n"
            "PDF file: A4, the title with today's date and time, 41 rows on the first\n"
            "page and 44 on every further one. OUT.pdf is replaced only once it is\n"
            "complete. Needs no display."));
    line->addOption(QCommandLineOption(
        QStringLiteral("pdf"), QStringLiteral("the PDF file to write; - is standard output"),
        QStringLiteral("OUT.pdf")));
    line->setMaxPositionals(1);
    line->addSection(QStringLiteral("Exit status"),
                     QStringLiteral("0 when written; 1 when FILE cannot be read as a record file "
                                    "or OUT.pdf\ncannot be written; 2 for bad arguments.\n"));
    return line;
}

int runReportCommand(int argc, char** argv) {
    QStringList args;
    for (int i = 2; i < argc; ++i) { // after the program and the command
        args << QString::fromLocal8Bit(argv[i]);
    }
    const std::unique_ptr<CommandLine> command = reportCommandLine();
    if (const std::optional<int> code = command->parse(args)) {
        return *code;
    }
    const QString input = command->positionalArguments().value(0);
    QString output = command->value(QStringLiteral("pdf"));
    if (input.isEmpty() || output.isEmpty()) {
        return command->usageError(QStringLiteral("report needs FILE and --pdf OUT.pdf"));
    }
    // No display is needed, nor used if there is one.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const RuntimeFolder runtimeFolder;
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("velor-cli"));
    // "-": written whole to a scratch file first, then to standard output.
    QTemporaryDir scratch;
    const bool toStandardOutput = output == u"-";
    const QString pdfPath =
        toStandardOutput ? scratch.filePath(QStringLiteral("report.pdf")) : output;

    // Read through the safe reader alone: a FIFO, a device or a folder is refused before
    // any open that could block, as the window refuses it.
    RecordTable table;
    const RecordLoadResult loaded = readRecordFile(input, &table);
    if (!loaded.ok()) {
        std::fprintf(stderr, "velor-cli: %s\n",
                     qPrintable(reportLoadFailure(input, loaded, table)));
        return 1;
    }

    const RecordReport report(table, QLocale::system(), QDateTime::currentDateTime());
    const ReportExportResult written = exportRecordReportPdf(report, pdfPath);
    if (written.ok && toStandardOutput) {
        if (!copyToStandardOutput(pdfPath)) {
            return 1;
        }
        output = QStringLiteral("standard output");
    }
    if (!written.ok) {
        std::fprintf(stderr, "velor-cli: cannot write %s: %s\n", qPrintable(output),
                     qPrintable(written.error));
        return 1;
    }
    const int rows = table.rowCount();
    const int pages = report.pageCount();
    std::fprintf(stderr, "velor-cli: %d %s on %d %s written to %s\n", rows,
                 rows == 1 ? "row" : "rows", pages, pages == 1 ? "page" : "pages",
                 qPrintable(output));
    return 0;
}
