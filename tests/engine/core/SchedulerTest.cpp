/*
 * Checks when the scheduler runs the work it is given: functions queued from other threads, timers
 * with an interval, repeat count and delay, per-frame updates ordered by priority, and node
 * selectors. Tests of the queue and of nodes use the Director's scheduler and advance it with
 * frames.step(). The timing tests build a local Scheduler and call update() with a fixed step, so
 * the expected frame numbers can be worked out by hand. Timers are found again by target address
 * plus key or selector.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <thread>
#include <vector>

#include "engine/actions/ActionInterval.h"
#include "engine/base/Scheduler.h"
#include "engine/director/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/testing/FrameDriver.h"
#include "engine/testing/TestEngine.h"

using namespace engine;

namespace {

class SchedulerTest : public ::testing::Test {
protected:
    TestEngine engine;
    FrameDriver frames;
    // Members are initialised in declaration order, so this must stay below the engine: the
    // Director is asked for its scheduler once TestEngine has been constructed.
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    int target = 0;  // an opaque target address
};

}  // namespace

TEST_F(SchedulerTest, MainThreadQueueKeepsEachThreadsOrderAndRunsOnTheNextFrame) {
    constexpr int kThreads = 6;
    constexpr int kPerThread = 400;
    std::map<int, std::vector<int>> seen;  // touched only on the main thread
    std::atomic<int> started{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t) {
        workers.emplace_back([&, t] {
            // A start gate: the workers spin here until all six are running, so their pushes
            // overlap. Without it one thread could queue its 400 functions before the next had
            // begun.
            ++started;
            while (started.load() < kThreads) std::this_thread::yield();
            for (int i = 0; i < kPerThread; ++i) {
                // t and i are captured by value because the function runs after this loop and its
                // thread have ended.
                scheduler->performFunctionInMainThread([&seen, t, i] { seen[t].push_back(i); });
            }
        });
    }
    for (auto& w : workers) w.join();
    EXPECT_TRUE(seen.empty()) << "nothing runs before the frame";
    EXPECT_EQ(scheduler->pendingMainThreadFunctions(), static_cast<size_t>(kThreads * kPerThread));

    frames.step();
    ASSERT_EQ(seen.size(), static_cast<size_t>(kThreads));
    for (const auto& entry : seen) {
        ASSERT_EQ(entry.second.size(), static_cast<size_t>(kPerThread));
        // Value i at index i proves order within one thread. How the threads interleave is left
        // open.
        for (int i = 0; i < kPerThread; ++i) EXPECT_EQ(entry.second[static_cast<size_t>(i)], i);
    }
}

TEST_F(SchedulerTest, FunctionQueuedByAQueuedFunctionWaitsForTheNextFrame) {
    std::vector<int> order;
    scheduler->performFunctionInMainThread([&] {
        order.push_back(1);
        // Draining the queue until it is empty would push 2 in the first frame, and a function
        // that requeues itself would then never let a frame end.
        scheduler->performFunctionInMainThread([&] { order.push_back(2); });
    });
    frames.step();
    EXPECT_EQ(order, (std::vector<int>{1}));
    frames.step();
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST_F(SchedulerTest, ScheduleOnceFiresOnceAfterItsDelay) {
    struct Case {
        float delay;
        int frameItFiresOn;
    };
    // At 60 steps a second 0.5 s is frame 30 and 0.3 s is frame 18, while a zero delay fires on
    // the first update. Rounding in the summed steps must not move a firing by a frame.
    const Case cases[] = {{0.5f, 30}, {1.0f, 60}, {0.f, 1}, {0.3f, 18}};
    for (const Case& c : cases) {
        Scheduler local;
        int calls = 0;
        int firedOn = -1;
        float received = -1.f;
        local.schedule(
            [&](float dt) {
                ++calls;
                received = dt;
            },
            &target, 0.f, 0, c.delay, false, "once");
        for (int frame = 1; frame <= 120; ++frame) {
            local.update(1.f / 60.f);
            if (calls == 1 && firedOn < 0) firedOn = frame;
        }
        EXPECT_EQ(calls, 1) << "delay " << c.delay;
        EXPECT_EQ(firedOn, c.frameItFiresOn) << "delay " << c.delay;
        // A delayed call receives the whole delay as dt, not the 1/60 of the last step. What a
        // zero delay receives is not pinned down.
        if (c.delay > 0.f) {
            EXPECT_FLOAT_EQ(received, c.delay);
        }
        EXPECT_FALSE(local.isScheduled("once", &target));
    }
}

TEST_F(SchedulerTest, IntervalTimerWithRepeatRunsRepeatPlusOneTimes) {
    Scheduler local;
    int calls = 0;
    // Repeat 2 means the first run plus two more. The 120 steps cover 2 s, far beyond the 0.3 s
    // needed, so a surplus run would show.
    local.schedule([&](float) { ++calls; }, &target, 0.1f, 2, 0.f, false, "thrice");
    for (int i = 0; i < 120; ++i) local.update(1.f / 60.f);
    EXPECT_EQ(calls, 3);
}

TEST_F(SchedulerTest, UpdateScheduledDuringUpdateStartsNextFrameAndRunsOnce) {
    Scheduler local;
    int firstCalls = 0, lateCalls = 0, afterCalls = 0;
    int lateTarget = 0, afterTarget = 0;
    local.scheduleUpdate(
        [&](float) {
            ++firstCalls;
            // Same priority as the running entry: must not shift the list under the loop.
            local.scheduleUpdate([&](float) { ++lateCalls; }, &lateTarget, -5, false);
        },
        &target, 0, false);
    // Priority 1 runs behind the entry that adds to the list, so a shifted list would show here as
    // a skipped or doubled call.
    local.scheduleUpdate([&](float) { ++afterCalls; }, &afterTarget, 1, false);
    local.update(0.016f);
    EXPECT_EQ(firstCalls, 1);
    EXPECT_EQ(afterCalls, 1);
    EXPECT_EQ(lateCalls, 0);
    local.update(0.016f);
    EXPECT_EQ(firstCalls, 2);
    EXPECT_EQ(afterCalls, 2);
    // The first callback schedules lateTarget again in this frame, which must not give it a second
    // run.
    EXPECT_EQ(lateCalls, 1);
}

TEST_F(SchedulerTest, PausedTargetKeepsItsProgress) {
    Scheduler local;
    int calls = 0;
    local.schedule([&](float) { ++calls; }, &target, 0.f, 0, 0.5f, false, "once");
    // 20 frames before the pause and 10 after it make the 30 that 0.5 s needs. The 100 paused
    // frames must add nothing, so the ninth frame after resuming is still too early.
    for (int i = 0; i < 20; ++i) local.update(1.f / 60.f);
    local.pauseTarget(&target);
    for (int i = 0; i < 100; ++i) local.update(1.f / 60.f);
    EXPECT_EQ(calls, 0);
    local.resumeTarget(&target);
    for (int i = 0; i < 9; ++i) local.update(1.f / 60.f);
    EXPECT_EQ(calls, 0);
    local.update(1.f / 60.f);
    EXPECT_EQ(calls, 1);
}

TEST_F(SchedulerTest, ActionsAdvanceBeforeNodeUpdatesInAFrame) {
    Scene* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    struct Probe : Node {
        CREATE_FUNC(Probe)
        void update(float) override { seen.push_back(getPositionX()); }
        std::vector<float> seen;
    };
    Probe* probe = Probe::create();
    scene->addChild(probe);
    // Even the most urgent node update comes after the actions of the same frame.
    probe->scheduleUpdateWithPriority(INT32_MIN + 1);
    // A move of zero duration ends in its first step, so the probe sees 42 only if actions have
    // already run.
    probe->runAction(MoveTo::create(0.f, Vec2(42.f, 0.f)));
    frames.step();
    ASSERT_EQ(probe->seen.size(), 1u);
    EXPECT_FLOAT_EQ(probe->seen[0], 42.f);
}

TEST_F(SchedulerTest, EachSelectorOfANodeIsItsOwnSchedule) {
    Scene* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    struct Probe : Node {
        CREATE_FUNC(Probe)
        void first(float) { ++firstCalls; }
        void second(float) { ++secondCalls; }
        // A virtual member is named through the table rather than by its address.
        virtual void third(float) {
            ++thirdCalls;
            // The timer is removed from inside its own callback, so the scheduler must cope with
            // losing the entry it is running.
            unschedule(schedule_selector(Probe::third));
        }
        int firstCalls = 0, secondCalls = 0, thirdCalls = 0;
    };
    Probe* probe = Probe::create();
    scene->addChild(probe);
    probe->schedule(schedule_selector(Probe::first));
    probe->schedule(schedule_selector(Probe::second));
    probe->schedule(schedule_selector(Probe::third));
    // Scheduling a selector again replaces its schedule rather than adding a second one.
    probe->schedule(schedule_selector(Probe::first));
    EXPECT_TRUE(probe->isScheduled(schedule_selector(Probe::first)));
    EXPECT_TRUE(probe->isScheduled(schedule_selector(Probe::third)));
    frames.step(2);
    // Two frames give 2 calls; a duplicate schedule from the second schedule() call would give 4.
    EXPECT_EQ(probe->firstCalls, 2);
    EXPECT_EQ(probe->secondCalls, 2);
    EXPECT_EQ(probe->thirdCalls, 1);
    EXPECT_FALSE(probe->isScheduled(schedule_selector(Probe::third)));

    probe->unschedule(schedule_selector(Probe::second));
    frames.step(1);
    EXPECT_EQ(probe->firstCalls, 3);
    EXPECT_EQ(probe->secondCalls, 2);
    EXPECT_TRUE(probe->isScheduled(schedule_selector(Probe::first)));
    EXPECT_FALSE(probe->isScheduled(schedule_selector(Probe::second)));
}
