/*
 * Builds bodies in two steps, autoreleased only once init has succeeded, and forwards rotation to
 * the engine's setter.
 */
#include "Helpers/Physics/MyPhysicsBody.h"

MyPhysicsBody* MyPhysicsBody::create() {
    auto* body = new MyPhysicsBody();
    if (body->init()) {
        body->autorelease();
        return body;
    }
    delete body;
    return nullptr;
}

MyPhysicsBody::~MyPhysicsBody() = default;

void MyPhysicsBody::setRotation(float degrees) { engine::PhysicsBody::setRotation(degrees); }
