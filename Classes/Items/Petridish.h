#pragma once

#include <string>

#include "Items/Obstacle.h"

/// A sticky petri dish; category 22.
class Petridish : public Obstacle {
public:
    /// The item `name` number `number`, autoreleased; null when its picture cannot be loaded.
    static Petridish* create(const std::string& name, int number);

    int getType() override;

protected:
    Petridish() = default;
    friend class PhysicsBodySprite;

    engine::PhysicsMaterial getMaterial() const override;
    int getCategory() const override;
};
