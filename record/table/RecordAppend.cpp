/*
 * Builds the values of a newly recorded row and appends them, numbering it one past the table's
 * current row count.
 */
#include "RecordAppend.h"

#include "RecordTable.h"

RecordValues recordValues(std::int32_t number, const RecordRowTexts& texts) {
    RecordValues values;
    values.aNO = number;
    values.texts = {texts.aTime,  texts.aMMode,  texts.aMValue, texts.aMUnit,
                    texts.aSMode, texts.aSValue, texts.aSUnit,  texts.aFreq};
    return values;
}

RecordValues appendRecordRow(RecordTable* table, const RecordRowTexts& texts) {
    // A table holding 5 rows numbers the new row 6.
    const RecordValues values = recordValues(table->rowCount() + 1, texts);
    table->append(values);
    return values;
}
