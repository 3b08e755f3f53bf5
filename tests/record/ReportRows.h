#pragma once

#include "RecordTable.h"
#include "RecordTestRows.h"

#include <QString>

// n rows whose texts tell them apart: row i has number i, value "v<i>", a minute and a
// secondary value that follow i, and a frequency that alternates.
inline void fillReportRows(RecordTable& table, int n, int firstNumber = 1) {
    table.beginAppendBatch();
    for (int i = firstNumber; i < firstNumber + n; ++i) {
        appendRowText(&table, QStringLiteral("%1|2026-12-12 10:%2:00|Cp|v%1|nF|D|0.0%3||%4")
                                  .arg(i)
                                  .arg(i % 60, 2, 10, QChar(u'0'))
                                  .arg(i % 10)
                                  .arg(i % 2 ? QStringLiteral("1KHz") : QStringLiteral("100Hz")));
    }
    table.endAppendBatch();
}

// n rows numbered 1 … n with the same texts, appended in stored form: a million rows
// in a blink.
inline void fillManyRows(RecordTable& table, int n) {
    RecordTable::EncodedRow row;
    row.hasNumber = true;
    row.time = table.encodeTime(u"2026-12-12 10:00:00");
    const QString texts[] = {QStringLiteral("Cs"),  QStringLiteral("123.45"), QStringLiteral("nF"),
                             QStringLiteral("D"),   QStringLiteral("0.029"),  QString(),
                             QStringLiteral("1KHz")};
    for (std::size_t f = 0; f < row.texts.size(); ++f) {
        row.texts[f] = table.internText(texts[f]);
    }
    table.beginAppendBatch();
    for (int i = 1; i <= n; ++i) {
        row.number = i;
        table.appendEncoded(row);
    }
    table.endAppendBatch();
}
