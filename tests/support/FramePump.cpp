/*
 * Steps frames against the steady clock, with pumpFor built on pumpUntil.
 */
#include "FramePump.h"

#include <thread>

namespace testsupport {

bool pumpUntil(const std::function<void()>& frame, const std::function<bool()>& done,
               std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        // Tested only after `done`, so a condition met by a frame that overran the limit still
        // counts as success.
        if (std::chrono::steady_clock::now() > deadline) return false;
        frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void pumpFor(const std::function<void()>& frame, std::chrono::milliseconds duration) {
    const auto until = std::chrono::steady_clock::now() + duration;
    pumpUntil(frame, [&] { return std::chrono::steady_clock::now() >= until; }, duration + duration);
}

}  // namespace testsupport
