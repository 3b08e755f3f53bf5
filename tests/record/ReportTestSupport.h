#pragma once

#include "ReportRows.h"

#include <QApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

// The one application object of the report's output tests (offscreen).
inline QApplication* reportTestApp() {
    static int argc = 1;
    static char name[] = "test_report_output";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return app;
}

// Output of one of poppler's tools; fails the test when it does not run.
inline QString runPoppler(const QString& tool, const QStringList& args) {
    QProcess process;
    process.start(tool, args);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        ADD_FAILURE() << tool.toStdString() << " failed (poppler-utils installed?): "
                      << process.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

// "Pages" and "Page size" of pdfinfo.
struct PdfInfo {
    int pages = -1;
    QString pageSize;
};

inline PdfInfo pdfInfo(const QString& file) {
    PdfInfo info;
    const QString text = runPoppler(QStringLiteral("pdfinfo"), {file});
    const auto pages = QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)$"),
                                          QRegularExpression::MultilineOption)
                           .match(text);
    if (pages.hasMatch()) {
        info.pages = pages.captured(1).toInt();
    }
    const auto size = QRegularExpression(QStringLiteral("^Page size:\\s+(.*)$"),
                                         QRegularExpression::MultilineOption)
                          .match(text);
    if (size.hasMatch()) {
        info.pageSize = size.captured(1).trimmed();
    }
    return info;
}

// The non-empty lines of one page as pdftotext -layout lays them out, trimmed.
inline QStringList pdfPageLines(const QString& file, int page) {
    const QString text =
        runPoppler(QStringLiteral("pdftotext"),
                   {QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(page),
                    QStringLiteral("-l"), QString::number(page), file, QStringLiteral("-")});
    QStringList lines;
    for (const QString& line : text.split(u'\n')) {
        const QString trimmed = line.trimmed().remove(u'\f');
        if (!trimmed.isEmpty()) {
            lines << trimmed;
        }
    }
    return lines;
}

// A line's words separated by any run of blanks.
inline QStringList words(const QString& line) {
    return line.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}
