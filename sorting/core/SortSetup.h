#pragma once

#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

// One tolerance bin: deviations from the nominal, in percent, both limits inside.
struct ToleranceBin {
    double low = 0;  // e.g. -1 or -20
    double high = 0; // e.g. 1 or 80
    QString text;    // as given: "1", "-20:+80"

    bool operator==(const ToleranceBin&) const = default;
};

// What a lot is sorted against: the nominal with its unit, the tolerance bins tightest
// first, an optional limit on the secondary value, and when a part counts as captured.
struct SortSetup {
    double nominal = 0; // in the base unit
    QString unit;       // the base unit: F, H, Ohm
    QString nominalText; // as given: "100nF"
    std::vector<ToleranceBin> bins;
    // Limits on the secondary value in its base unit (D max, Q min, ESR max, a θ range).
    std::optional<double> secondaryMin;
    std::optional<double> secondaryMax;
    int settle = 3;    // K: consecutive readings that must agree
    double band = 0.5; // B: ±B % of their mean

    // The widest bin's limits (the process limits for Cp and Cpk).
    double outerLow() const { return bins.empty() ? 0 : bins.back().low; }
    double outerHigh() const { return bins.empty() ? 0 : bins.back().high; }
};

// A quantity as a person writes it: "100nF", "4.7mH", "220Ohm", "1kOhm", "2.2 uF",
// "10Ω"; SI prefixes p n u (µ) m k (K) M. The value is scaled in decimal.
struct Quantity {
    double value = 0;
    QString unit; // F, H, Ohm, or empty when none was written
};
std::optional<Quantity> parseQuantity(QStringView text);

// The setup's texts as a command line or the Bench window gives them. On a fault returns
// nothing and sets *error to one line that says what is wrong.
struct SortSetupTexts {
    QString nominal;
    QString tolerances = QStringLiteral("1,2,5"); // "1,2,5", "-20:+80"
    QString secondaryMin; // empty: none
    QString secondaryMax;
    QString settle = QStringLiteral("3");
    QString band = QStringLiteral("0.5");
};
std::optional<SortSetup> parseSortSetup(const SortSetupTexts& texts, QString* error);

// "1,2,5" into bins; on a fault nothing and *error says why.
std::optional<std::vector<ToleranceBin>> parseTolerances(QStringView text, QString* error);
