#pragma once

#include <cstddef>
#include <initializer_list>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

/// An ordered array of engine objects, itself an engine object (for passing several
/// objects where one is expected, such as the object of a notice). Every element is
/// retained while it is in the array; null elements are not stored.
class RefArray : public Ref {
public:
    /// Autoreleased, empty; never null.
    static RefArray* create();
    /// Autoreleased, holding `objects` in order (nulls skipped); never null.
    static RefArray* createWithObjects(std::initializer_list<Ref*> objects);
    ~RefArray() override;

    /// Appends `object` (retained); null is ignored.
    void addObject(Ref* object);
    /// The element at `index`, or null when out of range.
    Ref* getObjectAtIndex(size_t index) const;
    size_t count() const { return _objects.size(); }
    /// Releases every element.
    void removeAllObjects();

private:
    RefArray() = default;

    std::vector<Ref*> _objects;
};

}  // namespace engine
