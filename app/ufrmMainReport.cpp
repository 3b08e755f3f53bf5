// The print command: the record table as the paged report in the modal print preview,
// with the USB reader and the no-data watchdog resting while it is shown.
#include "ufrmMain.h"

#include "RecordReport.h"
#include "SystemErrorBox.h"
#include "TRecordPane.h"
#include "TReportPreview.h"

#include <QDateTime>
#include <QLocale>

#include <exception>

void TfrmMain::btnRecordPrintClick() {
    pauseLinkForReport();
    QString failure;
    try {
        // Built afresh from the rows the table holds now; rows recorded while the
        // preview is open appear the next time.
        const RecordReport rptRecord(*recordPane->cds1, QLocale::system(),
                                     QDateTime::currentDateTime());
        if (m_options.reportPreview) {
            m_options.reportPreview(this, rptRecord);
        } else {
            TReportPreview preview(rptRecord, this);
            preview.setWindowState(Qt::WindowMaximized);
            preview.exec();
        }
    } catch (const std::exception& e) {
        failure = QString::fromLocal8Bit(e.what());
    } catch (...) {
        failure = QStringLiteral("The report could not be shown.");
    }
    // Reading and the watchdog come back whatever happened above, before any message.
    resumeLinkAfterReport();
    if (!failure.isEmpty()) {
        showSystemError(this, failure);
    }
}
