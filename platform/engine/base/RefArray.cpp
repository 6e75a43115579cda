/*
 * Pairs one retain on adding with one release on clearing or destruction, so the array co-owns its
 * elements.
 */
#include "engine/base/RefArray.h"

namespace engine {

RefArray* RefArray::create() {
    auto* array = new RefArray();
    array->autorelease();
    return array;
}

RefArray* RefArray::createWithObjects(std::initializer_list<Ref*> objects) {
    RefArray* array = create();
    for (Ref* object : objects) array->addObject(object);
    return array;
}

RefArray::~RefArray() { removeAllObjects(); }

void RefArray::addObject(Ref* object) {
    if (!object) return;
    object->retain();
    _objects.push_back(object);
}

Ref* RefArray::getObjectAtIndex(size_t index) const { return index < _objects.size() ? _objects[index] : nullptr; }

void RefArray::removeAllObjects() {
    // The member vector is emptied before the first release, so a destructor that reaches back
    // into this array finds it empty.
    std::vector<Ref*> objects;
    objects.swap(_objects);
    for (Ref* object : objects) object->release();
}

}  // namespace engine
