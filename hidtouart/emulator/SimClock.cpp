/*
 * Keeps simulated microseconds under one mutex. Real mode reports steady-clock time since m_epoch
 * plus m_realOffsetUs, and manual mode reports m_manualUs, which only advanceUs moves. Each switch
 * carries the current reading across, and setManual and advanceUs both wake waitUntilMoved.
 */
#include "SimClock.h"

namespace hidtouart {

SimClock::SimClock() : m_epoch(Steady::now()) {}

std::uint64_t SimClock::realNowLocked() const {
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::microseconds>(Steady::now() - m_epoch).count();
    return static_cast<std::uint64_t>(elapsed) + m_realOffsetUs;
}

std::uint64_t SimClock::nowUs() const {
    std::lock_guard lock(m_mutex);
    return m_manual ? m_manualUs : realNowLocked();
}

bool SimClock::manual() const {
    std::lock_guard lock(m_mutex);
    return m_manual;
}

void SimClock::setManual(bool manual) {
    std::lock_guard lock(m_mutex);
    if (manual == m_manual) {
        return;
    }
    if (manual) {
        m_manualUs = realNowLocked();
    } else {
        m_epoch = Steady::now();
        // Restarting the epoch and taking the manual time as the offset makes real mode resume,
        // for example, at 5000000 µs if manual time stood there.
        m_realOffsetUs = m_manualUs;
    }
    m_manual = manual;
    m_moved.notify_all();
}

void SimClock::advanceUs(std::uint64_t us) {
    std::lock_guard lock(m_mutex);
    if (m_manual) {
        m_manualUs += us;
        m_moved.notify_all();
    }
}

void SimClock::waitUntilMoved(std::uint64_t fromUs, std::chrono::milliseconds realTimeout) const {
    std::unique_lock lock(m_mutex);
    m_moved.wait_for(lock, realTimeout, [&] { return !m_manual || m_manualUs != fromUs; });
}

SimClock::Steady::time_point SimClock::steadyAt(std::uint64_t simUs) const {
    std::lock_guard lock(m_mutex);
    // Signed arithmetic, so a simulated time below the offset gives an instant before the epoch
    // instead of wrapping around.
    const std::int64_t fromEpoch =
        static_cast<std::int64_t>(simUs) - static_cast<std::int64_t>(m_realOffsetUs);
    return m_epoch + std::chrono::microseconds(fromEpoch);
}

} // namespace hidtouart
