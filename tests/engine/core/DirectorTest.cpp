/*
 * Drives whole frames of a test engine and checks how the director changes scenes: plainly,
 * through a fade, by push and pop, and on reset. Scenes write their life cycle calls into a shared
 * log, and the tests compare that log with the expected order. A change asked for while a scene
 * runs takes effect later, inside a frame, so a test steps frames between the request and the
 * checks. The same frames move the fades on, at 60 per second, and empty the release pool.
 * Injected touches and back keys show which scene hears input before, during and after a change.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CoreTestSupport.h"
#include "engine/director/Director.h"
#include "engine/director/TransitionFade.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerKeyboard.h"
#include "engine/events/EventListenerTouchAllAtOnce.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/render/Renderer.h"
#include "engine/scene/LayerColor.h"
#include "engine/testing/FrameDriver.h"
#include "engine/testing/InputInjector.h"
#include "engine/testing/TestEngine.h"

using namespace engine;
using coretest::CallLog;
using coretest::callsOf;
using coretest::RecordingScene;

namespace {

class DirectorTest : public ::testing::Test {
protected:
    CallLog calls;  // first: scenes still record into it while the engine resets
    TestEngine engine;
    FrameDriver frames;
    InputInjector input{&frames};
    Director* director = Director::getInstance();

    // Brings a scene to its settled state and empties the log, so that a test sees just the calls
    // it causes itself.
    RecordingScene* startWith(const std::string& name) {
        RecordingScene* scene = RecordingScene::create(name, &calls);
        director->runWithScene(scene);
        frames.step();
        calls.clear();
        return scene;
    }

    // Counts the touches and back keys a scene's root layer receives.
    struct InputCounter {
        // The listeners keep a raw pointer to this struct, so it must stay at its address for as
        // long as input can reach them.
        int touches = 0;
        int keys = 0;
    };
    void countInput(Scene* scene, InputCounter* counter) {
        Layer* layer = Layer::create();
        scene->addChild(layer);
        auto* touch = EventListenerTouchOneByOne::create();
        touch->onTouchBegan = [counter](Touch*, Event*) {
            ++counter->touches;
            // Claims the touch for this listener.
            return true;
        };
        director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touch, layer);
        auto* keys = EventListenerKeyboard::create();
        keys->onKeyReleased = [counter](EventKeyboard::KeyCode code, Event*) {
            if (code == EventKeyboard::KeyCode::KEY_BACK) ++counter->keys;
        };
        director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, layer);
    }
};

}  // namespace

TEST_F(DirectorTest, RunWithSceneEntersAndFinishesAtOnce) {
    RecordingScene* scene = RecordingScene::create("A", &calls);
    // With no scene running yet, the scene enters inside the call, and no frame is needed.
    director->runWithScene(scene);
    EXPECT_EQ(calls, (CallLog{"A.onEnter", "A.onEnterTransitionDidFinish"}));
    EXPECT_EQ(director->getRunningScene(), scene);
    EXPECT_TRUE(scene->isRunning());
    frames.step(3);
    EXPECT_EQ(director->getRunningScene(), scene) << "the pool must not free the running scene";
}

TEST_F(DirectorTest, ReplaceSceneTakesEffectAtTheFramesSceneChange) {
    startWith("A");
    director->replaceScene(RecordingScene::create("B", &calls));
    EXPECT_TRUE(calls.empty()) << "nothing happens inside the call";
    frames.step();
    // In a plain change the old scene is left, cleaned up and destroyed before the new one enters.
    // The two never run together, unlike in a fade.
    EXPECT_EQ(calls, (CallLog{"A.onExitTransitionDidStart", "A.onExit", "A.cleanup", "A.destroyed", "B.onEnter",
                              "B.onEnterTransitionDidFinish"}));
}

TEST_F(DirectorTest, FadeFollowsTheTransitionLifeCycle) {
    RecordingScene* a = startWith("A");
    int outgoingTicks = 0;
    a->schedule([&outgoingTicks](float) { ++outgoingTicks; }, "tick");
    RecordingScene* b = RecordingScene::create("B", &calls);
    director->replaceScene(TransitionFade::create(0.3f, b, Color3B(98, 221, 251)));

    // The first frame just puts the fade in place. Its own time starts with the next one, so the
    // end comes in frame 1 + 18.
    frames.step();
    EXPECT_EQ(calls, (CallLog{"A.onExitTransitionDidStart", "B.onEnter"}));
    EXPECT_TRUE(director->isInTransition());
    EXPECT_TRUE(a->isRunning());
    EXPECT_TRUE(b->isRunning());

    // 0.3 s at 60 frames per second: 18 frames of the transition's own time.
    int ticksAtStart = outgoingTicks;
    // 17 of the 18 frames: one short of the end, so no further life cycle call may have been
    // logged.
    frames.step(17);
    EXPECT_TRUE(director->isInTransition());
    EXPECT_EQ(calls.size(), 2u);
    EXPECT_GT(outgoingTicks, ticksAtStart) << "the outgoing scene keeps running during the fade";

    // Frame 18 ends the fade. The old scene is destroyed here, so its pointer must not be used
    // below.
    frames.step();
    EXPECT_FALSE(director->isInTransition());
    EXPECT_EQ(director->getRunningScene(), b);
    EXPECT_EQ(calls, (CallLog{"A.onExitTransitionDidStart", "B.onEnter", "A.onExit", "A.cleanup", "A.destroyed",
                              "B.onEnterTransitionDidFinish"}));
}

TEST_F(DirectorTest, RunningSceneIsTheIncomingOneWhenItHearsTheFadeFinished) {
    startWith("A");
    struct Checker : Scene {
        CREATE_FUNC(Checker)
        void onEnterTransitionDidFinish() override {
            // The flag is taken inside the callback, because a check after the frame could not
            // tell whether the director had already switched from the fade to this scene when it
            // called.
            Scene::onEnterTransitionDidFinish();
            runningWasSelf = Director::getInstance()->getRunningScene() == this;
        }
        bool runningWasSelf = false;
    };
    Checker* b = Checker::create();
    director->replaceScene(TransitionFade::create(0.1f, b));
    // One frame to start and 6 for the 0.1 s, with three to spare.
    frames.step(10);
    EXPECT_TRUE(b->runningWasSelf);
}

TEST_F(DirectorTest, FadeDrawsTheColourOverTheScenes) {
    startWith("A");
    auto* fade = TransitionFade::create(0.2f, RecordingScene::create("B", &calls), Color3B(98, 221, 251));
    director->replaceScene(fade);
    frames.step(7);  // 6 frames of 12 in: the middle of the fade
    EXPECT_EQ(fade->getFadeLayer()->getDisplayedColor4B(), Color4B(98, 221, 251, 255));
    // Now 9 of 12 frames in, the colour is on its way out: no longer opaque and not yet gone.
    frames.step(3);
    EXPECT_LT(fade->getFadeLayer()->getDisplayedOpacity(), 255);
    EXPECT_GT(fade->getFadeLayer()->getDisplayedOpacity(), 0);
}

TEST_F(DirectorTest, InputIsIgnoredWhileTheFadeRuns) {
    RecordingScene* a = startWith("A");
    InputCounter outgoing, incoming;
    countInput(a, &outgoing);
    // Until the transition takes it over, the scene lives on the pool's reference, so no frame may
    // run between its creation and replaceScene.
    RecordingScene* b = RecordingScene::create("B", &calls);
    countInput(b, &incoming);
    director->replaceScene(TransitionFade::create(0.3f, b));
    // One frame to start the fade and one of its 18, so the input below falls well inside it.
    frames.step(2);
    ASSERT_TRUE(director->isInTransition());

    input.tap(Vec2(360.f, 480.f));
    input.pressBack();
    // A touch that begins during the fade stays ignored even when it ends after it.
    input.touchBegin(7, Vec2(100.f, 100.f));
    EXPECT_EQ(outgoing.touches + incoming.touches, 0);
    EXPECT_EQ(outgoing.keys + incoming.keys, 0);

    // 30 frames are 0.5 s: enough for the rest of the 18-frame fade, and a longer pause than the
    // 0.35 s after which taps count again in the next test.
    frames.step(30);
    ASSERT_FALSE(director->isInTransition());
    input.touchEnd(7);
    input.tap(Vec2(360.f, 480.f));
    input.pressBack();
    // The one touch is the tap made after the fade. The finger that went down during the fade adds
    // nothing when it lifts.
    EXPECT_EQ(incoming.touches, 1);
    EXPECT_EQ(incoming.keys, 1);
    EXPECT_EQ(outgoing.touches, 0);
}

// A tap made during a fade starts a run, and a later tap belongs to it while it follows the one
// before closely enough. The limit is measured from the last tap and not from the end of the fade:
// at 0.25 s apart, four more taps spread over 0.75 s are still ignored.
TEST_F(DirectorTest, ARunOfTapsThatMetAFadeStaysIgnoredUntilThePlayerPauses) {
    struct Case {
        const char* what;
        int gapFrames;       // between the taps of the run
        int tapsAfterFade;   // taps of the run after the fade has ended
        int delivered;       // of those, reaching the incoming scene
    };
    // At 60 frames per second, 6 frames are 0.1 s, 15 are 0.25 s and 21 are 0.35 s, so the limit
    // of a run lies between the last two.
    const Case cases[] = {
        {"taps 0.1 s apart", 6, 4, 0},
        {"taps 0.25 s apart", 15, 4, 0},
        // Beyond the pause of a run, each tap is the player's own again.
        {"taps 0.35 s apart", 21, 3, 3},
    };
    startWith("A");
    // One case after the other: each ends on a pause, so the next starts from quiet.
    std::vector<std::unique_ptr<InputCounter>> counters;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        counters.emplace_back(new InputCounter());
        InputCounter& incoming = *counters.back();
        RecordingScene* b = RecordingScene::create("B", &calls);
        countInput(b, &incoming);
        director->replaceScene(TransitionFade::create(0.3f, b));
        frames.step(2);
        // Without a running fade the loop below would make no tap, and the case would prove
        // nothing.
        ASSERT_TRUE(director->isInTransition());
        // With a gap of 6 frames three taps meet the fade: it stands at frame 1, 7 and 13 of 18,
        // and the next gap passes its end. With 21 frames one tap does.
        while (director->isInTransition()) {
            input.tap(Vec2(360.f, 480.f));
            frames.step(c.gapFrames);
        }
        for (int i = 0; i < c.tapsAfterFade; ++i) {
            input.tap(Vec2(360.f, 480.f));
            frames.step(c.gapFrames);
        }
        EXPECT_EQ(incoming.touches, c.delivered);
        // After a pause the next tap counts.
        frames.advance(0.4f);
        input.tap(Vec2(360.f, 480.f));
        EXPECT_EQ(incoming.touches, c.delivered + 1);
    }
}

// Taps 3 frames, or 0.05 s, apart are closer together than the ignored runs above. They still
// count, because none of them met a fade: speed alone does not make a tap ignored.
TEST_F(DirectorTest, QuickTapsOnAScreenThatHasSettledAllCount) {
    RecordingScene* a = startWith("A");
    InputCounter counter;
    countInput(a, &counter);
    for (int i = 0; i < 5; ++i) {
        input.tap(Vec2(360.f, 480.f));
        frames.step(3);
    }
    EXPECT_EQ(counter.touches, 5);
}

// Both requests are made before a frame runs, so the second replaces the first while it is still
// waiting. The four cases cover each mix of plain scene and fade, since a dropped fade has to let
// go of the scene it carries as well.
TEST_F(DirectorTest, SecondSceneChangeInOneFrameWinsCleanly) {
    struct Case {
        const char* what;
        bool firstIsFade;
        bool secondIsFade;
    };
    const Case cases[] = {
        {"plain then plain", false, false},
        {"fade then plain", true, false},
        {"plain then fade", false, true},
        {"fade then fade", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        calls.clear();
        // Ends the scene left over from the round before. What that logs is cleared again in
        // startWith.
        director->resetForTests();
        // The reset also takes the view from the director, so it has to be set again before a
        // scene can run.
        director->setOpenGLView(engine.getView());
        startWith("A");
        RecordingScene* b = RecordingScene::create("B", &calls);
        RecordingScene* c2 = RecordingScene::create("C", &calls);
        // The two branches have different pointer types. The cast to the common base lets the
        // conditional expression compile.
        director->replaceScene(c.firstIsFade ? static_cast<Scene*>(TransitionFade::create(0.1f, b)) : b);
        director->replaceScene(c.secondIsFade ? static_cast<Scene*>(TransitionFade::create(0.1f, c2)) : c2);
        // Enough for the longest case: one frame to start and 6 for the 0.1 s fade.
        frames.step(12);
        EXPECT_EQ(director->getRunningScene(), c2);
        // No exit or cleanup either: a scene that never entered is just freed.
        EXPECT_EQ(callsOf(calls, "B."), (CallLog{"B.destroyed"})) << "the dropped scene never entered";
        EXPECT_EQ(callsOf(calls, "C."), (CallLog{"C.onEnter", "C.onEnterTransitionDidFinish"}));
        EXPECT_EQ(callsOf(calls, "A."),
                  (CallLog{"A.onExitTransitionDidStart", "A.onExit", "A.cleanup", "A.destroyed"}));
    }
}

TEST_F(DirectorTest, SceneChangeDuringAFadeCompletesTheFadeFirst) {
    startWith("A");
    RecordingScene* b = RecordingScene::create("B", &calls);
    director->replaceScene(TransitionFade::create(0.5f, b));
    frames.step(5);
    RecordingScene* c = RecordingScene::create("C", &calls);
    director->replaceScene(TransitionFade::create(0.1f, c));
    // After 5 frames the first fade is 4 of its 30 frames in, with 26 left. These 20 are too few
    // for it to run out, so C can only be settled if that fade was cut short. The second one needs
    // 1 + 6 frames.
    frames.step(20);
    EXPECT_EQ(director->getRunningScene(), c);
    // Every scene that entered left exactly once; nobody entered twice.
    EXPECT_EQ(callsOf(calls, "A."), (CallLog{"A.onExitTransitionDidStart", "A.onExit", "A.cleanup", "A.destroyed"}));
    // B hears that its entry is finished before it hears that its exit starts, although its fade
    // was cut short.
    EXPECT_EQ(callsOf(calls, "B."),
              (CallLog{"B.onEnter", "B.onEnterTransitionDidFinish", "B.onExitTransitionDidStart", "B.onExit",
                       "B.cleanup", "B.destroyed"}));
    EXPECT_EQ(callsOf(calls, "C."), (CallLog{"C.onEnter", "C.onEnterTransitionDidFinish"}));
}

TEST_F(DirectorTest, PushKeepsTheCoveredSceneAliveAndSilent) {
    RecordingScene* a = startWith("A");
    int ticks = 0;
    a->schedule([&ticks](float) { ++ticks; }, "tick");
    InputCounter covered;
    countInput(a, &covered);
    frames.step();
    ASSERT_EQ(ticks, 1);

    director->pushScene(RecordingScene::create("B", &calls));
    frames.step();  // A still ticks in this frame: the push takes effect after the scheduler
    ASSERT_EQ(ticks, 2);
    frames.step(5);
    EXPECT_EQ(director->getSceneStackSize(), 2u);
    // Covering a scene makes it exit but not clean up. That is why its schedules and listeners are
    // still there after the pop.
    EXPECT_EQ(callsOf(calls, "A."), (CallLog{"A.onExitTransitionDidStart", "A.onExit"}));
    EXPECT_EQ(ticks, 2) << "the covered scene is silent";
    input.tap(Vec2(10.f, 10.f));
    EXPECT_EQ(covered.touches, 0);

    calls.clear();
    // The popped scene is cleaned up and destroyed before the covered one enters again.
    director->popScene();
    frames.step();
    EXPECT_EQ(director->getRunningScene(), a);
    EXPECT_EQ(calls, (CallLog{"B.onExitTransitionDidStart", "B.onExit", "B.cleanup", "B.destroyed", "A.onEnter",
                              "A.onEnterTransitionDidFinish"}));
    // A came back after the scheduler had run in the frame of the pop, so that frame gave it no
    // tick. This one takes the count from 2 to 3.
    frames.step();
    EXPECT_EQ(ticks, 3) << "its schedules were paused, not dropped";
    input.tap(Vec2(10.f, 10.f));
    EXPECT_EQ(covered.touches, 1);
}

TEST_F(DirectorTest, PushWithAFadeThenPopBringsTheCoveredSceneBack) {
    RecordingScene* a = startWith("A");
    director->pushScene(TransitionFade::create(0.1f, RecordingScene::create("B", &calls)));
    frames.step(10);
    EXPECT_FALSE(director->isInTransition());
    // When a pushed fade ends, the outgoing scene is kept: the log stops at onExit, where a
    // replacing fade goes on to cleanup and destruction.
    EXPECT_EQ(callsOf(calls, "A."), (CallLog{"A.onExitTransitionDidStart", "A.onExit"}));
    director->popScene();
    frames.step();
    EXPECT_EQ(director->getRunningScene(), a);
    EXPECT_EQ(callsOf(calls, "B."), (CallLog{"B.onEnter", "B.onEnterTransitionDidFinish", "B.onExitTransitionDidStart",
                                             "B.onExit", "B.cleanup", "B.destroyed"}));
    EXPECT_EQ(callsOf(calls, "A.").back(), "A.onEnterTransitionDidFinish");
}

TEST_F(DirectorTest, PopWithOneSceneIsIgnored) {
    RecordingScene* a = startWith("A");
    director->popScene();
    frames.step();
    EXPECT_EQ(director->getRunningScene(), a);
    // The last scene is not even told to exit, so the log that startWith emptied stays empty.
    EXPECT_TRUE(calls.empty());
}

TEST_F(DirectorTest, ResetEndsTheRunningScene) {
    startWith("A");
    director->resetForTests();
    // The reset runs the full exit at once, without waiting for a frame.
    EXPECT_EQ(calls, (CallLog{"A.onExitTransitionDidStart", "A.onExit", "A.cleanup", "A.destroyed"}));
    EXPECT_EQ(director->getRunningScene(), nullptr);
    EXPECT_EQ(director->getOpenGLView(), nullptr);
}

TEST_F(DirectorTest, MetricsComeFromTheViewAndBadSettingsAreRefused) {
    EXPECT_EQ(director->getWinSize(), Size(384.f, 512.f));
    // 384 × 1.875 = 720 and 512 × 1.875 = 960: the size in pixels is the window size times this
    // factor.
    director->setContentScaleFactor(1.875f);
    EXPECT_EQ(director->getWinSizeInPixels(), Size(720.f, 960.f));
    // Zero and negative values are dropped, and the values set before stay in force.
    director->setContentScaleFactor(0.f);
    director->setAnimationInterval(-1.f);
    EXPECT_FLOAT_EQ(director->getContentScaleFactor(), 1.875f);
    EXPECT_FLOAT_EQ(director->getAnimationInterval(), 1.f / 60.f);

    director->stopAnimation();
    unsigned int before = director->getTotalFrames();
    // The driver still steps, but the director does not count or run these frames.
    frames.step(3);
    EXPECT_EQ(director->getTotalFrames(), before) << "a stopped loop runs no frame";
    director->startAnimation();
    frames.step();
    EXPECT_EQ(director->getTotalFrames(), before + 1);
}

TEST_F(DirectorTest, FrameVisitsTheRunningSceneAndDrainsThePool) {
    RecordingScene* a = startWith("A");
    a->addChild(LayerColor::create(Color4B(10, 20, 30, 40)));
    frames.step();
    // The scene itself draws nothing. The one command comes from the colour layer.
    EXPECT_EQ(director->getRenderer()->getDrawnCommandCount(), 1u);
    Node* loose = Node::create();
    // One reference belongs to the pool and one to the test. The end of the frame takes the
    // pool's, which leaves 1, and the test must give back its own.
    loose->retain();
    EXPECT_EQ(loose->getReferenceCount(), 2u);
    frames.step();
    EXPECT_EQ(loose->getReferenceCount(), 1u);
    loose->release();
}

TEST_F(DirectorTest, TouchHeldAcrossASceneChangeIsCancelledAndNotSeenByTheNewScene) {
    RecordingScene* a = startWith("A");
    std::vector<std::string> seen;
    Layer* oldLayer = Layer::create();
    a->addChild(oldLayer);
    auto* claimer = EventListenerTouchOneByOne::create();
    claimer->onTouchBegan = [&seen](Touch*, Event*) {
        seen.push_back("old.began");
        return true;
    };
    claimer->onTouchCancelled = [&seen](Touch*, Event*) { seen.push_back("old.cancelled"); };
    director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(claimer, oldLayer);

    RecordingScene* b = RecordingScene::create("B", &calls);
    Layer* newLayer = Layer::create();
    b->addChild(newLayer);
    auto* game = EventListenerTouchAllAtOnce::create();
    game->onTouchesMoved = [&seen](const std::vector<Touch*>&, Event*) { seen.push_back("new.moved"); };
    game->onTouchesEnded = [&seen](const std::vector<Touch*>&, Event*) { seen.push_back("new.ended"); };
    // The listener is registered before its scene runs, so it is in place from the moment the
    // scene enters.
    director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(game, newLayer);

    input.touchBegin(0, Vec2(100.f, 100.f));
    // The finger is still down when the next frame changes the scene. The old layer must be told
    // of the cancel while it can still hear it.
    director->replaceScene(b);
    frames.step();
    // The finger goes on moving and lifts over the new scene, whose listener takes moves and ends
    // without having claimed a touch. It must still hear nothing, because the touch ended with the
    // cancel.
    input.touchMove(0, Vec2(120.f, 100.f));
    input.touchEnd(0);
    EXPECT_EQ(seen, (std::vector<std::string>{"old.began", "old.cancelled"}));
    EXPECT_EQ(engine.getView()->getActiveTouchCount(), 0u);
}
