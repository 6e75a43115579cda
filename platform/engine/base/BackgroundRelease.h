#pragma once

#include <chrono>
#include <memory>

namespace engine {

/// Lets go of `object` on a background thread of the engine's own. A large value whose last
/// holder is the main thread (a screen that replaces the long list it showed) is then freed
/// there, not inside a frame; freeing tens of thousands of small blocks takes milliseconds.
/// Objects go in the order they were handed over; where no thread can be started, at once.
/// Thread-safe.
void releaseInBackground(std::shared_ptr<const void> object);

/// Waits until every object handed to `releaseInBackground` so far has been let go of; false
/// on time-out (tests, benchmarks).
bool waitForBackgroundReleases(std::chrono::milliseconds timeout);

}  // namespace engine
