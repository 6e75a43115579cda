/*
 * Decides which shape pairs collide and turns their Chipmunk callbacks into contact events. For a
 * pair whose contact-test masks match, begin creates one PhysicsContact, and the later callbacks
 * dispatch that same object again with a new event code until separate releases it. A pair without
 * a contact object is simulated with no events. Each dispatch runs under a lock on the world, so
 * handlers can ask for structural changes while Chipmunk is still in the callback.
 */
#include "engine/physics/PhysicsWorld.h"

#include <chipmunk/chipmunk.h>

#include "engine/events/EventDispatcher.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsContact.h"
#include "engine/physics/PhysicsContactPostSolve.h"
#include "engine/physics/PhysicsContactPreSolve.h"
#include "engine/physics/PhysicsShape.h"

namespace engine {

namespace {

bool meets(int category, int mask) { return (category & mask) != 0; }

}  // namespace

/// Chipmunk's collision callbacks. One default handler serves every pair: Chipmunk's own filter
/// has already dropped pairs that could neither collide nor be reported; here the exact rules
/// are applied. The contact object of a reported pair lives in the arbiter's user data from
/// begin to separate.
struct PhysicsWorld::Callbacks {
    /// Counts a callback as locking the world, so structural changes made by handlers wait.
    struct Lock {
        // A depth rather than a flag, because callbacks nest in a step: the count goes from 1 to 2
        // and back to 1, so the step's own lock survives. A separate raised by removing a shape
        // outside a step goes from 0 to 1 instead.
        explicit Lock(PhysicsWorld* world) : _world(world) { ++_world->_lockDepth; }
        ~Lock() { --_world->_lockDepth; }
        PhysicsWorld* _world;
    };

    static cpBool begin(cpArbiter* arb, cpSpace* space, cpDataPointer) {
        // Cleared first so that every early return below leaves null, which the other callbacks
        // take to mean an unreported pair.
        cpArbiterSetUserData(arb, nullptr);
        auto* world = static_cast<PhysicsWorld*>(cpSpaceGetUserData(space));
        CP_ARBITER_GET_SHAPES(arb, a, b);
        auto* shapeA = static_cast<PhysicsShape*>(cpShapeGetUserData(a));
        auto* shapeB = static_cast<PhysicsShape*>(cpShapeGetUserData(b));
        if (!world || !shapeA || !shapeB || !shapeA->getBody() || !shapeB->getBody()) return cpFalse;

        // Two bodies that only follow their nodes never meet (Chipmunk still reports
        // kinematic pairs).
        CP_ARBITER_GET_BODIES(arb, bodyA, bodyB);
        if (cpBodyGetType(bodyA) != CP_BODY_TYPE_DYNAMIC && cpBodyGetType(bodyB) != CP_BODY_TYPE_DYNAMIC) {
            return cpFalse;
        }

        bool collide;
        // A shared non-zero group overrides the collision masks: 3 and 3 collide, -2 and -2 do
        // not, while 3 and 4 fall through to the masks.
        if (shapeA->getGroup() != 0 && shapeA->getGroup() == shapeB->getGroup()) {
            collide = shapeA->getGroup() > 0;
        } else {
            // Both directions must match. Category 1 with mask 2 meets category 2 with mask 1, but
            // if the second mask were 4, 1 & 4 is 0 and the pair passes through.
            collide = meets(shapeA->getCategoryBitmask(), shapeB->getCollisionBitmask()) &&
                      meets(shapeB->getCategoryBitmask(), shapeA->getCollisionBitmask());
        }
        // Independent of the collision result and of groups, so a pair that passes through can
        // still raise begin and separate.
        const bool notify = meets(shapeA->getCategoryBitmask(), shapeB->getContactTestBitmask()) &&
                            meets(shapeB->getCategoryBitmask(), shapeA->getContactTestBitmask());
        if (!notify || world->_destroying) return collide ? cpTrue : cpFalse;

        // The reference made here belongs to the arbiter's user data and is given back in
        // separate.
        auto* contact = new PhysicsContact(world, shapeA, shapeB);
        contact->_arbiter = arb;
        const cpContactPointSet set = cpArbiterGetContactPointSet(arb);
        contact->_contactData.count = set.count < PhysicsContactData::POINT_MAX ? set.count : PhysicsContactData::POINT_MAX;
        for (int i = 0; i < contact->_contactData.count; ++i) {
            contact->_contactData.points[i] =
                Vec2(static_cast<float>(set.points[i].pointA.x), static_cast<float>(set.points[i].pointA.y));
        }
        contact->_contactData.normal = Vec2(static_cast<float>(set.normal.x), static_cast<float>(set.normal.y));
        cpArbiterSetUserData(arb, contact);

        contact->_eventCode = PhysicsContact::EventCode::BEGIN;
        contact->_result = true;
        {
            Lock lock(world);
            world->dispatchContact(*contact);
        }
        // A handler can veto a collision through _result, but cannot make a pair collide that the
        // group or masks ruled out.
        return collide && contact->_result ? cpTrue : cpFalse;
    }

    static cpBool preSolve(cpArbiter* arb, cpSpace* space, cpDataPointer) {
        auto* contact = static_cast<PhysicsContact*>(cpArbiterGetUserData(arb));
        auto* world = static_cast<PhysicsWorld*>(cpSpaceGetUserData(space));
        // Returning true keeps the collision that begin already accepted for a pair nobody listens
        // to.
        if (!contact || !world || world->_destroying) return cpTrue;
        PhysicsContactPreSolve solve(arb);
        contact->_eventCode = PhysicsContact::EventCode::PRESOLVE;
        // Reset on every call, so a handler's refusal lasts for one step and must be repeated to
        // hold.
        contact->_result = true;
        contact->_preSolve = &solve;
        {
            Lock lock(world);
            world->dispatchContact(*contact);
        }
        // The solve object lives on this stack frame, so the pointer must not outlast the
        // dispatch.
        contact->_preSolve = nullptr;
        return contact->_result ? cpTrue : cpFalse;
    }

    static void postSolve(cpArbiter* arb, cpSpace* space, cpDataPointer) {
        auto* contact = static_cast<PhysicsContact*>(cpArbiterGetUserData(arb));
        auto* world = static_cast<PhysicsWorld*>(cpSpaceGetUserData(space));
        if (!contact || !world || world->_destroying) return;
        const PhysicsContactPostSolve solve(arb);
        contact->_eventCode = PhysicsContact::EventCode::POSTSOLVE;
        contact->_postSolve = &solve;
        {
            Lock lock(world);
            world->dispatchContact(*contact);
        }
        contact->_postSolve = nullptr;
    }

    static void separate(cpArbiter* arb, cpSpace* space, cpDataPointer) {
        auto* contact = static_cast<PhysicsContact*>(cpArbiterGetUserData(arb));
        if (!contact) return;
        // Detached before handlers run, so the arbiter no longer refers to a contact that is about
        // to be released.
        cpArbiterSetUserData(arb, nullptr);
        auto* world = static_cast<PhysicsWorld*>(cpSpaceGetUserData(space));
        if (world && !world->_destroying) {
            contact->_eventCode = PhysicsContact::EventCode::SEPARATE;
            Lock lock(world);
            world->dispatchContact(*contact);
        }
        // Reached during world destruction too, when no event is sent but the reference from begin
        // must still be dropped.
        contact->release();
    }
};

void PhysicsWorld::installContactHandlers() {
    cpCollisionHandler* handler = cpSpaceAddDefaultCollisionHandler(_space);
    // The callbacks find the world through the space's user data, not the handler's, so the
    // constructor must set that before anything collides.
    handler->beginFunc = &Callbacks::begin;
    handler->preSolveFunc = &Callbacks::preSolve;
    handler->postSolveFunc = &Callbacks::postSolve;
    handler->separateFunc = &Callbacks::separate;
    handler->userData = this;
}

void PhysicsWorld::dispatchContact(PhysicsContact& contact) {
    // With no dispatcher the event is dropped and _result stays true, so the pair behaves as if no
    // handler objected.
    if (EventDispatcher* dispatcher = getEventDispatcher()) dispatcher->dispatchEvent(&contact);
}

}  // namespace engine
