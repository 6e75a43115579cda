#pragma once

#include "engine/base/Geometry.h"
#include "engine/director/GLView.h"

namespace engine {

/// Puts the engine in a known state for one test and cleans it afterwards: the director
/// is reset, a GL view of `frame` pixels with the design resolution `design` and `policy`
/// is installed, and the destructor resets the director again (ending every scene).
/// Default: the game's 720 × 960 frame with 384 × 512 at fixed height.
class TestEngine {
public:
    explicit TestEngine(const Size& frame = Size(720.f, 960.f), const Size& design = Size(384.f, 512.f),
                        ResolutionPolicy policy = ResolutionPolicy::FIXED_HEIGHT);
    ~TestEngine();
    TestEngine(const TestEngine&) = delete;
    TestEngine& operator=(const TestEngine&) = delete;

    /// The view (kept alive by this object for the whole test).
    GLView* getView() const { return _view; }

private:
    GLView* _view = nullptr;
};

}  // namespace engine
