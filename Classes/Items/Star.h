#pragma once

#include "Helpers/Physics/PhysicsBodySprite.h"

class MyPhysicsBody;

/// A star to collect: a bobbing picture over turning stripes, with a static circle body
/// (category 598) that leaves the physics world when the star is collected.
class Star : public PhysicsBodySprite {
public:
    /// A star worth `points` (the star does not keep the value), autoreleased; null when its
    /// picture cannot be loaded.
    static Star* create(int points);
    ~Star() override;

    using PhysicsBodySprite::setPosition;
    /// Sets the node's position, then `setPhysicsPosition` with the zero vector.
    void setPosition(const engine::Vec2& position) override;

    void clearPhysics() override;
    /// `clearPhysics`, then `initPhysics(scale)`; nothing once the star is collected.
    void updatePhysics(float scale) override;
    int getType() override;

    /// Shows the star and its stripes, builds the body at scale 1 and starts the bob.
    virtual bool initWithPoints(int points);
    /// Does nothing: the body sits on the star itself.
    virtual void setPhysicsPosition(const engine::Vec2& offset);
    /// Once: takes the star out of the physics world and fades, grows and lifts it.
    virtual void collect();
    /// Makes the body once and attaches it; adds a circle of radius width × 0.4 × `scale`.
    virtual void initPhysics(float scale);

    bool getIsCollected() const { return isCollected; }
    MyPhysicsBody* getBody() const { return body; }
    engine::Sprite* getStripes() const { return stripes; }

protected:
    Star() = default;
    friend class PhysicsBodySprite;

    bool isCollected = false;
    MyPhysicsBody* body = nullptr;
    engine::Sprite* stripes = nullptr;
};
