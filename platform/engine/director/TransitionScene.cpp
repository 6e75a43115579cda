/*
 * Keeps two scenes alive while elapsed time moves the progress from 0 to 1. `onEnter` starts the
 * per-frame `update`, which feeds the progress to `updateTransition` and reports the end to the
 * director once; `visit` hands drawing to `visitScenes`. Subclasses change the look through those
 * two hooks. The outgoing scene has to be set before `onEnter` to get its exit notice.
 */
#include "engine/director/TransitionScene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/base/Log.h"
#include "engine/director/Director.h"

namespace engine {

namespace {
// Float frame times summed over a transition drift by a few ulps.
constexpr double kTimeEpsilon = 1e-6;
}  // namespace

TransitionScene* TransitionScene::create(float duration, Scene* scene) {
    auto* transition = new TransitionScene();
    if (transition->initWithDuration(duration, scene)) {
        transition->autorelease();
        return transition;
    }
    delete transition;
    return nullptr;
}

TransitionScene::~TransitionScene() {
    safeRelease(_inScene);
    safeRelease(_outScene);
}

bool TransitionScene::initWithDuration(float duration, Scene* scene) {
    if (!scene || scene == this) {
        log("transition: needs an incoming scene");
        return false;
    }
    if (!Scene::init()) return false;
    // NaN and infinity also become 0; with an infinite duration the end would never be reached.
    _duration = (std::isfinite(duration) && duration > 0.f) ? duration : 0.f;
    // Retained before the old one is released, so passing the same scene again cannot destroy it.
    scene->retain();
    safeRelease(_inScene);
    _inScene = scene;
    return true;
}

float TransitionScene::getProgress() const {
    // Avoids dividing by zero: a zero duration jumps from 0 to 1 once the end is reported.
    if (_duration <= 0.f) return _finishNotified ? 1.f : 0.f;
    return static_cast<float>(std::min(1.0, _elapsed / _duration));
}

void TransitionScene::setOutScene(Scene* outScene, bool keptByDirector) {
    safeRetain(outScene);
    safeRelease(_outScene);
    _outScene = outScene;
    _outSceneKept = keptByDirector;
}

void TransitionScene::releaseOutScene() {
    if (!_outScene) return;
    Scene* outgoing = _outScene;
    // Cleared before the callbacks run, so a nested call returns at once and cannot release the
    // scene twice.
    _outScene = nullptr;
    if (outgoing->isRunning()) outgoing->onExit();
    if (!_outSceneKept) outgoing->cleanup();
    outgoing->release();
}

void TransitionScene::onEnter() {
    Scene::onEnter();
    scheduleUpdate();
    // Sets the starting look before the first `update`.
    updateTransition(0.f);
    if (_outScene) _outScene->onExitTransitionDidStart();
    _inScene->onEnter();
}

void TransitionScene::update(float dt) {
    _elapsed += dt;
    updateTransition(getProgress());
    if (!_finishNotified && _elapsed + kTimeEpsilon >= _duration) {
        _finishNotified = true;
        // The tolerance can end the transition just short of 1, so the final state is set
        // explicitly before the director is told.
        updateTransition(1.f);
        Director::getInstance()->transitionDidFinish(this);
    }
}

void TransitionScene::updateTransition(float) {}

void TransitionScene::visit(Renderer* renderer, const AffineTransform& parentTransform, uint32_t parentFlags) {
    if (!_visible) return;
    uint32_t flags = processParentFlags(parentTransform, parentFlags);
    visitScenes(renderer, flags);
}

void TransitionScene::visitScenes(Renderer* renderer, uint32_t flags) {
    if (_outScene) _outScene->visit(renderer, _modelViewTransform, flags);
    if (_inScene) _inScene->visit(renderer, _modelViewTransform, flags);
}

std::string TransitionScene::getDescription() const {
    char buffer[160];
    std::snprintf(buffer, sizeof(buffer), "<TransitionScene | duration = %.3f>", static_cast<double>(_duration));
    return buffer;
}

}  // namespace engine
