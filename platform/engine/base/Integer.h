#pragma once

#include "engine/base/Ref.h"

namespace engine {

/// A reference-counted int, for passing a number where an engine object is expected
/// (the object of a notice, an element of a RefArray). Immutable once made.
class Integer : public Ref {
public:
    /// Autoreleased; never null.
    static Integer* create(int value);

    int getValue() const { return _value; }

private:
    explicit Integer(int value) : _value(value) {}

    int _value;
};

}  // namespace engine
