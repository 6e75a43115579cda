#pragma once

#include "engine/physics/PhysicsShape.h"

namespace engine {

/// A solid circle.
class PhysicsShapeCircle : public PhysicsShape {
public:
    /// A circle of `radius` points centred at `offset` in the body's space; autoreleased.
    /// Null (and a log line) when the radius is not a finite number above 0.
    static PhysicsShapeCircle* create(float radius, const PhysicsMaterial& material = PHYSICSSHAPE_MATERIAL_DEFAULT,
                                      const Vec2& offset = Vec2::ZERO);

    float getRadius() const { return _radius; }
    /// Centre in the body's space.
    const Vec2& getOffset() const { return _offset; }

protected:
    PhysicsShapeCircle() = default;
    bool init(float radius, const PhysicsMaterial& material, const Vec2& offset);

private:
    float _radius = 0.f;
    Vec2 _offset;
};

}  // namespace engine
