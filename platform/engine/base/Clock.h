#pragma once

#include <cstdint>
#include <ctime>

namespace engine {

/// The engine's clock. Game code reads time only through it, so tests can set time.
/// By default it follows the system clocks; `setManual` freezes it at a chosen value,
/// after which only `advance` moves it.
class Clock {
public:
    /// Monotonic milliseconds since an arbitrary start.
    static int64_t nowMilliseconds();
    /// Monotonic seconds (with fraction) since an arbitrary start.
    static double nowSeconds();
    /// Wall-clock seconds since the Unix epoch (what `time(nullptr)` gives).
    static std::time_t wallSeconds();

    /// Test hook: freezes both clocks at the given values.
    static void setManual(int64_t monotonicMs, std::time_t wallSeconds);
    /// Test hook: moves a frozen clock forward by `ms` milliseconds (both clocks).
    static void advance(int64_t ms);
    /// Back to the system clocks.
    static void setAutomatic();
    static bool isManual();
};

}  // namespace engine
