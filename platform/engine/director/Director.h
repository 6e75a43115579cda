#pragma once

#include <cstddef>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/scene/SceneContext.h"

namespace engine {

class ActionManager;
class EventDispatcher;
class GLView;
class Renderer;
class Scene;
class Scheduler;
class TextureCache;
class TransitionScene;

/// Runs the scenes and the frame loop. One process-wide instance, created on first use
/// and never destroyed.
///
/// One frame (`mainLoop(dt)`): the scheduler's update (main-thread queue, then the action
/// manager, then per-frame updates, then timers), the automatic physics step of the running
/// scene(s), the pending scene change, visit and render, then the autorelease pool drains.
/// Scene changes asked for during a frame take effect at its scene-change step; when
/// several are asked for, the last one wins. It is the scene graph's context: nodes made after
/// it join its scheduler, action manager and event dispatcher.
class Director : public SceneContext {
public:
    static Director* getInstance();

    /// Starts the first scene: it gets onEnter then onEnterTransitionDidFinish at once.
    void runWithScene(Scene* scene);
    /// Replaces the running scene at the next scene-change step (the old one is cleaned up
    /// and released). A TransitionFade animates the change.
    void replaceScene(Scene* scene);
    /// Covers the running scene with `scene`; the covered one stays alive but gets onExit.
    void pushScene(Scene* scene);
    /// Removes the top scene and goes back to the one it covered (no-op with one scene).
    void popScene();
    /// The scene being shown (a transition while one runs); null before runWithScene.
    Scene* getRunningScene() const { return _runningScene; }
    /// Number of scenes on the stack (covered scenes included).
    size_t getSceneStackSize() const { return _scenesStack.size(); }
    /// True while a scene transition runs (touch and key input are ignored meanwhile).
    bool isInTransition() const;

    /// The window in design points (the design resolution after the policy); zero without a view.
    Size getWinSize() const override;
    /// The window in pixels: win size × content scale factor.
    Size getWinSizeInPixels() const;
    /// The part of the window that is visible, in design points.
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    /// Converts a view point (design points, y down) to a world point (y up) and back.
    Vec2 convertToGL(const Vec2& viewPoint) const;
    Vec2 convertToUI(const Vec2& glPoint) const;

    /// Pixels per point of the textures in use (> 0); the textures made from now on take it.
    void setContentScaleFactor(float scaleFactor);
    float getContentScaleFactor() const;

    /// Seconds per frame the host aims for (> 0; default 1/60).
    void setAnimationInterval(float interval);
    float getAnimationInterval() const { return _animationInterval; }
    /// While stopped, mainLoop does nothing (the host's background state).
    void startAnimation() { _animating = true; }
    void stopAnimation() { _animating = false; }
    bool isAnimating() const { return _animating; }

    void setDisplayStats(bool displayStats) { _displayStats = displayStats; }
    bool isDisplayStats() const { return _displayStats; }

    /// The GL view (retained); null until set. The director's renderer draws into it.
    GLView* getOpenGLView() const { return _openGLView; }
    void setOpenGLView(GLView* view);

    Scheduler* getScheduler() const override { return _scheduler; }
    ActionManager* getActionManager() const { return _actionManager; }
    ActionRunner* getActionRunner() const override;
    EventDispatcher* getEventDispatcher() const override { return _eventDispatcher; }
    Renderer* getRenderer() const override { return _renderer; }
    /// The process-wide texture cache (TextureCache::getInstance()).
    TextureCache* getTextureCache() const;

    /// Runs one frame of `dt` seconds (negative or non-finite counts as 0).
    void mainLoop(float dt);
    /// Runs one frame of the animation interval.
    void mainLoop();
    /// Seconds of the frame being run.
    float getDeltaTime() const { return _deltaTime; }
    /// Frames run so far.
    unsigned int getTotalFrames() const { return _totalFrames; }
    /// Seconds of frames run so far (the sum of their dt): the time input is measured in.
    double getTotalTime() const { return _totalTime; }

    /// Asks for `purgeDirector` at the start of the next frame.
    void end() { _purgeRequested = true; }
    /// Ends every scene (onExit, cleanup, release), drops listeners, schedules and actions,
    /// and releases the view. The director can be used again afterwards.
    void purgeDirector();
    /// `purgeDirector` plus every setting back to its default, the main-thread queue
    /// dropped, the notification centre emptied and the autorelease pool drained: each
    /// test starts from a clean engine.
    void resetForTests();

    /// Called by a transition when its time is up: the incoming scene takes over at the
    /// next scene-change step.
    void transitionDidFinish(TransitionScene* transition);

private:
    Director();
    Director(const Director&) = delete;
    Director& operator=(const Director&) = delete;

    void setNextScene();
    void completeTransition();
    void stepPhysics(float dt);
    bool isInStack(const Scene* scene) const;
    void replaceInStack(Scene* from, Scene* to);
    void registerActionManager();

    Scheduler* _scheduler = nullptr;
    ActionManager* _actionManager = nullptr;
    EventDispatcher* _eventDispatcher = nullptr;
    Renderer* _renderer = nullptr;
    GLView* _openGLView = nullptr;

    Scene* _runningScene = nullptr;  // retained
    Scene* _nextScene = nullptr;     // kept alive by the stack
    std::vector<Scene*> _scenesStack;  // each retained

    float _animationInterval = 1.f / 60.f;
    float _deltaTime = 0.f;
    unsigned int _totalFrames = 0;
    double _totalTime = 0.0;
    bool _animating = true;
    bool _displayStats = false;
    bool _purgeRequested = false;
};

}  // namespace engine
