/*
 * Runs the velor-cli decode command as a child process and checks its tab-separated rows, its
 * error messages and exit statuses, how it reports failed writes, and whether it flushes each row
 * to a terminal. runCli starts the program named by VELOR_CLI, writes all of the given input,
 * closes standard input and waits. rowsWithoutTime turns the output into rows that can be written
 * as literals: it splits each row into nine fields, checks and drops the clock-dependent time
 * stamp, and joins the rest with '|'. framesBytes builds raw input from repeated copies of one
 * frame, for the tests that need many rows.
 */
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

namespace {

struct CliRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Standard input is closed right after the write, so the program sees the end of its input. The
// result of the 30-second wait is not checked, and the status and both outputs are read whatever
// it returns.
CliRun runCli(const QStringList& args, const QByteArray& input = {}) {
    QProcess p;
    p.start(QStringLiteral(VELOR_CLI), args);
    p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(30000);
    return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}

// Rows without their time stamps, which depend on the clock.
QStringList rowsWithoutTime(const QByteArray& out) {
    QStringList rows;
    // Each non-empty line must have exactly nine tab-separated fields, and field 1 must be a
    // "yyyy-mm-dd hh:mm:ss" stamp. For example,
    // "1<TAB>stamp<TAB>Cs<TAB>123.45<TAB>nF<TAB>D<TAB>0.029<TAB><TAB>100Hz" becomes
    // "1|Cs|123.45|nF|D|0.029||100Hz", and the empty field stays as "||".
    for (const QString& line : QString::fromUtf8(out).split(u'\n', Qt::SkipEmptyParts)) {
        QStringList fields = line.split(u'\t');
        EXPECT_EQ(fields.size(), 9) << line.toStdString();
        // A line with a different field count is kept whole, time included, so it also shows up as
        // a mismatch in the caller's comparison.
        if (fields.size() == 9) {
            EXPECT_TRUE(
                QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$"))
                    .match(fields[1])
                    .hasMatch())
                << fields[1].toStdString();
            fields.removeAt(1);
        }
        rows << fields.join(u'|');
    }
    return rows;
}

TEST(CliDecode, HexFileEveryFrameAndChanges) {
    // --decimal-separator "." fixes the decimal point whatever the locale. The sample decodes to
    // five rows, and the fifth carries the text OL where a number would be, with θ as its
    // secondary name.
    const CliRun all = runCli({"decode", "--hex", "--decimal-separator", ".", VELOR_SAMPLE_FRAMES});
    ASSERT_EQ(all.exitCode, 0) << all.err.toStdString();
    EXPECT_EQ(rowsWithoutTime(all.out),
              (QStringList{"1|Cs|123.45|nF|D|0.029||100Hz", "2|Cs|123.46|nF|D|0.029||100Hz",
                           "3|Cp|123|nF|D|0.029||120Hz", "4|Ls|12.34|mH|Q|40.0||1KHz",
                           "5|Rs|OL|Ohm|\u03B8|0||1KHz"}));
}

TEST(CliDecode, RawBytesFromStandardInput) {
    // Two identical frames and a changed one, preceded by the tail of a frame.
    const QByteArray frame = QByteArray::fromHex("000D00000002303952000101230400"
                                                 "0D0A");
    // This frame differs from the one above in a single byte and decodes to 123.46 instead of
    // 123.45.
    const QByteArray changed = QByteArray::fromHex("000D00000002303A52000101230400"
                                                   "0D0A");
    // frame.mid(9) is the last 8 of the frame's 17 bytes, ending in 0D0A. The decoder must drop
    // that partial frame rather than print a row for it.
    const QByteArray input = frame.mid(9) + frame + frame + changed;
    // Without --changes, every complete frame gives a row, the duplicate included, and ","
    // replaces the decimal point.
    const CliRun every = runCli({"decode", "--decimal-separator", ","}, input);
    ASSERT_EQ(every.exitCode, 0);
    EXPECT_EQ(rowsWithoutTime(every.out),
              (QStringList{"1|Cs|123,45|nF|D|0,029||100Hz", "2|Cs|123,45|nF|D|0,029||100Hz",
                           "3|Cs|123,46|nF|D|0,029||100Hz"}));
    // --changes drops the repeated frame, so the changed third frame is printed as row 2. The
    // sequence numbers count printed rows, not frames.
    const CliRun changes = runCli({"decode", "--changes", "--decimal-separator", "."}, input);
    ASSERT_EQ(changes.exitCode, 0);
    EXPECT_EQ(rowsWithoutTime(changes.out),
              (QStringList{"1|Cs|123.45|nF|D|0.029||100Hz", "2|Cs|123.46|nF|D|0.029||100Hz"}));
}

TEST(CliDecode, ErrorsGiveOneLineAndNonZeroExit) {
    struct Case {
        QStringList args;
        QByteArray input;
        const char* message;
    };
    // Each case must end with a non-zero status, an error text containing the message, and nothing
    // on standard output. Offset 5 counts from zero: "000D" fills offsets 0 to 3, the space is 4,
    // and the first 'z' is 5.
    const Case cases[] = {
        {{"decode", "/nonexistent/frames.bin"}, {}, "cannot read"},
        {{"decode", "--bogus"}, {}, "unknown option"},
        {{"decode", "--decimal-separator"}, {}, "one character"},
        {{"decode", "--hex"}, "000D zz", "not hexadecimal text at offset 5: 'z'"},
        // A raw byte of bad input is named in hex, never copied to the terminal.
        {{"decode", "--hex"}, "000D\xE9\x01", "not hexadecimal text at offset 4: byte 0xE9"},
        {{"decode", "--hex"}, "00\x1B[2J", "byte 0x1B"},
        {{"frobnicate"}, {}, "unknown command"},
        {{}, {}, "usage"},
    };
    for (const Case& c : cases) {
        const CliRun r = runCli(c.args, c.input);
        EXPECT_NE(r.exitCode, 0) << c.args.join(u' ').toStdString();
        EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty());
        // Checked for every case, so neither raw byte from the last two inputs is ever echoed into
        // a message.
        EXPECT_FALSE(r.err.contains('\xE9') || r.err.contains('\x1B'));
    }
    // --help is the exception: status 0, with the text on standard output.
    const CliRun help = runCli({"decode", "--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.contains("--changes"));
}

// Each copy is 17 bytes and decodes to a "Cs 123.45 nF" row, so 200000 copies give 3.4 million
// bytes.
QByteArray framesBytes(int count) {
    const QByteArray frame = QByteArray::fromHex("000D00000002303952000101230400"
                                                 "0D0A");
    return frame.repeated(count);
}

TEST(CliDecode, RowsBeforeBadHexTextAreKept) {
    // Two frames as spaced hex text, then a 'q' inside the third frame's text. The two rows read
    // before the bad character must still be printed, and the status must be 1.
    const CliRun r = runCli({"decode", "--hex", "--decimal-separator", "."},
                            framesBytes(2).toHex(' ') + " 0D q 0A");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(rowsWithoutTime(r.out),
              (QStringList{"1|Cs|123.45|nF|D|0.029||100Hz", "2|Cs|123.45|nF|D|0.029||100Hz"}));
    EXPECT_TRUE(r.err.contains("'q'")) << r.err.toStdString();
}

// A write that fails ends the command with the system's reason and a non-zero status,
// whether it fails at the last flush (few rows) or in the middle (many rows).
TEST(CliDecode, FailedWritesAreReported) {
    struct Case {
        const char* output; // nullptr: a pipe whose reader has gone
        int frames;
        const char* reason;
    };
    const Case cases[] = {
        {"/dev/full", 1, "No space left on device"},
        {"/dev/full", 200000, "No space left on device"},
        {nullptr, 1, "Broken pipe"},
        {nullptr, 200000, "Broken pipe"},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        const QString input = dir.filePath(QStringLiteral("frames.bin"));
        QFile file(input);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(framesBytes(c.frames));
        file.close();

        QProcess p;
        if (c.output != nullptr) {
            // On Linux, /dev/full opens normally but every write to it fails with "No space left
            // on device".
            p.setStandardOutputFile(QString::fromLatin1(c.output));
        } else {
            // This runs in the child before the program starts. It makes a pipe, closes the read
            // end and puts the write end on standard output, so the first write meets a pipe with
            // no reader. If pipe() fails, the output stays as it was and the case fails its
            // checks.
            p.setChildProcessModifier([] {
                int fds[2];
                if (::pipe(fds) == 0) {
                    ::close(fds[0]);
                    ::dup2(fds[1], STDOUT_FILENO);
                    ::close(fds[1]);
                }
            });
        }
        p.start(QStringLiteral(VELOR_CLI), {"decode", input});
        ASSERT_TRUE(p.waitForFinished(60000));
        const QByteArray err = p.readAllStandardError();
        // NormalExit with status 1 means the program must not be killed by SIGPIPE. It has to see
        // the failed write and report it.
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << c.reason;
        EXPECT_EQ(p.exitCode(), 1) << c.reason << " " << c.frames;
        EXPECT_TRUE(err.contains("cannot write the output")) << err.toStdString();
        EXPECT_TRUE(err.contains(c.reason)) << err.toStdString();
    }
}

// On a terminal each row appears as soon as its frame is read, before the input ends.
TEST(CliDecode, TerminalGetsEachRowAtOnce) {
    // posix_openpt, grantpt and unlockpt make a pseudo-terminal. The slave path from ptsname
    // becomes the program's standard output, so the program writes to a terminal.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    QProcess p;
    p.setStandardOutputFile(QString::fromLatin1(::ptsname(master)));
    p.start(QStringLiteral(VELOR_CLI), {"decode", "--decimal-separator", "."});
    ASSERT_TRUE(p.waitForStarted());
    // Exactly one frame is sent, and standard input is left open.
    p.write(framesBytes(1));
    p.waitForBytesWritten();

    QByteArray seen;
    pollfd pfd{master, POLLIN, 0};
    // Reads from the master until a newline arrives, a 30-second poll passes with no data, or read
    // returns zero or fails.
    while (!seen.contains('\n') && ::poll(&pfd, 1, 30000) == 1) {
        char buf[256];
        const ssize_t n = ::read(master, buf, sizeof buf);
        if (n <= 0) {
            break;
        }
        seen.append(buf, n);
    }
    // The input is still open: only a per-line flush can have sent the row.
    EXPECT_EQ(p.state(), QProcess::Running);
    EXPECT_TRUE(seen.startsWith("1\t")) << seen.toStdString();
    EXPECT_TRUE(seen.contains("\tCs\t123.45\tnF\t")) << seen.toStdString();
    // Only after the row is seen does closing the input let the program finish with status 0.
    p.closeWriteChannel();
    EXPECT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0);
    ::close(master);
}

} // namespace
