#pragma once

#include <string>

#include "Items/Obstacle.h"

/// A sticky gum; category 22.
class Gum : public Obstacle {
public:
    /// The item `name` number `number`, autoreleased; null when its picture cannot be loaded.
    static Gum* create(const std::string& name, int number);

    int getType() override;

protected:
    Gum() = default;
    friend class PhysicsBodySprite;

    engine::PhysicsMaterial getMaterial() const override;
    int getCategory() const override;
};
