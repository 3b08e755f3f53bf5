#pragma once

#include "SortRow.h"

#include <QString>

// A record row's texts held for a test, viewed as a SortRow.
struct TextRow {
    QString primaryMode;
    QString primaryValue;
    QString primaryUnit;
    QString secondaryMode;
    QString secondaryValue;
    QString secondaryUnit;
    std::int64_t number = 0;

    SortRow view() const {
        return SortRow{number,        primaryMode,    primaryValue, primaryUnit,
                       secondaryMode, secondaryValue, secondaryUnit};
    }
};

// A capacitor reading "Cs <value> nF, D <d>".
inline TextRow cs(const char* value, const char* d = "0.005", const char* unit = "nF") {
    return TextRow{"Cs", value, unit, "D", d, ""};
}
