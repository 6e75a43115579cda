#pragma once

#include <functional>

#include "engine/events/EventListenerCustom.h"

namespace engine {

class PhysicsContact;
class PhysicsContactPostSolve;
class PhysicsContactPreSolve;

/// Receives the contacts of physics worlds through the event dispatcher. Register it like any
/// listener (usually at the scene-graph priority of the layer that handles the contacts). Every
/// callback is optional and runs inside the world's step, on the main thread. When several
/// listeners answer begin or pre-solve, the pair goes on only if every one agrees.
class EventListenerPhysicsContact : public EventListenerCustom {
public:
    /// A listener without callbacks yet; autoreleased.
    static EventListenerPhysicsContact* create();

    /// True once at least one callback is set.
    bool checkAvailable() override;
    /// A copy with the same callbacks; autoreleased.
    EventListenerPhysicsContact* clone() override;

    /// The pair started touching (before the solver, so velocities are pre-impact). Answer
    /// false to ignore the pair until it separates: it then passes through, without pre- or
    /// post-solve, and still gets its separate.
    std::function<bool(PhysicsContact& contact)> onContactBegin;
    /// Before the solver, every step while a colliding pair touches; false skips this step.
    std::function<bool(PhysicsContact& contact, PhysicsContactPreSolve& solve)> onContactPreSolve;
    /// After the solver, every step while a colliding pair touches.
    std::function<void(PhysicsContact& contact, const PhysicsContactPostSolve& solve)> onContactPostSolve;
    /// The pair stopped touching, or one of its shapes left the world. Balances every begin.
    std::function<void(PhysicsContact& contact)> onContactSeparate;

protected:
    EventListenerPhysicsContact() = default;
    bool init();

private:
    void handle(PhysicsContact& contact);
};

}  // namespace engine
