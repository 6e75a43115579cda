#pragma once

namespace engine {

/// What the engine knows about the device it runs on.
class Device {
public:
    /// Screen density used when the host reports none (or a bad one).
    static constexpr int DEFAULT_DPI = 160;

    /// Dots per inch of the screen; never 0.
    static int getDPI();
    /// Set by the host (or a test); values ≤ 0 are refused with a log line.
    static void setDPI(int dpi);
};

}  // namespace engine
