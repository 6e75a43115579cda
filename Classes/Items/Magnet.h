#pragma once

#include <string>
#include <vector>

#include "Helpers/Physics/PhysicsBodySprite.h"

namespace engine {
class PhysicsBody;
}  // namespace engine

class Coin;
class MyPhysicsBody;

/// A magnet: a solid static body (category 100) plus a field (category 296), a box of the
/// magnet's size on a child node whose user data is the magnet. Each frame it pulls the coins
/// listed as inside the field towards its attraction point. The item number is the orientation:
/// 1 field to the right, 2 below, 3 left, 4 below right at 40°, 5 below left at −40°.
class Magnet : public PhysicsBodySprite {
public:
    /// The magnet `name` number `number` (the orientation), autoreleased; null when its picture
    /// cannot be loaded.
    static Magnet* create(const std::string& name, int number);
    ~Magnet() override;

    using PhysicsBodySprite::setPosition;
    /// Sets the node's position, then `setPhysicsPosition` with the zero vector.
    void setPosition(const engine::Vec2& position) override;

    /// Removes every shape of the magnet's body, then of its field; the bodies stay.
    void clearPhysics() override;
    void updatePhysics(float scale) override;
    int getType() override;
    /// The pull: every listed coin's forces are reset, then it gets a force towards the
    /// attraction point of 25 × min(distance, field length) × its mass × the physics scale.
    void tick(float dt) override;

    using PhysicsBodySprite::initWithFile;
    /// Shows the magnet's picture, keeps the orientation and builds the bodies at scale 1.
    virtual bool initWithFile(const std::string& name, int number);
    /// Does nothing: the bodies sit on the magnet and its field node.
    virtual void setPhysicsPosition(const engine::Vec2& offset);
    /// Makes the bodies and the field node once (placed by orientation), then adds the shapes
    /// at `scale`.
    virtual void initPhysics(float scale);

    /// Where the field pulls to, in the magnet's own points.
    engine::Vec2 getAttractionPoint() const { return attractionPoint; }
    /// The larger of the magnet's content width and height (points).
    float getFieldLength();
    /// Lists `coin` (retained); false when it is listed already.
    bool addAttracting(Coin* coin);
    /// Takes `coin` off the list; its forces are left to the caller.
    void removeAttracting(Coin* coin);
    /// Resets the forces of every listed coin, then empties the list.
    void resetAttracting();

    const std::vector<Coin*>& getAttracting() const { return attracting; }
    int getOrientation() const { return orientation; }
    float getPhysicsScale() const { return physicsScale; }
    MyPhysicsBody* getBody() const { return body; }
    engine::PhysicsBody* getFieldBody() const { return fieldBody; }

protected:
    Magnet() = default;
    friend class PhysicsBodySprite;

    std::vector<Coin*> attracting;
    float physicsScale = 1.f;
    int orientation = 0;
    std::string bodyName;
    MyPhysicsBody* body = nullptr;
    engine::PhysicsBody* fieldBody = nullptr;
    engine::Vec2 attractionPoint;
};
