#pragma once

#include "engine/physics/PhysicsShapePolygon.h"

namespace engine {

/// A solid axis-aligned rectangle (in the body's space).
class PhysicsShapeBox : public PhysicsShapePolygon {
public:
    /// A box of `size` points centred at `offset` in the body's space; autoreleased.
    /// Null and a log line unless both sides are finite and above 0.
    static PhysicsShapeBox* create(const Size& size, const PhysicsMaterial& material = PHYSICSSHAPE_MATERIAL_DEFAULT,
                                   const Vec2& offset = Vec2::ZERO);

    const Size& getSize() const { return _size; }

protected:
    PhysicsShapeBox() = default;
    bool init(const Size& size, const PhysicsMaterial& material, const Vec2& offset);

private:
    Size _size;
};

}  // namespace engine
