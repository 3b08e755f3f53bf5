#pragma once

#include "RecordReportPainter.h"

#include <QDateTime>
#include <QRectF>
#include <QString>

class QPainter;
class SortingLot;

// The lot report: A4 portrait in the record report's style (Arial, thin framed cells).
// Page 1 is the summary: the nominal and setup, the bins with their limits and counts, a
// histogram of the deviations with the bin limits drawn, mean, σ, Cp, Cpk, the unsettled
// count, and the date and time. The further pages list the parts, 44 to a page.
// GUI thread only (fonts).

int lotReportPageCount(const SortingLot& lot);

// Paints page (1-based) onto the painter, the paper lying at `paper` (device pixels).
void paintLotReportPage(QPainter& painter, const SortingLot& lot, const QDateTime& built,
                        int page, const QRectF& paper);

// Writes every page as a PDF file, replacing the target only when complete.
ReportExportResult exportLotReportPdf(const SortingLot& lot, const QDateTime& built,
                                      const QString& fileName);
