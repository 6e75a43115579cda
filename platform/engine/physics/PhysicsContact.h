#pragma once

#include "engine/base/Geometry.h"
#include "engine/events/EventCustom.h"

struct cpArbiter;

namespace engine {

class PhysicsContactPostSolve;
class PhysicsContactPreSolve;
class PhysicsShape;
class PhysicsWorld;

/// Where two shapes touch, in world points.
struct PhysicsContactData {
    static constexpr int POINT_MAX = 4;
    Vec2 points[POINT_MAX];
    int count = 0;
    /// Unit normal pointing from shape A to shape B.
    Vec2 normal;
};

/// One touching pair of shapes, from its begin to its separate: the custom event that a world
/// dispatches (named PHYSICSCONTACT_EVENT_NAME) to its `EventListenerPhysicsContact`s. It lives
/// only until the separate callback returns, so keep no pointer to it.
class PhysicsContact : public EventCustom {
public:
    enum class EventCode { NONE, BEGIN, PRESOLVE, POSTSOLVE, SEPARATE };
    static const char* const PHYSICSCONTACT_EVENT_NAME;

    /// The two shapes, in the order Chipmunk reports them (either may be the one you look for).
    PhysicsShape* getShapeA() const { return _shapeA; }
    PhysicsShape* getShapeB() const { return _shapeB; }
    /// Contact points and normal as they were when the pair began touching.
    const PhysicsContactData* getContactData() const { return &_contactData; }
    EventCode getEventCode() const { return _eventCode; }
    /// A pointer kept for the listeners from begin to separate (not owned).
    void setData(void* data) { _data = data; }
    void* getData() const { return _data; }
    PhysicsWorld* getWorld() const { return _world; }
    /// Contact events are raised by worlds only.
    PhysicsContact(const PhysicsContact&) = delete;
    PhysicsContact& operator=(const PhysicsContact&) = delete;

private:
    friend class PhysicsWorld;
    friend class EventListenerPhysicsContact;
    PhysicsContact(PhysicsWorld* world, PhysicsShape* a, PhysicsShape* b);

    PhysicsWorld* _world;
    PhysicsShape* _shapeA;
    PhysicsShape* _shapeB;
    PhysicsContactData _contactData;
    EventCode _eventCode = EventCode::NONE;
    void* _data = nullptr;
    /// The listeners' joint answer to begin or pre-solve.
    bool _result = true;
    cpArbiter* _arbiter = nullptr;
    /// Solver data of the pre- or post-solve being dispatched.
    PhysicsContactPreSolve* _preSolve = nullptr;
    const PhysicsContactPostSolve* _postSolve = nullptr;
};

}  // namespace engine
