/*
 * Drives TRecordPane's sampling controls and the TIntervalTimer behind them. The Repeat and
 * Sampling check boxes keep Sampling only while Repeat is on, and timerInterval runs exactly while
 * sampling, emitting samplingTick each period. Typed interval text passes a digit-only key filter;
 * it is checked only when timerInputDelay runs out, which turns bad text into "1" and sets
 * timerInterval's period in milliseconds. TIntervalTimer splits a long period into chained waits
 * no longer than its longest wait and keeps each tick tied to the start.
 */
#include "PaneTestApp.h"
#include "QtPrinters.h"
#include "SamplingInterval.h"
#include "TCEdit.h"
#include "TIntervalTimer.h"
#include "TRecordPane.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Base classes are built before members, so what WithPaneTestApp sets up exists before m_pane is
// constructed.
class Sampling : public WithPaneTestApp, public ::testing::Test {
protected:
    TRecordPane m_pane;
};

// At the start Repeat is on and Sampling off, the interval is "1" second (1000 ms), and both
// timers have a 1000 ms period but are idle.
TEST_F(Sampling, StartState) {
    EXPECT_TRUE(m_pane.cbRepeat->isChecked());
    EXPECT_FALSE(m_pane.cbInterval->isChecked());
    EXPECT_EQ(m_pane.edtRecInterval->text(), QStringLiteral("1"));
    EXPECT_FALSE(m_pane.timerInterval->isActive());
    EXPECT_FALSE(m_pane.timerInputDelay->isActive());
    EXPECT_EQ(m_pane.timerInterval->interval(), 1000);
    EXPECT_EQ(m_pane.timerInputDelay->interval(), 1000);
}

TEST_F(Sampling, CheckBoxesKeepSamplingImpliesRepeat) {
    struct Step {
        const char* what;
        // A pointer to member, so one table of steps can drive either check box.
        QCheckBox* TRecordPane::*box;
        bool check;
        bool repeat, sampling; // afterwards; the timer runs exactly while sampling
    };
    // Checking Sampling while Repeat is off turns Repeat on; unchecking Repeat turns Sampling off.
    const Step steps[] = {
        {"uncheck Repeat", &TRecordPane::cbRepeat, false, false, false},
        {"check Sampling while Repeat is off", &TRecordPane::cbInterval, true, true, true},
        {"uncheck Repeat while sampling", &TRecordPane::cbRepeat, false, false, false},
        {"check Repeat", &TRecordPane::cbRepeat, true, true, false},
        {"check Sampling", &TRecordPane::cbInterval, true, true, true},
        {"uncheck Sampling", &TRecordPane::cbInterval, false, true, false},
    };
    QSignalSpy repeat(&m_pane, &TRecordPane::repeatChanged);
    QSignalSpy sampling(&m_pane, &TRecordPane::samplingChanged);
    for (const Step& s : steps) {
        (m_pane.*s.box)->setChecked(s.check);
        EXPECT_EQ(m_pane.repeatChecked(), s.repeat) << s.what;
        EXPECT_EQ(m_pane.samplingChecked(), s.sampling) << s.what;
        EXPECT_EQ(m_pane.timerInterval->isActive(), s.sampling) << s.what;
    }
    // Repeat goes off, on, off, on and Sampling on, off, on, off: four real changes each, so a
    // step that leaves a state unchanged emits nothing.
    EXPECT_EQ(repeat.count(), 4);
    EXPECT_EQ(sampling.count(), 4);
}

TEST_F(Sampling, IntervalTextIsValidatedAfterTheDelay) {
    const struct {
        const char* typed;
        const char* shown;
        // The longest accepted period, 99,999,999 s, is 99,999,999,000 ms, which does not fit in
        // 32 bits.
        qint64 periodMs;
    } cases[] = {
        {"0", "1", 1000},
        {"100000000", "1", 1000},
        {"", "1", 1000},
        {"00005", "00005", 5000},
        {"99999999", "99999999", 99999999000LL},
        {"12a", "1", 1000},
        {"999999999999999999999", "1", 1000},
    };
    for (const auto& c : cases) {
        m_pane.edtRecInterval->setText(QString::fromLatin1(c.typed));
        // Setting the text starts the delay; calling the slot directly then checks without waiting
        // the second out.
        EXPECT_TRUE(m_pane.timerInputDelay->isActive()) << "a change restarts the delay";
        m_pane.timerInputDelayTimer();
        EXPECT_EQ(m_pane.edtRecInterval->text(), QString::fromLatin1(c.shown)) << c.typed;
        EXPECT_EQ(m_pane.timerInterval->interval(), c.periodMs) << c.typed;
    }
    // A leading plus is accepted, and a negative number gives 0, which the pane treats as invalid.
    EXPECT_EQ(samplingIntervalSeconds(QStringLiteral("+7")), 7);
    EXPECT_EQ(samplingIntervalSeconds(QStringLiteral("-7")), 0);
}

// The text changes at 0 ms and again at 500 ms. At 1200 ms the first start would have fired; at
// 1800 ms, 1300 ms after the second change, "00" has become "1".
TEST_F(Sampling, TheDelayTimerFiresOneSecondAfterTheLastChange) {
    m_pane.edtRecInterval->setText(QStringLiteral("0"));
    QTest::qWait(500);
    m_pane.edtRecInterval->setText(QStringLiteral("00"));
    QTest::qWait(700);
    EXPECT_EQ(m_pane.edtRecInterval->text(), QStringLiteral("00")) << "restarted by the change";
    QTest::qWait(600);
    EXPECT_EQ(m_pane.edtRecInterval->text(), QStringLiteral("1"));
}

TEST_F(Sampling, KeyFilterLetsOnlyDigitsAndBackspaceThrough) {
    TCEdit* edit = m_pane.edtRecInterval;
    edit->clear();
    // Only the four digits get through; letters, the dot, the space and the minus are dropped.
    QTest::keyClicks(edit, QStringLiteral("1a2.3 -4"));
    EXPECT_EQ(edit->text(), QStringLiteral("1234"));
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->text(), QStringLiteral("123"));
    QTest::keyClick(edit, Qt::Key_Left);
    // Left puts the cursor before the "3" and Delete removes it, leaving "12".
    QTest::keyClick(edit, Qt::Key_Delete);
    EXPECT_EQ(edit->text(), QStringLiteral("12")) << "keys that type nothing still work";
    QTest::keyClick(edit, Qt::Key_Return);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), QStringLiteral("12")) << "control characters are dropped";
    edit->setText(QStringLiteral("x"));
    // The filter acts only on key presses, so setText passes anything.
    EXPECT_EQ(edit->text(), QStringLiteral("x")) << "text set otherwise is not filtered";
}

// With the default one-second period, one tick arrives within 1.5 s, and none in the 1.2 s after
// Sampling is unchecked.
TEST_F(Sampling, EachTickOfTheIntervalAsksForAFrame) {
    QSignalSpy ticks(&m_pane, &TRecordPane::samplingTick);
    m_pane.cbInterval->setChecked(true);
    EXPECT_TRUE(ticks.wait(1500));
    m_pane.cbInterval->setChecked(false);
    QTest::qWait(1200);
    EXPECT_EQ(ticks.count(), 1) << "no tick once sampling is off";
}

TEST(IntervalTimer, LongPeriodsAreChainedWithoutDrift) {
    // No fixture here, so the application is created by this call.
    paneTestApp();
    TIntervalTimer timer;
    // With waits of at most 25 ms, a 120 ms period needs at least five chained waits, well above
    // the two per tick checked below.
    timer.setLongestWait(25);
    timer.setInterval(120);
    std::vector<qint64> at;
    QElapsedTimer clock;
    QObject::connect(&timer, &TIntervalTimer::timeout, &timer,
                     [&] { at.push_back(clock.elapsed()); });
    clock.start();
    timer.start();
    // Four ticks; a busy machine may deliver one late, but never early and without the
    // lateness adding up.
    ASSERT_TRUE(QTest::qWaitFor([&] { return at.size() >= 4; }, 5000));
    timer.stop();
    ASSERT_EQ(at.size(), 4u);
    for (std::size_t i = 0; i < at.size(); ++i) {
        EXPECT_GE(at[i], static_cast<qint64>(120 * (i + 1)));
        // Each bound is measured from the start, not from the previous tick, so any lateness
        // cannot add up across the four ticks.
        EXPECT_LT(at[i], static_cast<qint64>(120 * (i + 1) + 100)) << "ticks keep to the period";
    }
    EXPECT_GT(timer.waitsStarted(), static_cast<qint64>(at.size() * 2)) << "each period is chained";

    // A new period restarts a running timer; the same one leaves it alone.
    timer.start();
    const qint64 waits = timer.waitsStarted();
    // The same period starts no new wait.
    timer.setInterval(120);
    EXPECT_EQ(timer.waitsStarted(), waits);
    // A new period, here one over the 32-bit range, restarts the running timer, and it stays
    // active.
    timer.setInterval(99999999000LL);
    EXPECT_GT(timer.waitsStarted(), waits);
    EXPECT_TRUE(timer.isActive());
}

} // namespace
