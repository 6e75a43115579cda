#pragma once

namespace engine {

/// Surface and mass properties of a shape, given in the order density, restitution, friction.
/// Density is mass per square point; restitution and friction are multiplied pairwise when two
/// shapes touch (a restitution of 0.8 against 0.5 bounces with 0.4).
struct PhysicsMaterial {
    float density = 0.1f;
    float restitution = 0.5f;
    float friction = 0.5f;

    constexpr PhysicsMaterial() = default;
    constexpr PhysicsMaterial(float aDensity, float aRestitution, float aFriction)
        : density(aDensity), restitution(aRestitution), friction(aFriction) {}
};

/// The material shapes get when none is given: density 0.1, restitution 0.5, friction 0.5.
constexpr PhysicsMaterial PHYSICSSHAPE_MATERIAL_DEFAULT{0.1f, 0.5f, 0.5f};

}  // namespace engine
