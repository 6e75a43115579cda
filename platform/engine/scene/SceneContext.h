#pragma once

#include "engine/base/Geometry.h"

namespace engine {

class ActionRunner;
class EventDispatcher;
class Renderer;
class Scheduler;

/// What nodes and scenes ask of the engine that runs them: the scheduler, the action runner
/// and the event dispatcher that new nodes join, the renderer that off-screen drawing goes
/// through, and the window size in points. The director runs the scenes from above the scene
/// graph; it installs itself as the context when it is made, before the first node, so the
/// scene graph never includes it. Main thread only.
class SceneContext {
public:
    virtual ~SceneContext() = default;

    virtual Scheduler* getScheduler() const = 0;
    virtual ActionRunner* getActionRunner() const = 0;
    virtual EventDispatcher* getEventDispatcher() const = 0;
    virtual Renderer* getRenderer() const = 0;
    /// The window in design points (zero without a view).
    virtual Size getWinSize() const = 0;

    /// The installed context; null before the director is made. Every node is made after it
    /// (`Director::getInstance()` first): a node made before is a mistake of the program
    /// (asserted, and logged).
    static SceneContext* current();
    static void install(SceneContext* context);
    /// The installed context's window size in points (zero without one).
    static Size currentWinSize();
};

}  // namespace engine
