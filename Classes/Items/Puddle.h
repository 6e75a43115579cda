#pragma once

#include <string>

#include "Items/Obstacle.h"

/// A slippery puddle (level name "water"); category 50.
class Puddle : public Obstacle {
public:
    /// The item `name` number `number`, autoreleased; null when its picture cannot be loaded.
    static Puddle* create(const std::string& name, int number);

    int getType() override;

protected:
    Puddle() = default;
    friend class PhysicsBodySprite;

    engine::PhysicsMaterial getMaterial() const override;
    int getCategory() const override;
};
