/*
 * Runs the command-line program as a child process and checks what it leaves behind. The decode
 * and record runs write record files that are loaded back with loadRecordFile into a RecordTable,
 * and their rows are compared as '|'-joined text from rowText. The full-disk case checks only the
 * exit status and standard error.
 */
#include "QtPrinters.h"
#include "RecordFileReader.h"
#include "RecordTable.h"
#include "RecordTestRows.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace {

TEST(CliOutput, DecodeWritesARecordFileTheProgramOpens) {
    QTemporaryDir dir;
    QStringList first;
    // Each output name gets its own decode of the same sample frames, so the rows of every file
    // can be compared with those of the first.
    for (const char* name : {"run.xls", "run.xml", "run.txt"}) {
        const QString file = dir.filePath(QString::fromLatin1(name));
        QProcess cli;
        cli.start(QStringLiteral(VELOR_CLI),
                  {QStringLiteral("decode"), QStringLiteral("--hex"),
                   QStringLiteral("--decimal-separator"), QStringLiteral("."),
                   QStringLiteral("--output"), file, QStringLiteral(VELOR_SAMPLE_FRAMES)});
        ASSERT_TRUE(cli.waitForFinished(30000));
        ASSERT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
        // With --output the rows go to the file, so anything on standard output is a failure.
        EXPECT_TRUE(cli.readAllStandardOutput().isEmpty()) << "the rows go to the file";
        RecordTable table;
        ASSERT_TRUE(loadRecordFile(file, &table)) << name;
        ASSERT_EQ(table.rowCount(), 5) << name;
        QStringList rows;
        for (int r = 0; r < table.rowCount(); ++r) {
            QStringList fields = rowText(table, r).split(u'|');
            // Field 1 is the time stamp, 19 characters as in "2026-12-12 10:00:00". It is removed
            // after the length check so the rest can be compared exactly.
            EXPECT_EQ(fields[1].size(), 19) << "time stamp";
            fields.removeAt(1);
            rows << fields.join(u'|');
        }
        EXPECT_EQ(rows.first(), QStringLiteral("1|Cs|123.45|nF|D|0.029||100Hz"));
        EXPECT_EQ(rows.last(), QStringLiteral("5|Rs|OL|Ohm|\u03B8|0||1KHz"));
        // The first file's rows become the reference. On that pass the comparison below holds
        // trivially.
        if (first.isEmpty()) {
            first = rows;
        }
        EXPECT_EQ(rows, first) << "both forms hold the same rows";
    }
}

// A record file on a full disk: the system's reason on standard error, a failing status.
TEST(CliOutput, AFullDiskIsReportedWithTheSystemsReason) {
    QTemporaryDir dir;
    for (const char* name : {"full.xls", "full.xml"}) {
        const QString file = dir.filePath(QString::fromLatin1(name));
        // A link to /dev/full makes every write fail with ENOSPC. The local-encoded strerror text
        // for it must then appear on standard error.
        ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), file));
        QProcess cli;
        cli.start(QStringLiteral(VELOR_CLI),
                  {QStringLiteral("decode"), QStringLiteral("--hex"), QStringLiteral("--output"),
                   file, QStringLiteral(VELOR_SAMPLE_FRAMES)});
        ASSERT_TRUE(cli.waitForFinished(30000));
        EXPECT_NE(cli.exitCode(), 0) << name;
        EXPECT_TRUE(QString::fromLocal8Bit(cli.readAllStandardError())
                        .contains(QString::fromLocal8Bit(std::strerror(ENOSPC))))
            << name;
    }
}

// A headless session on the simulated bridge ends in a file the program opens whole.
TEST(CliOutput, RecordOnTheSimulatedBridgeWritesAFileTheProgramOpens) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("run.xls"));
    QProcess cli;
    cli.start(QStringLiteral(VELOR_CLI),
              {QStringLiteral("record"), QStringLiteral("--sim"), QStringLiteral("--frames"),
               QStringLiteral("20"), QStringLiteral("--output"), file});
    ASSERT_TRUE(cli.waitForFinished(60000));
    ASSERT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
    RecordTable table;
    ASSERT_TRUE(loadRecordFile(file, &table));
    ASSERT_EQ(table.rowCount(), 20);
    for (int r = 0; r < table.rowCount(); ++r) {
        // Rows must be numbered 1 to 20 in order, with nothing lost or repeated.
        EXPECT_TRUE(rowText(table, r).startsWith(QString::number(r + 1) + u'|')) << r;
    }
}

} // namespace
