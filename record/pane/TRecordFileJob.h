#pragma once

#include <QString>

#include <functional>

class QWidget;
struct RecordFileProgress;

// Runs the reading or writing of a record file on a thread of its own and waits for it in
// a local event loop, so that the window keeps painting and readings keep arriving and
// being recorded meanwhile. Work still running after showAfterMs brings up a progress
// dialog with Cancel, which asks the work to stop through progress->cancel. The work must
// touch nothing the GUI thread uses while it runs; its results are taken up after run()
// returns, on the GUI thread, in one step.
class TRecordFileJob {
public:
    static constexpr int defaultShowAfterMs = 500;

    TRecordFileJob(QWidget* parent, QString label, RecordFileProgress* progress,
                   int showAfterMs = defaultShowAfterMs);
    // Returns once the work has ended (at once after a cancel request, when it stops).
    void run(const std::function<void()>& work);
    // Whether a job is running now (it is modal: one at a time).
    static bool running();

private:
    QWidget* m_parent;
    QString m_label;
    RecordFileProgress* m_progress;
    int m_showAfterMs;
};
