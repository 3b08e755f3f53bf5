#pragma once

#include "RecordTable.h"

#include <QString>

// Row n of the journal tests: its number, a time, and a value that differs from row to row.
inline RecordValues journalTestRow(int n) {
    RecordValues row;
    row.aNO = n;
    const QString texts[] = {QStringLiteral("2026-12-12 10:%1:%2")
                                 .arg(n / 60 % 60, 2, 10, QChar(u'0'))
                                 .arg(n % 60, 2, 10, QChar(u'0')),
                             QStringLiteral("Cs"),
                             QString::number(100 + n % 900) + QStringLiteral(".5"),
                             QStringLiteral("nF"),
                             QStringLiteral("D"),
                             QStringLiteral("0.029"),
                             QString(),
                             QStringLiteral("1KHz")};
    for (std::size_t i = 0; i < row.texts.size(); ++i) {
        row.texts[i] = texts[i];
    }
    return row;
}
