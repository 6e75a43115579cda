/*
 * Turns an action's progress from 0 to 1 into the sprite frame to show. Initialisation works out
 * at which fraction of one loop each frame starts. Each update then scales the overall progress to
 * a position within the current loop and shows the frames whose start has been reached. Starting
 * on a target resets that bookkeeping and may keep the sprite's present frame, which stopping puts
 * back.
 */
#include "engine/actions/Animate.h"

#include <cmath>

#include "engine/base/Log.h"
#include "engine/scene/Animation.h"
#include "engine/scene/AnimationFrame.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"

namespace engine {

Animate* Animate::create(Animation* animation) {
    auto* action = new Animate();
    if (action->initWithAnimation(animation)) {
        action->autorelease();
        return action;
    }
    delete action;
    return nullptr;
}

Animate::~Animate() {
    safeRelease(_animation);
    safeRelease(_originalFrame);
}

bool Animate::initWithAnimation(Animation* animation) {
    if (!animation || animation->getFrames().empty()) {
        log("Animate: no animation frames");
        return false;
    }
    const float oneLoop = animation->getDuration();
    initWithDuration(oneLoop * animation->getLoops());
    // Retained before the old one is released, so passing the animation already held cannot free
    // it.
    safeRetain(animation);
    safeRelease(_animation);
    _animation = animation;
    _splitTimes.clear();
    const float totalUnits = animation->getTotalDelayUnits();
    float accumulated = 0.f;
    for (const AnimationFrame* frame : animation->getFrames()) {
        // Delays of 1, 2 and 1 units give starts of 0, 0.25 and 0.75. With no delay at all, every
        // frame starts at 0.
        _splitTimes.push_back(totalUnits > 0.f ? accumulated / totalUnits : 0.f);
        accumulated += frame->getDelayUnits();
    }
    return true;
}

Animate* Animate::clone() const { return create(_animation->clone()); }

Animate* Animate::reverse() const {
    const auto& frames = _animation->getFrames();
    std::vector<AnimationFrame*> reversed;
    for (auto it = frames.rbegin(); it != frames.rend(); ++it) reversed.push_back((*it)->clone());
    Animation* animation = Animation::create(reversed, _animation->getDelayPerUnit(), _animation->getLoops());
    animation->setRestoreOriginalFrame(_animation->getRestoreOriginalFrame());
    return create(animation);
}

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    auto* sprite = dynamic_cast<Sprite*>(target);
    _targetIsSprite = sprite != nullptr;
    if (!sprite) log("Animate: the target is not a sprite; nothing is animated");
    safeRelease(_originalFrame);
    if (sprite && _animation->getRestoreOriginalFrame()) {
        _originalFrame = sprite->getSpriteFrame();
        safeRetain(_originalFrame);
    }
    _nextFrame = 0;
    _currentFrameIndex = -1;
    _executedLoops = 0;
}

void Animate::stop() {
    if (_targetIsSprite && _originalFrame && getTarget()) {
        static_cast<Sprite*>(getTarget())->setSpriteFrame(_originalFrame);
    }
    safeRelease(_originalFrame);
    ActionInterval::stop();
}

void Animate::update(float t) {
    if (!_targetIsSprite || !getTarget()) return;
    const unsigned int loops = _animation->getLoops() > 0 ? _animation->getLoops() : 1;
    // With 3 loops, t = 0.5 becomes 1.5: loop 1, halfway through. The end value 1 is left
    // unscaled, since fmod would wrap it to 0 and the last frames would not be reached.
    if (t < 1.f) {
        t *= loops;
        const unsigned int loopNumber = static_cast<unsigned int>(t);
        if (loopNumber > _executedLoops) {
            _nextFrame = 0;
            ++_executedLoops;
        }
        t = std::fmod(t, 1.f);
    }
    const auto& frames = _animation->getFrames();
    auto* sprite = static_cast<Sprite*>(getTarget());
    const int count = static_cast<int>(frames.size());
    // Carries on after the last frame shown, so a frame is not set again on every step. A long
    // step sets several in turn and the latest stays.
    for (int i = _nextFrame; i < count; ++i) {
        if (_splitTimes[i] > t) break;
        sprite->setSpriteFrame(frames[i]->getSpriteFrame());
        _currentFrameIndex = i;
        _nextFrame = i + 1;
    }
}

}  // namespace engine
