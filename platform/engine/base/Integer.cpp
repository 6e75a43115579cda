/*
 * Creates boxed ints already autoreleased; a caller keeping one must retain it.
 */
#include "engine/base/Integer.h"

namespace engine {

Integer* Integer::create(int value) {
    auto* integer = new Integer(value);
    integer->autorelease();
    return integer;
}

}  // namespace engine
