#pragma once

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/physics/PhysicsMaterial.h"

struct cpBody;
struct cpShape;

namespace engine {

class PhysicsBody;

/// One collision outline of a body: the base of the shape kinds (circle, polygon, box).
///
/// Geometry is in points in the body's own space (relative to the body's origin, which sits at
/// its node's anchor point). A shape belongs to at most one body; the body retains it.
/// Masks: two shapes collide when each one's category meets the other's collision mask; their
/// contact callbacks fire when each one's category meets the other's contact-test mask. New
/// shapes have category and collision mask all bits and contact-test mask 0.
class PhysicsShape : public Ref {
public:
    enum class Type { UNKNOWN, CIRCLE, POLYGON, BOX };

    ~PhysicsShape() override;

    /// The body this shape belongs to, or null.
    PhysicsBody* getBody() const { return _body; }
    Type getType() const { return _type; }

    /// Area in square points.
    float getArea() const { return _area; }
    /// density × area.
    float getMass() const { return _mass; }
    /// Moment of inertia of the shape's mass about the body's origin.
    float getMoment() const { return _moment; }

    const PhysicsMaterial& getMaterial() const { return _material; }
    float getDensity() const { return _material.density; }
    float getRestitution() const { return _material.restitution; }
    float getFriction() const { return _material.friction; }
    /// Changes the bounce factor (multiplied with the other shape's when they touch).
    void setRestitution(float restitution);
    /// Changes the friction factor (multiplied with the other shape's when they touch).
    void setFriction(float friction);

    /// Bits naming what this shape is (-1: all bits).
    void setCategoryBitmask(int bitmask);
    int getCategoryBitmask() const { return _categoryBitmask; }
    /// Categories this shape is solid against.
    void setCollisionBitmask(int bitmask);
    int getCollisionBitmask() const { return _collisionBitmask; }
    /// Categories whose contacts with this shape reach the contact listeners.
    void setContactTestBitmask(int bitmask);
    int getContactTestBitmask() const { return _contactTestBitmask; }
    /// Shapes of the same non-zero group always collide (positive group) or never collide
    /// (negative group), whatever their masks; 0 means no group.
    void setGroup(int group);
    int getGroup() const { return _group; }

    /// The Chipmunk shape (for the engine and its benchmarks).
    cpShape* getCPShape() const { return _cpShape; }

protected:
    PhysicsShape() = default;
    /// The static Chipmunk body that shapes hang on while they belong to no body.
    static cpBody* placeholderBody();
    /// Takes ownership of `shape` (made on a placeholder body) and records the shape's mass data.
    bool initShape(Type type, cpShape* shape, const PhysicsMaterial& material, float area, float moment);

private:
    friend class PhysicsBody;
    friend class PhysicsWorld;

    /// Moves the Chipmunk shape onto `body`'s Chipmunk body (null: back to the placeholder).
    void attachTo(PhysicsBody* body);
    void updateFilter();

    Type _type = Type::UNKNOWN;
    cpShape* _cpShape = nullptr;
    PhysicsBody* _body = nullptr;
    PhysicsMaterial _material;
    float _area = 0.f;
    float _mass = 0.f;
    float _moment = 0.f;
    int _categoryBitmask = -1;
    int _collisionBitmask = -1;
    int _contactTestBitmask = 0;
    int _group = 0;
    /// True while the Chipmunk shape is in a space.
    bool _inSpace = false;
};

}  // namespace engine
