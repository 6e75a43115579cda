#pragma once

#include "engine/director/Application.h"

namespace host {

/// A stand-in for the game's application object: one window-sized colour scene at the
/// game's design resolution (384 × 512, fixed height).
class PlaceholderApplication : public engine::Application {
public:
    void initGLContextAttrs() override;
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
};

}  // namespace host
