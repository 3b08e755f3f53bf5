#pragma once

#include "ReportRows.h"

#include <QApplication>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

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

// Runs action on the first visible top-level widget of type W once a modal loop shows it.
template <typename W> void onNextModal(std::function<void(W&)> action) {
    auto* poll = new QTimer(reportTestApp());
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, action = std::move(action)] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* target = qobject_cast<W*>(w);
            if (target != nullptr && target->isVisible()) {
                poll->stop();
                poll->deleteLater();
                action(*target);
                return;
            }
        }
    });
    poll->start();
}

// The bounding box of the dark pixels of an image (the ink), or an empty rectangle.
inline QRect inkBox(const QImage& image, int threshold = 128) {
    int left = image.width(), top = image.height(), right = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(line[x]) < threshold) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// One page of a PDF file as poppler renders it at the given resolution.
inline QImage pdfPageImage(const QString& file, int page, int dpi) {
    const QString prefix = file + QStringLiteral(".page");
    runPoppler(QStringLiteral("pdftoppm"),
               {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi),
                QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                QString::number(page), QStringLiteral("-singlefile"), file, prefix});
    return QImage(prefix + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
}
