// The Bench window in the main window on the simulated bridge playing parts: it follows
// the recording, and its counts equal those of velor-cli sort on the saved file.
#include "AppTestSupport.h"
#include "BenchSession.h"
#include "SimControl.h"
#include "TBenchWindow.h"
#include "TBinIndicator.h"
#include "TRecordPane.h"
#include "RecordTable.h"
#include "uCP2110.h"
#include "ufrmMainBench.h"

#include <QJsonArray>
#include <QLabel>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Settings of the test program in a folder of its own.
const QTemporaryDir& configHome() {
    // Static, so every window this test program makes shares one settings folder for the whole
    // run. SetupIsRememberedBetweenRuns depends on this: its second window reads what the first
    // one wrote.
    static const QTemporaryDir dir;
    return dir;
}

std::unique_ptr<TfrmMain> simulatedWindow(const QString& journals) {
    // Set before the window is made, so the window's settings file is placed in the shared folder
    // and not in the user's own configuration.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(configHome().path()));
    testApp();
    MainWindowOptions options;
    options.decimalSeparator = u'.';
    options.bridgeLibraryName = QString::fromLatin1(SimControl::fileName);
    // The port lister returns an empty list, so the window is offered no serial ports whatever the
    // machine has.
    options.serialPorts = [] { return QStringList{}; };
    options.journalDirectory = journals;
    return std::make_unique<TfrmMain>(options);
}

} // namespace

TEST(BenchWindow, ButtonAtTheEndOfTheRecordToolBarAndCtrlBOpenIt) {
    QTemporaryDir journals;
    auto window = simulatedWindow(journals.path());
    // Counting the actions before installBench lets the test prove the hook adds exactly one
    // action, and that it is the last one.
    const int actionsBefore = static_cast<int>(window->recordPane->ToolBar4->actions().size());
    MainBench* bench = installBench(*window);
    const QList<QAction*> actions = window->recordPane->ToolBar4->actions();
    ASSERT_EQ(actions.size(), actionsBefore + 1);
    EXPECT_EQ(window->recordPane->ToolBar4->widgetForAction(actions.back()), bench->btnBench);
    EXPECT_EQ(bench->btnBench->toolTip(), "Bench");
    // The Bench window is built only on first use: by Ctrl+B below, or by the button.
    EXPECT_EQ(bench->bench, nullptr); // nothing made until asked for
    window->show();
    window->activateWindow();
    // The key click is sent only once the window is active, because Qt delivers a window's
    // shortcuts to the active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QTest::keyClick(window.get(), Qt::Key_B, Qt::ControlModifier);
    ASSERT_NE(bench->bench, nullptr);
    EXPECT_TRUE(bench->bench->isVisible());
    EXPECT_FALSE(bench->bench->isModal());
    // After the window is closed, the toolbar button must bring it up again.
    bench->bench->close();
    bench->btnBench->click();
    EXPECT_TRUE(bench->bench->isVisible());
}

TEST(BenchWindow, FollowsARecordingAndCountsAsSortDoesOnTheSavedFile) {
    testApp(); // the simulated bridge library is found beside the program
    SimControl sim;
    // A return of 0 means the simulated source accepted the part description.
    ASSERT_EQ(sim.setSource("SIM0001", "parts:100nF:5%:seed=5:period=40"), 0);
    QTemporaryDir dir;
    auto window = simulatedWindow(dir.filePath("journal"));
    MainBench* hook = installBench(*window);
    window->show();
    TBenchWindow* bench = hook->open();
    // This setup has to match the arguments given to velor-cli sort further down; otherwise the
    // per-bin counts compared there would differ for reasons unrelated to the window.
    bench->edtNominal->setText("100nF");
    bench->edtTolerances->setText("1,2,5");
    bench->edtSecondaryMin->clear();
    bench->edtSecondaryMax->setText("0.05");
    ASSERT_TRUE(bench->applySetup());

    window->btnConnect->click();
    ASSERT_TRUE(window->CP21101->Connected());
    const BenchSession* session = bench->session();
    // Waits up to 90 s for at least 12 captured parts. On timeout, the streamed message prints how
    // many parts did arrive.
    ASSERT_TRUE(waitFor([&] { return session->lot()->parts().size() >= 12; }, 90000))
        << session->lot()->parts().size() << " parts";
    // Disconnecting stops new readings, so the lot cannot change between the comparisons below.
    // refreshNow then makes the window show that final lot.
    window->btnConnect->click();
    ASSERT_FALSE(window->CP21101->Connected());
    bench->refreshNow();

    // The window shows the last part's bin and the counts of the lot.
    const SortingLot& lot = *session->lot();
    const SortedPart& last = lot.parts().back();
    EXPECT_EQ(bench->binIndicator->binText(), lot.binName(last.bin));
    // The expected outcome follows from the last part's bin: the AUX bin gives Aux, the OUT bin
    // gives Out, and any tolerance bin gives Pass.
    const auto outcome = last.bin == lot.auxBin()   ? TBinIndicator::Outcome::Aux
                         : last.bin == lot.outBin() ? TBinIndicator::Outcome::Out
                                                    : TBinIndicator::Outcome::Pass;
    EXPECT_EQ(bench->binIndicator->outcome(), outcome);
    ASSERT_EQ(bench->gridBins->rowCount(), lot.binCount());
    for (int b = 0; b < lot.binCount(); ++b) {
        // Column 3 of the bins grid holds each bin's count, as the plain number text.
        EXPECT_EQ(bench->gridBins->item(b, 3)->text(), QString::number(lot.count(b)));
    }
    ASSERT_GE(bench->gridStats->rowCount(), 2);
    EXPECT_EQ(bench->gridStats->item(0, 1)->text(), "Cs");
    // Row 0 of the statistics grid is the primary quantity. Its column 2 must equal the count of
    // statistics group 0.
    EXPECT_EQ(bench->gridStats->item(0, 2)->text(),
              QString::number(session->statistics().groups()[0].stats.count()));

    // Saved as the user saves it, then sorted on the command line.
    const QString file = dir.filePath("session.xml");
    {
        // Answers the save's message box with mrOk and records its texts. The test waits up to 60
        // s for the first text, then checks what it says.
        ScopedDialogAnswer ok(mrOk);
        window->recordPane->DBToFiles(file);
        ASSERT_TRUE(waitFor([&] { return !ok.texts.empty(); }, 60000));
        ASSERT_TRUE(ok.texts[0].contains("Scuss!")) << ok.texts[0].toStdString();
    }
    QProcess cli;
    // VELOR_CLI is a macro holding the program's path. JSON output is requested so the counts can
    // be read back field by field.
    cli.start(QStringLiteral(VELOR_CLI),
              {"sort", file, "--nominal", "100nF", "--tolerance", "1,2,5", "--secondary-max",
               "0.05", "--format", "json"});
    ASSERT_TRUE(cli.waitForFinished(60000));
    ASSERT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
    const QJsonObject sorted = QJsonDocument::fromJson(cli.readAllStandardOutput()).object();
    const QJsonArray bins = sorted["bins"].toArray();
    // The command line must give the same number of bins, in the same order, with the same names
    // and counts as the window's lot. Its unsettled runs and part count must match too.
    ASSERT_EQ(bins.size(), lot.binCount());
    for (int b = 0; b < lot.binCount(); ++b) {
        EXPECT_EQ(bins[b].toObject()["name"].toString(), lot.binName(b));
        EXPECT_EQ(bins[b].toObject()["count"].toInt(), lot.count(b)) << lot.binName(b).toStdString();
    }
    EXPECT_EQ(sorted["unsettled"].toInt(), lot.unsettled());
    EXPECT_EQ(sorted["parts"].toArray().size(), static_cast<qsizetype>(lot.parts().size()));

    // Export lot writes both forms; Reset lot empties the lot and leaves the statistics.
    QString error;
    // The same call is given a .csv name and then a .pdf name. Both must succeed.
    EXPECT_TRUE(bench->exportLotTo(dir.filePath("lot.csv"), &error)) << error.toStdString();
    EXPECT_TRUE(bench->exportLotTo(dir.filePath("lot.pdf"), &error)) << error.toStdString();
    EXPECT_TRUE(QFile::exists(dir.filePath("lot.pdf")));
    // The statistics row count is taken before the reset, so the test can prove Reset lot clears
    // only the lot.
    const auto rowsCounted = session->statistics().rows();
    bench->btnResetLot->click();
    EXPECT_TRUE(session->lot()->parts().empty());
    EXPECT_EQ(session->statistics().rows(), rowsCounted);
    EXPECT_EQ(bench->binIndicator->outcome(), TBinIndicator::Outcome::None);
}

TEST(BenchWindow, SetupIsRememberedBetweenRuns) {
    QTemporaryDir journals;
    {
        auto window = simulatedWindow(journals.path());
        TBenchWindow* bench = installBench(*window)->open();
        // An inductance nominal with asymmetric tolerances, and only a lower secondary limit.
        bench->edtNominal->setText("4.7mH");
        bench->edtTolerances->setText("-10:+10,-20:+80");
        bench->edtSecondaryMin->setText("20");
        bench->edtSecondaryMax->clear();
        ASSERT_TRUE(bench->applySetup()) << bench->lblSetupError->text().toStdString();
        // A bad setup says why and is not taken.
        bench->edtTolerances->setText("5,1");
        EXPECT_FALSE(bench->applySetup());
        EXPECT_TRUE(bench->lblSetupError->text().contains("tightest first"));
    }
    // A fresh window on the same settings folder stands in for the next run of the program.
    auto window = simulatedWindow(journals.path());
    TBenchWindow* bench = installBench(*window)->open();
    EXPECT_EQ(bench->edtNominal->text(), "4.7mH");
    EXPECT_EQ(bench->edtTolerances->text(), "-10:+10,-20:+80");
    EXPECT_EQ(bench->edtSecondaryMin->text(), "20");
    EXPECT_EQ(bench->edtSecondaryMax->text(), "");
    // A lot exists as soon as the window opens, built from the remembered setup. Its unit H comes
    // from the nominal 4.7mH.
    ASSERT_NE(bench->session()->lot(), nullptr); // sorting from the start
    EXPECT_EQ(bench->session()->lot()->setup().unit, "H");
}
