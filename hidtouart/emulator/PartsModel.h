#pragma once

#include "LineSource.h"
#include "MeterModel.h"

#include <cstdint>
#include <optional>
#include <string>

namespace hidtouart {

// A sorting session on the simulated meter: parts drawn around a nominal are measured one
// after another. Each part shows OPEN while it is put in (2 frames), two settling
// readings, then a steady value with the meter's noise of one count (6 frames). Now and
// then a part's secondary value is poor (D or θ too high, Q too low), and now and then a
// part never settles (its readings wander by about 2 %).
struct PartsPlan {
    double nominal = 100e-9; // in F, H or Ohm
    char quantity = 'C';     // 'C', 'L' or 'R'
    double tolerance = 5;    // percent: the spread of the parts (σ = tolerance / 2)
    std::uint32_t seed = 1;
    std::uint64_t periodUs = 500000; // one frame every half second, as the meter sends
};

// "100nF:5%", "4.7mH:1%", "220Ohm:2%", "1kOhm:5%", optionally followed by ":seed=N" and
// ":period=MS" (milliseconds between frames, 20 to 10000). Nothing for a text that is not
// such a plan.
std::optional<PartsPlan> parsePartsPlan(const std::string& text);

// One simulated part: what the steady display shows.
struct SimulatedPart {
    enum class Kind { Good, PoorSecondary, Unsettled };
    Kind kind = Kind::Good;
    std::uint16_t count = 0;  // the steady primary count
    double value = 0;         // the count in the base unit
    std::uint16_t secondaryCount = 0;
    double secondary = 0;     // D or Q (ratios) or θ in degrees
};

class PartsModel {
public:
    static constexpr int framesPerPart = 10;

    explicit PartsModel(const PartsPlan& plan);

    SimulatedPart part(std::uint64_t index) const;
    MeterDisplay display(std::uint64_t frameIndex) const;
    const PartsPlan& plan() const { return m_spec; }
    // The display's unit code and decimal point for the nominal.
    std::uint8_t unitCode() const { return m_unit; }
    std::uint8_t point() const { return m_point; }
    // One count of the primary display in the base unit.
    double countValue() const { return m_countValue; }

private:
    double uniform(std::uint64_t index, std::uint64_t salt) const;

    PartsPlan m_spec;
    MeterModel m_hash;
    std::uint8_t m_unit = 0;
    std::uint8_t m_point = 0;
    int m_exponent = 0; // the display unit's power of ten
    double m_countValue = 0;
};

// The parts session on the line, a frame every periodUs.
class PartsSource : public LineSource {
public:
    PartsSource(const PartsPlan& plan, std::uint64_t originUs);

    std::optional<std::uint64_t> nextStartUs() const override;
    LineBurst takeBurst() override;

    const PartsModel& model() const { return m_model; }

private:
    std::uint64_t frameStartUs(std::uint64_t index) const;

    PartsModel m_model;
    std::uint64_t m_originUs;
    std::uint64_t m_index = 0;
};

} // namespace hidtouart
