#pragma once

#include <cstdint>

namespace engine {

/// The process-wide random stream shared by the game (one stream, as POSIX lrand48 gives).
/// Seeding with the same value repeats the same draws, which tests rely on. Thread-safe.
class Random {
public:
    /// Reseeds the stream (as srand48 does).
    static void seed(long seedValue);
    /// Next non-negative integer in [0, 2^31) (as lrand48 gives).
    static long next();
    /// Uniform float in [0, 1).
    static float fraction();
    /// Uniform integer in [lo, hi], both included; lo when hi < lo.
    static int range(int lo, int hi);
};

/// A random fraction in [0, 1) from the engine's own generator (not tied to `Random::seed`).
float rand_0_1();
/// A random float in [-1, 1) from the engine's own generator.
float rand_minus1_1();

}  // namespace engine
