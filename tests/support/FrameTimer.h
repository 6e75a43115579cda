#pragma once

// How long a frame keeps the main thread busy: the CPU time the calling thread spends in the
// call, so a frame is not charged for the time a loaded machine gave the thread to others.

#include <time.h>

#include <algorithm>

namespace testsupport {

class FrameTimer {
public:
    /// Runs `frame` and keeps the longest time any frame took so far.
    template <typename Frame>
    void time(Frame&& frame) {
        const double start = threadMs();
        frame();
        _longest = std::max(_longest, threadMs() - start);
    }
    /// The longest frame, in milliseconds of the thread's CPU time.
    double longestMs() const { return _longest; }

private:
    static double threadMs() {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
    }
    double _longest = 0.0;
};

}  // namespace testsupport
