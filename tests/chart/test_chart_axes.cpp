// The plot area of Chart1 keeps its place and size whatever the value axis's full scale
// and whatever page is shown: the label and title space of both axes is fixed, and wide
// enough for every label.
#include "ChartView.h"
#include "QtApp.h"

#include <QImage>

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

void PrintTo(const QRect& r, std::ostream* os) {
    *os << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
}

namespace {

// Groups of columns holding dark pixels in the band left of the plot area, split where at
// least two empty columns lie between them.
std::vector<std::pair<int, int>> inkGroupsLeftOfPlot(const QImage& image, const QRect& plot) {
    std::vector<std::pair<int, int>> groups;
    int empty = 2;
    for (int x = 0; x < plot.left() - 1; ++x) {
        bool ink = false;
        for (int y = plot.top() - 8; y <= plot.bottom() + 8 && !ink; ++y) {
            ink = image.rect().contains(x, y) && qGray(image.pixel(x, y)) < 128;
        }
        if (ink) {
            if (empty >= 2) {
                groups.push_back({x, x});
            }
            groups.back().second = x;
            empty = 0;
        } else {
            ++empty;
        }
    }
    return groups;
}

} // namespace

TEST(ChartAxes, PlotAreaStaysPutAcrossFullScalesAndPages) {
    qtApp();
    ChartView chart;
    chart.resize(476, 597);
    chart.show();
    for (int i = 0; i < 300; ++i) {
        chart.appendPoint(0, 1, clBlue);
    }
    chart.replot();
    const QRect start = chart.axisRect()->rect();
    const QImage startPicture = chart.renderImage();
    const auto startGroups = inkGroupsLeftOfPlot(startPicture, start);
    // Full scales of the primary display (0 … 4 digits after the point, and none).
    for (const double fullScale : {2.0, 20.0, 200.0, 2000.0, 20000.0, 0.0, 40.0}) {
        SCOPED_TRACE(fullScale);
        chart.setValueMinimum(-fullScale);
        chart.setValueMaximum(fullScale);
        chart.replot();
        const QRect plot = chart.axisRect()->rect();
        EXPECT_EQ(plot, start);
        // Left of the plot: the title, then the labels apart from it; the title where it
        // was, and nothing cut at the chart's edge.
        const auto groups = inkGroupsLeftOfPlot(chart.renderImage(), plot);
        ASSERT_GE(groups.size(), 2u) << "title and labels apart";
        EXPECT_EQ(groups[0], startGroups[0]) << "the title stays put";
        EXPECT_GT(groups[0].first, 0) << "the title is not cut";
    }
    // Record numbers of six and seven digits on later pages.
    for (const double first : {100001.0, 1000001.0}) {
        chart.setHorizontalMaximum(first + 99);
        chart.setHorizontalMinimum(first);
        chart.replot();
        EXPECT_EQ(chart.axisRect()->rect(), start) << first;
    }
}
