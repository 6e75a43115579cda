/*
 * Runs one-shot actions: the first step calls update(1), which performs the effect, and then marks
 * the action done. The effects ignore the progress value, so any call to update() fires them,
 * including those made by a container such as Sequence, which bypasses step() and the done flag.
 * The run serial and the target together tell step() whether a callback stopped or restarted the
 * action.
 */
#include "engine/actions/ActionInstant.h"

#include "engine/scene/Node.h"

namespace engine {

// --- ActionInstant ----------------------------------------------------------------------

void ActionInstant::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    // Cleared on every start so that the same object can run again.
    _done = false;
}

void ActionInstant::step(float) {
    // Taken before the effect runs. An unchanged serial means a normal finish; a changed one with
    // a null target means the action was stopped, which also counts as done. A changed serial with
    // a target means a restart, so the next step fires again.
    const unsigned int run = getRunSerial();
    update(1.f);
    // A callback that restarted this action keeps the new run going.
    if (getRunSerial() == run || !_target) _done = true;
}

// --- Show / Hide ------------------------------------------------------------------------

Show* Show::create() {
    auto* action = new Show();
    action->autorelease();
    return action;
}

Show* Show::clone() const { return create(); }

ActionInstant* Show::reverse() const { return Hide::create(); }

void Show::update(float) {
    if (_target) _target->setVisible(true);
}

Hide* Hide::create() {
    auto* action = new Hide();
    action->autorelease();
    return action;
}

Hide* Hide::clone() const { return create(); }

ActionInstant* Hide::reverse() const { return Show::create(); }

void Hide::update(float) {
    if (_target) _target->setVisible(false);
}

// --- RemoveSelf -------------------------------------------------------------------------

RemoveSelf* RemoveSelf::create(bool isNeedCleanUp) {
    auto* action = new RemoveSelf();
    action->_isNeedCleanUp = isNeedCleanUp;
    action->autorelease();
    return action;
}

RemoveSelf* RemoveSelf::clone() const { return create(_isNeedCleanUp); }

// A removal cannot be undone here; returning another removal keeps a sequence holding it
// reversible.
RemoveSelf* RemoveSelf::reverse() const { return create(_isNeedCleanUp); }

void RemoveSelf::update(float) {
    if (_target) _target->removeFromParentAndCleanup(_isNeedCleanUp);
}

// --- Place ------------------------------------------------------------------------------

Place* Place::create(const Vec2& position) {
    auto* action = new Place();
    action->_position = position;
    action->autorelease();
    return action;
}

Place* Place::clone() const { return create(_position); }

// Place defines no reverse and inherits the null one, so a Sequence or Spawn containing it has no
// reverse either.
void Place::update(float) {
    if (_target) _target->setPosition(_position);
}

// --- CallFunc / CallFuncN ---------------------------------------------------------------

CallFunc* CallFunc::create(const std::function<void()>& function) {
    auto* action = new CallFunc();
    action->_function = function;
    action->autorelease();
    return action;
}

CallFunc* CallFunc::clone() const { return create(_function); }

// The reverse calls the same function again.
CallFunc* CallFunc::reverse() const { return clone(); }

void CallFunc::update(float) { execute(); }

void CallFunc::execute() {
    // Calling an empty std::function would throw.
    if (!_function) return;
    // The function may drop the last other reference to this action (stopping it).
    retain();
    _function();
    release();
}

CallFuncN* CallFuncN::create(const std::function<void(Node*)>& function) {
    auto* action = new CallFuncN();
    action->_function = function;
    action->autorelease();
    return action;
}

CallFuncN* CallFuncN::clone() const { return create(_function); }

CallFuncN* CallFuncN::reverse() const { return clone(); }

void CallFuncN::update(float) { execute(); }

void CallFuncN::execute() {
    if (!_function) return;
    // Holds this object, and the function stored in it, until the call returns, even if the
    // callback drops the other references.
    retain();
    _function(_target);
    release();
}

}  // namespace engine
