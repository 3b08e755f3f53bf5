// Opening a record file beside a running window: the file is read on another thread, the
// window goes on recording readings, and the file's rows arrive in one step.
#include "AppTestSupport.h"
#include "TRecordPane.h"

#include <QFile>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>

namespace {

class WindowFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = makeWindow();
        window->show();
        QApplication::processEvents();
        pane = window->recordPane;
        rows = pane->DBGrid1->model();
        ASSERT_TRUE(dir.isValid());
        file = dir.filePath(QStringLiteral("three.xls"));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("NO\tTime\n7\tt\n8\tt\n9\tt\n");
        f.close();
        pane->setErrorHandler([this](const QString& text) { errors << text; });
        // The reading thread waits after its first chunk until the test lets it go on.
        pane->setOpenChunkHook([this](qint64) {
            while (!release.load()) {
                QThread::msleep(1);
            }
        });
        pane->setFileProgressDelay(0);
    }
    QString cell(int row, int column) const { return rows->index(row, column).data().toString(); }

    std::unique_ptr<TfrmMain> window;
    TRecordPane* pane = nullptr;
    const QAbstractItemModel* rows = nullptr;
    QTemporaryDir dir;
    QString file;
    QStringList errors;
    std::atomic<bool> release{false};
};

TEST_F(WindowFilesTest, ReadingsFedDuringASlowOpenReachTheTableBeforeTheFilesRows) {
    feedUsbFrame(*window, FrameFields{});
    bool fedWhileOpening = false;
    QTimer::singleShot(0, window.get(), [&] {
        // The open is under way, held by the test: readings keep being recorded.
        feedUsbFrame(*window, FrameFields{});
        feedUsbFrame(*window, FrameFields{});
        fedWhileOpening = rows->rowCount() == 3;
        release = true;
    });
    pane->AnyToCds(file, false);
    EXPECT_TRUE(fedWhileOpening);
    ASSERT_EQ(rows->rowCount(), 6);
    const QStringList numbers = {cell(0, 0), cell(1, 0), cell(2, 0),
                                 cell(3, 0), cell(4, 0), cell(5, 0)};
    EXPECT_EQ(numbers, (QStringList{"1", "2", "3", "7", "8", "9"}))
        << "the readings, then the file's rows in one step";
    EXPECT_EQ(pane->DBGrid1->currentIndex().row(), 5);
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(WindowFilesTest, ACancelledOpenLeavesTheTableAsItWas) {
    feedUsbFrame(*window, FrameFields{});
    feedUsbFrame(*window, FrameFields{});
    bool cancelled = false;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, window.get(), [&] {
        auto* dialog = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || !dialog->isVisible()) {
            return;
        }
        poll.stop();
        auto* cancel = dialog->findChild<QPushButton*>();
        ASSERT_NE(cancel, nullptr);
        EXPECT_EQ(cancel->text(), "Cancel");
        cancel->click();
        cancelled = true;
        release = true;
    });
    poll.start();
    pane->AnyToCds(file, false);
    EXPECT_TRUE(cancelled) << "the progress dialog offered Cancel";
    EXPECT_EQ(rows->rowCount(), 2);
    EXPECT_TRUE(errors.isEmpty()) << "a cancel is no failure";
    // The same file opens whole afterwards.
    pane->AnyToCds(file, false);
    EXPECT_EQ(rows->rowCount(), 5);
}

} // namespace
