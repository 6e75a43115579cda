#pragma once

// The web view's test fixture: a view laid out as the game's web page screen lays it out,
// drawn by the GL renderer, with pages served by the loopback test back end.

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "GLTestSupport.h"
#include "TestBackend.h"
#include "engine/base/Log.h"
#include "engine/network/HttpClient.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/testing/InputInjector.h"
#include "engine/ui/WebView.h"

namespace webviewtest {

using engine::Color4B;
using engine::Rect;
using engine::Size;
using engine::Vec2;
using engine::ui::WebView;

inline const char* const kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

inline const char* const kFirstPage =
    "<!DOCTYPE html><html><head><title>Terms</title></head><body>"
    "<h1>Terms &amp; Conditions</h1>"
    "<p>These words are a paragraph of the terms page, long enough to wrap onto a second line.</p>"
    "<p><a href=\"/second\">Read the second page</a></p>"
    "</body></html>";

inline const char* const kSecondPage =
    "<html><head><title>Second</title></head><body><h2>Second page</h2><p>Back is the button above.</p>"
    "</body></html>";

// The behind-the-view colour: anything else outside the view's rectangle was drawn by it.
inline const Color4B kBackdrop(30, 110, 60, 255);

inline bool isInk(const Color4B& c) {
    return c.r < 140 && c.g < 140 && c.b < 140;
}
// The engine's link blue (#0645ad), give or take anti-aliasing.
inline bool isLinkBlue(const Color4B& c) {
    return c.r < 60 && c.g > 40 && c.g < 110 && c.b > 140;
}

// A port on loopback with nothing listening on it.
inline int deadPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    const int port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

inline testbackend::ScriptedAnswer htmlPage(const std::string& body, int status = 200) {
    testbackend::ScriptedAnswer answer;
    answer.status = status;
    answer.body = body;
    answer.contentType = "text/html; charset=utf-8";
    return answer;
}

// A web view laid out as the game's web page screen lays it out (0.9 W × 0.75 H, middle-bottom
// at (0.5 W, 0.05 H) of the 384 × 512 design), over a plain backdrop, drawn by the GL renderer.
class WebViewTest : public gltest::GLFixture {
protected:
    void SetUp() override { engine::Label::setDefaultFontPath(kDejaVuSans); }
    void TearDown() override {
        engine::network::HttpClient::destroyInstance();
        GLFixture::TearDown();
        engine::Label::setDefaultFontPath("");
    }

    void openView(const Size& frame = Size(720.f, 960.f)) {
        startEngine(frame, Size(384.f, 512.f), frame.height / 512.f);
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(backend.start());
        scene = engine::Scene::create();
        scene->addChild(engine::LayerColor::create(kBackdrop));
        view = WebView::create();
        view->setAnchorPoint(Vec2(0.5f, 0.f));
        view->setPosition(Vec2(0.5f * 384.f, 0.05f * 512.f));
        view->setContentSize(Size(0.9f * 384.f, 0.75f * 512.f));
        view->setScalesPageToFit(true);
        scene->addChild(view);
        renderScene(scene);
    }

    // Runs frames (with real time passing: the page comes over a socket) until `done`.
    bool runUntil(const std::function<bool()>& done) {
        for (int i = 0; i < 1000; ++i) {
            engine::Director::getInstance()->mainLoop(1.f / 60.f);
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    // A few frames with time passing, for answers that must not change anything.
    void settle(int frames = 40) {
        for (int i = 0; i < frames; ++i) {
            engine::Director::getInstance()->mainLoop(1.f / 60.f);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    bool waitForLoad() {
        return runUntil([this] { return view->getLoadState() != WebView::LoadState::LOADING; });
    }

    // The view's rectangle in frame pixels, y from the bottom.
    Rect viewRectInPixels() const {
        const float scale = _engine ? engine::Director::getInstance()->getOpenGLView()->getScaleX() : 1.f;
        const Rect box = view->getBoundingBox();
        return Rect(box.origin.x * scale, box.origin.y * scale, box.size.width * scale,
                    box.size.height * scale);
    }

    // Counts inked pixels inside the view's rectangle and anything but the backdrop outside it.
    void expectTextOnlyInsideTheView(const gltest::Frame& frame) {
        const Rect inside = viewRectInPixels();
        int ink = 0;
        int strayOutside = 0;
        for (int y = 0; y < frame.height; ++y)
            for (int x = 0; x < frame.width; ++x) {
                const Color4B c = frame.atFromBottom(x, y);
                const bool in = x >= inside.getMinX() + 1 && x < inside.getMaxX() - 1 &&
                                y >= inside.getMinY() + 1 && y < inside.getMaxY() - 1;
                const bool out = x < inside.getMinX() - 1 || x >= inside.getMaxX() + 1 ||
                                 y < inside.getMinY() - 1 || y >= inside.getMaxY() + 1;
                if (in && isInk(c)) ++ink;
                if (out && !gltest::near(c, kBackdrop)) ++strayOutside;
            }
        EXPECT_GT(ink, 200) << "text drawn inside the view";
        EXPECT_EQ(strayOutside, 0) << "nothing drawn outside the view";
    }

    // The inked pixels' bounding box (frame pixels, y from the bottom).
    Rect inkBounds(const gltest::Frame& frame) const {
        return gltest::boundsOf(frame,
                                [](const Color4B& c) { return isInk(c) && !gltest::near(c, kBackdrop); });
    }

    testbackend::TestBackend backend;
    engine::Scene* scene = nullptr;
    WebView* view = nullptr;
};

}  // namespace webviewtest
