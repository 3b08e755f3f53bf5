// A process that owns a session journal, for the journal tests to kill or to find alive.
//   journal_child DIR stream   appends a row every few milliseconds, forever, printing
//                              "appended N" after each
//   journal_child DIR hold N   appends N rows, waits until they are durable, prints
//                              "ready FILE" and then runs until it is killed
#include "JournalRowText.h"
#include "RecordJournal.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdio>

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
    const int rows = args.value(3).toInt();
    for (int n = 1; n <= rows; ++n) {
        journal.append(journalTestRow(n));
    }
    while (journal.durableRows() < rows) {
        QThread::msleep(5);
    }
    std::printf("ready %s\n", qPrintable(journal.fileName()));
    std::fflush(stdout);
    for (;;) {
        QThread::sleep(1);
    }
}
