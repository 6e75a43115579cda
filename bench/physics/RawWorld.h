// Shared by the physics benchmarks' raw sides: a Chipmunk world taken down as its user would.
#pragma once

#include <chipmunk/chipmunk.h>

#include <vector>

/// Removes and frees every shape, then every body, then the space.
inline void freeRawWorld(cpSpace* space, const std::vector<cpShape*>& shapes, const std::vector<cpBody*>& bodies) {
    for (cpShape* shape : shapes) {
        cpSpaceRemoveShape(space, shape);
        cpShapeFree(shape);
    }
    for (cpBody* body : bodies) {
        cpSpaceRemoveBody(space, body);
        cpBodyFree(body);
    }
    cpSpaceFree(space);
}
