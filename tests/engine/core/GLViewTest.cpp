/*
 * Checks how the view maps frame pixels, with y down, to design points, with y up, and how it
 * treats touches, scissor state and the static context and DPI settings. Each test builds a
 * TestEngine, whose view the Director hands out, and the touch tests also run a scene with one
 * layer. Touches enter as frame pixels, through InputInjector or the view's own handleTouches
 * calls, and reach the listeners in points. With the default 720 × 960 frame and a design height
 * of 512, one point is 1.875 pixels, the factor behind the touch and scissor numbers.
 */
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "engine/director/Device.h"
#include "engine/director/Director.h"
#include "engine/director/GLView.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerTouchAllAtOnce.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/events/Touch.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/testing/FrameDriver.h"
#include "engine/testing/InputInjector.h"
#include "engine/testing/TestEngine.h"

using namespace engine;

namespace {

// An absolute bound, in points or pixels. Several expected coordinates are 0, where the relative
// bound of EXPECT_FLOAT_EQ would allow next to no rounding error.
constexpr float kTolerance = 1e-3f;

// Collects the locations of the touches that begin, move and end.
class TouchRecorder {
public:
    // The callbacks capture this, so the recorder must stay at its address and outlive the input
    // sent in the test. Returning true from onTouchBegan claims the touch, so that its moves and
    // its end are recorded too.
    explicit TouchRecorder(Node* target) {
        auto* listener = EventListenerTouchOneByOne::create();
        listener->onTouchBegan = [this](Touch* t, Event*) {
            began.push_back(t->getLocation());
            ids.push_back(t->getID());
            return true;
        };
        listener->onTouchMoved = [this](Touch* t, Event*) {
            moved.push_back(t->getLocation());
            deltas.push_back(t->getDelta());
        };
        listener->onTouchEnded = [this](Touch* t, Event*) {
            ended.push_back(t->getLocation());
            starts.push_back(t->getStartLocation());
        };
        Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, target);
    }
    // Filled in step: began pairs with ids, moved with deltas and ended with starts, index by
    // index.
    std::vector<Vec2> began, moved, ended, deltas, starts;
    std::vector<int> ids;
};

// Needs a live TestEngine, since the scene is run through the Director.
Layer* runLayer() {
    Scene* scene = Scene::create();
    Layer* layer = Layer::create();
    scene->addChild(layer);
    Director::getInstance()->runWithScene(scene);
    return layer;
}

}  // namespace

// The scale is frame height / 512 on both axes, and the window width is frame width / scale,
// rounded up to a whole point. For 1080 × 1920 that is 1920 / 512 = 3.75 and 1080 / 3.75 = 288.
// Rounding up leaves no uncovered strip at the side of the frame.
TEST(GLViewTest, FixedHeightMapsTheFrameOntoTheDesignHeight) {
    struct Case {
        Size frame;
        Size expectedWin;
        float expectedScale;
    };
    const Case cases[] = {
        {Size(720.f, 960.f), Size(384.f, 512.f), 1.875f},
        {Size(1536.f, 2048.f), Size(384.f, 512.f), 4.f},
        {Size(640.f, 960.f), Size(342.f, 512.f), 1.875f},   // 341.33 rounded up
        {Size(1535.f, 2048.f), Size(384.f, 512.f), 4.f},    // 383.75 rounded up
        {Size(1080.f, 1920.f), Size(288.f, 512.f), 3.75f},
    };
    for (const Case& c : cases) {
        // Built anew for each row, so the Director must be asked for its sizes after this line.
        TestEngine engine(c.frame, Size(384.f, 512.f), ResolutionPolicy::FIXED_HEIGHT);
        Director* director = Director::getInstance();
        EXPECT_EQ(director->getVisibleSize(), c.expectedWin) << c.frame.width << "x" << c.frame.height;
        EXPECT_EQ(director->getWinSize(), c.expectedWin);
        EXPECT_EQ(director->getVisibleOrigin(), Vec2::ZERO);
        EXPECT_FLOAT_EQ(engine.getView()->getScaleX(), c.expectedScale);
        EXPECT_FLOAT_EQ(engine.getView()->getScaleY(), c.expectedScale);
        EXPECT_EQ(engine.getView()->getFrameSize(), c.frame);
    }
}

// The two candidate scales are 800 / 400 = 2 and 600 / 400 = 1.5. Exact fit uses both, no border
// the larger, show all the smaller. No border then shows only 600 / 2 = 300 of the 400 points in
// height, so the visible part starts at (400 - 300) / 2 = 50. Fixed height widens the design to
// 800 / 1.5 = 533.33, rounded up to 534.
TEST(GLViewTest, OtherPoliciesFitTheDesignAsNamed) {
    struct Case {
        const char* what;
        ResolutionPolicy policy;
        float scaleX, scaleY;
        Size win, visible;
        Vec2 origin;
    };
    // Frame 800 × 600 pixels, design 400 × 400 points.
    const Case cases[] = {
        {"exact fit", ResolutionPolicy::EXACT_FIT, 2.f, 1.5f, Size(400, 400), Size(400, 400), Vec2(0, 0)},
        {"no border", ResolutionPolicy::NO_BORDER, 2.f, 2.f, Size(400, 400), Size(400, 300), Vec2(0, 50)},
        {"show all", ResolutionPolicy::SHOW_ALL, 1.5f, 1.5f, Size(400, 400), Size(400, 400), Vec2(0, 0)},
        {"fixed width", ResolutionPolicy::FIXED_WIDTH, 2.f, 2.f, Size(400, 300), Size(400, 300), Vec2(0, 0)},
        {"fixed height", ResolutionPolicy::FIXED_HEIGHT, 1.5f, 1.5f, Size(534, 400), Size(534, 400), Vec2(0, 0)},
    };
    for (const Case& c : cases) {
        TestEngine engine(Size(800.f, 600.f), Size(400.f, 400.f), c.policy);
        GLView* view = engine.getView();
        EXPECT_FLOAT_EQ(view->getScaleX(), c.scaleX) << c.what;
        EXPECT_FLOAT_EQ(view->getScaleY(), c.scaleY) << c.what;
        EXPECT_EQ(view->getDesignResolutionSize(), c.win) << c.what;
        EXPECT_EQ(view->getVisibleSize(), c.visible) << c.what;
        EXPECT_EQ(view->getVisibleOrigin(), c.origin) << c.what;
    }
    // Pins the number behind the name, so that reordering the enum fails here.
    EXPECT_EQ(static_cast<int>(ResolutionPolicy::FIXED_HEIGHT), 3);
}

TEST(GLViewTest, TapInFramePixelsLandsOnTheDesignPointWithYUp) {
    TestEngine engine;  // 720 × 960 frame, 384 × 512 fixed height
    TouchRecorder recorder(runLayer());
    InputInjector input;
    input.tap(Vec2(360.f, 480.f));
    input.tap(Vec2(0.f, 0.f));      // top-left pixel
    input.tap(Vec2(720.f, 960.f));  // bottom-right corner
    ASSERT_EQ(recorder.began.size(), 3u);
    // x is pixel / 1.875 and y is 512 - pixel / 1.875. The middle pixel (360, 480) gives (192,
    // 256), and the top-left pixel gets the full height, 512.
    const Vec2 expected[] = {Vec2(192.f, 256.f), Vec2(0.f, 512.f), Vec2(384.f, 0.f)};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(recorder.began[i].x, expected[i].x, kTolerance);
        EXPECT_NEAR(recorder.began[i].y, expected[i].y, kTolerance);
    }
    // And back: the injector's inverse puts a design point on the right pixel.
    Vec2 pixel = InputInjector::framePixelFor(Vec2(192.f, 256.f));
    EXPECT_NEAR(pixel.x, 360.f, kTolerance);
    EXPECT_NEAR(pixel.y, 480.f, kTolerance);
}

// The delta is measured from the previous position, the start from the first one. 75 pixels /
// 1.875 = 40 points, and going from pixel row 960 to 885 counts as +40 because y is flipped. Id 3
// shows that the host's id need not start at 0.
TEST(GLViewTest, TouchKeepsItsStartPreviousAndDelta) {
    TestEngine engine;
    TouchRecorder recorder(runLayer());
    InputInjector input;
    input.touchBegin(3, Vec2(0.f, 960.f));
    input.touchMove(3, Vec2(75.f, 960.f));     // 40 points right
    input.touchMove(3, Vec2(75.f, 885.f));     // 40 points up
    input.touchEnd(3, Vec2(75.f, 885.f));
    ASSERT_EQ(recorder.deltas.size(), 2u);
    EXPECT_NEAR(recorder.deltas[0].x, 40.f, kTolerance);
    EXPECT_NEAR(recorder.deltas[1].y, 40.f, kTolerance);
    ASSERT_EQ(recorder.starts.size(), 1u);
    EXPECT_NEAR(recorder.starts[0].x, 0.f, kTolerance);
    EXPECT_NEAR(recorder.starts[0].y, 0.f, kTolerance);
    EXPECT_EQ(recorder.ids, (std::vector<int>{3}));
}

TEST(GLViewTest, BadHostInputIsIgnored) {
    TestEngine engine;
    TouchRecorder recorder(runLayer());
    GLView* view = engine.getView();
    intptr_t ids[] = {1, 1};
    float xs[] = {10.f, 20.f};
    float ys[] = {10.f, 20.f};
    view->handleTouchesBegin(2, ids, xs, ys);  // the same id twice in one event
    // The second entry is dropped, so a listener sees one begin for each finger that is down.
    EXPECT_EQ(recorder.began.size(), 1u);
    intptr_t unknown[] = {99};
    view->handleTouchesMove(1, unknown, xs, ys);
    view->handleTouchesEnd(1, unknown, xs, ys);
    EXPECT_TRUE(recorder.moved.empty());
    EXPECT_TRUE(recorder.ended.empty());
    // A touch whose position is not a number must not take a slot: the count stays at 1, for id 1
    // alone.
    float nan[] = {std::numeric_limits<float>::quiet_NaN()};
    intptr_t fresh[] = {5};
    view->handleTouchesBegin(1, fresh, nan, nan);
    EXPECT_EQ(view->getActiveTouchCount(), 1u);
    // A count below one has to be turned away before the arrays are read, as they are null here.
    view->handleTouchesBegin(-3, nullptr, nullptr, nullptr);
    // Id 1 is still down after all the rejected calls, so this end is delivered and empties the
    // view.
    view->handleTouchesEnd(1, ids, xs, ys);
    EXPECT_EQ(view->getActiveTouchCount(), 0u);
    EXPECT_EQ(recorder.ended.size(), 1u);
}

// Twenty distinct ids arrive in one call; the first limit reached is the view's 15. The count is
// the view's own and needs no listener.
TEST(GLViewTest, AtMostFifteenTouchesAreDown) {
    TestEngine engine;
    runLayer();
    std::vector<intptr_t> ids;
    std::vector<float> xs, ys;
    for (int i = 0; i < 20; ++i) {
        ids.push_back(i);
        xs.push_back(1.f);
        ys.push_back(1.f);
    }
    engine.getView()->handleTouchesBegin(20, ids.data(), xs.data(), ys.data());
    EXPECT_EQ(engine.getView()->getActiveTouchCount(), 15u);
}

TEST(GLViewTest, ScissorStateIsKeptInPointsAndPixels) {
    TestEngine engine;
    GLView* view = engine.getView();
    EXPECT_FALSE(view->isScissorEnabled());
    view->setScissorInPoints(10.f, 20.f, 100.f, 50.f);
    view->setScissorEnabled(true);
    EXPECT_TRUE(view->isScissorEnabled());
    EXPECT_EQ(view->getScissorRect(), Rect(10.f, 20.f, 100.f, 50.f));
    // Each value is the point value × 1.875, for example 10 → 18.75 and 50 → 93.75. The y is
    // scaled but not flipped.
    EXPECT_EQ(view->getScissorRectInPixels(), Rect(18.75f, 37.5f, 187.5f, 93.75f));
    view->disableScissor();
    EXPECT_FALSE(view->isScissorEnabled());
}

TEST(GLViewTest, ContextAttributesAndDpiHaveSafeValues) {
    TestEngine engine;
    GLContextAttrs attrs = {8, 8, 8, 8, 24, 8};
    GLView::setGLContextAttrs(attrs);
    EXPECT_EQ(GLView::getGLContextAttrs().depthBits, 24);
    EXPECT_EQ(GLView::getGLContextAttrs().stencilBits, 8);
    EXPECT_EQ(Device::getDPI(), Device::DEFAULT_DPI);
    // Zero must not displace the default, while the positive 320 below is taken as given.
    Device::setDPI(0);
    EXPECT_EQ(Device::getDPI(), Device::DEFAULT_DPI);
    Device::setDPI(320);
    EXPECT_EQ(Device::getDPI(), 320);
    EXPECT_EQ(Director::getInstance()->getOpenGLView(), engine.getView());
}

TEST(GLViewTest, PinchMovesCarryEveryTouchThatIsDown) {
    TestEngine engine;
    Layer* layer = runLayer();
    std::vector<size_t> moveSizes;
    auto* listener = EventListenerTouchAllAtOnce::create();
    listener->onTouchesMoved = [&moveSizes](const std::vector<Touch*>& touches, Event*) {
        moveSizes.push_back(touches.size());
    };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, layer);
    FrameDriver frames;
    InputInjector input(&frames);
    input.pinch(Vec2(360.f, 480.f), 100.f, 300.f, 4);
    // Four steps give four events, and each carries both fingers together. A view that sent each
    // finger's move by itself would record sizes of 1.
    EXPECT_EQ(moveSizes, (std::vector<size_t>{2, 2, 2, 2}));
    EXPECT_EQ(engine.getView()->getActiveTouchCount(), 0u);
}
