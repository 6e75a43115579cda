/*
 * Hands three shared objects and a null pointer to the background release, waits until it has
 * caught up, and reads from the destructors' own log which object went, when and on which thread.
 * The destructor writes through a raw pointer, so the log has to outlive the objects.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/base/BackgroundRelease.h"

using namespace std::chrono_literals;

namespace {

// Records, in order, which object went and on which thread.
struct Departures {
    std::mutex mutex;
    std::vector<int> order;
    std::vector<std::thread::id> threads;
};

struct Marked {
    Marked(Departures* seen, int mark) : seen(seen), mark(mark) {}
    ~Marked() {
        std::lock_guard<std::mutex> lock(seen->mutex);
        seen->order.push_back(mark);
        seen->threads.push_back(std::this_thread::get_id());
    }
    Departures* seen;
    int mark;
};

}  // namespace

TEST(BackgroundRelease, ObjectsGoOffTheCallingThreadInTheOrderHandedOverAndOnlyWithTheirLastHolder) {
    Departures seen;
    auto held = std::make_shared<const Marked>(&seen, 2);
    // A second holder: handing over the other pointer does not end object 2.
    std::shared_ptr<const Marked> kept = held;
    engine::releaseInBackground(std::make_shared<const Marked>(&seen, 1));
    engine::releaseInBackground(std::move(held));
    engine::releaseInBackground(std::make_shared<const Marked>(&seen, 3));
    // A null pointer is accepted and leaves no entry in the log.
    engine::releaseInBackground(nullptr);
    ASSERT_TRUE(engine::waitForBackgroundReleases(5s));
    {
        // Destructors append from another thread, so the log is read under its mutex.
        std::lock_guard<std::mutex> lock(seen.mutex);
        // The object still held elsewhere stays.
        EXPECT_EQ(seen.order, (std::vector<int>{1, 3}));
        for (const std::thread::id& thread : seen.threads) EXPECT_NE(thread, std::this_thread::get_id());
    }
    // Its last holder lets it go where it is.
    kept.reset();
    std::lock_guard<std::mutex> lock(seen.mutex);
    EXPECT_EQ(seen.order, (std::vector<int>{1, 3, 2}));
    EXPECT_EQ(seen.threads.back(), std::this_thread::get_id());
}
