/*
 * Binds and unbinds an action's target, changing the run serial each time; stepping does nothing
 * by default.
 */
#include "engine/actions/Action.h"

namespace engine {

void Action::startWithTarget(Node* target) {
    _originalTarget = target;
    _target = target;
    ++_runSerial;
}

void Action::stop() {
    _target = nullptr;
    ++_runSerial;
}

void Action::step(float) {}

void Action::update(float) {}

}  // namespace engine
