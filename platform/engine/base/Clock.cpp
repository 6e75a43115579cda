/*
 * Answers time queries from the system clocks or from two stored millisecond counters, as one
 * atomic flag decides on each call. Returning to automatic only lowers the flag and leaves the
 * counters as they were.
 */
#include "engine/base/Clock.h"

#include <atomic>
#include <chrono>

namespace engine {

namespace {
std::atomic<bool> gManual{false};
std::atomic<int64_t> gManualMs{0};
std::atomic<int64_t> gManualWallMs{0};
}  // namespace

int64_t Clock::nowMilliseconds() {
    if (gManual.load()) return gManualMs.load();
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

double Clock::nowSeconds() {
    if (gManual.load()) return gManualMs.load() / 1000.0;
    using namespace std::chrono;
    return duration_cast<duration<double>>(steady_clock::now().time_since_epoch()).count();
}

std::time_t Clock::wallSeconds() {
    // The counter keeps milliseconds so that small advances add up: two of 500 ms move this by one
    // second.
    if (gManual.load()) return static_cast<std::time_t>(gManualWallMs.load() / 1000);
    return std::time(nullptr);
}

void Clock::setManual(int64_t monotonicMs, std::time_t wall) {
    gManualMs.store(monotonicMs);
    gManualWallMs.store(static_cast<int64_t>(wall) * 1000);
    // Raised last, so a reader that sees the flag set also finds the new counters.
    gManual.store(true);
}

void Clock::advance(int64_t ms) {
    gManualMs.fetch_add(ms);
    gManualWallMs.fetch_add(ms);
}

void Clock::setAutomatic() { gManual.store(false); }

bool Clock::isManual() { return gManual.load(); }

}  // namespace engine
