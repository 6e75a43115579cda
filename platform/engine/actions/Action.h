#pragma once

#include "engine/base/Ref.h"

namespace engine {

class Node;

/// The base of every action. An action runs on a target node through the ActionManager,
/// which retains both while the action runs and calls `step(dt)` once per frame.
///
/// Overrides of `startWithTarget` and `stop` must call the base versions: containers
/// (sequence, repeat, easing) rely on them to notice an action stopped or restarted from
/// inside one of its own callbacks.
class Action : public Ref {
public:
    static const int INVALID_TAG = -1;

    /// A fresh copy that has not started (autoreleased).
    virtual Action* clone() const = 0;
    /// The action that undoes this one (autoreleased), or null when there is none.
    virtual Action* reverse() const { return nullptr; }
    virtual bool isDone() const { return true; }
    /// Binds the action to `target` and starts it.
    virtual void startWithTarget(Node* target);
    /// Called when the action ends or is stopped; the target is no longer touched.
    virtual void stop();
    /// Advances by `dt` seconds (called once per frame).
    virtual void step(float dt);
    /// Applies progress `t` in [0, 1].
    virtual void update(float t);

    Node* getTarget() const { return _target; }
    void setTarget(Node* target) { _target = target; }
    Node* getOriginalTarget() const { return _originalTarget; }
    void setOriginalTarget(Node* target) { _originalTarget = target; }
    int getTag() const { return _tag; }
    void setTag(int tag) { _tag = tag; }

    /// Changes on every start and stop; a container compares it before and after calling
    /// into a callback to learn whether this action was stopped or restarted meanwhile.
    unsigned int getRunSerial() const { return _runSerial; }

protected:
    Action() = default;

    Node* _target = nullptr;
    Node* _originalTarget = nullptr;
    int _tag = INVALID_TAG;

private:
    unsigned int _runSerial = 0;
};

/// An action with a duration in seconds.
class FiniteTimeAction : public Action {
public:
    float getDuration() const { return _duration; }
    void setDuration(float seconds) { _duration = seconds; }
    FiniteTimeAction* clone() const override = 0;
    FiniteTimeAction* reverse() const override { return nullptr; }

protected:
    float _duration = 0.f;
};

}  // namespace engine
