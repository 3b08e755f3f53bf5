/*
 * Maps the meter's unit codes 0..tUnitCount-1 to three kinds of text: the unit's name, the text
 * shown beside an LCD value box, and the text a record row stores. Each function checks the code
 * with known() before indexing, so a code outside the range gives an empty text rather than
 * reading past a table. The three tables run in parallel, with one entry per code in the same
 * order, so a new code must go into all of them at the same index.
 */
#include "TUnit.h"

#include <array>

namespace {

constexpr std::array<const char*, tUnitCount> names = {
    "uNoneA", "uOhm", "uKOhm", "uMOhm", "uNoneB", "uuH",      "umH", "uH",
    "ukH",    "upF",  "unF",   "uuF",   "umF",    "uPercent", "udeg"};

bool known(int code) {
    return code >= 0 && code < tUnitCount;
}

} // namespace

QString tUnitName(int code) {
    return known(code) ? QString::fromLatin1(names[code]) : QString();
}

QString lcdUnitText(int code, bool secondaryDisplay) {
    static const std::array<QString, tUnitCount> texts = {QString(),
                                                          QStringLiteral("\u03A9"),
                                                          QStringLiteral("K\u03A9"),
                                                          QStringLiteral("M\u03A9"),
                                                          QString(),
                                                          QStringLiteral("uH"),
                                                          QStringLiteral("mH"),
                                                          QStringLiteral("H"),
                                                          QStringLiteral("kH"),
                                                          QStringLiteral("pF"),
                                                          QStringLiteral("nF"),
                                                          QStringLiteral("uF"),
                                                          QStringLiteral("mF"),
                                                          QStringLiteral("%"),
                                                          QStringLiteral("deg")};
    if (!known(code)) {
        return {};
    }
    // Only the secondary display shows code udeg as the character U+309C; the primary display
    // keeps the "deg" text from the table.
    if (secondaryDisplay && code == udeg) {
        return QStringLiteral("\u309C");
    }
    return texts[code];
}

QString recordUnitText(int code) {
    // The name without its leading "u" but for the blank codes, "%" and "Deg". Literals:
    // a row takes two of them on every recorded frame, and a literal is copied without
    // counting references.
    static const std::array<QString, tUnitCount> texts = {
        QString(),           QStringLiteral("Ohm"), QStringLiteral("KOhm"), QStringLiteral("MOhm"),
        QString(),           QStringLiteral("uH"),  QStringLiteral("mH"),   QStringLiteral("H"),
        QStringLiteral("kH"), QStringLiteral("pF"), QStringLiteral("nF"),   QStringLiteral("uF"),
        QStringLiteral("mF"), QStringLiteral("%"),  QStringLiteral("Deg")};
    // The brace list is written for 15 codes. A std::array given fewer initialisers still compiles
    // and fills the rest with empty texts, so this check ties the list to the count.
    static_assert(tUnitCount == 15);
    return known(code) ? texts[code] : QString();
}
