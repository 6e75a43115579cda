/*
 * Builds the contact event with its shared name, world and two shapes; other members keep their
 * defaults.
 */
#include "engine/physics/PhysicsContact.h"

namespace engine {

const char* const PhysicsContact::PHYSICSCONTACT_EVENT_NAME = "PhysicsContactEvent";

PhysicsContact::PhysicsContact(PhysicsWorld* world, PhysicsShape* a, PhysicsShape* b)
    : EventCustom(PHYSICSCONTACT_EVENT_NAME), _world(world), _shapeA(a), _shapeB(b) {}

}  // namespace engine
