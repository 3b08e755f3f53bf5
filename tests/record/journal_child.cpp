// A process that owns a session journal, for the journal tests to kill or to find alive.
//   journal_child DIR stream   appends a row every few milliseconds, forever, printing
//                              "appended N" after each
//   journal_child DIR hold N   appends N rows, waits until they are durable, prints
//                              "ready FILE" and then runs until it is killed
//   journal_child DIR restore  restores the ended journals in DIR into a new journal as
//                              the window does after a Yes, prints "restoring N" before
//                              and "restored" once the ended journals are gone, then runs
//                              until it is killed
//   journal_child DIR report N appends N rows and prints "failed MESSAGE" when the
//                              journal says it cannot be written, or "durable"
#include "JournalRecovery.h"
#include "JournalRowText.h"
#include "RecordJournal.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <cstdio>

namespace {

[[noreturn]] void runForever() {
    for (;;) {
        QThread::sleep(1);
    }
}

int restore(RecordJournal& journal, const QString& dir) {
    JournalRecovery recovery(dir);
    std::printf("restoring %d\n", recovery.rowCount());
    std::fflush(stdout);
    std::vector<OrphanJournal> ended = recovery.takeJournals();
    QStringList names;
    for (const OrphanJournal& j : ended) {
        names << j.fileName;
    }
    journal.adopt(std::move(ended));
    for (int r = 0; r < recovery.rowCount(); ++r) {
        journal.append(recovery.rows().values(r));
    }
    const auto gone = [&] {
        for (const QString& name : names) {
            if (QFile::exists(name)) {
                return false;
            }
        }
        return true;
    };
    while (journal.durableRows() < recovery.rowCount() || !gone()) {
        QThread::msleep(2);
    }
    std::printf("restored\n");
    std::fflush(stdout);
    runForever();
}

int report(RecordJournal& journal, int rows) {
    QString failure;
    QObject::connect(&journal, &RecordJournal::writeFailed, &journal,
                     [&](const QString& message) { failure = message; });
    for (int n = 1; n <= rows; ++n) {
        journal.append(journalTestRow(n));
    }
    QElapsedTimer timer;
    timer.start();
    while (failure.isEmpty() && journal.durableRows() < rows && timer.elapsed() < 30000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    if (failure.isEmpty()) {
        std::printf("durable\n");
    } else {
        std::printf("failed %s\n", qPrintable(failure));
    }
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 3) {
        return 2;
    }
    RecordJournal::Options options;
    options.directory = args[1];
    RecordJournal journal(options);
    if (args[2] == u"stream") {
        for (int n = 1;; ++n) {
            journal.append(journalTestRow(n));
            std::printf("appended %d\n", n);
            std::fflush(stdout);
            QThread::msleep(3);
        }
    }
    if (args[2] == u"restore") {
        return restore(journal, args[1]);
    }
    if (args[2] == u"report") {
        return report(journal, args.value(3).toInt());
    }
    const int rows = args.value(3).toInt();
    for (int n = 1; n <= rows; ++n) {
        journal.append(journalTestRow(n));
    }
    while (journal.durableRows() < rows) {
        QThread::msleep(5);
    }
    std::printf("ready %s\n", qPrintable(journal.fileName()));
    std::fflush(stdout);
    runForever();
}
