/*
 * Builds the picture and the single static body that the plain items share. initWithFile derives
 * the picture path and the shape entry from name and number, then calls initPhysics, which asks
 * the subclass for its material and category. A rebuild keeps the body and replaces only its
 * shapes.
 */
#include "Items/Obstacle.h"

#include <cstdio>

#include "Helpers/Physics/MyPhysicsBody.h"
#include "Helpers/Physics/PhysicsBodyParser.h"
#include "engine/base/Log.h"

using namespace engine;

namespace {

constexpr int kItemCollisionMask = 1;
constexpr int kAllBits = -1;
constexpr float kItemLinearDamping = 2.8f;
constexpr float kItemAngularDamping = 2.5f;

}  // namespace

Obstacle::~Obstacle() = default;

void Obstacle::setPosition(const Vec2& position) {
    PhysicsBodySprite::setPosition(position);
    setPhysicsPosition(Vec2::ZERO);
}

void Obstacle::updatePhysics(float scale) {
    clearPhysics();
    initPhysics(scale);
}

void Obstacle::clearPhysics() {
    if (body) body->removeAllShapes();
}

// Name "gum" with number 2 loads "images/items/gum/gum_2.png" and uses the entry "gum_2". The
// entry must be stored before initPhysics looks it up. Longer text is cut at the buffer size.
bool Obstacle::initWithFile(const std::string& name, int number) {
    char picture[256];
    std::snprintf(picture, sizeof(picture), "images/items/%s/%s_%i.png", name.c_str(), name.c_str(), number);
    if (!PhysicsBodySprite::initWithFile(std::string(picture))) return false;
    char entry[128];
    std::snprintf(entry, sizeof(entry), "%s_%i", name.c_str(), number);
    bodyName = entry;
    initPhysics(1.f);
    return true;
}

void Obstacle::setPhysicsPosition(const Vec2&) {}

void Obstacle::initPhysics(float scale) {
    if (!body) {
        body = MyPhysicsBody::create();
        if (!body) return;
        setPhysicsBody(body);
    }
    PhysicsBodyParser::getInstance()->addShapesFromJsonToBody(*body, this, bodyName, scale, scale, getMaterial());
    body->setDynamic(false);
    body->setCategoryBitmask(getCategory());
    body->setCollisionBitmask(kItemCollisionMask);
    body->setContactTestBitmask(kAllBits);
    body->setRotationEnable(false);
    body->setLinearDamping(kItemLinearDamping);
    body->setAngularDamping(kItemAngularDamping);
}
