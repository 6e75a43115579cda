#pragma once

// The fixture of the level-end overlays' tests: the shipped resources at the game's
// 384 × 512 points, a temporary writable directory and fresh stored settings, a recording
// audio backend, the offline ads plug-in, a small store catalogue whose items carry back-end
// ids, and a loopback test back end the client posts results to. Frames are 1/60 s.

#include <string>

#include "GameFixture.h"
#include "engine/base/Value.h"

namespace engine {
class Label;
class Node;
class Scene;
}  // namespace engine

namespace scoretest {

/// The signed-in user of the tests.
constexpr int kUserId = 42;

class OverlayTest : public testsupport::GameFixture {
protected:
    OverlayTest() : GameFixture("score") {}

    /// Starts the store with chips, the retry good at 50 chips and the power-ups.
    void startStore() override;

    /// Restarts the store with the retry good priced at `chips` (50 from SetUp).
    void priceRetry(int chips);
    /// Stores a session for kUserId and lets a fresh client read it.
    void signIn() { GameFixture::signIn(kUserId); }
    /// Runs frames until `count` requests reached the back end and their answers had time to land.
    bool pumpUntilRequests(size_t count);

    /// True when the running scene's root layer is a `T`.
    template <typename T>
    static bool runningRootIs() {
        return dynamic_cast<T*>(runningRoot()) != nullptr;
    }

    /// Full-screen ads asked of the ads plug-in so far.
    static size_t fullScreenAds();
    /// The JSON object of a request body as a value map (empty when it is not JSON), read by
    /// the test back end with rapidjson, not by the game's own JSON reading.
    static engine::ValueMap jsonBody(const std::string& body);
    /// Store balance of an item.
    static int balance(const std::string& itemId);

};

}  // namespace scoretest
