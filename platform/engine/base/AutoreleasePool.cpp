/*
 * Queues references under a mutex and drops them later in one batch: clearing swaps the whole list
 * out, then releases its entries in the order they were added. An object added twice holds two
 * entries and is released twice.
 */
#include "engine/base/AutoreleasePool.h"

#include <algorithm>

#include "engine/base/Ref.h"

namespace engine {

AutoreleasePool* AutoreleasePool::getInstance() {
    // Allocated once and not deleted, so it remains usable while static objects are destroyed.
    static AutoreleasePool* pool = new AutoreleasePool();
    return pool;
}

void AutoreleasePool::addObject(Ref* object) {
    std::lock_guard<std::mutex> lock(_mutex);
    _objects.push_back(object);
}

void AutoreleasePool::clear() {
    std::vector<Ref*> drained;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        drained.swap(_objects);
    }
    // Released outside the lock: a destructor may autorelease other objects.
    for (Ref* obj : drained) {
        obj->release();
    }
}

bool AutoreleasePool::contains(Ref* object) const {
    std::lock_guard<std::mutex> lock(_mutex);
    return std::find(_objects.begin(), _objects.end(), object) != _objects.end();
}

size_t AutoreleasePool::size() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _objects.size();
}

}  // namespace engine
