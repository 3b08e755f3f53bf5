// Part capture: when a run of readings settles into a part, and what ends a run.
#include "PartCapture.h"
#include "TextRow.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A sequence of readings, the parts expected from it, and the count of runs that ended without
// settling.
struct CaptureCase {
    const char* name;
    std::vector<TextRow> rows;
    // Rows (1-based) at which a part is captured, with its value in nF.
    std::vector<std::pair<int, double>> parts;
    std::int64_t unsettled;
};

// A reading in Cp mode, differing from cs only in its mode.
TextRow cp(const char* value) { return TextRow{"Cp", value, "nF", "D", "0.005", ""}; }
// An OPEN reading, which ends any run in progress.
TextRow open() { return TextRow{"Cs", "OPEN", "", "", "", ""}; }

} // namespace

TEST(SortingCapture, PartsAreCapturedOnceWhenTheirReadingsSettle) {
    const CaptureCase cases[] = {
        {"settles at once", {cs("100.00"), cs("100.10"), cs("99.90"), cs("100.00"), open()},
         {{3, 100.0}}, 0},
        {"settles late", {cs("80.00"), cs("95.00"), cs("99.00"), cs("100.00"), cs("100.20"), cs("100.10")},
         {{6, 100.1}}, 0},
        // 101 is 0.66 % from the mean of 99, 100, 101 (100): outside a band of 0.5 %.
        {"never settles", {cs("99.00"), cs("101.00"), cs("99.00"), cs("101.00"), open()}, {}, 1},
        {"open mid-settling", {cs("100.00"), cs("100.00"), open(), cs("100.00"), cs("100.00"), cs("100.00")},
         {{6, 100.0}}, 1},
        {"mode change mid-run", {cs("100.00"), cs("100.00"), cp("100.00"), cp("100.00"), cp("100.00")},
         {{5, 100.0}}, 1},
        {"unit change mid-run", {cs("100.00"), cs("100.00"), cs("100.00", "0.005", "uH")},
         {}, 1},
        // The band's edge is inside: 100.5 and 99.5 lie exactly 0.5 % from 100.
        {"edge of the band", {cs("99.50"), cs("100.00"), cs("100.50")}, {{3, 100.0}}, 0},
        {"two parts", {cs("47.00"), cs("47.00"), cs("47.00"), cs("47.00"), open(), open(),
                       cs("22.00"), cs("22.00"), cs("22.00")},
         {{3, 47.0}, {9, 22.0}}, 0},
    };
    for (const CaptureCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case captures with three readings and a band of 0.5 %.
        PartCapture capture(3, 0.5);
        std::vector<std::pair<int, double>> got;
        int no = 0;
        for (TextRow row : c.rows) {
            row.number = ++no;
            if (const auto part = capture.addRow(row.view())) {
                EXPECT_EQ(part->row, no);
                // Part values are in farads, so multiplying by 1e9 gives the nF written in the
                // cases.
                got.emplace_back(no, part->value * 1e9);
            }
        }
        ASSERT_EQ(got.size(), c.parts.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].first, c.parts[i].first);
            EXPECT_NEAR(got[i].second, c.parts[i].second, 1e-9);
        }
        // In "unit change mid-run" the Cs run is counted unsettled when the uH reading arrives.
        // The single uH reading is not counted.
        EXPECT_EQ(capture.unsettled(), c.unsettled);
    }
}

TEST(SortingCapture, SecondaryIsTheMeanOfTheSameReadingsWhenAllHaveOne) {
    PartCapture capture(3, 0.5);
    ASSERT_FALSE(capture.addRow(cs("100.00", "0.004").view()));
    ASSERT_FALSE(capture.addRow(cs("100.00", "0.005").view()));
    const auto part = capture.addRow(cs("100.00", "0.009").view());
    ASSERT_TRUE(part);
    ASSERT_TRUE(part->secondary);
    // The secondary is the mean of the three D values: (0.004 + 0.005 + 0.009) / 3 = 0.006. The
    // unit is the base unit F, not nF.
    EXPECT_NEAR(*part->secondary, 0.006, 1e-15);
    EXPECT_EQ(part->secondaryMode, "D");
    EXPECT_EQ(part->mode, "Cs");
    EXPECT_EQ(part->unit, "F");

    // Captures after two readings. Because the second has no D, the part has no secondary at all.
    PartCapture other(2, 0.5);
    other.addRow(cs("100.00", "0.004").view());
    const auto noSecondary = other.addRow(cs("100.00", "-").view());
    ASSERT_TRUE(noSecondary);
    EXPECT_FALSE(noSecondary->secondary);
}
