/*
 * Turns an interval action's progress into a float that the target receives under a string key.
 * Starting the action finds the target's delegate side by a cast, and each update then
 * interpolates and hands the value over, so update does nothing until startWithTarget has run.
 */
#include "engine/actions/ActionTween.h"

#include <cassert>

#include "engine/base/Log.h"
#include "engine/scene/Node.h"

namespace engine {

ActionTween* ActionTween::create(float duration, const std::string& key, float from, float to) {
    auto* tween = new ActionTween();
    tween->initWithDuration(duration, key, from, to);
    tween->autorelease();
    return tween;
}

bool ActionTween::initWithDuration(float duration, const std::string& key, float from, float to) {
    _key = key;
    _from = from;
    _to = to;
    return ActionInterval::initWithDuration(duration);
}

ActionTween* ActionTween::clone() const { return create(_duration, _key, _from, _to); }

ActionTween* ActionTween::reverse() const { return create(_duration, _key, _to, _from); }

void ActionTween::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _delegate = dynamic_cast<ActionTweenDelegate*>(target);
    if (!_delegate) {
        log("actions: ActionTween \"%s\" needs a target that implements ActionTweenDelegate", _key.c_str());
        assert(false && "ActionTween: the target must implement ActionTweenDelegate");
    }
}

void ActionTween::update(float t) {
    if (!_target || !_delegate) return;
    // At t 0.25 a tween from 10 to 20 passes 12.5. The end value bypasses the formula because
    // float rounding can miss it: from 1e8 to 1 the formula gives 0.
    _delegate->updateTweenAction(t == 1.f ? _to : _from + (_to - _from) * t, _key);
}

}  // namespace engine
