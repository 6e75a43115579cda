/*
 * Runs the director's main loop a chosen number of times with one fixed frame time, counting
 * frames and seconds as it goes. `advance` and `runUntil` both go through `step`.
 */
#include "engine/testing/FrameDriver.h"

#include <cmath>

#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"

namespace engine {

FrameDriver::FrameDriver(float dt) : _dt(1.f / 60.f) { setDeltaTime(dt); }

void FrameDriver::setDeltaTime(float dt) {
    // Negative, NaN and infinite values leave the former frame time in place.
    if (!(dt >= 0.f) || !std::isfinite(dt)) {
        log("testing: frame time %f refused", static_cast<double>(dt));
        return;
    }
    _dt = dt;
}

void FrameDriver::step(int frames) {
    for (int i = 0; i < frames; ++i) {
        if (Clock::isManual()) {
            // At 1/60 s the carry makes the clock move 16, 17 and 17 ms, so three frames make 50
            // ms rather than 48.
            _clockCarryMs += static_cast<double>(_dt) * 1000.0;
            auto whole = static_cast<int64_t>(std::floor(_clockCarryMs));
            _clockCarryMs -= static_cast<double>(whole);
            if (whole > 0) Clock::advance(whole);
        }
        Director::getInstance()->mainLoop(_dt);
        ++_framesRun;
        _elapsed += _dt;
    }
}

void FrameDriver::advance(float seconds) {
    // A zero frame time would divide by zero below.
    if (_dt <= 0.f || !(seconds > 0.f)) return;
    step(static_cast<int>(std::lround(static_cast<double>(seconds) / _dt)));
}

bool FrameDriver::runUntil(const std::function<bool()>& done, int maxFrames) {
    if (!done) return false;
    for (int i = 0; i < maxFrames; ++i) {
        if (done()) return true;
        step();
    }
    // Checked once more, so the effect of the last frame still counts.
    return done();
}

}  // namespace engine
