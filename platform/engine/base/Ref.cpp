/*
 * Counts references with one atomic and destroys the object on whichever thread drops the last
 * reference.
 */
#include "engine/base/Ref.h"

#include <cassert>

#include "engine/base/AutoreleasePool.h"

namespace engine {

Ref::Ref() = default;

Ref::~Ref() = default;

void Ref::retain() {
    assert(_referenceCount.load() > 0 && "retain on a released object");
    _referenceCount.fetch_add(1, std::memory_order_relaxed);
}

void Ref::release() {
    // Acquire-release ordering makes the other holders' earlier writes visible to the thread that
    // deletes.
    unsigned int before = _referenceCount.fetch_sub(1, std::memory_order_acq_rel);
    assert(before > 0 && "release called more often than retain");
    if (before == 1) {
        delete this;
    }
}

Ref* Ref::autorelease() {
    AutoreleasePool::getInstance()->addObject(this);
    return this;
}

}  // namespace engine
