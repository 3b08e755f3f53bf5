#include "TRecordFileJob.h"

#include "RecordFileWriter.h"

#include <QEventLoop>
#include <QPointer>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <memory>

namespace {
bool jobRunning = false;
} // namespace

TRecordFileJob::TRecordFileJob(QWidget* parent, QString label, RecordFileProgress* progress,
                               int showAfterMs)
    : m_parent(parent), m_label(std::move(label)), m_progress(progress),
      m_showAfterMs(showAfterMs) {}

bool TRecordFileJob::running() {
    return jobRunning;
}

void TRecordFileJob::run(const std::function<void()>& work) {
    jobRunning = true;
    QEventLoop loop;
    // The caller reads what the work wrote once run() returns. Qt's own wait is invisible
    // to the thread sanitizer (Qt is not built with it); this release/acquire pair makes
    // the hand-off one it sees, so a report about it is a real race.
    std::atomic<bool> workDone{false};
    std::unique_ptr<QThread> thread(QThread::create([&work, &workDone] {
        work();
        workDone.store(true, std::memory_order_release);
    }));
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit);

    std::unique_ptr<QProgressDialog> dialog;
    QTimer showTimer;
    showTimer.setSingleShot(true);
    QTimer progressTimer;
    progressTimer.setInterval(100);
    const auto update = [&] {
        const qint64 total = m_progress->total.load();
        if (dialog && total > 0) {
            dialog->setValue(static_cast<int>(1000 * m_progress->done.load() / total));
        }
    };
    QObject::connect(&showTimer, &QTimer::timeout, &loop, [&] {
        if (thread->isFinished()) {
            return; // done, the loop is about to end
        }
        dialog = std::make_unique<QProgressDialog>(m_label, QStringLiteral("Cancel"), 0, 1000,
                                                   m_parent);
        dialog->setObjectName(QStringLiteral("recordFileProgress"));
        dialog->setWindowTitle(m_parent ? m_parent->window()->windowTitle() : QString());
        dialog->setWindowModality(Qt::ApplicationModal);
        dialog->setAutoClose(false);
        dialog->setAutoReset(false);
        dialog->setMinimumDuration(0);
        QObject::connect(dialog.get(), &QProgressDialog::canceled, &loop, [&] {
            m_progress->cancel = true;
            progressTimer.stop(); // a cancelled dialog hides, and stays hidden
        });
        update();
        dialog->show();
        progressTimer.start();
    });
    QObject::connect(&progressTimer, &QTimer::timeout, &loop, update);

    thread->start();
    showTimer.start(m_showAfterMs);
    if (!thread->isFinished()) {
        loop.exec();
    }
    // The application may be quitting (which ends every event loop): stop the work.
    if (!thread->isFinished()) {
        m_progress->cancel = true;
    }
    thread->wait();
    (void)workDone.load(std::memory_order_acquire);
    jobRunning = false;
}
