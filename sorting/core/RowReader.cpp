#include "RowReader.h"

#include "BaseUnit.h"

#include <array>
#include <charconv>
#include <cstdio>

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
    if (valueText.isEmpty() || valueText.size() > 32) {
        return std::nullopt;
    }
    const Unit& u = unit(unitText);
    if (!u.known) {
        return std::nullopt;
    }
    // The form baseUnitValue reads: an optional sign, digits, at most one separator
    // ("." or ","), also last; the unit's power of ten applied by the conversion itself.
    std::array<char, 48> buf{};
    int len = 0;
    bool digit = false;
    bool separator = false;
    for (qsizetype i = 0; i < valueText.size(); ++i) {
        const char16_t c = valueText.at(i).unicode();
        if (c >= u'0' && c <= u'9') {
            buf[len++] = static_cast<char>(c);
            digit = true;
        } else if ((c == u'.' || c == u',') && !separator) {
            buf[len++] = '.';
            separator = true;
        } else if (i == 0 && c == u'-') {
            buf[len++] = '-';
        } else if (i == 0 && c == u'+') {
            continue;
        } else {
            return std::nullopt;
        }
    }
    if (!digit) {
        return std::nullopt;
    }
    if (u.exponent != 0) {
        len += std::snprintf(buf.data() + len, buf.size() - len, "e%d", u.exponent);
    }
    double v = 0;
    const auto [end, ec] = std::from_chars(buf.data(), buf.data() + len, v);
    if (ec != std::errc() || end != buf.data() + len) {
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
