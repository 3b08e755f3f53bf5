#pragma once

#include "RecordSessionSink.h"
#include "SortingLot.h"

#include <QString>

#include <cstdio>

// Live sorting on `velor-cli record`: each recorded row goes to a lot; a captured part is
// printed at once as one line among the rows, after the row that completed it, in one of
// three forms:
//   text: PART <TAB> part <TAB> row <TAB> value <TAB> unit <TAB> secondary <TAB> deviation
//         <TAB> bin (numbers in the base unit, "." as separator, empty where there is
//         none); when the recording ends the bin counts follow, "BIN <TAB> name <TAB>
//         count" per bin, then "UNSETTLED <TAB> n".
//   json: one object per part as in the "parts" of `velor-cli sort --format json`; at the
//         end one object with its "bins" and "unsettled".
//   csv:  the header of `velor-cli sort --format csv`, then one line per part.
// With a report file, the lot report is written there when the recording ends. Main
// thread only.
class SortingSink : public RecordSessionSink {
public:
    enum class Form { Text, Json, Csv };

    SortingSink(SortSetup setup, std::FILE* out, Form form = Form::Text,
                const QString& reportFile = {});

    void row(const RecordedRow& row) override;
    int finish() override;

    const SortingLot& lot() const { return m_lot; }

private:
    void print(const std::string& text);

    SortingLot m_lot;
    std::FILE* m_out;
    Form m_form;
    QString m_reportFile;
    bool m_headed = false; // the CSV header is out
};
