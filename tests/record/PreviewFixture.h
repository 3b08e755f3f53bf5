#pragma once

#include "RecordReport.h"
#include "ReportTestSupport.h"
#include "TReportPageView.h"
#include "TReportPreview.h"

#include <QCoreApplication>
#include <QStringList>

#include <memory>

// A preview of a report of n rows, shown offscreen at 1000 × 800, its failures noted.
class PreviewTest : public ::testing::Test {
protected:
    void open(int rows) {
        reportTestApp();
        if (rows > 1000) {
            fillManyRows(table, rows);
        } else {
            fillReportRows(table, rows);
        }
        report = std::make_unique<RecordReport>(table, QLocale::c(), QDateTime::currentDateTime());
        preview = std::make_unique<TReportPreview>(*report);
        preview->setErrorHandler([this](const QString& text) { errors << text; });
        preview->resize(1000, 800);
        preview->show();
        QCoreApplication::processEvents();
    }
    TReportPageView& view() { return *preview->pages(); }
    // Paints what is in view now and returns how many pages that took.
    long long paintNow() {
        const long long before = view().pagesPainted();
        view().viewport()->repaint();
        return view().pagesPainted() - before;
    }

    RecordTable table;
    std::unique_ptr<RecordReport> report;
    std::unique_ptr<TReportPreview> preview;
    QStringList errors;
};
