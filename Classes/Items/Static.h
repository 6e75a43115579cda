#pragma once

#include <string>

#include "Items/Obstacle.h"

/// A static item (cans, tubes): solid, named after its level name by the scene; category 100.
class Static : public Obstacle {
public:
    /// The item `name` number `number`, autoreleased; null when its picture cannot be loaded.
    static Static* create(const std::string& name, int number);

    int getType() override;

protected:
    Static() = default;
    friend class PhysicsBodySprite;

    engine::PhysicsMaterial getMaterial() const override;
    int getCategory() const override;
};
