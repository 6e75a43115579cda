/*
 * Builds a static magnet with a separate field body on a child node and pulls listed coins towards
 * one point. Initialisation sets the picture, orientation and shape entry name, then `initPhysics`
 * makes both bodies; a later `updatePhysics` swaps their shapes for a new scale. The list of coins
 * is filled and emptied from outside through the attracting methods, and `tick` reads it to apply
 * the force. Each listed coin is held by one retain, which must be matched by one release on every
 * way off the list.
 */
#include "Items/Magnet.h"

#include <algorithm>
#include <cstdio>

#include "Helpers/Physics/MyPhysicsBody.h"
#include "Helpers/Physics/PhysicsBodyParser.h"
#include "Items/Coin.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsShapeBox.h"

using namespace engine;

namespace {

// The arguments are density, restitution and friction, in that order.
const PhysicsMaterial kMagnetMaterial(1.f, 0.5f, 1.f);
const PhysicsMaterial kFieldMaterial(0.f, 0.f, 0.f);
constexpr int kMagnetCategory = 100;
constexpr int kFieldCategory = 296;
constexpr int kMagnetCollisionMask = 1;
constexpr int kAllBits = -1;
constexpr float kMagnetLinearDamping = 2.8f;
constexpr float kMagnetAngularDamping = 2.5f;
constexpr float kPullStrength = 25.f;

void applyStaticProperties(PhysicsBody* body, int category) {
    body->setDynamic(false);
    body->setCategoryBitmask(category);
    body->setCollisionBitmask(kMagnetCollisionMask);
    body->setContactTestBitmask(kAllBits);
    body->setRotationEnable(false);
    body->setLinearDamping(kMagnetLinearDamping);
    body->setAngularDamping(kMagnetAngularDamping);
}

}  // namespace

Magnet* Magnet::create(const std::string& name, int number) {
    return build<Magnet>([&](Magnet* magnet) { return magnet->initWithFile(name, number); });
}

Magnet::~Magnet() {
    // Only the references are given back here; unlike `resetAttracting`, this leaves the coins'
    // forces as they are.
    for (Coin* coin : attracting) coin->release();
}

void Magnet::setPosition(const Vec2& position) {
    PhysicsBodySprite::setPosition(position);
    setPhysicsPosition(Vec2::ZERO);
}

void Magnet::clearPhysics() {
    if (body) body->removeAllShapes();
    if (fieldBody) fieldBody->removeAllShapes();
}

void Magnet::updatePhysics(float scale) {
    // `initPhysics` only adds shapes, so without this step the old ones would stay beside the new.
    clearPhysics();
    initPhysics(scale);
}

int Magnet::getType() { return kTypeAttract; }

void Magnet::tick(float) {
    const Vec2 target = convertToWorldSpace(attractionPoint);
    const float fieldLength = getFieldLength();
    for (Coin* coin : attracting) {
        PhysicsBody* coinBody = coin->getPhysicsBody();
        if (!coinBody) continue;
        const Size& size = coin->getContentSize();
        const Vec2 centre = coin->convertToWorldSpace(Vec2(size.width * 0.5f, size.height * 0.5f));
        const Vec2 towards = target - centre;
        const float distance = towards.length();
        const float strength = std::min(distance, fieldLength);
        // Clearing first keeps pulls from adding up over frames, and also drops the old pull of a
        // coin that is exactly on the target.
        coinBody->resetForces();
        // A coin right at the attraction point has no direction to be pulled in.
        if (distance <= 0.f) continue;
        // Multiplying by mass gives light and heavy coins the same acceleration. With field length
        // 80, mass 2 and scale 1, a coin 40 away gets 40 × 25 × 2 = 2000, while one 200 away is
        // capped at 80 × 25 × 2 = 4000.
        coinBody->applyForce(towards / distance * strength * kPullStrength * coinBody->getMass() * physicsScale);
    }
}

bool Magnet::initWithFile(const std::string& name, int number) {
    char picture[256];
    std::snprintf(picture, sizeof(picture), "images/items/%s/%s_%i.png", name.c_str(), name.c_str(), number);
    if (!PhysicsBodySprite::initWithFile(std::string(picture))) return false;
    orientation = number;
    char entry[128];
    std::snprintf(entry, sizeof(entry), "%s_%i", name.c_str(), number);
    bodyName = entry;
    // Must come last: it reads the content size, `orientation` and `bodyName` set above.
    initPhysics(1.f);
    return true;
}

void Magnet::setPhysicsPosition(const Vec2&) {}

void Magnet::initPhysics(float scale) {
    // Kept for `tick`, so the pull follows the scale of the shapes.
    physicsScale = scale;

    // The magnet's own body, made once.
    if (!body) {
        body = MyPhysicsBody::create();
        if (!body) return;
        setPhysicsBody(body);
        setName("magnet");
    }

    // The field node is placed once; later rebuilds only replace the shapes.
    const Size& size = getContentSize();
    if (!fieldBody) {
        Node* fieldNode = Node::create();
        fieldBody = PhysicsBody::create();
        if (!fieldNode || !fieldBody) {
            // Back to null, so that `clearPhysics` skips it and the next call tries again.
            fieldBody = nullptr;
            return;
        }
        fieldNode->setPhysicsBody(fieldBody);
        fieldNode->setUserData(this);
        addChild(fieldNode);
        const float w = size.width;
        const float h = size.height;
        // For orientation 1 and an 80 × 60 picture, the pull point is (80, 30) on the right edge
        // and the node sits at (120, 30), so a box centred there spans x from 80 to 160.
        switch (orientation) {
            case 1:
                attractionPoint = Vec2(w, 0.5f * h);
                fieldNode->setPosition(Vec2(1.5f * w, 0.5f * h));
                setZOrderYOffset(-0.9f);
                break;
            case 2:
                attractionPoint = Vec2(0.5f * w, 0.f);
                fieldNode->setPosition(Vec2(0.5f * w, -0.5f * h));
                setZOrderYOffset(-0.9f);
                break;
            case 3:
                attractionPoint = Vec2(0.f, 0.5f * h);
                fieldNode->setPosition(Vec2(-0.5f * w, 0.5f * h));
                setZOrderYOffset(-0.9f);
                break;
            case 4:
                attractionPoint = Vec2(0.75f * w, 0.3f * h);
                fieldNode->setPosition(Vec2(1.2f * w, -0.1f * h));
                fieldNode->setRotation(40.f);
                setZOrderYOffset(0.5f);
                break;
            case 5:
                attractionPoint = Vec2(0.25f * w, 0.3f * h);
                fieldNode->setPosition(Vec2(-0.2f * w, -0.1f * h));
                fieldNode->setRotation(-40.f);
                setZOrderYOffset(0.5f);
                break;
            // Any other number leaves the node and the pull point at their initial values.
            default:
                break;
        }
    }

    // The field: a box of the magnet's size that only reports contacts.
    fieldBody->addShape(PhysicsShapeBox::create(Size(size.width * scale, size.height * scale), kFieldMaterial));
    // Masks live on the shapes, so this has to follow every `addShape`.
    applyStaticProperties(fieldBody, kFieldCategory);

    // The magnet itself is solid, in the shape the shape file gives it.
    PhysicsBodyParser::getInstance()->addShapesFromJsonToBody(*body, this, bodyName, scale, scale, kMagnetMaterial);
    applyStaticProperties(body, kMagnetCategory);
}

float Magnet::getFieldLength() {
    const Size& size = getContentSize();
    return std::max(size.width, size.height);
}

bool Magnet::addAttracting(Coin* coin) {
    if (!coin) return false;
    // One entry per coin keeps one retain per coin, so a single removal balances it.
    if (std::find(attracting.begin(), attracting.end(), coin) != attracting.end()) return false;
    coin->retain();
    attracting.push_back(coin);
    return true;
}

void Magnet::removeAttracting(Coin* coin) {
    auto it = std::find(attracting.begin(), attracting.end(), coin);
    if (it == attracting.end()) return;
    // Erased before the release, which may destroy the coin, so the list never holds a dead
    // pointer.
    attracting.erase(it);
    coin->release();
}

void Magnet::resetAttracting() {
    std::vector<Coin*> listed;
    // The member list is already empty while the coins are released, so nothing triggered by a
    // release can disturb this loop.
    listed.swap(attracting);
    for (Coin* coin : listed) {
        if (PhysicsBody* coinBody = coin->getPhysicsBody()) coinBody->resetForces();
        coin->release();
    }
}
