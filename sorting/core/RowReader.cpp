/*
 * Turns the value and unit texts of a record row into numbers in base units. Unit texts are looked
 * up in a short remembered list, the last hit checked first. For rows in stored form, each value
 * text id keeps a memo of how it read, so a repeated text is parsed again only when it comes with
 * a different unit id.
 */
#include "RowReader.h"

#include "BaseUnit.h"

#include <algorithm>


const RowReader::Unit& RowReader::unit(QStringView text) {
    if (m_last < m_units.size() && m_units[m_last].text == text) {
        return m_units[m_last];
    }
    for (std::size_t i = 0; i < m_units.size(); ++i) {
        if (m_units[i].text == text) {
            m_last = i;
            return m_units[i];
        }
    }
    // One shared entry with known false answers every text baseUnitScale does not recognise, so
    // value() rejects it without the list growing.
    static const Unit unknown;
    const std::optional<BaseUnitScale> scale = baseUnitScale(text);
    if (!scale) {
        return unknown; // not remembered: a file may hold any number of odd texts
    }
    // The meter has fourteen unit texts: reserved at once, the entries never move, so
    // the base units handed out stay where they are.
    if (m_units.capacity() == 0) {
        m_units.reserve(16);
    }
    Unit u;
    u.text = text.toString();
    u.known = true;
    u.base = scale->unit;
    u.exponent = scale->exponent;
    m_units.push_back(std::move(u));
    m_last = m_units.size() - 1;
    return m_units.back();
}

std::optional<double> RowReader::value(QStringView valueText, QStringView unitText,
                                       const QString** baseUnit) {
    // An empty text or one over 32 characters is no number; the cap rejects it before any unit
    // lookup.
    if (valueText.isEmpty() || valueText.size() > 32) {
        return std::nullopt;
    }
    const Unit& u = unit(unitText);
    if (!u.known) {
        return std::nullopt;
    }
    // As baseUnitValue reads it, the unit's power of ten applied in decimal.
    const std::optional<double> v = readDecimalText(valueText, u.exponent);
    if (!v) {
        return std::nullopt;
    }
    *baseUnit = &u.base;
    return v;
}

ReadRow RowReader::read(const SortRow& row) {
    ReadRow r;
    r.number = row.number;
    r.primaryMode = row.primaryMode;
    r.primary = value(row.primaryValue, row.primaryUnit, &r.primaryUnit);
    r.secondaryMode = row.secondaryMode;
    r.secondary = value(row.secondaryValue, row.secondaryUnit, &r.secondaryUnit);
    return r;
}

std::optional<double> RowReader::storedValue(const RecordTable& pool, RecordTable::TextId value,
                                             RecordTable::TextId unitId,
                                             const QString** baseUnit) {
    if (value == RecordTable::nullText) {
        return std::nullopt;
    }
    if (value >= m_memo.size()) {
        // Growing to at least double keeps resizes rare as ids rise one by one: id 5 on an empty
        // memo gives max(6, 0) = 6 entries.
        m_memo.resize(std::max<std::size_t>(value + 1, m_memo.size() * 2));
    }
    Memo& m = m_memo[value];
    // The memo is redone when the same value text arrives with another unit id, since "100" with
    // "nF" and with "uF" give different base values.
    if (!m.filled || m.unit != unitId) {
        m.filled = true;
        m.unit = unitId;
        m.baseUnit = nullptr;
        const QStringView unitText =
            unitId == RecordTable::nullText ? QStringView() : QStringView(pool.poolText(unitId));
        m.value = this->value(pool.poolText(value), unitText, &m.baseUnit);
    }
    // As in value(), the base unit is handed out only when the memo holds a number.
    if (m.value) {
        *baseUnit = m.baseUnit;
    }
    return m.value;
}

ReadRow RowReader::read(const RecordTable& pool, const RecordTable::EncodedRow& row) {
    const SortRow texts = sortRowOf(pool, row);
    const auto id = [&](RecordField field) {
        // The encoded row stores its texts from aMMode on, so the field minus aMMode indexes that
        // array.
        return row.texts[static_cast<std::size_t>(field - aMMode)];
    };
    ReadRow r;
    r.number = texts.number;
    r.primaryMode = texts.primaryMode;
    r.primary = storedValue(pool, id(aMValue), id(aMUnit), &r.primaryUnit);
    r.secondaryMode = texts.secondaryMode;
    r.secondary = storedValue(pool, id(aSValue), id(aSUnit), &r.secondaryUnit);
    return r;
}
