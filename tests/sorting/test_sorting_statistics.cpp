// Statistics per quantity against values computed independently: in long double, two
// passes (mean first, then the squares of the differences).
#include "BaseUnit.h"
#include "ReadingStatistics.h"
#include "RowReader.h"
#include "TextRow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <random>
#include <vector>

namespace {

struct Reference {
    long double min = 0, max = 0, mean = 0, stdev = 0;
    std::size_t count = 0;
};

Reference reference(const std::vector<long double>& xs) {
    Reference r;
    r.count = xs.size();
    if (xs.empty()) {
        return r;
    }
    r.min = r.max = xs[0];
    long double sum = 0;
    for (long double x : xs) {
        sum += x;
        r.min = std::min(r.min, x);
        r.max = std::max(r.max, x);
    }
    r.mean = sum / xs.size();
    long double sq = 0;
    for (long double x : xs) {
        sq += (x - r.mean) * (x - r.mean);
    }
    r.stdev = xs.size() > 1 ? std::sqrt(sq / (xs.size() - 1)) : 0;
    return r;
}

void expectMatches(const RunningStats& s, const Reference& r, double relative) {
    ASSERT_EQ(s.count(), static_cast<std::int64_t>(r.count));
    const auto near = [&](double got, long double want) {
        EXPECT_NEAR(got, static_cast<double>(want),
                    relative * std::max<double>(std::abs(static_cast<double>(want)), 1e-300));
    };
    near(s.min(), r.min);
    near(s.max(), r.max);
    near(s.mean(), r.mean);
    if (r.stdev == 0) {
        EXPECT_EQ(s.stdev(), 0.0);
    } else {
        near(s.stdev(), r.stdev);
    }
}

struct StatsCase {
    const char* name;
    std::vector<TextRow> rows;
    std::vector<long double> primary; // the Cs group's values in F
};

} // namespace

TEST(SortingStatistics, GroupsAgreeWithAnIndependentComputation) {
    const StatsCase cases[] = {
        {"one value", {cs("100.00")}, {100e-9L}},
        {"all equal", {cs("47.00"), cs("47.00"), cs("47.00"), cs("47.00")}, {47e-9L, 47e-9L, 47e-9L, 47e-9L}},
        // One dimension in several units: all in farads.
        {"mixed units",
         {cs("999.9"), cs("1.0001", "0.005", "uF"), cs("1000.2"), cs("0.0010", "0.005", "mF")},
         {999.9e-9L, 1.0001e-6L, 1000.2e-9L, 1.0e-6L}},
        // Statuses and blanks are no numbers; "3282." and "1,5" are.
        {"skipped statuses",
         {cs("OPEN"), cs("OL"), cs("-"), cs(""), cs("3282."), cs("ERR"), cs("1,5")},
         {3282e-9L, 1.5e-9L}},
    };
    for (const StatsCase& c : cases) {
        SCOPED_TRACE(c.name);
        ReadingStatistics stats;
        for (const TextRow& row : c.rows) {
            stats.addRow(row.view());
        }
        EXPECT_EQ(stats.rows(), static_cast<std::int64_t>(c.rows.size()));
        const auto primary = std::find_if(stats.groups().begin(), stats.groups().end(), [](const auto& g) {
            return g.display == ReadingStatistics::Display::Primary;
        });
        ASSERT_NE(primary, stats.groups().end());
        const auto& g = *primary;
        EXPECT_EQ(g.mode, "Cs");
        EXPECT_EQ(g.unit, "F");
        expectMatches(g.stats, reference(c.primary), 1e-12);
    }
}

TEST(SortingStatistics, DisplaysAndModesAreGroupedInOrderOfFirstAppearance) {
    ReadingStatistics stats;
    const TextRow rows[] = {
        {"Cs", "100.1", "nF", "D", "0.005", ""},
        {"Ls", "4.700", "mH", "Q", "12.5", ""},
        {"Cs", "100.3", "nF", "ESR", "1.2", "Ohm"},
        {"Rs", "1.500", "KOhm", "\u03b8", "-0.5", "Deg"},
        {"Cs", "OPEN", "", "", "", ""},
    };
    for (const TextRow& r : rows) {
        stats.addRow(r.view());
    }
    struct Want {
        ReadingStatistics::Display display;
        const char* mode;
        const char* unit;
        std::int64_t count;
        double mean;
    };
    using D = ReadingStatistics::Display;
    const Want want[] = {
        {D::Primary, "Cs", "F", 2, 100.2e-9}, {D::Secondary, "D", "", 1, 0.005},
        {D::Primary, "Ls", "H", 1, 4.7e-3},   {D::Secondary, "Q", "", 1, 12.5},
        {D::Secondary, "ESR", "Ohm", 1, 1.2}, {D::Primary, "Rs", "Ohm", 1, 1500},
        {D::Secondary, "\u03b8", "deg", 1, -0.5},
    };
    ASSERT_EQ(stats.groups().size(), std::size(want));
    for (std::size_t i = 0; i < std::size(want); ++i) {
        SCOPED_TRACE(i);
        const auto& g = stats.groups()[i];
        EXPECT_EQ(g.display, want[i].display);
        EXPECT_EQ(g.mode, QString::fromUtf8(want[i].mode));
        EXPECT_EQ(g.unit, want[i].unit);
        EXPECT_EQ(g.stats.count(), want[i].count);
        EXPECT_NEAR(g.stats.mean(), want[i].mean, std::abs(want[i].mean) * 1e-12);
    }
    stats.clear();
    EXPECT_EQ(stats.rows(), 0);
    EXPECT_TRUE(stats.groups().empty());
}

// A million readings of a 100 µF part that wanders by a few counts: the spread is 1e-5 of
// the value. A sum of squares would lose it to cancellation; the running form keeps it.
TEST(SortingStatistics, AMillionRowsWithALargeOffsetKeepTheirSpread) {
    std::mt19937_64 rng(7);
    std::uniform_int_distribution<int> counts(99990, 100010);
    ReadingStatistics stats;
    std::vector<long double> values;
    values.reserve(1000000);
    TextRow row = cs("", "0.005", "uF");
    for (int i = 0; i < 1000000; ++i) {
        const int c = counts(rng);
        row.primaryValue = QString::number(c / 1000) + u'.' +
                           QString::number(c % 1000).rightJustified(3, u'0');
        stats.addRow(row.view());
        values.push_back(static_cast<long double>(c) * 1e-9L);
    }
    ASSERT_EQ(stats.groups().size(), 2u);
    const Reference ref = reference(values);
    // The spread is about 6 counts in 100000. A sum of squares loses about 1e-2 of it here;
    // the running form keeps it to far better than 1e-6.
    expectMatches(stats.groups()[0].stats, ref, 1e-6);
    EXPECT_GT(ref.stdev, 5e-9L);
}

// The classic case for cancellation: values 1e9 + [0, 1). Sum and sum of squares in double
// give a variance of noise (or below zero); the running form agrees with the two-pass one.
TEST(SortingStatistics, RunningFormSurvivesAnOffsetOfNineDecades) {
    std::mt19937_64 rng(11);
    std::uniform_real_distribution<double> noise(0.0, 1.0);
    RunningStats s;
    std::vector<long double> values;
    values.reserve(1000000);
    for (int i = 0; i < 1000000; ++i) {
        const double x = 1e9 + noise(rng);
        s.add(x);
        values.push_back(x);
    }
    const Reference ref = reference(values);
    // A double near 1e9 is good to about 1e-7; a million updates keep the mean within 1e-4.
    EXPECT_NEAR(s.mean(), static_cast<double>(ref.mean), 1e-4);
    EXPECT_NEAR(s.stdev(), static_cast<double>(ref.stdev), 1e-6 * static_cast<double>(ref.stdev));
    EXPECT_NEAR(s.stdev(), std::sqrt(1.0 / 12), 1e-3); // uniform on [0, 1)
}

// The row reader remembers unit texts to save work; it must read every text exactly as
// the base-unit helper does.
TEST(SortingStatistics, RowReaderReadsAsTheBaseUnitHelper) {
    const char* values[] = {"2201", "3282.", "1,5", "-0.5", "+12.34", ".25", "0.0010", "100.00",
                            "OPEN", "OL", "-", "", "1.2.3", "1,2,", "12a", "99999", "0"};
    const char* units[] = {"nF", "uF", "pF", "mF", "uH", "mH", "H", "kH", "Ohm", "KOhm",
                           "MOhm", "%", "Deg", "", "Hz", "nf"};
    RowReader reader;
    for (int pass = 0; pass < 2; ++pass) { // the second pass reads from the remembered units
        for (const char* u : units) {
            for (const char* v : values) {
                const QString value = QString::fromUtf8(v);
                const QString unit = QString::fromUtf8(u);
                const QString* base = nullptr;
                const std::optional<double> got = reader.value(value, unit, &base);
                const std::optional<double> want = baseUnitValue(value, unit);
                ASSERT_EQ(got.has_value(), want.has_value()) << v << " " << u;
                if (want) {
                    EXPECT_EQ(*got, *want) << v << " " << u;
                    ASSERT_NE(base, nullptr);
                    EXPECT_EQ(*base, baseUnitScale(unit)->unit);
                }
            }
        }
    }
}
