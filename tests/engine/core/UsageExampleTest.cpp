// How game code uses the engine core: one include, a scene with a layer that listens to
// touches and the back key, a fade to the next screen, frames stepped by hand.

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/testing/FrameDriver.h"
#include "engine/testing/InputInjector.h"
#include "engine/testing/NodeFinder.h"
#include "engine/testing/TestEngine.h"

using namespace engine;

namespace {

// Records what it receives in public fields, so that the test can read them from outside.
class TitleLayer : public Layer {
public:
    CREATE_FUNC(TitleLayer)

    bool init() override {
        if (!Layer::init()) return false;
        setName("title");
        auto* touches = EventListenerTouchOneByOne::create();
        touches->setSwallowTouches(true);
        // Both lambdas hold a bare this, so the listeners must not be called once the layer is
        // gone; they are registered against this node.
        touches->onTouchBegan = [this](Touch* touch, Event* event) { return onTouchBegan(touch, event); };
        touches->onTouchEnded = [this](Touch* touch, Event* event) { onTouchEnded(touch, event); };
        getEventDispatcher()->addEventListenerWithSceneGraphPriority(touches, this);
        auto* keys = EventListenerKeyboard::create();
        keys->onKeyReleased = [this](EventKeyboard::KeyCode code, Event*) {
            if (code == EventKeyboard::KeyCode::KEY_BACK) ++backPresses;
        };
        getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, this);
        return true;
    }
    bool onTouchBegan(Touch* touch, Event*) override {
        lastTouch = touch->getLocation();
        // Claims the touch while the layer is visible; onTouchEnded follows just for a claimed
        // touch.
        return isVisible();
    }
    void onTouchEnded(Touch*, Event*) override {
        Scene* next = Scene::create();
        LayerColor* menu = LayerColor::create(Color4B(98, 221, 251, 255));
        menu->setName("menu");
        next->addChild(menu);
        // The next scene is handed over inside a 0.3 s fade, so the menu has not fully taken over
        // until that time has passed.
        Director::getInstance()->replaceScene(TransitionFade::create(0.3f, next, Color3B(98, 221, 251)));
    }

    Vec2 lastTouch;
    int backPresses = 0;
};

}  // namespace

TEST(UsageExample, TapOnTheTitleFadesToTheMenu) {
    TestEngine engine;  // 720 × 960 pixels, 384 × 512 points at fixed height
    FrameDriver frames;
    InputInjector input(&frames);

    Scene* title = Scene::create();
    auto* layer = TitleLayer::create();
    title->addChild(layer);
    Director::getInstance()->runWithScene(title);
    frames.step();

    input.pressBack();
    EXPECT_EQ(layer->backPresses, 1);
    input.tap(Vec2(360.f, 480.f));
    // The tap is given in pixels and the layer sees points: 360 / 720 * 384 = 192 and 480 / 960 *
    // 512 = 256, the middle of the screen.
    EXPECT_EQ(layer->lastTouch, Vec2(192.f, 256.f));

    // 0.5 s outlasts the 0.3 s fade. From here on layer is not used again, as its scene has been
    // replaced and may be freed.
    frames.advance(0.5f);
    EXPECT_FALSE(Director::getInstance()->isInTransition());
    EXPECT_NE(NodeFinder::findInRunningScene("menu"), nullptr);
    EXPECT_EQ(NodeFinder::findInRunningScene("title"), nullptr);
}
