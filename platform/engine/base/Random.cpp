#include "engine/base/Random.h"

#include <mutex>
#include <random>

namespace engine {

namespace {

// The 48-bit linear congruential generator of POSIX drand48/lrand48, kept in our own state
// so that tests can seed it and the draws are the same on every machine.
struct Lcg48 {
    uint64_t state = 0x1234ABCD330EULL;
    void seed(long s) { state = ((static_cast<uint64_t>(static_cast<uint32_t>(s)) << 16) | 0x330EULL); }
    uint64_t step() {
        state = (state * 0x5DEECE66DULL + 0xBULL) & ((1ULL << 48) - 1);
        return state;
    }
};

std::mutex gMutex;
Lcg48 gStream;

std::mt19937& engineGenerator() {
    static std::mt19937 gen(5489u);
    return gen;
}
std::mutex gEngineMutex;

}  // namespace

void Random::seed(long seedValue) {
    std::lock_guard<std::mutex> lock(gMutex);
    gStream.seed(seedValue);
}

long Random::next() {
    std::lock_guard<std::mutex> lock(gMutex);
    return static_cast<long>(gStream.step() >> 17);
}

float Random::fraction() {
    std::lock_guard<std::mutex> lock(gMutex);
    float f = static_cast<float>(static_cast<double>(gStream.step()) / static_cast<double>(1ULL << 48));
    // Rounding to float can reach 1.0; keep the range half-open.
    return f < 1.f ? f : 0.99999994f;
}

int Random::range(int lo, int hi) {
    if (hi <= lo) return lo;
    long span = static_cast<long>(hi) - lo + 1;
    return lo + static_cast<int>(next() % span);
}

float rand_0_1() {
    std::lock_guard<std::mutex> lock(gEngineMutex);
    float f = std::uniform_real_distribution<float>(0.f, 1.f)(engineGenerator());
    return f < 1.f ? f : 0.99999994f;
}

float rand_minus1_1() { return rand_0_1() * 2.f - 1.f; }

}  // namespace engine
