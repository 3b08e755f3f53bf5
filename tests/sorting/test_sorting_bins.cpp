// Sorting setup texts, and captured parts into bins: exact limits in decimal, asymmetric
// limits, the secondary limit (AUX) and parts in no bin or of another quantity (OUT).
#include "SortingLot.h"
#include "TextRow.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Parses the four setup texts. A parse failure is reported as a test failure carrying the parser's
// message, and a default SortSetup is returned so the calling test can go on.
SortSetup setupOf(const char* nominal, const char* tolerances, const char* secondaryMin = "",
                  const char* secondaryMax = "") {
    SortSetupTexts texts;
    texts.nominal = QString::fromUtf8(nominal);
    texts.tolerances = QString::fromUtf8(tolerances);
    texts.secondaryMin = QString::fromUtf8(secondaryMin);
    texts.secondaryMax = QString::fromUtf8(secondaryMax);
    QString error;
    const auto setup = parseSortSetup(texts, &error);
    EXPECT_TRUE(setup) << error.toStdString();
    return setup.value_or(SortSetup{});
}

// The bin name a part of these readings gets: three equal readings settle at once.
QString binFor(SortingLot& lot, const TextRow& reading) {
    // Resetting first gives every reading a fresh run. Rows are added until one yields a part, at
    // most three times; "(none)" means nothing was captured.
    lot.reset();
    const SortedPart* part = nullptr;
    for (int i = 0; i < 3 && !part; ++i) {
        part = lot.addRow(reading.view());
    }
    return part ? lot.binName(part->bin) : QStringLiteral("(none)");
}

} // namespace

TEST(SortingSetup, QuantitiesAreReadInDecimalWithTheirPrefixes) {
    struct Case {
        const char* text;
        double value;
        const char* unit;
    };
    // Each parsed value must equal the double written in the table exactly. The cases cover the
    // prefixes p, n, u, m, k or K, and M, the Ω sign read as Ohm, a comma as decimal point, a
    // space before the unit, and a bare number with an empty unit.
    const Case cases[] = {
        {"100nF", 100e-9, "F"},   {"4.7mH", 4.7e-3, "H"},  {"220Ohm", 220, "Ohm"},
        {"1kOhm", 1000, "Ohm"},   {"1KOhm", 1000, "Ohm"},  {"2.2 uF", 2.2e-6, "F"},
        {"10\u03a9", 10, "Ohm"},  {"1MOhm", 1e6, "Ohm"},   {"33pF", 33e-12, "F"},
        {"0.05", 0.05, ""},       {"2,2uF", 2.2e-6, "F"},  {"1H", 1, "H"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto q = parseQuantity(QString::fromUtf8(c.text));
        ASSERT_TRUE(q);
        EXPECT_EQ(q->value, c.value); // the nearest double to the decimal, exactly
        EXPECT_EQ(q->unit, c.unit);
    }
    // Refused inputs: empty text, a unit with no number, an unknown prefix, and an exponent
    // combined with a prefix.
    for (const char* bad : {"", "nF", "abc", "1xF", "1e3kOhm"}) {
        EXPECT_FALSE(parseQuantity(QString::fromUtf8(bad))) << bad;
    }
}

TEST(SortingSetup, BadSetupsSayWhatIsWrong) {
    struct Case {
        const char* nominal;
        const char* tolerances;
        const char* message;
    };
    // Both "0" and an empty list give "no positive percentage". "5:-5" has its LOW above its HIGH.
    // "-2:+0.5" after 1 is refused as not tightest first.
    const Case cases[] = {
        {"100", "1,2,5", "needs a unit"},
        {"0nF", "1,2,5", "must be above 0"},
        {"-1nF", "1,2,5", "must be above 0"},
        {"100nF", "5,2,1", "tightest first"},
        {"100nF", "1,-2:+0.5", "tightest first"},
        {"100nF", "1,1", "given twice"},
        {"100nF", "0", "no positive percentage"},
        {"100nF", "5:-5", "LOW below HIGH"},
        {"100nF", "", "no positive percentage"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.nominal) + " " + c.tolerances);
        SortSetupTexts texts;
        texts.nominal = c.nominal;
        texts.tolerances = c.tolerances;
        QString error;
        EXPECT_FALSE(parseSortSetup(texts, &error));
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.message))) << error.toStdString();
    }
    // Asymmetric bands keep their signed percentages, so bin 1 spans -20 to +80.
    const SortSetup asym = setupOf("10uF", "-10:+10,-20:+80");
    ASSERT_EQ(asym.bins.size(), 2u);
    EXPECT_EQ(asym.bins[1].low, -20);
    EXPECT_EQ(asym.bins[1].high, 80);
}

TEST(SortingBins, PartsGoToTheFirstBinThatHoldsThemLimitsIncluded) {
    struct Case {
        const char* value; // Cs in nF, nominal 100 nF
        const char* bin;
    };
    // 1, 2, 5 %: every limit written in decimal lies inside its bin, the next count
    // outside. In binary 101.00 nF is 1.0000000000000009 % off; it must stay in bin 1.
    const Case symmetric[] = {
        {"100.00", "1"}, {"101.00", "1"}, {"99.000", "1"}, {"101.01", "2"}, {"98.999", "2"},
        {"102.00", "2"}, {"98.000", "2"}, {"102.01", "3"}, {"105.00", "3"}, {"95.000", "3"},
        {"105.01", "OUT"}, {"94.999", "OUT"}, {"150.00", "OUT"},
    };
    // Worked example at 100 nF. 101.00 is exactly 1 % off in decimal, so it lands in bin 1. 101.01
    // is 1.01 % off, so bin 2. 105.01 exceeds 5 %, so OUT.
    SortingLot lot(setupOf("100nF", "1,2,5"));
    for (const Case& c : symmetric) {
        EXPECT_EQ(binFor(lot, cs(c.value)), c.bin) << c.value;
    }
    // A nominal that is no short binary fraction, and limits of one hundredth of a percent.
    SortingLot fine(setupOf("4.7mH", "0.01,0.1"));
    // One hundredth of a percent of 4.7 mH is 0.00047 mH. So 4.7004 lands in bin 1, while 4.7005
    // (about 0.0106 %) falls to the 0.1 % bin. The 0.1 % limit is 4.7047, so 4.7048 is OUT.
    const Case inductors[] = {
        {"4.7000", "1"}, {"4.7004", "1"}, {"4.6996", "1"}, {"4.7005", "2"}, {"4.6953", "2"},
        {"4.7047", "2"}, {"4.7048", "OUT"},
    };
    for (const Case& c : inductors) {
        // No secondary limit is set here, so the Q of 20.0 plays no part in the bin.
        EXPECT_EQ(binFor(fine, TextRow{"Ls", c.value, "mH", "Q", "20.0", ""}), c.bin) << c.value;
    }
    // Asymmetric limits: -20 % … +80 % around 10 µF.
    SortingLot asym(setupOf("10uF", "-10:+10,-20:+80"));
    // The 10 µF bands are 9 to 11 µF for bin 1 and 8 to 18 µF for bin 2.
    const Case electrolytics[] = {
        {"11.000", "1"}, {"9.0000", "1"}, {"8.0000", "2"}, {"18.000", "2"},
        {"7.9999", "OUT"}, {"18.001", "OUT"},
    };
    for (const Case& c : electrolytics) {
        EXPECT_EQ(binFor(asym, cs(c.value, "0.05", "uF")), c.bin) << c.value;
    }
}

TEST(SortingBins, SecondaryLimitSendsPartsToAuxAndOtherQuantitiesGoOut) {
    SortingLot lot(setupOf("100nF", "1,5", "", "0.05"));
    // The secondary test comes first. A D above 0.05 goes to AUX even at 150 nF, which would
    // otherwise be OUT. A missing D ("-") also goes to AUX.
    EXPECT_EQ(binFor(lot, cs("100.00", "0.050")), "1");   // on the limit: inside
    EXPECT_EQ(binFor(lot, cs("100.00", "0.051")), "AUX"); // fails D, whatever its value
    EXPECT_EQ(binFor(lot, cs("150.00", "0.051")), "AUX");
    EXPECT_EQ(binFor(lot, cs("100.00", "-")), "AUX");      // no D to check
    EXPECT_EQ(binFor(lot, TextRow{"Ls", "100.00", "uH", "Q", "0.01", ""}), "OUT");
    // Another quantity is OUT, whatever its secondary value.
    EXPECT_EQ(binFor(lot, TextRow{"Rs", "100.00", "Ohm", "", "", ""}), "OUT");
    EXPECT_EQ(binFor(lot, TextRow{"Ls", "100.00", "uH", "Q", "30.0", ""}), "OUT");

    // With Q at least 20, a Q of 19.9 goes to AUX. 5.0 mH is 6.4 % off, so it is OUT although its
    // Q passes.
    SortingLot q(setupOf("4.7mH", "5", "20", ""));
    EXPECT_EQ(binFor(q, TextRow{"Ls", "4.7000", "mH", "Q", "20.0", ""}), "1");
    EXPECT_EQ(binFor(q, TextRow{"Ls", "4.7000", "mH", "Q", "19.9", ""}), "AUX");
    EXPECT_EQ(binFor(q, TextRow{"Ls", "5.0000", "mH", "Q", "25.0", ""}), "OUT");

    SortingLot theta(setupOf("1kOhm", "1", "-2", "2"));
    // The primary unit is given as KOhm, with an uppercase K. θ must lie between -2 and 2 degrees,
    // so 2.1 goes to AUX.
    EXPECT_EQ(binFor(theta, TextRow{"Rs", "1.0000", "KOhm", "\u03b8", "-2.0", "Deg"}), "1");
    EXPECT_EQ(binFor(theta, TextRow{"Rs", "1.0000", "KOhm", "\u03b8", "2.1", "Deg"}), "AUX");
}

TEST(SortingBins, CountsStatisticsAndCapabilityOfALot) {
    SortingLot lot(setupOf("100nF", "1,2,5"));
    const char* values[] = {"99.500", "100.50", "101.50", "96.000", "110.00"};
    int no = 0;
    // Each value is read three times, then followed by an OPEN row that ends the run. Rows are
    // numbered 1 to 20, so the third part is captured at row 11.
    for (const char* v : values) {
        for (int i = 0; i < 3; ++i) {
            TextRow r = cs(v);
            r.number = ++no;
            lot.addRow(r.view());
        }
        TextRow gap{"Cs", "OPEN", "", "", "", ""};
        gap.number = ++no;
        lot.addRow(gap.view());
    }
    ASSERT_EQ(lot.parts().size(), 5u);
    // 99.5 and 100.5 fall within 1 % (bin 0), 101.5 within 2 %, 96 within 5 %, and 110 is OUT.
    EXPECT_EQ(lot.count(0), 2);
    EXPECT_EQ(lot.count(1), 1);
    EXPECT_EQ(lot.count(2), 1);
    EXPECT_EQ(lot.count(lot.auxBin()), 0);
    EXPECT_EQ(lot.count(lot.outBin()), 1);
    EXPECT_EQ(lot.parts()[2].part, 3);
    EXPECT_EQ(lot.parts()[2].captured.row, 11);
    // Deviations -0.5, 0.5, 1.5, -4, 10: mean 1.5, sample σ = sqrt(107.5 / 4).
    const double sigma = std::sqrt(107.5 / 4);
    EXPECT_NEAR(lot.deviationStats().mean(), 1.5, 1e-9);
    EXPECT_NEAR(lot.deviationStats().stdev(), sigma, 1e-9);
    ASSERT_TRUE(lot.cp() && lot.cpk());
    // Cp uses the outermost band, from -5 to +5: 10 / (6σ). Cpk uses the limit nearer the mean of
    // 1.5, which is +5.
    EXPECT_NEAR(*lot.cp(), 10 / (6 * sigma), 1e-9);
    EXPECT_NEAR(*lot.cpk(), (5 - 1.5) / (3 * sigma), 1e-9);
    EXPECT_EQ(lot.histogram().total(), 5);
    EXPECT_EQ(lot.histogram().above(), 1); // 10 % lies beyond the drawn range
    // Reset empties the parts and the counts, and leaves Cp unset.
    lot.reset();
    EXPECT_TRUE(lot.parts().empty());
    EXPECT_EQ(lot.count(0), 0);
    EXPECT_FALSE(lot.cp());
}
