/*
 * Supplies the bounce kind, material and category 8 that the shared obstacle set-up reads when
 * building the body.
 */
#include "Items/Eraser.h"

Eraser* Eraser::create(const std::string& name, int number) {
    return build<Eraser>([&](Eraser* item) { return item->initWithFile(name, number); });
}

int Eraser::getType() { return kTypeBounce; }

engine::PhysicsMaterial Eraser::getMaterial() const { return engine::PhysicsMaterial(1.0f, 1.1f, 0.2f); }

int Eraser::getCategory() const { return 8; }
