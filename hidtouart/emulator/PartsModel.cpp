/*
 * Turns a plan such as "100nF:5%:seed=7" into a repeatable stream of meter frames for the emulated
 * line. parsePartsPlan reads a nominal value with its quantity, a tolerance, and optional seed and
 * period. PartsModel picks a display unit and decimal point from these, then draws each part's
 * value and secondary reading from a seeded hash of its index, so the same index always gives the
 * same part. display() shows a part over framesPerPart frames: open leads, two settling readings,
 * then steady ones. PartsSource places frame n at origin + n × period plus a small jitter and
 * hands each encoded frame out as one burst.
 */
#include "PartsModel.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>
#include <string_view>
#include <numbers>
#include <vector>

namespace hidtouart {

namespace {

// code is what the display's unit field carries, and exponent is the power of ten of that unit.
struct DisplayUnit {
    std::uint8_t code;
    int exponent;
};

// The display units of each quantity, smallest first.
constexpr DisplayUnit capacitanceUnits[] = {{9, -12}, {10, -9}, {11, -6}, {12, -3}};
constexpr DisplayUnit inductanceUnits[] = {{5, -6}, {6, -3}, {7, 0}, {8, 3}};
constexpr DisplayUnit resistanceUnits[] = {{1, 0}, {2, 3}, {3, 6}};

// Accepts only a string that parses in full to a finite double, so trailing characters reject it.
std::optional<double> number(std::string_view text) {
    double v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v)) {
        return std::nullopt;
    }
    return v;
}

// 0 means no prefix, which is how parseNominal tells whether the last character is a prefix.
int prefixExponent(char c) {
    switch (c) {
    case 'p': return -12;
    case 'n': return -9;
    case 'u': return -6;
    case 'm': return -3;
    case 'k':
    case 'K': return 3;
    case 'M': return 6;
    default: return 0;
    }
}

// "100nF" -> 1e-7, 'C'.
bool parseNominal(std::string_view text, PartsPlan* plan) {
    // The suffix decides the quantity: "Ohm" or "ohm" gives R, F gives C, H gives L.
    if (text.size() >= 3 && (text.substr(text.size() - 3) == "Ohm" ||
                             text.substr(text.size() - 3) == "ohm")) {
        plan->quantity = 'R';
        text.remove_suffix(3);
    } else if (!text.empty() && (text.back() == 'F' || text.back() == 'H')) {
        plan->quantity = text.back() == 'F' ? 'C' : 'L';
        text.remove_suffix(1);
    } else {
        return false;
    }
    int exponent = 0;
    // A lone character is never taken as a prefix, so "mF" fails as a number instead of becoming
    // an empty value.
    if (text.size() > 1 && prefixExponent(text.back()) != 0) {
        exponent = prefixExponent(text.back());
        text.remove_suffix(1);
    }
    // The prefix becomes a decimal exponent: "100n" becomes "100e-9", which is 1e-7.
    const std::string decimal = std::string(text) + "e" + std::to_string(exponent);
    const std::optional<double> v = number(decimal);
    // The value must be positive, and the text may not carry its own exponent.
    if (!v || *v <= 0 || text.find_first_of("eE") != std::string_view::npos) {
        return false;
    }
    plan->nominal = *v;
    return true;
}

} // namespace

std::optional<PartsPlan> parsePartsPlan(const std::string& text) {
    PartsPlan plan;
    std::string_view rest(text);
    std::vector<std::string_view> pieces;
    while (true) {
        // Splits on every colon and keeps empty pieces, so "1F::" gives three pieces and fails on
        // the empty tolerance.
        const std::size_t colon = rest.find(':');
        pieces.push_back(rest.substr(0, colon));
        if (colon == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(colon + 1);
    }
    if (pieces.size() < 2 || !parseNominal(pieces[0], &plan)) {
        return std::nullopt;
    }
    std::string_view tolerance = pieces[1];
    // The percent sign is optional.
    if (!tolerance.empty() && tolerance.back() == '%') {
        tolerance.remove_suffix(1);
    }
    const std::optional<double> t = number(tolerance);
    // Tolerance must be above 0 and at most 50 percent.
    if (!t || *t <= 0 || *t > 50) {
        return std::nullopt;
    }
    plan.tolerance = *t;
    for (std::size_t i = 2; i < pieces.size(); ++i) {
        const std::string_view p = pieces[i];
        std::uint64_t v = 0;
        const auto parse = [&](std::string_view digits) {
            const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
            return ec == std::errc() && end == digits.data() + digits.size();
        };
        // Repeated keys are allowed and the last one wins; any unknown or malformed piece rejects
        // the whole plan.
        if (p.substr(0, 5) == "seed=" && parse(p.substr(5)) && v <= 0xFFFFFFFFu) {
            plan.seed = static_cast<std::uint32_t>(v);
        } else if (p.substr(0, 7) == "period=" && parse(p.substr(7)) && v >= 20 && v <= 10000) {
            plan.periodUs = v * 1000;
        } else {
            return std::nullopt;
        }
    }
    return plan;
}

// Picks the largest unit whose base is at most the nominal, with 1e-12 slack for rounding; a
// nominal below the smallest unit keeps the smallest. For 100nF that is nF (exponent -9).
PartsModel::PartsModel(const PartsPlan& plan) : m_spec(plan), m_hash(plan.seed) {
    const DisplayUnit* units = capacitanceUnits;
    std::size_t count = std::size(capacitanceUnits);
    if (plan.quantity == 'L') {
        units = inductanceUnits;
        count = std::size(inductanceUnits);
    } else if (plan.quantity == 'R') {
        units = resistanceUnits;
        count = std::size(resistanceUnits);
    }
    DisplayUnit chosen = units[0];
    for (std::size_t i = 0; i < count; ++i) {
        if (plan.nominal >= std::pow(10.0, units[i].exponent) * (1 - 1e-12)) {
            chosen = units[i];
        }
    }
    m_unit = chosen.code;
    m_exponent = chosen.exponent;
    // As many decimals as keep the widest part below the display's 20000 counts.
    const double mantissa = plan.nominal / std::pow(10.0, m_exponent);
    // 3 × tolerance percent equals the 6σ clamp in part(). For 100nF at 5% the mantissa is 100,
    // widest is 115, and p = 2 is the first with 11500 < 20000, so one count is 1e-11 F. If even p
    // = 0 fails, the point stays 0.
    const double widest = mantissa * (1 + 3 * plan.tolerance / 100);
    m_point = 0;
    for (int p = 4; p >= 0; --p) {
        if (widest * std::pow(10.0, p) < 20000) {
            m_point = static_cast<std::uint8_t>(p);
            break;
        }
    }
    m_countValue = std::pow(10.0, m_exponent - m_point);
}

// Uses the top 53 bits of the hash plus one half, divided by 2^53, so the result is never 0 and
// the log in part() stays finite. Each salt gives its own draw for the same index.
double PartsModel::uniform(std::uint64_t index, std::uint64_t salt) const {
    // 53 random bits in (0, 1).
    return (static_cast<double>(m_hash.hash(index, salt) >> 11) + 0.5) / 9007199254740992.0;
}

SimulatedPart PartsModel::part(std::uint64_t index) const {
    SimulatedPart p;
    // About 1 part in 15 is unsettled and 1 in 12 has a poor secondary; all other parts keep the
    // default kind.
    const double pick = uniform(index, 0x51);
    if (pick < 1.0 / 15) {
        p.kind = SimulatedPart::Kind::Unsettled;
    } else if (pick < 1.0 / 15 + 1.0 / 12) {
        p.kind = SimulatedPart::Kind::PoorSecondary;
    }
    // Deviation ~ N(0, tolerance / 2), by Box and Muller.
    const double z = std::sqrt(-2 * std::log(uniform(index, 0x52))) *
                     std::cos(2 * std::numbers::pi * uniform(index, 0x53));
    const double sigma = m_spec.tolerance / 2;
    // Clamping at ±6σ keeps every part within the widest value that the decimal point was sized
    // for.
    const double deviation = std::clamp(z * sigma, -6 * sigma, 6 * sigma);
    // For 100nF with a +2% deviation: 1.02e-7 / 1e-11 = 10200 counts, kept within 1 to 19999.
    const double counts = m_spec.nominal * (1 + deviation / 100) / m_countValue;
    p.count = static_cast<std::uint16_t>(std::clamp(std::lround(counts), 1L, 19999L));
    p.value = p.count * m_countValue;
    const bool poor = p.kind == SimulatedPart::Kind::PoorSecondary;
    const double u = uniform(index, 0x54);
    // The ranges are truncated to whole counts, so the top end of each is not quite reached.
    switch (m_spec.quantity) {
    case 'L': // Q with one decimal: 20 … 40, poor 2.0 … 4.0
        p.secondaryCount = static_cast<std::uint16_t>(poor ? 20 + u * 20 : 200 + u * 200);
        p.secondary = p.secondaryCount / 10.0;
        break;
    case 'R': // θ in degrees with one decimal: 0.1 … 0.9, poor 3.0 … 5.0
        p.secondaryCount = static_cast<std::uint16_t>(poor ? 30 + u * 20 : 1 + u * 9);
        p.secondary = p.secondaryCount / 10.0;
        break;
    default: // D with three decimals: 0.002 … 0.009, poor 0.080 … 0.120
        p.secondaryCount = static_cast<std::uint16_t>(poor ? 80 + u * 40 : 2 + u * 8);
        p.secondary = p.secondaryCount / 1000.0;
        break;
    }
    return p;
}

MeterDisplay PartsModel::display(std::uint64_t frameIndex) const {
    // A part holds the display for framesPerPart frames, and step is the frame's place within
    // them.
    const std::uint64_t index = frameIndex / framesPerPart;
    const int step = static_cast<int>(frameIndex % framesPerPart);
    const SimulatedPart p = part(index);
    MeterDisplay d;
    d.frequency = 2; // 1 kHz
    // The mode, unit and point codes depend only on the quantity.
    d.primaryMode = m_spec.quantity == 'L' ? 1 : m_spec.quantity == 'R' ? 3 : 2;
    d.primaryUnit = m_unit;
    d.primaryPoint = m_point;
    d.secondaryMode = m_spec.quantity == 'L' ? 2 : m_spec.quantity == 'R' ? 4 : 1;
    d.secondaryUnit = m_spec.quantity == 'R' ? 14 : 0;
    d.secondaryPoint = m_spec.quantity == 'C' ? 3 : 1;
    // Frames 0 and 1 show open leads with a zero count, whatever the part.
    if (step < 2) { // the leads are open while the part is put in
        d.primaryStatus = 9;
        d.primaryCount = 0;
        d.secondaryStatus = 1;
        return d;
    }
    d.primaryStatus = 0;
    d.secondaryStatus = 0;
    d.secondaryCount = p.secondaryCount;
    double counts = p.count;
    // Unsettled parts alternate between high and low by 1 to 3%, drawn per frame.
    if (p.kind == SimulatedPart::Kind::Unsettled) {
        // Wanders by about 2 % from one reading to the next: never three alike.
        counts *= 1 + (step % 2 ? 0.02 : -0.02) * (0.5 + uniform(frameIndex, 0x55));
    } else if (step == 2) {
        // Settled parts read 7% low, then 1.5% low, then the true count give or take one.
        counts *= 0.93;
    } else if (step == 3) {
        counts *= 0.985;
    } else {
        // hash % 3 − 1 is −1, 0 or +1.
        counts += static_cast<double>(m_hash.hash(frameIndex, 0x56) % 3) - 1.0; // ±1 count
    }
    d.primaryCount = static_cast<std::uint16_t>(std::clamp(std::lround(counts), 0L, 19999L));
    return d;
}

PartsSource::PartsSource(const PartsPlan& plan, std::uint64_t originUs)
    : m_model(plan), m_originUs(originUs) {}

std::uint64_t PartsSource::frameStartUs(std::uint64_t index) const {
    // A few percent of jitter, as the meter's own timing has.
    const std::uint64_t period = m_model.plan().periodUs;
    // The jitter is the part's count modulo period/20 + 1; with a 250000 µs period and a count of
    // 10200, the frame starts 10200 µs late. It depends only on the index, so nextStartUs and
    // takeBurst agree.
    return m_originUs + index * period + m_model.part(index).count % (period / 20 + 1);
}

// There is always a next frame, so this source never runs dry.
std::optional<std::uint64_t> PartsSource::nextStartUs() const { return frameStartUs(m_index); }

LineBurst PartsSource::takeBurst() {
    const MeterFrame f = encodeMeterFrame(m_model.display(m_index));
    // The burst starts exactly where nextStartUs said, and the index moves on only after the frame
    // has been taken.
    LineBurst burst{frameStartUs(m_index), std::vector<std::uint8_t>(f.begin(), f.end())};
    ++m_index;
    return burst;
}

} // namespace hidtouart
