#pragma once

#include "RecordRow.h"

#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <cstddef>
#include <string>

// One recorded reading as the JSON object that scripts and subscribers read, the same for
// JSON lines and published readings:
//   {"seq": 1, "session": "…", "time": "2026-12-13T09:10:40.125+01:00",
//    "primary": {"mode": "Cp", "text": "2201", "display_unit": "uF", "value": 0.002201,
//                "unit": "F", "status": ""},
//    "secondary": {…the same keys…}, "frequency": "120Hz", "hold": false}
// "value" is a number in the base unit (F, H, Ohm, %, deg; none for D and Q) or null when
// the display shows no number; "status" is the status word ("OL", "OPEN", …) or empty.
// Numbers use "." whatever the locale.
struct ReadingJsonInput {
    qint64 seq = 0;
    QString session; // left out of the object when empty
    qint64 utcMSecs = 0;
    int offsetSeconds = 0; // the local zone's offset from UTC at utcMSecs, seconds east
    const RecordRowTexts* row = nullptr;
    bool hold = false;
    QChar decimalSeparator = u'.'; // the one the value texts were formed with; written as "."
};

// Appends the object, without a line end.
void appendReadingJson(std::string& out, const ReadingJsonInput& reading);

// "2026-12-13T09:20:01.250+01:00": ISO 8601 local time with milliseconds and its offset.
void appendIsoLocalTime(std::string& out, qint64 utcMSecs, int offsetSeconds);
std::string isoLocalTime(qint64 utcMSecs, int offsetSeconds);

// A JSON string literal, quotes included, escaped as RFC 8259 asks; UTF-8.
void appendJsonString(std::string& out, QStringView text);
// The value text in its record unit as a number in the base unit, written exactly as
// appendJsonNumber(*baseUnitValue(valueText, recordUnit)) writes it, but formed from the
// text's digits (the double's shortest form costs more than the rest of a reading).
// False, and nothing written, when the text is no number.
bool appendBaseUnitNumber(std::string& out, QStringView valueText, QStringView recordUnit);
// A JSON number in the shortest form that reads back to the same double; "null" for a
// value that JSON cannot carry (NaN, infinity).
void appendJsonNumber(std::string& out, double value);

// Writers into room made beforehand, for the forms that write every row of a recording: no
// capacity test and no allocation per piece. Each may use the room it names at out
// (bytes past its text are scratch) and returns the end of the text it wrote.

// appendIsoLocalTime's text: 29 bytes for the years 0 to 9999; room isoLocalTimeRoom.
constexpr std::size_t isoLocalTimeRoom = 64;
char* writeIsoLocalTime(char* out, qint64 utcMSecs, int offsetSeconds);
// appendBaseUnitNumber's number for a unit's power of ten (see baseUnitName): at most
// baseNumberRoom bytes; null, and nothing written, when the text is no number.
constexpr std::size_t baseNumberRoom = 48;
char* writeBaseNumber(char* out, QStringView valueText, int exponent);
// appendJsonString's literal: at most jsonStringRoom(text.size()) bytes.
constexpr std::size_t jsonStringRoom(qsizetype size) {
    return 6 * static_cast<std::size_t>(size) + 2;
}
char* writeJsonString(char* out, QStringView text);
// The text in UTF-8, as QString::toUtf8 forms it: at most 3 bytes a character.
char* writeUtf8(char* out, QStringView text);
