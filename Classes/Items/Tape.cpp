/*
 * Gives the same sticky kind, material and category 22 as the gum; only picture and shapes can
 * differ.
 */
#include "Items/Tape.h"

Tape* Tape::create(const std::string& name, int number) {
    return build<Tape>([&](Tape* item) { return item->initWithFile(name, number); });
}

int Tape::getType() { return kTypeSticky; }

engine::PhysicsMaterial Tape::getMaterial() const { return engine::PhysicsMaterial(0.0f, 0.0f, 1.0f); }

int Tape::getCategory() const { return 22; }
