#pragma once

#include "RecordReport.h"

#include <QPageLayout>
#include <QRectF>
#include <QString>

#include <functional>

class QPagedPaintDevice;
class QPainter;

// Painting the record report. One function paints a page for every output (the preview,
// a printer, a PDF file), so what is previewed is what prints. GUI thread only: fonts
// need the application's font database.

// Paints page (1-based) of the report onto the painter, the paper lying at paper in the
// painter's coordinates (device pixels). The paper's width sets the scale; fonts follow
// it at the painter device's resolution. Paints the page's content only, not the paper.
void paintRecordReportPage(QPainter& painter, const RecordReport& report, int page,
                           const QRectF& paper);

// The paper of a page setup as a printer or PDF writer takes it: its size and
// orientation, no margins (the report's margins are part of what it paints).
QPageLayout reportPageLayout(const ReportPageSetup& setup);
// The page setup for a printer's paper and orientation, with the given setup's margins.
ReportPageSetup reportPageSetupFor(const QPageLayout& layout, ReportPageSetup margins);

// Where the setup's paper lies on the paged device's paper, in the painter's coordinates:
// its top-left corner on the paper's, scaled down if the device's paper is smaller.
QRectF reportPaperRect(const QPagedPaintDevice& device, const ReportPageSetup& setup);

// Told the pages done so far and the number to do; returns false to stop.
using ReportProgress = std::function<bool(int done, int total)>;

// Paints pages first … last onto a paged device whose painter is active, starting a new
// page before each but the first. False when progress asked to stop.
bool streamRecordReport(const RecordReport& report, QPagedPaintDevice& device, QPainter& painter,
                        int first, int last, const ReportProgress& progress = {});
// The same for a run of copies: progress counts the sheets painted.
bool streamRecordReport(const RecordReport& report, QPagedPaintDevice& device, QPainter& painter,
                        ReportPrintRun run, const ReportProgress& progress = {});

struct ReportExportResult {
    bool ok = false;
    bool cancelled = false;
    QString error; // why it failed, for the user
};

// Writes every page of the report as a PDF file. It is written to a temporary file beside
// the target that replaces the target only when complete: a failed or cancelled export
// leaves an existing file as it was and no partial file behind.
ReportExportResult exportRecordReportPdf(const RecordReport& report, const QString& fileName,
                                         const ReportProgress& progress = {});
