// The web view: pages served over loopback, drawn inside the view's rectangle, links,
// scrolling, redirects and the messages for pages that cannot be shown.
#include "WebViewFixture.h"


namespace {

using namespace webviewtest;
using engine::Color4B;
using engine::Rect;
using engine::Size;
using engine::Vec2;
using engine::ui::WebView;

// Takes one load through its states, then checks the result twice: through the view's getters and
// through the pixels of a rendered frame.
TEST_F(WebViewTest, ThePageIsDrawnInsideTheViewAndNowhereElse) {
    openView();
    // A skip or fatal failure inside openView() returns only from that helper, so the test has to
    // look for it and leave by itself; going on would use a view that may not have been set up.
    if (IsSkipped() || HasFatalFailure()) return;
    backend.on("GET", "/terms", htmlPage(kFirstPage));
    view->loadURL(backend.baseUrl() + "/terms");
    // Read before any frame is run: loadURL() itself moves the view to LOADING.
    EXPECT_EQ(view->getLoadState(), WebView::LoadState::LOADING);
    ASSERT_TRUE(waitForLoad());
    ASSERT_EQ(view->getLoadState(), WebView::LoadState::LOADED) << view->getMessage();
    EXPECT_EQ(view->getPageTitle(), "Terms");
    EXPECT_EQ(view->getPageURL(), backend.baseUrl() + "/terms");

    const gltest::Frame frame = renderScene(scene);
    expectTextOnlyInsideTheView(frame);
    // The page's white fills the view; the heading starts near its top-left corner.
    const Rect inside = viewRectInPixels();
    // The sample lies 3 pixels in from the right and bottom edges, so rounding of the rectangle at
    // its border does not decide the result.
    EXPECT_TRUE(gltest::near(
        frame.atFromBottom(static_cast<int>(inside.getMaxX()) - 3, static_cast<int>(inside.getMinY()) + 3),
        Color4B(255, 255, 255, 255)));
    const Rect ink = inkBounds(frame);
    // These rectangles count y upwards, so the top of the ink is its getMaxY(). The limit is 40 *
    // 1.875 = 75 pixels below the view's upper edge.
    EXPECT_LT(inside.getMaxY() - ink.getMaxY(), 40.f * 1.875f) << "the heading is at the top";
    EXPECT_LT(ink.getMinX() - inside.getMinX(), 20.f * 1.875f) << "text starts at the page's left margin";
    // With y upwards, this says that even the lowest ink lies above the view's middle.
    EXPECT_GT(ink.getMinY(), inside.getMinY() + inside.size.height / 2.f)
        << "a short page leaves the bottom blank";
    // The link is drawn in link blue.
    EXPECT_FALSE(gltest::boundsOf(frame, isLinkBlue).equals(Rect::ZERO));

    const auto requests = backend.requests();
    // Fatal, because the next line indexes the first request. The exact count also shows that the
    // page was fetched once.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
}

// Finds the link by its colour in a rendered frame and taps there, so the test needs no knowledge
// of the page's layout.
TEST_F(WebViewTest, ATappedLinkLoadsInTheSameView) {
    openView();
    if (IsSkipped() || HasFatalFailure()) return;
    backend.on("GET", "/terms", htmlPage(kFirstPage));
    backend.on("GET", "/second", htmlPage(kSecondPage));
    view->loadURL(backend.baseUrl() + "/terms");
    ASSERT_TRUE(waitForLoad());
    const gltest::Frame frame = renderScene(scene);
    const Rect link = gltest::boundsOf(frame, isLinkBlue);
    ASSERT_FALSE(link.equals(Rect::ZERO)) << "no link drawn";

    // A tap on plain text follows nothing.
    engine::InputInjector input;
    const Rect inside = viewRectInPixels();
    // The point is 10 pixels in from the view's bottom right corner. The rectangle has y up and
    // touches have y down, hence the subtraction from the frame's height.
    input.tap(Vec2(inside.getMaxX() - 10.f, frame.height - (inside.getMinY() + 10.f)));
    settle();
    EXPECT_EQ(view->getLoadedURLs().size(), 1u);

    // The link's middle, in frame pixels with y down as the host reports touches.
    input.tap(Vec2(link.getMidX(), frame.height - link.getMidY()));
    // Checked ahead of waitForLoad(): the requested address has already changed when tap()
    // returns.
    EXPECT_EQ(view->getURL(), backend.baseUrl() + "/second");
    ASSERT_TRUE(waitForLoad());
    ASSERT_EQ(view->getLoadState(), WebView::LoadState::LOADED) << view->getMessage();
    EXPECT_EQ(view->getPageTitle(), "Second");
    EXPECT_EQ(view->getLoadedURLs(),
              (std::vector<std::string>{backend.baseUrl() + "/terms", backend.baseUrl() + "/second"}));
    const auto requests = backend.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].target, "/second");
    // The second page has no link: nothing blue is left.
    const gltest::Frame second = renderScene(scene);
    EXPECT_TRUE(gltest::boundsOf(second, isLinkBlue).equals(Rect::ZERO));
    expectTextOnlyInsideTheView(second);
}

// Sends every failing address through the same view, so each case also has to replace the message
// left by the one before it.
TEST_F(WebViewTest, APageThatCannotBeShownShowsAMessageInTheView) {
    openView();
    if (IsSkipped() || HasFatalFailure()) return;
    backend.on("GET", "/missing", htmlPage("<h1>Not here</h1>", 404));
    // The lambda is called on the spot; it builds an answer whose content type is not HTML.
    backend.on("GET", "/picture", [] {
        testbackend::ScriptedAnswer a;
        a.body = "\x89PNG\r\n\x1a\n";
        a.contentType = "image/png";
        return a;
    }());
    // The tags add 7 bytes to the text, so the body is kMaxPageBytes + 17 bytes long.
    backend.on("GET", "/huge", htmlPage("<p>" + std::string(WebView::kMaxPageBytes + 10, 'a') + "</p>"));
    // The answer redirects to its own path, so it must stay available for repeated requests, hence
    // always().
    backend.on("GET", "/loop", htmlPage("", 302).withHeader("Location", "/loop").always());
    // The first address is an ordinary web address and only the redirect's target is not, so this
    // fails as a bad redirect. The same target given directly to loadURL() has its own case and
    // message below.
    backend.on("GET", "/elsewhere", htmlPage("", 302).withHeader("Location", "file:///etc/passwd"));
    struct Case {
        const char* name;
        std::string url;
        const char* message;
    };
    const Case cases[] = {
        {"404", backend.baseUrl() + "/missing", "The page could not be loaded (HTTP 404)."},
        {"dead port", "http://127.0.0.1:" + std::to_string(deadPort()) + "/terms",
         "The page could not be reached. Check the connection."},
        {"not HTML", backend.baseUrl() + "/picture", "This address is not a web page."},
        {"too large", backend.baseUrl() + "/huge", "This page is too large to show."},
        {"redirect loop", backend.baseUrl() + "/loop",
         "The page could not be loaded (too many or bad redirects)."},
        {"redirect off the web", backend.baseUrl() + "/elsewhere",
         "The page could not be loaded (too many or bad redirects)."},
        {"not a web address", "file:///etc/passwd", "This address cannot be shown here."},
    };
    for (const Case& c : cases) {
        // Names the case in every failure reported from this round of the loop.
        SCOPED_TRACE(c.name);
        view->loadURL(c.url);
        ASSERT_TRUE(waitForLoad());
        EXPECT_EQ(view->getLoadState(), WebView::LoadState::FAILED);
        EXPECT_EQ(view->getMessage(), c.message);
        // The message is drawn by the view too, so it has to keep to the rectangle just like a
        // page.
        expectTextOnlyInsideTheView(renderScene(scene));
    }
    // The loop was cut after the allowed redirects.
    int loops = 0;
    // The comparison adds 1 for a match and 0 otherwise; requests of the other cases are in the
    // same list.
    for (const auto& r : backend.requests()) loops += r.target == "/loop";
    // The first request is not a redirect, so it comes on top of the limit: a limit of 5 would
    // give 6 requests.
    EXPECT_EQ(loops, WebView::kMaxRedirects + 1);
}

// Starts two loads back to back, the first with a slow answer, and checks that the second one's
// page is still there after the first has had time to answer.
TEST_F(WebViewTest, RedirectsAreFollowedAndTheLastAnswerWins) {
    openView();
    if (IsSkipped() || HasFatalFailure()) return;
    backend.on("GET", "/old", htmlPage("", 301).withHeader("Location", "/terms"));
    backend.on("GET", "/terms", htmlPage(kFirstPage));
    // The delay is meant to bring this answer in after the quicker /old and /terms, when it could
    // overwrite the newer page.
    backend.on("GET", "/second", htmlPage(kSecondPage).withDelay(std::chrono::milliseconds(200)));
    // A load still running when another starts is dropped.
    view->loadURL(backend.baseUrl() + "/second");
    view->loadURL(backend.baseUrl() + "/old");
    ASSERT_TRUE(waitForLoad());
    ASSERT_EQ(view->getLoadState(), WebView::LoadState::LOADED) << view->getMessage();
    EXPECT_EQ(view->getPageURL(), backend.baseUrl() + "/terms");
    // getURL() keeps the address that was asked for, while getPageURL() gives the one reached
    // after redirects.
    EXPECT_EQ(view->getURL(), backend.baseUrl() + "/old");
    // The three requests are /second, /old and its target /terms. Reading the title straight after
    // the load could pass merely because the late answer had not arrived yet. The wait's result is
    // not asserted, only the title afterwards.
    runUntil([this] { return backend.requests().size() >= 3; });
    settle(80);
    EXPECT_EQ(view->getPageTitle(), "Terms");
}

TEST_F(WebViewTest, WhileThePageIsOnItsWayTheViewSaysSo) {
    openView();
    if (IsSkipped() || HasFatalFailure()) return;
    // The delay leaves time to render a frame before the answer comes.
    backend.on("GET", "/slow", htmlPage(kSecondPage).withDelay(std::chrono::milliseconds(400)));
    view->loadURL(backend.baseUrl() + "/slow");
    const gltest::Frame loading = renderScene(scene);
    // Checked after rendering: if the view is still LOADING now, the frame above was drawn during
    // the load.
    EXPECT_EQ(view->getLoadState(), WebView::LoadState::LOADING);
    // getMessage() carries the failure texts; a load in progress leaves it empty.
    EXPECT_EQ(view->getMessage(), "");
    expectTextOnlyInsideTheView(loading);
    ASSERT_TRUE(waitForLoad());
    EXPECT_EQ(view->getPageTitle(), "Second");
}

TEST_F(WebViewTest, ADragScrollsALongPage) {
    openView();
    if (IsSkipped() || HasFatalFailure()) return;
    // The page has 40 paragraphs, numbered 0 to 39, and its only link comes last, so link blue in
    // a frame means that the end of the page is in view.
    std::string longPage = "<html><body><h1>Top</h1>";
    for (int i = 0; i < 40; ++i)
        longPage += "<p>Paragraph number " + std::to_string(i) + " of a long page.</p>";
    longPage += "<p><a href=\"/end\">Last link</a></p></body></html>";
    backend.on("GET", "/long", htmlPage(longPage));
    view->loadURL(backend.baseUrl() + "/long");
    ASSERT_TRUE(waitForLoad());
    const gltest::Frame before = renderScene(scene);
    EXPECT_TRUE(gltest::boundsOf(before, isLinkBlue).equals(Rect::ZERO))
        << "the last link starts below the view";

    engine::InputInjector input;
    const Rect inside = viewRectInPixels();
    const float x = inside.getMidX();
    // Finger up by most of the view, a few times: the page moves up, its end comes into view.
    for (int i = 0; i < 12; ++i)
        input.drag(Vec2(x, before.height - (inside.getMinY() + 20.f)),
                   Vec2(x, before.height - (inside.getMaxY() - 20.f)));
    // Only the direction is checked, as the exact offset depends on how the text is laid out.
    EXPECT_GT(view->getScrollOffset(), 0.f);
    EXPECT_EQ(view->getLoadedURLs().size(), 1u) << "a drag is no tap";
    // The page is repainted on the worker: the new picture shows a frame or two later.
    ASSERT_TRUE(runUntil([this] { return !view->isWorking(); }));
    const gltest::Frame after = renderScene(scene);
    EXPECT_FALSE(gltest::boundsOf(after, isLinkBlue).equals(Rect::ZERO)) << "the end of the page is shown";
    expectTextOnlyInsideTheView(after);

    // Dragging down goes back to the top, and no further.
    for (int i = 0; i < 20; ++i)
        input.drag(Vec2(x, before.height - (inside.getMaxY() - 20.f)),
                   Vec2(x, before.height - (inside.getMinY() + 20.f)));
    // The 20 drags down are as long as the 12 drags up, so they go well past the top; an offset of
    // exactly zero shows that scrolling stops there.
    EXPECT_FLOAT_EQ(view->getScrollOffset(), 0.f);
}

// A view closed while its page is on the way: the late answer is dropped.
TEST(WebViewHeadlessTest, AnAnswerForAViewThatIsGoneIsDropped) {
    engine::TestEngine testEngine;
    testbackend::TestBackend backend;
    ASSERT_TRUE(backend.start());
    backend.on("GET", "/slow", htmlPage("<h1>Gone</h1>", 404).withDelay(std::chrono::milliseconds(100)));
    auto* scene = engine::Scene::create();
    engine::Director::getInstance()->runWithScene(scene);
    auto* view = WebView::create();
    view->setContentSize(Size(300.f, 200.f));
    scene->addChild(view);
    view->loadURL(backend.baseUrl() + "/slow");
    view->removeFromParent();  // the last reference: the view is destroyed
    // Makes sure the request reached the server although its view is gone; otherwise the loop
    // below might run without any answer on its way.
    ASSERT_TRUE(backend.waitForRequests(1, std::chrono::seconds(5)));
    engine::LogCapture log;
    // 60 rounds with 5 ms of sleep take at least 300 ms, well over the answer's delay of 100 ms.
    // The sleep matters because the server works in real time, not in the frame time passed to
    // mainLoop().
    for (int i = 0; i < 60; ++i) {
        engine::Director::getInstance()->mainLoop(1.f / 60.f);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_FALSE(log.contains("WebView:")) << log.text();
    // Done while the engine and the backend still exist; both are locals, destroyed when the test
    // returns.
    engine::network::HttpClient::destroyInstance();
}

// Headless, with the null renderer: a page wider than the view fits it only when asked to.
TEST(WebViewHeadlessTest, AWidePageIsScaledToTheViewOnlyWhenItShouldBe) {
    // This setting is static and outlives the test, so it is set back at the end, after the inner
    // block has destroyed the engine and the backend.
    engine::Label::setDefaultFontPath(kDejaVuSans);
    {
        engine::TestEngine testEngine;
        testbackend::TestBackend backend;
        ASSERT_TRUE(backend.start());
        backend.on(
            "GET", "/wide",
            htmlPage("<body style=\"margin:0\"><div style=\"width:1200px;text-align:right\">END</div></body>")
                .always());
        auto* scene = engine::Scene::create();
        engine::Director::getInstance()->runWithScene(scene);
        // Each round makes a new view and requests the page again, which is why the answer is
        // registered with always().
        for (bool fit : {false, true}) {
            SCOPED_TRACE(fit ? "scaled to fit" : "not scaled");
            auto* view = WebView::create();
            view->setContentSize(Size(300.f, 100.f));
            view->setScalesPageToFit(fit);
            scene->addChild(view);
            view->loadURL(backend.baseUrl() + "/wide");
            // Gives up after 1000 rounds, at least 5 seconds; a load still running then fails the
            // LOADED check below.
            for (int i = 0; i < 1000 && view->getLoadState() == WebView::LoadState::LOADING; ++i) {
                engine::Director::getInstance()->mainLoop(1.f / 60.f);
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            ASSERT_EQ(view->getLoadState(), WebView::LoadState::LOADED) << view->getMessage();
            engine::Texture2D* texture = view->getPageTexture();
            ASSERT_NE(texture, nullptr);
            int ink = 0;
            for (int y = 0; y < texture->getPixelsHigh(); ++y)
                for (int x = 0; x < texture->getPixelsWide(); ++x) ink += isInk(texture->getPixel(x, y));
            // The only text sits at the page's right end, 1200 CSS pixels out.
            if (fit) {
                // Fitting 1200 pixels into 300 scales the page to a quarter, so the text's right
                // end moves from 1200 to 300, just inside the view. At that size the text is
                // small, hence the low threshold.
                EXPECT_GT(ink, 10);
            } else {
                // Unscaled, the texture shows the first 300 of 1200 pixels and the text lies
                // beyond its right edge.
                EXPECT_EQ(ink, 0);
            }
            // Takes the view out of the scene, so the next round runs with its own view only.
            view->removeFromParent();
        }
        engine::network::HttpClient::destroyInstance();
    }
    engine::Label::setDefaultFontPath("");
}

// Headless, with the null renderer: the page is painted the same way, into the texture.
TEST(WebViewHeadlessTest, ThePageIsPaintedWithoutAGpu) {
    engine::Label::setDefaultFontPath(kDejaVuSans);
    {
        engine::TestEngine testEngine;
        testbackend::TestBackend backend;
        ASSERT_TRUE(backend.start());
        backend.on("GET", "/terms", htmlPage(kFirstPage));
        auto* scene = engine::Scene::create();
        auto* view = WebView::create();
        view->setContentSize(Size(300.f, 200.f));
        scene->addChild(view);
        engine::Director::getInstance()->runWithScene(scene);
        view->loadURL(backend.baseUrl() + "/terms");
        for (int i = 0; i < 1000 && view->getLoadState() == WebView::LoadState::LOADING; ++i) {
            engine::Director::getInstance()->mainLoop(1.f / 60.f);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_EQ(view->getLoadState(), WebView::LoadState::LOADED) << view->getMessage();
        engine::Texture2D* texture = view->getPageTexture();
        ASSERT_NE(texture, nullptr);
        // The content size matches the view's size in points; the loops below go by the pixel
        // size, which need not be the same number.
        EXPECT_FLOAT_EQ(texture->getContentSize().width, 300.f);
        EXPECT_FLOAT_EQ(texture->getContentSize().height, 200.f);
        int ink = 0;
        for (int y = 0; y < texture->getPixelsHigh(); ++y)
            for (int x = 0; x < texture->getPixelsWide(); ++x) ink += isInk(texture->getPixel(x, y));
        // Counts ink over the whole texture; a handful of stray dark pixels would not be enough to
        // pass.
        EXPECT_GT(ink, 200);
        engine::network::HttpClient::destroyInstance();
    }
    engine::Label::setDefaultFontPath("");
}

}  // namespace
