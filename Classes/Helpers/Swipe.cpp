/*
 * Makes autoreleased swipes; no init step is involved that could fail.
 */
#include "Helpers/Swipe.h"

Swipe* Swipe::create() {
    auto* swipe = new Swipe();
    swipe->autorelease();
    return swipe;
}
