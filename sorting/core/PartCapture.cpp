#include "PartCapture.h"

#include <algorithm>
#include <cmath>

PartCapture::PartCapture(int settle, double bandPercent)
    : m_settle(std::max(1, settle)), m_band(bandPercent) {
    m_window.resize(static_cast<std::size_t>(m_settle));
}

void PartCapture::clear() {
    m_inRun = false;
    m_captured = false;
    m_runLength = 0;
    m_next = 0;
    m_unsettled = 0;
    m_mode.clear();
    m_unit.clear();
}

void PartCapture::endRun() {
    if (m_inRun && !m_captured) {
        ++m_unsettled;
    }
    m_inRun = false;
    m_captured = false;
    m_runLength = 0;
    m_next = 0;
}

std::optional<CapturedPart> PartCapture::add(const ReadRow& row) {
    if (!row.primary || !row.primaryUnit) {
        endRun();
        return std::nullopt;
    }
    if (m_inRun && (row.primaryMode != m_mode || *row.primaryUnit != m_unit)) {
        endRun();
    }
    if (!m_inRun) {
        m_inRun = true;
        m_mode = row.primaryMode.toString();
        m_unit = *row.primaryUnit;
    }
    if (m_captured) {
        return std::nullopt; // the part stays on the meter; it was counted once
    }
    Reading& r = m_window[m_next];
    m_next = (m_next + 1) % m_window.size();
    ++m_runLength;
    r.value = *row.primary;
    r.secondary = row.secondaryUnit ? row.secondary : std::nullopt;
    r.secondaryUnit = row.secondaryUnit;
    if (r.secondaryMode != row.secondaryMode) {
        r.secondaryMode = row.secondaryMode.toString();
    }
    return tryCapture(row.number);
}

std::optional<CapturedPart> PartCapture::tryCapture(std::int64_t row) {
    if (m_runLength < m_settle) {
        return std::nullopt;
    }
    // The mean as the first value plus the mean difference: equal readings give exactly
    // their value, and a large common part does not round the small differences away.
    const double base = m_window[0].value;
    double spread = 0;
    for (const Reading& r : m_window) {
        spread += r.value - base;
    }
    const double mean = base + spread / static_cast<double>(m_window.size());
    // A relative slack of 1e-9 keeps binary rounding of the mean from failing readings
    // that lie exactly on the band's edge (or agree exactly with a band of 0).
    const double allowed = std::abs(mean) * (m_band / 100.0 + 1e-9);
    for (const Reading& r : m_window) {
        if (std::abs(r.value - mean) > allowed) {
            return std::nullopt;
        }
    }
    m_captured = true;
    CapturedPart part;
    part.row = row;
    part.mode = m_mode;
    part.unit = m_unit;
    part.value = mean;
    // The newest reading's secondary mode names the part's secondary.
    const Reading& newest = m_window[(m_next + m_window.size() - 1) % m_window.size()];
    part.secondaryMode = newest.secondaryMode;
    bool allSecondary = true;
    const double secondaryBase = newest.secondary.value_or(0);
    double secondarySum = 0;
    for (const Reading& r : m_window) {
        if (!r.secondary || !r.secondaryUnit || !newest.secondaryUnit ||
            *r.secondaryUnit != *newest.secondaryUnit ||
            r.secondaryMode != newest.secondaryMode) {
            allSecondary = false;
            break;
        }
        secondarySum += *r.secondary - secondaryBase;
    }
    if (allSecondary) {
        part.secondary = secondaryBase + secondarySum / static_cast<double>(m_window.size());
        part.secondaryUnit = *newest.secondaryUnit;
    }
    return part;
}
