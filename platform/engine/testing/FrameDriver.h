#pragma once

#include <functional>

namespace engine {

/// Drives the engine frame by frame through `Director::mainLoop` at a fixed dt, so tests
/// are deterministic. When the engine clock is manual (Clock::setManual), each frame also
/// moves it forward by dt (fractions of a millisecond carried over).
class FrameDriver {
public:
    /// `dt` in seconds per frame (default 1/60 s).
    explicit FrameDriver(float dt = 1.f / 60.f);

    /// Runs `frames` frames.
    void step(int frames = 1);
    /// Runs as many whole frames as `seconds` holds (rounded to the nearest frame count).
    void advance(float seconds);
    /// Runs frames until `done()` is true, at most `maxFrames`; true when it became true.
    bool runUntil(const std::function<bool()>& done, int maxFrames = 600);

    float getDeltaTime() const { return _dt; }
    void setDeltaTime(float dt);
    /// Frames run by this driver so far.
    int getFramesRun() const { return _framesRun; }
    /// Seconds run by this driver so far (frames × dt).
    double getElapsed() const { return _elapsed; }

private:
    float _dt;
    int _framesRun = 0;
    double _elapsed = 0.0;
    double _clockCarryMs = 0.0;
};

}  // namespace engine
