#pragma once

#include <string>

#include "Helpers/Physics/PhysicsBodySprite.h"
#include "engine/physics/PhysicsMaterial.h"

class MyPhysicsBody;

/// What the plain obstacles share (erasers, sticky, slippery and static items): the picture
/// "images/items/<name>/<name>_<n>.png" and one static body with the shapes of the shape-file
/// entry "<name>_<n>", collision mask 1, every contact reported. Kinds differ only in their
/// kind, material and category.
class Obstacle : public PhysicsBodySprite {
public:
    ~Obstacle() override;

    using PhysicsBodySprite::setPosition;
    /// Sets the node's position, then `setPhysicsPosition` with the zero vector.
    void setPosition(const engine::Vec2& position) override;

    void updatePhysics(float scale) override;
    void clearPhysics() override;

    using PhysicsBodySprite::initWithFile;
    /// Shows the item's picture and builds its body at scale 1; false when the picture is missing.
    virtual bool initWithFile(const std::string& name, int number);
    /// Does nothing: the body sits on the item itself.
    virtual void setPhysicsPosition(const engine::Vec2& offset);
    /// Makes the body once and attaches it; adds the shapes of `bodyName` at `scale`.
    virtual void initPhysics(float scale);

    const std::string& getBodyName() const { return bodyName; }
    MyPhysicsBody* getBody() const { return body; }

protected:
    Obstacle() = default;

    /// Density, restitution and friction of the item's shapes.
    virtual engine::PhysicsMaterial getMaterial() const = 0;
    /// The category the contact rules tell the kind by.
    virtual int getCategory() const = 0;

    std::string bodyName;
    MyPhysicsBody* body = nullptr;
};
