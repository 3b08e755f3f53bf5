/*
 * Builds a row numbered one past the table's current row count from the eight texts, appends it,
 * and returns it.
 */
#include "RecordAppend.h"

#include "RecordTable.h"

RecordValues appendRecordRow(RecordTable* table, const RecordRowTexts& texts) {
    RecordValues values;
    values.aNO = table->rowCount() + 1;
    values.texts = {texts.aTime,  texts.aMMode,  texts.aMValue, texts.aMUnit,
                    texts.aSMode, texts.aSValue, texts.aSUnit,  texts.aFreq};
    table->append(values);
    return values;
}
