// The desktop window's input on a real X display (ctest runs it under xvfb-run): SDL events
// become the engine's touches, back key, edit-box typing and background/foreground calls.

#ifdef PENNIVO_WINDOW_TESTS

#include <gtest/gtest.h>

#include <thread>

#include <chrono>

#include <SDL.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/director/Application.h"
#include "engine/director/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerKeyboard.h"
#include "engine/events/EventListenerTouchAllAtOnce.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/events/Touch.h"
#include "engine/render/Renderer.h"
#include "engine/render/gl/GLES2RenderBackend.h"
#include "engine/scene/Layer.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Scene.h"
#include "engine/testing/TestEngine.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/EditBoxDelegate.h"
#include "host/window/SdlWindow.h"

namespace {

using namespace engine;

// Logs the lifecycle calls that pollEvents and runFrameLoop make on the app, in order, so a test
// that compares the whole list catches a missing, doubled or swapped call.
class RecordingApplication : public Application {
public:
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override { calls.push_back("background"); }
    void applicationWillEnterForeground() override { calls.push_back("foreground"); }
    std::vector<std::string> calls;
};

// All four callbacks write to one list, which makes the order between different kinds of call
// testable, such as "ended" before "return". The box holds a plain pointer to this object, so a
// test that keeps it on its stack has to detach it before returning.
class RecordingDelegate : public ui::EditBoxDelegate {
public:
    void editBoxEditingDidBegin(ui::EditBox*) override { calls.push_back("began"); }
    void editBoxEditingDidEnd(ui::EditBox*) override { calls.push_back("ended"); }
    void editBoxTextChanged(ui::EditBox*, const std::string& text) override { calls.push_back("text " + text); }
    void editBoxReturn(ui::EditBox*) override { calls.push_back("return"); }
    std::vector<std::string> calls;
};

// The game's frame (720 × 960, design 384 × 512) in a window of half its size.
class SdlWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A DISPLAY that is set but empty counts as no display. After a skip or a fatal failure
        // here gtest leaves out the test body but still runs TearDown, which therefore has to cope
        // with a null engine and window.
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) GTEST_SKIP() << "no X display (ctest runs these under xvfb-run)";
        engine.reset(new TestEngine());
        // On a loaded machine the virtual display now and then refuses one connection (SDL then
        // falls back to its off-screen driver); these tests are about input, so they try again.
        for (int attempt = 0; attempt < 5 && !window; ++attempt) {
            // The first attempt is made at once and the four after it wait first, so a display
            // that stays away costs at most 0.8 s of sleeping.
            if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(200));
            // The scale 0.5 makes the window 360 × 480, which is the space the mouse coordinates
            // below are written in until a test resizes the window.
            window = host::SdlWindow::open("test", 720, 960, 0.5f);
        }
        ASSERT_NE(window, nullptr);
        scene = Scene::create();
        auto* touches = EventListenerTouchAllAtOnce::create();
        touches->onTouchesBegan = [this](const std::vector<Touch*>& t, Event*) { record("began", t); };
        touches->onTouchesMoved = [this](const std::vector<Touch*>& t, Event*) { record("moved", t); };
        touches->onTouchesEnded = [this](const std::vector<Touch*>& t, Event*) { record("ended", t); };
        touches->onTouchesCancelled = [this](const std::vector<Touch*>& t, Event*) { record("cancelled", t); };
        scene->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touches, scene);
        auto* keys = EventListenerKeyboard::create();
        keys->onKeyPressed = [this](EventKeyboard::KeyCode code, Event*) {
            keyEvents.push_back("pressed " + std::to_string(static_cast<int>(code)));
        };
        keys->onKeyReleased = [this](EventKeyboard::KeyCode code, Event*) {
            keyEvents.push_back("released " + std::to_string(static_cast<int>(code)));
        };
        scene->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, scene);
        Director::getInstance()->runWithScene(scene);
        window->pollEvents(&app);  // the window's own start-up events
        // Touches caused by those start-up events are dropped, because the tests compare
        // touchEvents from its first entry.
        touchEvents.clear();
    }

    void TearDown() override {
        // The engine goes first, while the window and its GL context still exist. Left to the
        // destructors the order would be the reverse, since window is declared after engine and
        // members are destroyed last to first.
        engine.reset();
        window.reset();
        AutoreleasePool::getInstance()->clear();
    }

    // Turns one listener call into one line, with every touch of that call as " id@x,y" in design
    // points. Two fingers reported together thus give one entry, not two. Adding 0.5 before the
    // cast rounds to the nearest whole point for coordinates that are not negative, so 95.9997 is
    // written as 96.
    void record(const char* what, const std::vector<Touch*>& touches) {
        std::string line = what;
        for (Touch* t : touches) {
            line += " " + std::to_string(t->getID()) + "@" + std::to_string(static_cast<int>(t->getLocation().x + 0.5f)) +
                    "," + std::to_string(static_cast<int>(t->getLocation().y + 0.5f));
        }
        touchEvents.push_back(line);
    }

    // Window coordinates (half the frame's pixels), y down.
    void mouse(Uint32 type, int x, int y) {
        SDL_Event e;
        // SDL_Event is a union, so it is cleared whole: fields not set below, such as the window
        // id and the timestamp, are then zero rather than stack contents.
        std::memset(&e, 0, sizeof e);
        e.type = type;
        // Motion and button events keep x and y in different members of the union, so the position
        // has to go into the one that matches the type.
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
            // Marks the left button as held during the motion, as SDL reports it for a drag.
            e.motion.state = SDL_BUTTON_LMASK;
        } else {
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
        }
        // SDL copies the event into its queue, so the local may go out of scope. Nothing reaches
        // the engine until pump() runs.
        SDL_PushEvent(&e);
    }
    // Only the key symbol is filled in; the repeat count and the modifiers stay zero, so the event
    // reads as a first, plain press.
    void key(SDL_Keycode code, bool down) {
        SDL_Event e;
        std::memset(&e, 0, sizeof e);
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.sym = code;
        SDL_PushEvent(&e);
    }
    void text(const char* utf8) {
        SDL_Event e;
        std::memset(&e, 0, sizeof e);
        e.type = SDL_TEXTINPUT;
        // Copying at most one byte less than the buffer holds keeps the last zero of the cleared
        // event, so the text stays terminated. Longer text is cut by bytes, possibly inside a
        // UTF-8 character, so keep the strings short.
        std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
        SDL_PushEvent(&e);
    }
    // Queues just the notification: the real window is not minimised or restored by it, so no
    // window manager is needed.
    void windowEvent(Uint8 what) {
        SDL_Event e;
        std::memset(&e, 0, sizeof e);
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        SDL_PushEvent(&e);
    }
    // Handles what the test has queued; pushing several events before one pump tests them as a
    // single batch. The ASSERT returns from this helper alone, so after a failure the calling test
    // still runs on.
    void pump() { ASSERT_TRUE(window->pollEvents(&app)); }

    RecordingApplication app;
    std::unique_ptr<TestEngine> engine;
    std::unique_ptr<host::SdlWindow> window;
    Scene* scene = nullptr;
    // Both lists grow over a whole test and are not emptied by pump(), so expectations name
    // everything since the start of the test.
    std::vector<std::string> touchEvents;
    std::vector<std::string> keyEvents;
};

// The y axis turns over on the way: frame pixel 240 from the top is 240 × 512 / 960 = 128 points
// down, and 512 - 128 = 384 up. The drag ends at the window's middle, which is the design centre
// (192, 256).
TEST_F(SdlWindowTest, MouseIsOneTouchInDesignPoints) {
    // Window (90, 120) = frame pixel (180, 240) = design point (96, 384).
    mouse(SDL_MOUSEBUTTONDOWN, 90, 120);
    mouse(SDL_MOUSEMOTION, 180, 240);
    mouse(SDL_MOUSEBUTTONUP, 180, 240);
    pump();
    EXPECT_EQ(touchEvents, (std::vector<std::string>{"began 0@96,384", "moved 0@192,256", "ended 0@192,256"}));
}

// The second touch mirrors the first through the design centre (192, 256): for (96, 384) it is
// (384 - 96, 512 - 384) = (288, 128), and after the move to (48, 448) it is (336, 64).
TEST_F(SdlWindowTest, CtrlDragIsAPinchAboutTheWindowCentre) {
    // Ctrl counts while the button goes down; letting go of it later keeps the pinch.
    SDL_SetModState(KMOD_LCTRL);
    mouse(SDL_MOUSEBUTTONDOWN, 90, 120);
    // The modifier state is global to SDL and not part of the queued mouse event, so the press has
    // to be handled before the state is cleared below.
    pump();
    SDL_SetModState(KMOD_NONE);
    mouse(SDL_MOUSEMOTION, 45, 60);
    mouse(SDL_MOUSEBUTTONUP, 45, 60);
    pump();
    ASSERT_EQ(touchEvents.size(), 3u);
    EXPECT_EQ(touchEvents[0], "began 0@96,384 1@288,128");
    EXPECT_EQ(touchEvents[1], "moved 0@48,448 1@336,64");
    EXPECT_EQ(touchEvents[2], "ended 0@48,448 1@336,64");
}

TEST_F(SdlWindowTest, EscapeAndBackspaceAreTheBackKeyWithoutRepeats) {
    key(SDLK_ESCAPE, true);
    key(SDLK_ESCAPE, false);
    key(SDLK_BACKSPACE, true);
    key(SDLK_BACKSPACE, false);
    // Both keys above arrive as the same code, 6; this letter must add no entry to the list.
    key(SDLK_a, true);
    pump();
    EXPECT_EQ(keyEvents, (std::vector<std::string>{"pressed 6", "released 6", "pressed 6", "released 6"}));
}

TEST_F(SdlWindowTest, ClickedEditBoxTakesTypingUntilReturn) {
    RecordingDelegate delegate;
    ui::EditBox* box = ui::EditBox::create(Size(200.f, 40.f), nullptr);
    ASSERT_NE(box, nullptr);
    box->setDelegate(&delegate);
    box->setPosition(Vec2(192.f, 256.f));  // window (180, 240)
    scene->addChild(box);
    mouse(SDL_MOUSEBUTTONDOWN, 180, 240);
    mouse(SDL_MOUSEBUTTONUP, 180, 240);
    pump();
    EXPECT_TRUE(box->isEditing());
    text("hé");
    // The box has to remove the whole character "é", which is two bytes in UTF-8, to leave "h".
    // Taking off one byte would leave broken text and fail the "text h" entry below.
    key(SDLK_BACKSPACE, true);
    text("y");
    pump();
    EXPECT_EQ(box->getText(), std::string("hy"));
    EXPECT_TRUE(keyEvents.empty()) << "Backspace went to the box, not to the back key";
    key(SDLK_RETURN, true);
    pump();
    EXPECT_FALSE(box->isEditing());
    EXPECT_EQ(delegate.calls,
              (std::vector<std::string>{"began", "text hé", "text h", "text hy", "ended", "return"}));
    // The box is a child of the scene and outlives the local delegate, so the pointer is cleared
    // before the delegate is destroyed.
    box->setDelegate(nullptr);
}

TEST_F(SdlWindowTest, ClickElsewhereClosesTheKeyboard) {
    ui::EditBox* box = ui::EditBox::create(Size(200.f, 40.f), nullptr);
    box->setPosition(Vec2(192.f, 256.f));
    scene->addChild(box);
    mouse(SDL_MOUSEBUTTONDOWN, 180, 240);
    mouse(SDL_MOUSEBUTTONUP, 180, 240);
    pump();
    ASSERT_TRUE(box->isEditing());
    // Window (20, 20) is about (21, 491) in design points, well outside the box, which spans 92 to
    // 292 across and 236 to 276 up. The text after it is in the same batch, so the box must stop
    // taking input before the next frame.
    mouse(SDL_MOUSEBUTTONDOWN, 20, 20);
    mouse(SDL_MOUSEBUTTONUP, 20, 20);
    text("x");
    pump();
    EXPECT_FALSE(box->isEditing());
    EXPECT_EQ(box->getText(), std::string());
}

TEST_F(SdlWindowTest, KeysTypedRightAfterAClickOnAnotherBoxReachThatBox) {
    ui::EditBox* first = ui::EditBox::create(Size(200.f, 40.f), nullptr);
    ui::EditBox* second = ui::EditBox::create(Size(200.f, 40.f), nullptr);
    first->setPosition(Vec2(192.f, 384.f));   // window (180, 120)
    second->setPosition(Vec2(192.f, 128.f));  // window (180, 360)
    scene->addChild(first);
    scene->addChild(second);
    mouse(SDL_MOUSEBUTTONDOWN, 180, 120);
    mouse(SDL_MOUSEBUTTONUP, 180, 120);
    text("a");
    pump();
    ASSERT_TRUE(first->isEditing());
    // The click on the second box and the keys after it come in one batch, before one frame.
    mouse(SDL_MOUSEBUTTONDOWN, 180, 360);
    mouse(SDL_MOUSEBUTTONUP, 180, 360);
    // Each letter is an event of its own, so one lost or sent to the first box while the keyboard
    // changes hands shows up in the texts compared below.
    for (const char* c : {"w", "x", "y", "z"}) text(c);
    pump();
    EXPECT_EQ(first->getText(), std::string("a"));
    EXPECT_EQ(second->getText(), std::string("wxyz"));
    EXPECT_TRUE(second->isEditing());
    EXPECT_FALSE(first->isEditing());
    // The same again after a click elsewhere closed the keyboard.
    mouse(SDL_MOUSEBUTTONDOWN, 20, 20);
    mouse(SDL_MOUSEBUTTONUP, 20, 20);
    mouse(SDL_MOUSEBUTTONDOWN, 180, 120);
    mouse(SDL_MOUSEBUTTONUP, 180, 120);
    text("b");
    pump();
    // Opening the box again keeps its "a" and types after it.
    EXPECT_EQ(first->getText(), std::string("ab"));
}

TEST_F(SdlWindowTest, ABoxUnderAPopupThatTakesTouchesGetsNoKeyboard) {
    ui::EditBox* box = ui::EditBox::create(Size(200.f, 40.f), nullptr);
    box->setPosition(Vec2(192.f, 256.f));  // window (180, 240)
    scene->addChild(box);
    // A popup over it: a window-sized layer above the box that swallows every touch.
    Layer* popup = Layer::create();
    auto* swallow = EventListenerTouchOneByOne::create();
    // Returning false while the popup is hidden leaves the touch unclaimed, so it can go on to the
    // box. That lets the test take the popup away later by hiding it, without removing the
    // listener.
    swallow->onTouchBegan = [popup](Touch*, Event*) { return popup->isVisible(); };
    swallow->setSwallowTouches(true);
    scene->getEventDispatcher()->addEventListenerWithSceneGraphPriority(swallow, popup);
    scene->addChild(popup, 1);
    mouse(SDL_MOUSEBUTTONDOWN, 180, 240);
    mouse(SDL_MOUSEBUTTONUP, 180, 240);
    text("x");
    key(SDLK_BACKSPACE, true);
    key(SDLK_BACKSPACE, false);
    pump();
    EXPECT_FALSE(box->isEditing());
    EXPECT_EQ(box->getText(), std::string());
    EXPECT_EQ(keyEvents, (std::vector<std::string>{"pressed 6", "released 6"})) << "Backspace stays the back key";
    // Once the popup is gone the same click gives the box the keyboard.
    popup->setVisible(false);
    mouse(SDL_MOUSEBUTTONDOWN, 180, 240);
    mouse(SDL_MOUSEBUTTONUP, 180, 240);
    text("x");
    pump();
    EXPECT_TRUE(box->isEditing());
    EXPECT_EQ(box->getText(), std::string("x"));
}

// The left, right, top and bottom edges (pixels) of the red area of the frame just drawn.
struct RedArea {
    // Edges are inclusive and rows count from the top; -1 means that no red pixel was found.
    int left = -1, right = -1, top = -1, bottom = -1;
};
// Scans the whole frame for the bounding box of the red pixels. Without a GL backend, or when
// reading fails, it returns the -1 edges, which match none of the expected areas and so fail the
// test.
RedArea redAreaOfTheFrame() {
    RedArea area;
    auto* gl = dynamic_cast<GLES2RenderBackend*>(Director::getInstance()->getRenderer()->getBackend());
    std::vector<uint8_t> rgba;
    int w = 0;
    int h = 0;
    if (!gl || !gl->readFramePixels(rgba, w, h)) return area;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
            // Accepts strong red with little green and blue, and ignores alpha; black bars fail on
            // the first comparison.
            if (p[0] < 200 || p[1] > 60 || p[2] > 60) continue;
            if (area.left < 0 || x < area.left) area.left = x;
            if (x > area.right) area.right = x;
            if (area.top < 0 || y < area.top) area.top = y;
            if (y > area.bottom) area.bottom = y;
        }
    }
    return area;
}

TEST_F(SdlWindowTest, AResizedWindowKeepsTheFramesShapeAndTapsLandWhereThingsAreShown) {
    // A red design area, and a small button (4 points) at the design point (96, 128).
    auto* red = LayerColor::create(Color4B(255, 0, 0, 255));
    scene->addChild(red, -1);
    int taps = 0;
    auto* item = MenuItem::create([&taps](Ref*) { ++taps; });
    // Four design points come to between 3 and 6 window pixels at the sizes below, so a tap mapped
    // a few pixels off misses the button.
    item->setContentSize(Size(4.f, 4.f));
    item->setPosition(Vec2(96.f, 128.f));
    Menu* menu = Menu::create(item, nullptr);
    menu->setPosition(Vec2::ZERO);
    scene->addChild(menu);

    // The SDL handle comes from the GL context current on this thread, which has to be the one of
    // the window under test.
    SDL_Window* sdlWindow = SDL_GL_GetCurrentWindow();
    ASSERT_NE(sdlWindow, nullptr);
    struct Case {
        int width, height;
        // Where the design point (96, 128) is shown: the frame (720 × 960) fitted whole and
        // centred, at its own shape.
        int tapX, tapY;
        RedArea frame;
    };
    // The design point is frame pixel (180, 720) from the top left. Scaling it and adding the bar
    // gives the tap: at 540 × 480 that is 180 × 0.5 + 90 = 180 across and 720 × 0.5 = 360 down.
    // The right edge there is 90 + 360 - 1 = 449.
    const Case cases[] = {
        // Wider than the frame: bars left and right. 480 / 960 = 0.5: 360 wide, from x 90.
        {540, 480, 90 + 90, 360, {90, 449, 0, 479}},
        // 720 / 960 = 0.75: 540 wide, from x 180 (a maximised window on a wide screen).
        {900, 720, 180 + 135, 540, {180, 719, 0, 719}},
        // Taller than the frame: bars above and below. 300 / 720: 400 high, from y 100.
        {300, 600, 75, 100 + 300, {0, 299, 100, 499}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        SDL_SetWindowSize(sdlWindow, c.width, c.height);
        int w = 0;
        int h = 0;
        // An X server may apply a resize late, so the size is polled for up to 100 rounds of 20
        // ms, about two seconds, with events handled in each round.
        for (int i = 0; i < 100 && (w != c.width || h != c.height); ++i) {
            pump();
            SDL_GetWindowSize(sdlWindow, &w, &h);
            if (w != c.width || h != c.height) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ASSERT_EQ(w, c.width);
        ASSERT_EQ(h, c.height);
        pump();
        // The window's surface takes its new size at the next swap: the frame after it is read.
        Director::getInstance()->mainLoop(1.f / 60.f);
        window->present();
        Director::getInstance()->mainLoop(1.f / 60.f);
        // Read before the next present(), because the back buffer's contents are not defined after
        // a swap.
        const RedArea area = redAreaOfTheFrame();
        EXPECT_NEAR(area.left, c.frame.left, 1);
        EXPECT_NEAR(area.right, c.frame.right, 1);
        EXPECT_NEAR(area.top, c.frame.top, 1);
        EXPECT_NEAR(area.bottom, c.frame.bottom, 1);
        window->present();

        // Reset for each size, so that the check for exactly 1 sees neither an earlier size's tap
        // nor misses a button fired twice.
        taps = 0;
        mouse(SDL_MOUSEBUTTONDOWN, c.tapX, c.tapY);
        mouse(SDL_MOUSEBUTTONUP, c.tapX, c.tapY);
        pump();
        EXPECT_EQ(taps, 1) << "the tap on the button's place missed it";
    }
}

TEST_F(SdlWindowTest, MinimiseAndRestoreSendTheAppToTheBackgroundAndBack) {
    // Not pumped on its own: the press and the minimise event arrive in one batch, and the touch
    // must still begin before it is cancelled.
    mouse(SDL_MOUSEBUTTONDOWN, 90, 120);
    windowEvent(SDL_WINDOWEVENT_MINIMIZED);
    pump();
    EXPECT_TRUE(window->isMinimized());
    windowEvent(SDL_WINDOWEVENT_RESTORED);
    pump();
    EXPECT_FALSE(window->isMinimized());
    EXPECT_EQ(app.calls, (std::vector<std::string>{"background", "foreground"}));
    // The touch held while the window went away was cancelled, not left hanging.
    ASSERT_EQ(touchEvents.size(), 2u);
    // Searching backwards from position 0 can match at the start alone, so this tests the prefix
    // and leaves the coordinates open.
    EXPECT_EQ(touchEvents[1].rfind("cancelled 0", 0), 0u) << touchEvents[1];
}

TEST_F(SdlWindowTest, FrameLoopDrawsIntoTheWindowAndStopsAfterItsFrames) {
    const unsigned int before = Director::getInstance()->getTotalFrames();
    // Stays false throughout, so the limit of 3 frames is what ends the loop. The director's own
    // frame counter then shows that exactly three were run.
    std::atomic<bool> stop{false};
    window->runFrameLoop(&app, 3, stop);
    EXPECT_EQ(Director::getInstance()->getTotalFrames(), before + 3);
}

}  // namespace

#endif  // PENNIVO_WINDOW_TESTS
