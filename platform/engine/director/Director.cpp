/*
 * Keeps a stack of scenes and drives frames: scheduler, physics, pending scene change, drawing,
 * pool drain. Scene requests edit the stack at once but only record their target in _nextScene;
 * setNextScene later swaps the running scene and sends the enter and exit callbacks. The first
 * scene is the exception and enters immediately. Each stack slot holds one reference and
 * _runningScene holds another, so a running scene taken off the stack mid-frame lives until the
 * swap. A running transition is first resolved into its incoming scene by completeTransition.
 */
#include "engine/director/Director.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/actions/ActionManager.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "engine/director/Device.h"
#include "engine/director/GLView.h"
#include "engine/director/TransitionScene.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/NotificationCenter.h"
#include "engine/network/HttpClient.h"
#include "engine/physics/PhysicsNodeBinding.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Scene.h"

namespace engine {

namespace {

// Null in gives null out, so callers may pass _runningScene without checking it first.
TransitionScene* asTransition(Scene* scene) { return dynamic_cast<TransitionScene*>(scene); }

}  // namespace

Director* Director::getInstance() {
    static Director* director = new Director();
    return director;
}

// Runs while the static in getInstance is still being initialised, so code reached from here must
// use the pointers it is handed: entering getInstance again at this point is undefined behaviour.
Director::Director() {
    _scheduler = new Scheduler();
    _actionManager = new ActionManager();
    _eventDispatcher = new EventDispatcher();
    _renderer = new Renderer();
    registerActionManager();
    // Nodes made from now on run on this director's scheduler, actions and events.
    SceneContext::install(this);
    // Scenes made with physics get their worlds from the physics module.
    PhysicsNodeBinding::registered();
    // Answers of the HTTP client reach the game through this scheduler's main-thread queue.
    network::HttpClient::setMainThreadScheduler(_scheduler);
}

// Called by the constructor and again by purgeDirector, whose unscheduleAll drops this entry too;
// without the second call no action would advance after a purge.
void Director::registerActionManager() {
    // Actions advance before every other per-frame function.
    ActionManager* manager = _actionManager;
    _scheduler->scheduleUpdate([manager](float dt) { manager->update(dt); }, manager, INT_MIN, false);
}

// --- scenes --------------------------------------------------------------------------

void Director::runWithScene(Scene* scene) {
    if (!scene) {
        log("director: runWithScene with a null scene ignored");
        return;
    }
    if (_runningScene || !_scenesStack.empty()) {
        log("director: runWithScene while a scene runs; replacing it instead");
        replaceScene(scene);
        return;
    }
    scene->retain();
    _scenesStack.push_back(scene);
    // No frame has to pass for the first scene: setNextScene runs here, so its onEnter is called
    // before runWithScene returns.
    _nextScene = scene;
    setNextScene();
}

void Director::replaceScene(Scene* scene) {
    if (!scene) {
        log("director: replaceScene with a null scene ignored");
        return;
    }
    if (!_runningScene && _scenesStack.empty()) {
        runWithScene(scene);
        return;
    }
    if (scene == _nextScene) return;
    TransitionScene* transition = asTransition(scene);
    // Such a transition would have the same scene coming in and going out.
    if (transition && transition->getInScene() == _runningScene) {
        log("director: a transition to the running scene ignored");
        return;
    }
    // Retained before the old top is released, because both may be the same scene.
    scene->retain();
    if (_scenesStack.empty()) {
        _scenesStack.push_back(scene);
    } else {
        // A change still pending is dropped here: its scene never entered.
        _scenesStack.back()->release();
        _scenesStack.back() = scene;
    }
    _nextScene = scene;
}

void Director::pushScene(Scene* scene) {
    if (!scene) {
        log("director: pushScene with a null scene ignored");
        return;
    }
    if (!_runningScene && _scenesStack.empty()) {
        runWithScene(scene);
        return;
    }
    scene->retain();
    _scenesStack.push_back(scene);
    _nextScene = scene;
}

void Director::popScene() {
    if (_scenesStack.size() <= 1) {
        log("director: popScene with no covered scene ignored");
        return;
    }
    // Drops only the stack's reference. If this scene is running, _runningScene keeps it alive
    // until setNextScene has sent its exit callbacks. Pushing B over a running A and popping it in
    // the same frame leaves _nextScene equal to A, so no scene callback is sent.
    _scenesStack.back()->release();
    _scenesStack.pop_back();
    _nextScene = _scenesStack.back();
}

bool Director::isInTransition() const { return asTransition(_runningScene) != nullptr; }

bool Director::isInStack(const Scene* scene) const {
    return std::find(_scenesStack.begin(), _scenesStack.end(), scene) != _scenesStack.end();
}

// Hands over the reference slot by slot: each slot that held `from` takes its own reference on
// `to`. Does nothing when `from` is no longer on the stack.
void Director::replaceInStack(Scene* from, Scene* to) {
    for (Scene*& s : _scenesStack) {
        if (s == from) {
            to->retain();
            s->release();
            s = to;
        }
    }
}

// Only schedules the hand-over. The transition loses its stack slot here but stays alive through
// _runningScene until completeTransition ends it; setNextScene then finds the incoming scene
// already running and goes no further.
void Director::transitionDidFinish(TransitionScene* transition) {
    if (!transition || transition != _runningScene) return;
    // Another change already pending completes the transition on its way.
    if (_nextScene) return;
    Scene* incoming = transition->getInScene();
    if (!incoming) return;
    replaceInStack(transition, incoming);
    _nextScene = incoming;
}

// Also serves transitions cut short. If C was pushed over the transition, the incoming scene takes
// the transition's slot below C and stays as a covered scene. If C replaced it, there is no slot
// to take, and setNextScene then exits and cleans up the incoming scene.
void Director::completeTransition() {
    TransitionScene* transition = asTransition(_runningScene);
    if (!transition) return;
    Scene* incoming = transition->getInScene();
    // The incoming scene must outlive the transition, which is released below.
    incoming->retain();
    // The outgoing scene leaves and is released.
    transition->releaseOutScene();
    // The transition itself goes; the incoming scene is now the running one.
    transition->onExit();
    transition->cleanup();
    replaceInStack(transition, incoming);
    _runningScene = incoming;  // keeps the reference taken above
    transition->release();
    _eventDispatcher->setInputEnabled(true);
    // Only now the incoming scene hears that the transition has finished.
    incoming->onEnterTransitionDidFinish();
}

// Performs the pending change. _nextScene is cleared first, so a change requested by one of the
// callbacks below is kept as a new one for the next scene-change step.
void Director::setNextScene() {
    Scene* next = _nextScene;
    _nextScene = nullptr;
    if (!next) return;
    next->retain();  // callbacks below may change the stack

    // Touches held across the change end here for the scene that saw them begin.
    if (_runningScene && _openGLView && next != _runningScene) _openGLView->cancelActiveTouches();
    if (asTransition(_runningScene)) completeTransition();

    // The callbacks above may have replaced `next`; if it has left the stack it must not enter,
    // and the newer request stays pending. `next` can also be running already, after a finished
    // transition or a push undone by a pop.
    if (next != _runningScene && isInStack(next)) {
        Scene* outgoing = _runningScene;
        TransitionScene* transition = asTransition(next);
        if (transition) {
            // True when the transition was pushed, so the outgoing scene is still covered on the
            // stack; false when it was replaced.
            bool kept = outgoing && isInStack(outgoing);
            transition->setOutScene(outgoing, kept);  // retains it for the transition
            if (outgoing) outgoing->release();
            next->retain();
            _runningScene = next;
            // Stays off until completeTransition turns it on again.
            _eventDispatcher->setInputEnabled(false);
            transition->onEnter();
        } else {
            if (outgoing) {
                outgoing->onExitTransitionDidStart();
                outgoing->onExit();
                // A covered scene keeps its schedules and actions for its return; only one that
                // has left the stack is cleaned up.
                if (!isInStack(outgoing)) outgoing->cleanup();
                outgoing->release();
            }
            next->retain();
            _runningScene = next;
            _eventDispatcher->setInputEnabled(true);
            next->onEnter();
            next->onEnterTransitionDidFinish();
        }
    }
    // Balances the retain at the top; this may be the last reference if a callback dropped the
    // scene.
    next->release();
}

// --- metrics -------------------------------------------------------------------------

Size Director::getWinSize() const { return _openGLView ? _openGLView->getDesignResolutionSize() : Size::ZERO; }

Size Director::getWinSizeInPixels() const { return getWinSize() * getContentScaleFactor(); }

Size Director::getVisibleSize() const { return _openGLView ? _openGLView->getVisibleSize() : Size::ZERO; }

Vec2 Director::getVisibleOrigin() const { return _openGLView ? _openGLView->getVisibleOrigin() : Vec2::ZERO; }

// Flips y against the design height: with a height of 640, y 100 becomes 540. The flip is its own
// inverse, so convertToUI uses the same formula.
Vec2 Director::convertToGL(const Vec2& viewPoint) const {
    return Vec2(viewPoint.x, getWinSize().height - viewPoint.y);
}

Vec2 Director::convertToUI(const Vec2& glPoint) const { return Vec2(glPoint.x, getWinSize().height - glPoint.y); }

void Director::setContentScaleFactor(float scaleFactor) {
    // The negated comparison also refuses NaN, which a plain `<= 0` test would let through;
    // isfinite refuses infinity.
    if (!(scaleFactor > 0.f) || !std::isfinite(scaleFactor)) {
        log("director: content scale factor %f refused (must be > 0)", static_cast<double>(scaleFactor));
        return;
    }
    Texture2D::setContentScaleFactor(scaleFactor);
}

float Director::getContentScaleFactor() const { return Texture2D::getContentScaleFactor(); }

void Director::setAnimationInterval(float interval) {
    if (!(interval > 0.f) || !std::isfinite(interval)) {
        log("director: animation interval %f refused (must be > 0)", static_cast<double>(interval));
        return;
    }
    _animationInterval = interval;
}

void Director::setOpenGLView(GLView* view) {
    if (view == _openGLView) return;
    // The new view is retained and given to the renderer before the old one is released, so the
    // renderer is not left with a view that may be gone.
    safeRetain(view);
    _renderer->setView(view);
    safeRelease(_openGLView);
    _openGLView = view;
}

ActionRunner* Director::getActionRunner() const { return _actionManager; }

TextureCache* Director::getTextureCache() const { return TextureCache::getInstance(); }

// --- frame ---------------------------------------------------------------------------

void Director::stepPhysics(float dt) {
    if (!_runningScene) return;
    auto autoStep = [dt](Scene* scene) {
        PhysicsWorld* world = scene ? scene->getPhysicsWorld() : nullptr;
        if (world && world->isAutoStep()) world->step(dt);
    };
    // Both scenes are on screen during a transition, so both worlds move; the transition's own
    // world is not stepped.
    if (TransitionScene* transition = asTransition(_runningScene)) {
        autoStep(transition->getOutScene());
        autoStep(transition->getInScene());
        return;
    }
    autoStep(_runningScene);
}

void Director::mainLoop(float dt) {
    // Checked before _animating, so end() takes effect even while the loop is stopped. The purge
    // uses up this call, and no frame is counted.
    if (_purgeRequested) {
        _purgeRequested = false;
        purgeDirector();
        return;
    }
    if (!_animating) return;
    if (!std::isfinite(dt) || dt < 0.f) dt = 0.f;
    _deltaTime = dt;
    ++_totalFrames;
    _totalTime += dt;

    _scheduler->update(dt);
    stepPhysics(dt);
    // After the updates and before drawing, so a scene requested during an update is visible in
    // the same frame.
    if (_nextScene) setNextScene();
    if (_runningScene) _runningScene->visit(_renderer, AffineTransform::IDENTITY, 0);
    _renderer->render();
    // Last, so that objects autoreleased during the frame survive its drawing.
    AutoreleasePool::getInstance()->clear();
}

void Director::mainLoop() { mainLoop(_animationInterval); }

// Resolves a running transition first, leaving one ordinary running scene to end. The stack is
// then walked through a local copy, so cleanup code that calls the director cannot disturb the
// loop.
void Director::purgeDirector() {
    _nextScene = nullptr;
    if (asTransition(_runningScene)) completeTransition();
    Scene* ended = _runningScene;
    if (ended) {
        _runningScene = nullptr;
        ended->onExitTransitionDidStart();
        ended->onExit();
        ended->cleanup();
    }
    std::vector<Scene*> stack;
    stack.swap(_scenesStack);
    for (Scene* scene : stack) {
        // Covered scenes are not running; they only need their schedules and actions dropped.
        if (scene == ended) continue;
        if (TransitionScene* transition = asTransition(scene)) transition->releaseOutScene();
        scene->cleanup();
    }
    // Released only after every cleanup, so no scene loses its stack reference while others are
    // still being cleaned up.
    for (Scene* scene : stack) scene->release();
    if (ended) ended->release();
    _eventDispatcher->removeAllEventListeners();
    _eventDispatcher->setEnabled(true);
    _eventDispatcher->setInputEnabled(true);
    _actionManager->removeAllActions();
    _scheduler->unscheduleAll();
    registerActionManager();
    _renderer->clear();
    setOpenGLView(nullptr);
}

void Director::resetForTests() {
    purgeDirector();
    // Comes after the purge, since exit and cleanup callbacks may have queued more work.
    _scheduler->discardMainThreadQueue();
    _scheduler->setTimeScale(1.f);
    NotificationCenter::getInstance()->clear();
    Device::setDPI(Device::DEFAULT_DPI);
    Texture2D::setContentScaleFactor(1.f);
    _animationInterval = 1.f / 60.f;
    _deltaTime = 0.f;
    _totalFrames = 0;
    _totalTime = 0.0;
    _animating = true;
    _displayStats = false;
    _purgeRequested = false;
    // Objects released by the pool may autorelease others in their destructors.
    for (int i = 0; i < 8 && AutoreleasePool::getInstance()->size() > 0; ++i) AutoreleasePool::getInstance()->clear();
}

}  // namespace engine
