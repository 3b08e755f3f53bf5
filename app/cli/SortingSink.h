#pragma once

#include "RecordSessionSink.h"
#include "SortingLot.h"

#include <cstdio>

// Live sorting on `velor-cli record`: each recorded row goes to a lot; a captured part is
// printed at once as one line among the rows,
//   PART <TAB> part <TAB> row <TAB> value <TAB> unit <TAB> secondary <TAB> deviation <TAB> bin
// (numbers in the base unit, "." as separator, empty where there is none), and the bin
// counts follow when the recording ends: "BIN <TAB> name <TAB> count" per bin, then
// "UNSETTLED <TAB> n". Main thread only.
class SortingSink : public RecordSessionSink {
public:
    SortingSink(SortSetup setup, std::FILE* out);

    void row(const RecordedRow& row) override;
    int finish() override;

    const SortingLot& lot() const { return m_lot; }

private:
    SortingLot m_lot;
    std::FILE* m_out;
};
