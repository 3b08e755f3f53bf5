// The three programs' command lines as users of GNU tools expect them: --help and
// --version (the window's without a display), --opt=value and short forms, and bad
// arguments refused with one line and status 2. Without XDG_RUNTIME_DIR nothing but the
// programs' own lines reaches standard error.
#include "CliProcess.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString cli = QStringLiteral(VELOR_CLI);
const QString window = QStringLiteral(VELOR_WINDOW);
const QString demo = QStringLiteral(VELOR_DEMO);

struct Program {
    QString path;
    QString name;
};

// Each program's path and the name it must print in usage, version and error lines.
const Program programs[] = {{cli, "velor-cli"}, {window, "velor"}, {demo, "velor-demo"}};

} // namespace

TEST(CliOptions, HelpAndVersionOfEveryProgramWithoutADisplay) {
    for (const Program& p : programs) {
        for (const char* option : {"--help", "-h"}) {
            // withoutDisplay also covers velor, the window program, whose --help must work without
            // a display.
            const ProgramRun r = runProgram(p.path, {option}, withoutDisplay());
            EXPECT_EQ(r.exitCode, 0)
                << p.name.toStdString() << ' ' << option << r.err.toStdString();
            EXPECT_TRUE(r.out.startsWith("Usage: " + p.name.toUtf8() + ' ')) << r.out.toStdString();
            EXPECT_TRUE(r.out.contains("  -V, --version")) << r.out.toStdString();
            EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
        }
        for (const char* option : {"--version", "-V"}) {
            const ProgramRun r = runProgram(p.path, {option}, withoutDisplay());
            EXPECT_EQ(r.exitCode, 0) << p.name.toStdString() << ' ' << option;
            // The version's first line must be the name followed by " 1.00", with the licence text
            // further on.
            EXPECT_EQ(r.outLines().value(0), p.name + QStringLiteral(" 1.00"));
            EXPECT_TRUE(r.out.contains("GPL version 3 or later"));
            EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
        }
    }
}

TEST(CliOptions, EveryCommandHasHelpWithOneOptionALine) {
    for (const char* command : {"list", "record", "decode", "simulate", "report"}) {
        const ProgramRun r = runProgram(cli, {command, "--help"});
        ASSERT_EQ(r.exitCode, 0) << command;
        EXPECT_TRUE(r.out.startsWith(QByteArray("Usage: velor-cli ") + command)) << command;
        // An option line names one option (its short and long form) and then describes it.
        const QRegularExpression optionStart(QStringLiteral("^  (-\\w, |    )--[a-z-]+"));
        int options = 0;
        for (const QString& line : r.outLines()) {
            if (optionStart.match(line).hasMatch()) {
                ++options;
                // Counting "--" plus a letter at the line start or after white space catches a
                // second option run into the same line. Every line must also fit in 79 characters,
                // and each command must show at least three options.
                EXPECT_EQ(line.count(QRegularExpression(QStringLiteral("(^|\\s)--[a-z]"))), 1)
                    << command << ": " << line.toStdString();
            }
            EXPECT_LE(line.size(), 79) << command << ": " << line.toStdString();
        }
        EXPECT_GE(options, 3) << command;
    }
    // record's port and library options, which once ran into one line (a list's contains()
    // matches whole lines).
    const ProgramRun record = runProgram(cli, {"record", "--help"});
    const QStringList lines = record.outLines();
    EXPECT_TRUE(lines.contains(QRegularExpression(QStringLiteral("  -p, --port=NAME +record .*"))));
    EXPECT_TRUE(lines.contains(QRegularExpression(QStringLiteral("      --library=PATH +HID.*"))));
    EXPECT_TRUE(lines.contains(
        QRegularExpression(QStringLiteral("  -d, --device=SERIAL\\|PATH +record .*"))));
}

TEST(CliOptions, ValuesAfterEqualsSignsSpacesAndShortForms) {
    // All four spellings of the frame limit must give exactly two rows.
    for (const QStringList& limit : {QStringList{"--frames=2"}, QStringList{"--frames", "2"},
                                     QStringList{"-n", "2"}, QStringList{"-n2"}}) {
        const ProgramRun r =
            runProgram(cli, QStringList{"record", "--sim", "--decimal-separator=."} + limit);
        EXPECT_EQ(r.exitCode, 0) << limit.join(' ').toStdString() << r.err.toStdString();
        EXPECT_EQ(r.outLines().size(), 2) << limit.join(' ').toStdString();
    }
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("rows.csv"));
    const ProgramRun r = runProgram(
        cli, {"decode", "--hex", "-o", file, "--format=csv", QStringLiteral(VELOR_SAMPLE_FRAMES)});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(QFile::exists(file));
}

TEST(CliOptions, BadArgumentsGiveOneLineAndStatusTwo) {
    struct Case {
        QString program;
        QStringList args;
        const char* message;
    };
    // Each case gives the program, its arguments and a text that the single error line must
    // contain. The cases include the window and demo programs, run without a display.
    const Case cases[] = {
        {cli, {}, "no command given"},
        {cli, {"--bogus"}, "unknown option 'bogus'"},
        {cli, {"frobnicate"}, "unknown command 'frobnicate'"},
        {cli, {"record", "--frames=0"}, "--frames needs a whole number"},
        {cli, {"record", "-n"}, "missing value after '-n'"},
        {cli, {"record", "--sim", "--port=ttyUSB0", "--device=SIM0001"}, "exclude each other"},
        {cli, {"record", "--sim", "--library=/x.so"}, "exclude each other"},
        {cli, {"record", "--sim-bridges=2"}, "--sim-bridges needs --sim"},
        {cli, {"record", "extra"}, "unexpected argument 'extra'"},
        {cli, {"decode", "--format=xml"}, "unknown form 'xml'"},
        {cli, {"decode", "-o", "run.dat"}, ".txt, .xls, .xml, .csv or .jsonl"},
        {cli, {"decode", "-o", "run.csv", "--format=jsonl"}, "does not match"},
        {cli, {"decode", "a", "b"}, "unexpected argument 'b'"},
        {cli, {"list", "--format=yaml"}, "unknown form 'yaml'"},
        {cli, {"simulate", "--seed=x"}, "--seed needs a whole number"},
        {cli, {"report", "run.xls"}, "report needs FILE and --pdf"},
        {cli, {"report", "--bogus"}, "unknown option 'bogus'"},
        {window, {"--bogus"}, "unknown option 'bogus'"},
        {demo, {"-x"}, "unknown option 'x'"},
    };
    for (const Case& c : cases) {
        const ProgramRun r = runProgram(c.program, c.args, withoutDisplay());
        // A label for failure messages: the program's file name, then its arguments.
        const std::string what =
            (QFileInfo(c.program).fileName() + u' ' + c.args.join(u' ')).toStdString();
        EXPECT_EQ(r.exitCode, 2) << what;
        EXPECT_EQ(r.errLines().size(), 1) << what << ": " << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(c.message)) << what << ": " << r.err.toStdString();
        // The error line must begin with the program's file name and ": ", the way GNU tools name
        // themselves.
        EXPECT_TRUE(r.err.startsWith(QFileInfo(c.program).fileName().toUtf8() + ": ")) << what;
        EXPECT_TRUE(r.out.isEmpty()) << what;
    }
}

TEST(CliOptions, WithoutARuntimeFolderOnlyTheProgramsOwnLinesReachStandardError) {
    QTemporaryDir dir;
    const QString records = dir.filePath(QStringLiteral("run.txt"));
    const QString pdf = dir.filePath(QStringLiteral("run.pdf"));
    // The order matters: decode writes the records file that report then turns into a PDF.
    const QStringList commands[] = {
        {"decode", "--hex", "-o", records, QStringLiteral(VELOR_SAMPLE_FRAMES)},
        {"report", records, "--pdf", pdf},
        {"record", "--sim", "-n", "1"},
        {"list", "--sim"},
        {"--help"},
    };
    for (const QStringList& args : commands) {
        const ProgramRun r = runProgram(cli, args, withoutDisplay());
        EXPECT_EQ(r.exitCode, 0) << args.join(' ').toStdString() << r.err.toStdString();
        // Any line on standard error that does not begin with "velor-cli: " fails the test,
        // whatever produced it.
        for (const QString& line : r.errLines()) {
            EXPECT_TRUE(line.startsWith(QStringLiteral("velor-cli: ")))
                << args.join(' ').toStdString() << ": " << line.toStdString();
        }
    }
    // The report command must have written its PDF even with the runtime folder unset.
    EXPECT_TRUE(QFile::exists(pdf));
}
