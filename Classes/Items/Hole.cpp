/*
 * Shows the goal button and gives it one static body. Creation loads the picture, then builds the
 * shapes at scale 1; a later zoom change goes through updatePhysics, which empties the same body
 * and refills it.
 */
#include "Items/Hole.h"

#include <algorithm>

#include "Helpers/Physics/MyPhysicsBody.h"
#include "Helpers/Physics/PhysicsBodyParser.h"

using namespace engine;

namespace {

const PhysicsMaterial kButtonMaterial(1.f, 1.f, 1.f);
constexpr int kButtonCategory = 1298;
constexpr int kButtonCollisionMask = 4133;
// With every bit set, the contact test matches any category that is not zero.
constexpr int kAllBits = -1;
constexpr float kButtonLinearDamping = 6.f;
constexpr float kButtonAngularDamping = 2.5f;

}  // namespace

Hole* Hole::create(const std::string& world) {
    auto* hole = new Hole();
    if (hole->initWithWorld(world)) {
        hole->autorelease();
        return hole;
    }
    // Deleted directly because a failed button was never handed to the autorelease pool.
    delete hole;
    return nullptr;
}

Hole::~Hole() = default;

bool Hole::initWithWorld(const std::string&) {
    if (!initWithFile("images/items/button/img_button.png")) return false;
    setCascadeOpacityEnabled(true);
    initPhysics(1.f);
    return true;
}

void Hole::clearPhysics() {
    if (body) body->removeAllShapes();
}

void Hole::updatePhysics(float scale) {
    // initPhysics adds shapes on each call, so without this the old scale's shapes would stay
    // beside the new ones.
    clearPhysics();
    initPhysics(scale);
}

void Hole::initPhysics(float scale) {
    if (!body) {
        body = MyPhysicsBody::create();
        if (!body) return;
        setPhysicsBody(body);
    }
    PhysicsBodyParser::getInstance()->addShapesFromJsonToBody(*body, this, "push_button", scale, scale,
                                                              kButtonMaterial);
    body->setDynamic(false);
    body->setCategoryBitmask(kButtonCategory);
    body->setCollisionBitmask(kButtonCollisionMask);
    body->setContactTestBitmask(kAllBits);
    body->setRotationEnable(false);
    body->setLinearDamping(kButtonLinearDamping);
    body->setAngularDamping(kButtonAngularDamping);
}

// A 100 × 80 picture at x 200 gives 200 + 0.1 × 40 = 204; y is unchanged.
Vec2 Hole::getCenterPosition() {
    const Size& size = getContentSize();
    const float halfSmallerSide = std::min(size.width, size.height) * 0.5f;
    return Vec2(getPosition().x + 0.1f * halfSmallerSide, getPosition().y);
}
