// Reads and writes of a Chipmunk body's motion fields without a library call, for the
// world's per-step loops (damping and write-back run for every dynamic body on every step).
//
// Chipmunk's setters for velocity and angular velocity first wake the body and reset the idle
// time of every body it touches. The world never lets bodies sleep (Chipmunk's sleep threshold
// stays at its default, infinity), so idle times are never read and that wake-up is work for
// nothing; writing the field gives the same simulation. The struct layout comes from the
// headers of the installed library (chipmunk_structs.h ships with it); the check below keeps
// the build to the version these reads were written for.
#pragma once

#include <chipmunk/chipmunk.h>
#include <chipmunk/chipmunk_structs.h>

static_assert(CP_VERSION_MAJOR == 7 && CP_VERSION_MINOR == 0,
              "the body field access below is written for Chipmunk 7.0");

namespace engine {
namespace chipmunk_fields {

inline cpVect position(const cpBody* body) { return body->p; }
inline cpFloat angle(const cpBody* body) { return body->a; }
inline cpSpace* space(const cpBody* body) { return body->space; }
inline cpVect velocity(const cpBody* body) { return body->v; }
inline cpFloat angularVelocity(const cpBody* body) { return body->w; }

/// The velocity of a body of a space without sleeping (see above).
inline void setVelocityAwake(cpBody* body, cpVect velocity) { body->v = velocity; }
inline void setAngularVelocityAwake(cpBody* body, cpFloat velocity) { body->w = velocity; }

}  // namespace chipmunk_fields
}  // namespace engine
