#pragma once

#include <chrono>
#include <functional>

namespace testsupport {

/// Runs `frame` (one frame of the test's engine: a scheduler update, a director frame) until
/// `done` holds, checked before every frame; false once `limit` of real time has passed. The
/// thread yields a millisecond between frames, so the threads the test waits on (HTTP
/// transfers, list workers, a picker's child process, the page worker) get on. A wait that
/// depends on frames alone (timers, actions, fades) steps the frames it needs instead.
bool pumpUntil(const std::function<void()>& frame, const std::function<bool()>& done,
               std::chrono::milliseconds limit = std::chrono::seconds(10));

/// Runs `frame` for `duration` of real time, a millisecond apart.
void pumpFor(const std::function<void()>& frame, std::chrono::milliseconds duration);

}  // namespace testsupport
