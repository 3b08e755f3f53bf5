// The chart pane as the user meets it: the range box with its settling timer and key
// filter, the page box, the decoder's readings on the chart, the saved picture.
#include "ChartView.h"
#include "FrameBuilder.h"
#include "MeterDecoder.h"
#include "QtApp.h"
#include "RangeText.h"
#include "TCEdit.h"
#include "TChartPane.h"
#include "uCharControl.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <string>

namespace {

// One row of the range-box table: the text as typed, and the page size pageSizeFromText must give
// for it.
struct RangeTextCase {
    const char* text;
    int pageSize;
};

// Only a plain run of ASCII digits whose value lies in 1 … 2147483647 keeps its value, leading
// zeros included ("007" gives 7). Zero ("00000", "-0"), an empty text, a sign, a blank, either
// separator, hex, a non-ASCII digit or a value one past the int maximum all fall back to the
// default of 100.
const RangeTextCase rangeTextCases[] = {
    {"100", 100},  {"007", 7},     {"1", 1},    {"2147483647", 2147483647},
    {"0", 100},    {"", 100},      {"-5", 100}, {"2147483648", 100},
    {"12.5", 100}, {"12,5", 100},  {",", 100},  {"pasted text", 100},
    {"0x10", 100}, {"00000", 100},
    // A whole decimal number only: no sign, no blanks.
    {" 7", 100},   {"+7", 100},    {"7 ", 100}, {"\t7", 100},
    {"-0", 100},   {"\u0667", 100}, {"99999999999", 100},
};

class RangeText : public testing::TestWithParam<RangeTextCase> {};

TEST_P(RangeText, GivesThePageSizeOrTheDefault) {
    EXPECT_EQ(pageSizeFromText(QString::fromUtf8(GetParam().text)), GetParam().pageSize);
}

INSTANTIATE_TEST_SUITE_P(Cases, RangeText, testing::ValuesIn(rangeTextCases));

// Each test gets a fresh pane of 480x400, shown, so geometry and key events behave as on screen.
class ChartPane : public testing::Test {
protected:
    ChartPane() {
        pane.resize(480, 400);
        pane.show();
    }

    // Feeds readings at a full scale of 200, in values that repeat every 50. The chart holds one
    // point before any reading, so after plot(n) the last reading is point number n. With 100 per
    // page, plot(250) ends on page 3 (201 … 300).
    void plot(int readings) {
        for (int i = 0; i < readings; ++i) {
            pane.plotValue(i % 50, 200);
        }
    }
    // Calls the timer's slot directly, so the range is applied at once instead of one second
    // later.
    void typeRange(const QString& text) {
        pane.edtRange->setText(text);
        pane.Timer_rangeTimer();
    }
    QString curPage() const { return pane.edtCurPage->text(); }

    // Members are built in declaration order, so the application exists before the pane's widgets
    // are made.
    QApplication& app = qtApp(); // before any widget
    TChartPane pane;
};

TEST_F(ChartPane, StartState) {
    EXPECT_EQ(pane.edtRange->text(), "100");
    EXPECT_EQ(curPage(), "1");
    EXPECT_TRUE(pane.edtCurPage->isReadOnly());
    EXPECT_EQ(pane.edtCurPage->alignmentMode(), TCEdit::taCenter);
    EXPECT_FALSE(pane.Timer_range->isActive());
    EXPECT_EQ(pane.Timer_range->interval(), 1000);
    EXPECT_EQ(pane.chartView()->horizontalMinimum(), 1);
    EXPECT_EQ(pane.chartView()->horizontalMaximum(), 100);
    EXPECT_EQ(pane.chartView()->valueMinimum(), -40);
    EXPECT_EQ(pane.chartView()->valueMaximum(), 40);
    EXPECT_EQ(pane.Chart1, pane.chartView());
}

// Later readings move the shown page to the newest one unless a button has picked an earlier page.
// After plot(100) the page stays at 2 while the last point, 350, is on page 4.
TEST_F(ChartPane, ButtonsWriteThePageShown) {
    plot(250);
    EXPECT_EQ(curPage(), "3");
    pane.btnFirst->click();
    EXPECT_EQ(curPage(), "1");
    pane.btnNext->click();
    EXPECT_EQ(curPage(), "2");
    plot(100); // held: the page box stays
    EXPECT_EQ(curPage(), "2");
    pane.btnLast->click();
    EXPECT_EQ(curPage(), "4");
    pane.btnPrevious->click();
    EXPECT_EQ(curPage(), "3");
    // Page 3 of 100 starts at point (3 - 1) * 100 + 1 = 201.
    EXPECT_EQ(pane.chartView()->horizontalMinimum(), 201);
}

// A new range drops the held page and shows the last one: 250 points at 7 a page put point 250 on
// page 36, which spans 246 … 252.
TEST_F(ChartPane, RangeTextIsRewrittenAndApplied) {
    plot(250);
    pane.btnFirst->click();
    typeRange("007");
    EXPECT_EQ(pane.edtRange->text(), "7");
    EXPECT_EQ(pane.chartPager().range(), 7);
    EXPECT_FALSE(pane.chartPager().holdPage());
    EXPECT_EQ(pane.chartView()->horizontalMaximum(), 252);
    // The page box keeps its text until the next point or navigation.
    EXPECT_EQ(curPage(), "1");
    EXPECT_FALSE(pane.Timer_range->isActive());

    // Each invalid text, a comma included, is rewritten to the default and the timer is left
    // stopped.
    for (const char* invalid : {"0", "", "abc", "1,5"}) {
        typeRange(QString::fromLatin1(invalid));
        EXPECT_EQ(pane.edtRange->text(), "100") << invalid;
        EXPECT_EQ(pane.chartPager().range(), 100) << invalid;
        EXPECT_FALSE(pane.Timer_range->isActive()) << invalid;
    }
}

// From page 3, Previous holds page 2, and typing the range it already has leaves that page held at
// 101.
TEST_F(ChartPane, SameRangeAgainKeepsAHeldPage) {
    plot(250);
    pane.btnPrevious->click();
    typeRange("100");
    EXPECT_TRUE(pane.chartPager().holdPage());
    EXPECT_EQ(pane.chartView()->horizontalMinimum(), 101);
}

// Starting from "100", two Backspaces leave "1" and the 5 gives "15". Each edit restarts the
// timer, so the range comes 950 ms or more after the last key, not after the first. The last
// reading, 30, lies on page 2 of 15, spanning 16 … 30.
TEST_F(ChartPane, RangeIsAppliedOneSecondAfterTheLastChange) {
    plot(30);
    QElapsedTimer clock;
    clock.start();
    QTest::keyClick(pane.edtRange, Qt::Key_Backspace);
    QTest::keyClick(pane.edtRange, Qt::Key_Backspace);
    QTest::qWait(500);
    QTest::keyClick(pane.edtRange, Qt::Key_5);
    const qint64 lastChange = clock.elapsed();
    EXPECT_TRUE(pane.Timer_range->isActive());
    EXPECT_EQ(pane.edtRange->text(), "15");
    ASSERT_TRUE(QTest::qWaitFor([&] { return pane.chartPager().range() == 15; }, 3000));
    EXPECT_GE(clock.elapsed() - lastChange, 950);
    EXPECT_FALSE(pane.Timer_range->isActive());
    EXPECT_EQ(pane.chartView()->horizontalMinimum(), 16);
}

// Letters, '-', a blank and the separator that is not current are dropped. The filter does not
// check the result: "12," gets through and is only rejected when the timer applies it.
TEST_F(ChartPane, KeyFilterLetsDigitsBackspaceAndTheSeparatorThrough) {
    pane.setDecimalSeparator(QLatin1Char(','));
    pane.edtRange->clear();
    QTest::keyClicks(pane.edtRange, QStringLiteral("1a2-x.,3 "));
    EXPECT_EQ(pane.edtRange->text(), "12,3");
    QTest::keyClick(pane.edtRange, Qt::Key_Backspace);
    EXPECT_EQ(pane.edtRange->text(), "12,");
    pane.Timer_rangeTimer();
    EXPECT_EQ(pane.edtRange->text(), "100");

    pane.setDecimalSeparator(QLatin1Char('.'));
    pane.edtRange->clear();
    QTest::keyClicks(pane.edtRange, QStringLiteral("4,.2"));
    EXPECT_EQ(pane.edtRange->text(), "4.2");
}

// With the whole text selected and the clipboard holding "34", any key that got through would
// replace or paste over "12".
TEST_F(ChartPane, KeyFilterDropsControlCharactersAndPassesKeysThatTypeNothing) {
    QApplication::clipboard()->setText(QStringLiteral("34"));
    // Key presses with the text the window system gives them.
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        char16_t typed;
    } dropped[] = {
        {Qt::Key_V, Qt::ControlModifier, 0x16}, // paste
        {Qt::Key_X, Qt::ControlModifier, 0x18}, // cut
        {Qt::Key_Z, Qt::ControlModifier, 0x1A}, // undo
        {Qt::Key_Space, Qt::NoModifier, u' '},  {Qt::Key_Plus, Qt::NoModifier, u'+'},
        {Qt::Key_Return, Qt::NoModifier, u'\r'}, {Qt::Key_Escape, Qt::NoModifier, 0x1B},
    };
    for (const auto& d : dropped) {
        SCOPED_TRACE(QKeySequence(d.key | d.modifiers).toString().toStdString());
        pane.edtRange->setText(QStringLiteral("12"));
        pane.edtRange->selectAll();
        QKeyEvent press(QEvent::KeyPress, d.key, d.modifiers, QString(QChar(d.typed)));
        QApplication::sendEvent(pane.edtRange, &press);
        EXPECT_EQ(pane.edtRange->text(), "12");
    }
    // Keys that type no character still edit as usual.
    pane.edtRange->setCursorPosition(2);
    // From the end of "12", Left puts the cursor between the digits and Delete removes the 2.
    QTest::keyClick(pane.edtRange, Qt::Key_Left);
    QTest::keyClick(pane.edtRange, Qt::Key_Delete);
    EXPECT_EQ(pane.edtRange->text(), "1");
}

TEST_F(ChartPane, ClearGoesBackToPage1) {
    plot(700);
    pane.btnFirst->click();
    pane.btnNext->click();
    pane.btnNext->click();
    pane.btnNext->click();
    EXPECT_EQ(curPage(), "4");
    // After clearing, only the starting point is left, page 1 shows 1 … 100 again, and the next
    // reading is point 1.
    EXPECT_EQ(pane.clearChart(), 1);
    EXPECT_EQ(curPage(), "1");
    EXPECT_EQ(pane.chartView()->pointCount(0), 1);
    EXPECT_EQ(pane.chartView()->horizontalMaximum(), 100);
    pane.plotValue(5, 200);
    EXPECT_EQ(pane.chartView()->points().at(1), 5);
}

// The New button only emits clearRequested: all 151 points stay until the window acts.
TEST_F(ChartPane, ClearButtonOnlyAsksTheWindow) {
    plot(150);
    int requests = 0;
    QObject::connect(&pane, &TChartPane::clearRequested, &pane, [&] { ++requests; });
    pane.btnNew->click();
    EXPECT_EQ(requests, 1);
    EXPECT_EQ(pane.chartView()->pointCount(0), 151);
}

// Frames through the meter core's decoder into the pane, as the window wires them.
struct PaneHooks : DecoderHooks {
    // Hands each value the decoder plots straight to the pane, which is how the window connects
    // them.
    explicit PaneHooks(TChartPane* chartPane) : pane(chartPane) {}
    void plotValue(double displayValue, int fullScale) override {
        pane->plotValue(displayValue, fullScale);
    }
    TChartPane* pane;
};

struct PlottedCase {
    const char* name;
    int status;
    int count;
    int point;
    double plotted;
    double fullScale;
};

// The count is scaled by the decimal point, and the full scale follows the point: 0 gives 20000
// and 4 gives 2. An overload plots the full scale itself, and dashes, off and open plot 0.
const PlottedCase plottedCases[] = {
    {"ValueAtTwoDecimals", dsValue, 12345, 2, 123.45, 200},
    {"ValueAtNoDecimals", dsValue, 19999, 0, 19999, 20000},
    {"OverloadAtTwoDecimals", dsOverload, 0, 2, 200, 200},
    {"OverloadAtFourDecimals", dsOverload, 0, 4, 2, 2},
    {"Dashes", dsDashes, 12345, 2, 0, 200},
    {"Off", dsOff, 12345, 1, 0, 2000},
    {"Open", dsOpen, 12345, 3, 0, 20},
};

class PlottedValue : public testing::TestWithParam<PlottedCase> {};

TEST_P(PlottedValue, FromTheDecodedFrame) {
    const PlottedCase& c = GetParam();
    qtApp();
    TChartPane pane;
    PaneHooks hooks(&pane);
    // A comma separator: the display value must not depend on '.'.
    MeterDecoder decoder(QLatin1Char(','), &hooks);
    FrameFields fields;
    fields.primaryStatus = c.status;
    fields.primaryCount = c.count;
    fields.primaryPoint = c.point;
    // The decoder plots one reading, so the chart holds the starting point and this one.
    decoder.decodeFrame(makePayload(fields));

    const ChartView& chart = *pane.chartView();
    ASSERT_EQ(chart.pointCount(0), 2);
    EXPECT_DOUBLE_EQ(chart.points().at(1), c.plotted);
    EXPECT_EQ(chart.valueMinimum(), -c.fullScale);
    EXPECT_EQ(chart.valueMaximum(), c.fullScale);
    EXPECT_EQ(pane.edtCurPage->text(), "1");
}

// Each instantiated test is named by its case's name field.
INSTANTIATE_TEST_SUITE_P(Cases, PlottedValue, testing::ValuesIn(plottedCases),
                         [](const testing::TestParamInfo<PlottedCase>& param) {
                             return std::string(param.param.name);
                         });

// A full scale of 0 gives a value axis of 0 … 0, and rendering still yields a picture the size of
// Chart1.
TEST(ChartPaneScale, ZeroFullScaleDrawsWithoutFailing) {
    qtApp();
    TChartPane pane;
    pane.resize(400, 300);
    pane.plotValue(10, 20);
    pane.plotValue(0, 0);
    EXPECT_EQ(pane.chartView()->valueMinimum(), 0);
    EXPECT_EQ(pane.chartView()->valueMaximum(), 0);
    const QImage picture = pane.chartView()->renderImage();
    EXPECT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), pane.Chart1->size());
}

} // namespace
