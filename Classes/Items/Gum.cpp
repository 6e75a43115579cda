/*
 * Describes a sticky item to the shared obstacle set-up: density and restitution 0, friction 1,
 * category 22.
 */
#include "Items/Gum.h"

Gum* Gum::create(const std::string& name, int number) {
    return build<Gum>([&](Gum* item) { return item->initWithFile(name, number); });
}

int Gum::getType() { return kTypeSticky; }

engine::PhysicsMaterial Gum::getMaterial() const { return engine::PhysicsMaterial(0.0f, 0.0f, 1.0f); }

int Gum::getCategory() const { return 22; }
