/*
 * Gives the same slippery kind, material and category 50 as the paint; only picture and shapes can
 * differ.
 */
#include "Items/Puddle.h"

Puddle* Puddle::create(const std::string& name, int number) {
    return build<Puddle>([&](Puddle* item) { return item->initWithFile(name, number); });
}

int Puddle::getType() { return kTypeSlippery; }

engine::PhysicsMaterial Puddle::getMaterial() const { return engine::PhysicsMaterial(0.0f, 0.0f, 1.0f); }

int Puddle::getCategory() const { return 50; }
