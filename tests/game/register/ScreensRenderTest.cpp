// The registration, country picker, password recovery and web page screens drawn through the
// GL renderer at the game's two frame sizes (720 × 960 with the "iphonehd" pictures, 1536 ×
// 2048 with the "ipadhd" ones): every text of the shown step lies inside the screen and no
// two texts cover each other. With PENNIVO_SCREENSHOT_DIR set, each frame is also written
// there as a PNG to be looked at.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "EngineState.h"
#include "Helpers/PopupLayer.h"
#include "Helpers/TableView/CustomTableView.h"
#include "RegisterTestSupport.h"
#include "Scenes/ForgotPasswordScene.h"
#include "Scenes/RegisterScene.h"
#include "Scenes/WebviewScene.h"
#include "engine/director/Director.h"
#include "engine/director/GLView.h"
#include "engine/io/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/render/gl/GLES2RenderBackend.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "engine/scene/MenuItemSprite.h"
#include "engine/testing/NodeFinder.h"
#include "host/offscreen/EglOffscreenContext.h"

namespace registertest {
namespace {

// Created on the first call and kept for the whole process, so the tests share one context. A null
// result is kept too: creation is not tried again, and callers must check the pointer before using
// it.
host::EglOffscreenContext* glContext() {
    static std::unique_ptr<host::EglOffscreenContext> context = host::EglOffscreenContext::create();
    return context.get();
}

// One run's screen. contentScale is frame pixels per design point against the design height of
// 512: 960 / 512 = 1.875 and 2048 / 512 = 4. Both widths come to 384 points that way (720 / 1.875,
// 1536 / 4), so the layout is the same size in both runs and only the pixel density and the
// picture folder differ.
struct FrameSize {
    const char* name;
    int width;
    int height;
    float contentScale;
    const char* resources;
};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// FrameSize; without it a failing case would print the struct as raw bytes.
void PrintTo(const FrameSize& c, std::ostream* os) { *os << c.name; }

// A node's own flag says nothing about its parents, so the whole chain is walked: a label marked
// visible inside a hidden step layer counts as not shown.
bool shownOnScreen(engine::Node* node) {
    for (engine::Node* n = node; n; n = n->getParent()) {
        if (!n->isVisible()) return false;
    }
    return true;
}

// A node counts as its own ancestor here, since the walk starts at the node itself.
bool isAncestor(engine::Node* ancestor, engine::Node* node) {
    for (engine::Node* n = node; n; n = n->getParent()) {
        if (n == ancestor) return true;
    }
    return false;
}

// The nearest list wins, starting from the node itself; null means the node is in no list and is
// not clipped by one.
CustomTableView* listAround(engine::Node* node) {
    for (engine::Node* n = node; n; n = n->getParent()) {
        if (auto* list = dynamic_cast<CustomTableView*>(n)) return list;
    }
    return nullptr;
}

// Builds the box from two opposite corners. The min and abs keep the size positive when a node is
// mirrored by a negative scale. The box is exact only for nodes turned by multiples of 90 degrees.
engine::Rect worldBox(engine::Node* node) {
    const engine::Size size = node->getContentSize();
    const engine::Vec2 a = node->convertToWorldSpace(engine::Vec2::ZERO);
    const engine::Vec2 b = node->convertToWorldSpace(engine::Vec2(size.width, size.height));
    return engine::Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
}

class ScreensRenderTest : public ScreenTest, public ::testing::WithParamInterface<FrameSize> {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        // A fatal failure in the base set-up returns only from that function, so it has to be
        // asked for here before going on.
        if (HasFatalFailure()) return;
        if (!glContext() || !glContext()->makeCurrent()) GTEST_SKIP() << "no EGL surfaceless context on this machine";
        const FrameSize& frame = GetParam();
        engine::GLView* view = testEngine.getView();
        view->setFrameSize(static_cast<float>(frame.width), static_cast<float>(frame.height));
        view->setDesignResolutionSize(384.f, 512.f, engine::ResolutionPolicy::FIXED_HEIGHT);
        engine::Director::getInstance()->setContentScaleFactor(frame.contentScale);
        engine::FileUtils::getInstance()->setSearchResolutionsOrder({frame.resources});
        // The caches are emptied after the scale and the search order are set, so that what is
        // loaded next is looked up with this frame's values and not kept from the run before.
        testsupport::clearEngineCaches();
        auto gl = engine::GLES2RenderBackend::create(frame.width, frame.height, true);
        ASSERT_NE(gl, nullptr);
        // The plain pointer is taken before the move, because gl is empty once the renderer has
        // been given the backend.
        backendGl = gl.get();
        engine::Director::getInstance()->getRenderer()->setBackend(std::move(gl));
    }
    // The base fixture is torn down while the GL backend is still installed, and the backend is
    // taken out last. This also runs after a skipped set-up.
    void TearDown() override {
        ScreenTest::TearDown();
        engine::Director::getInstance()->getRenderer()->setBackend(nullptr);
    }

    /// Draws a frame, writes it when asked to, and checks the texts under `content`.
    void look(const std::string& shot, engine::Node* content) {
        // Half a second is 30 frames, so the pixels read back below show the state after whatever
        // the test has just tapped. An ASSERT that fails in here leaves only this function; the
        // calling test goes on.
        frames.advance(0.5f);
        std::vector<uint8_t> rgba;
        int width = 0;
        int height = 0;
        ASSERT_TRUE(backendGl->readFramePixels(rgba, width, height));
        EXPECT_EQ(width, GetParam().width);
        if (const char* dir = std::getenv("PENNIVO_SCREENSHOT_DIR")) {
            engine::Image image;
            ASSERT_TRUE(image.initWithRawData(rgba.data(), rgba.size(), width, height));
            EXPECT_TRUE(image.saveToFile(std::string(dir) + "/" + shot + "-" + GetParam().name + ".png", false));
        }

        const engine::Size screenSize = engine::Director::getInstance()->getVisibleSize();
        // Half a point of slack on each side: with a visible width of 384, x may run from -0.5 to
        // 384.5, which lets rounding pass.
        const engine::Rect screenRect(-0.5f, -0.5f, screenSize.width + 1.f, screenSize.height + 1.f);
        std::vector<std::pair<engine::Label*, engine::Rect>> texts;
        for (engine::Node* node : engine::NodeFinder::findAll(content, [](engine::Node* n) {
                 return dynamic_cast<engine::Label*>(n) != nullptr;
             })) {
            auto* text = static_cast<engine::Label*>(node);
            if (text->getString().empty() || !shownOnScreen(text)) continue;
            const engine::Rect box = worldBox(text);
            // A list row cut by the list's edge is clipped there, not drawn off the screen.
            if (CustomTableView* list = listAround(text)) {
                const engine::Rect view = worldBox(list);
                // A row sticking out of its list at the top or bottom is left out of texts
                // altogether, so the overlap checks below skip it as well.
                if (box.getMinY() < view.getMinY() || box.getMaxY() > view.getMaxY()) continue;
            }
            // Two opposite corners inside an upright rectangle mean that the whole box is inside.
            EXPECT_TRUE(screenRect.containsPoint(box.origin) &&
                        screenRect.containsPoint(engine::Vec2(box.getMaxX(), box.getMaxY())))
                << shot << ": \"" << text->getString() << "\" leaves the screen";
            texts.emplace_back(text, box);
        }
        // No button covers a text that is not its own title.
        for (engine::Node* node : engine::NodeFinder::findAll(runningRoot(),
                                                              [](engine::Node* n) {
                                                                  return dynamic_cast<engine::MenuItemSprite*>(n) != nullptr;
                                                              })) {
            if (!shownOnScreen(node)) continue;
            const engine::Rect button = worldBox(node);
            for (const auto& text : texts) {
                if (isAncestor(node, text.first)) continue;
                const engine::Rect& a = text.second;
                // The overlap on an axis is the smaller far edge minus the larger near edge, and
                // is negative when the boxes are apart. Spans 10 to 60 and 40 to 100 give 60 - 40
                // = 20. Both axes must exceed one point, as neighbours in a row share their height
                // without covering each other.
                const float overlapW = std::min(a.getMaxX(), button.getMaxX()) - std::max(a.getMinX(), button.getMinX());
                const float overlapH = std::min(a.getMaxY(), button.getMaxY()) - std::max(a.getMinY(), button.getMinY());
                EXPECT_FALSE(overlapW > 1.f && overlapH > 1.f)
                    << shot << ": a button covers \"" << text.first->getString() << "\"";
            }
        }
        for (size_t i = 0; i < texts.size(); ++i)
            for (size_t j = i + 1; j < texts.size(); ++j) {
                // Starting j after i compares each pair once and never a text with itself.
                engine::Rect a = texts[i].second;
                engine::Rect b = texts[j].second;
                // Shadows and line heights may touch; real overlap is more than a point.
                const float overlapW = std::min(a.getMaxX(), b.getMaxX()) - std::max(a.getMinX(), b.getMinX());
                const float overlapH = std::min(a.getMaxY(), b.getMaxY()) - std::max(a.getMinY(), b.getMinY());
                EXPECT_FALSE(overlapW > 1.f && overlapH > 1.f)
                    << shot << ": \"" << texts[i].first->getString() << "\" covers \"" << texts[j].first->getString()
                    << "\"";
            }
    }

    // Not owned: the renderer holds the backend, so this is good only from the end of SetUp until
    // TearDown takes the backend out. It stays null when the set-up skips.
    engine::GLES2RenderBackend* backendGl = nullptr;
};

TEST_P(ScreensRenderTest, RegistrationStepsAndTheCountryPicker) {
    runScene(RegisterScene::createScene());
    auto* screen = dynamic_cast<RegisterScene*>(runningRoot());
    ASSERT_NE(screen, nullptr);
    type(RegisterScene::kUsernameFieldName, "a-name-much-too-long");
    type(RegisterScene::kPasswordFieldName, "secret99");
    tapNamed(RegisterScene::kUsernameButtonName);
    look("register-step1", screen->getStepLayer(1));

    // type replaces the field's text, so the 20-character name needs no clearing first.
    type(RegisterScene::kUsernameFieldName, "newbie");
    type(RegisterScene::kPasswordFieldName, "secret99");
    tapNamed(RegisterScene::kUsernameButtonName);
    ASSERT_EQ(screen->getStep(), 2);
    // getStep already reports 2 while the layer is still sliding in; these 24 frames let the slide
    // finish before the fields are used.
    frames.advance(0.4f);
    type(RegisterScene::kEmailFieldName, "not-an-address");
    tapNamed(RegisterScene::kNextButtonName);
    look("register-step2", screen->getStepLayer(2));

    tapNamed(RegisterScene::kCountryItemName);
    look("register-countries", screen->getCountryPopup());

    // Step 3 with its message line shown.
    backend.on("POST", kUsersPath, testbackend::ScriptedAnswer::json(
                                       200, testbackend::TestBackend::sessionBody("a", "r", kNewUserId)));
    auto* list = dynamic_cast<CustomTableView*>(
        engine::NodeFinder::findByName(screen->getCountryPopup(), RegisterScene::kCountryTableName));
    ASSERT_NE(list, nullptr);
    // Hands the touch straight to the screen's table handler instead of simulating a tap; index 2
    // is the third row, as rows count from zero.
    screen->tableCellTouched(list, list->cellAtIndex(2));
    look("register-step2-country", screen->getStepLayer(2));
    // The malformed address is replaced by an empty one, with which the account is created: step 3
    // is reached below. The POST answer must be scripted before this tap on Next.
    type(RegisterScene::kEmailFieldName, "");
    tapNamed(RegisterScene::kNextButtonName);
    // The answer travels through the real client and the loopback back end, so the step changes
    // some frames after the tap and has to be waited for.
    ASSERT_TRUE(pumpUntil([&] { return screen->getStep() == 3; }));
    frames.advance(0.4f);
    // The terms box has not been ticked, which is what brings up the message checked next.
    tapNamed(RegisterScene::kCompleteButtonName);
    EXPECT_TRUE(shows(RegisterScene::kStep3ErrorName, "Please accept the Terms & Conditions"));
    look("register-step3", screen->getStepLayer(3));

    tapNamed(RegisterScene::kTermsItemName);
    ASSERT_TRUE(pumpUntil([&] { return dynamic_cast<WebviewScene*>(runningRoot()) != nullptr; }));
    // The running scene is now the web page, so the content is the current root and no longer a
    // layer of screen.
    look("terms-page", runningRoot());
}

TEST_P(ScreensRenderTest, TheFacebookStepTwo) {
    // Both codes are 0 and the profile carries an id and a first name but no email. The script has
    // to be in place before the Facebook button is tapped.
    scriptFacebook(0, "fb-1", 0, "{\"id\": \"fb-1\", \"first_name\": \"Ada\"}");
    runScene(RegisterScene::createScene());
    auto* screen = dynamic_cast<RegisterScene*>(runningRoot());
    ASSERT_NE(screen, nullptr);
    tapNamed(RegisterScene::kFacebookButtonName);
    ASSERT_TRUE(pumpUntil([&] { return screen->getStep() == 2; }));
    // Next is tapped with no country chosen and no POST answer scripted, and step 2 is then drawn
    // as that tap leaves it.
    tapNamed(RegisterScene::kNextButtonName);
    look("register-step2-facebook", screen->getStepLayer(2));
}

TEST_P(ScreensRenderTest, PasswordRecovery) {
    runScene(ForgotPasswordScene::createScene());
    // The address stops after the @ sign, and the screen is drawn as it stands after Send.
    type(ForgotPasswordScene::kEmailFieldName, "bob@");
    tapNamed(ForgotPasswordScene::kSendButtonName);
    look("forgot-password", runningRoot());
}

// The last argument names the runs by frame, as in
// Frames/ScreensRenderTest.PasswordRecovery/720x960, in place of a bare index. googletest accepts
// only letters, digits and underscores there, and the names must differ.
INSTANTIATE_TEST_SUITE_P(Frames, ScreensRenderTest,
                         ::testing::Values(FrameSize{"720x960", 720, 960, 1.875f, "resources-iphonehd"},
                                           FrameSize{"1536x2048", 1536, 2048, 4.f, "resources-ipadhd"}),
                         [](const ::testing::TestParamInfo<FrameSize>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace registertest
