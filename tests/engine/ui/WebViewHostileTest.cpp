// The web view against pages made to hurt it, served over loopback to a real view drawn by
// the GL renderer: the frames keep coming while the page is worked on, the view ends drawn or
// with its message, the memory stays within what platform/README.md states, compressed
// answers are read, and nothing leaves https for clear text.
#include <zlib.h>

#include <algorithm>
#include <fstream>

#include "FrameTimer.h"
#include "HostilePages.h"
#include "TestCertificates.h"
#include "WebViewFixture.h"
#include "engine/ui/HtmlPage.h"
#include "engine/ui/PageWorker.h"

namespace {

using namespace webviewtest;
using engine::Rect;
using engine::ui::HtmlPage;
using engine::ui::PageWorker;
using engine::ui::WebView;
using Clock = std::chrono::steady_clock;

// What platform/README.md states a page may cost while it is built and shown.
constexpr long kPageMemoryCapBytes = 96l * 1024 * 1024;
// A frame of the loop, page work or not: the main thread's time in it.
constexpr double kFrameBudgetMs = 50.0;
// How long a page may take from the request to the picture or the message.
constexpr auto kSettleBound = std::chrono::seconds(20);
// The same for the largest pages within the budget, which a sanitized build on a loaded
// machine lays out several times slower than a release build (over the view's 5 s).
constexpr auto kLargePageBound = std::chrono::seconds(90);

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kMemoryIsOurs = false;  // the sanitizer's shadow (and quarantine) are in the figure
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kMemoryIsOurs = false;
#else
constexpr bool kMemoryIsOurs = true;
#endif
#else
constexpr bool kMemoryIsOurs = true;
#endif

// This process's resident memory ("VmRSS") or its peak ("VmHWM"), in bytes.
long residentBytes(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::strlen(field) + 1) * 1024;
    }
    return 0;
}
// Starts the peak over from the present figure; false where the kernel does not let us.
bool resetPeak() {
    std::ofstream refs("/proc/self/clear_refs");
    refs << "5";
    refs.flush();
    return refs.good();
}

std::string compressed(const std::string& text, int windowBits) {
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&stream, text.size()) + 64, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}
std::string gzipped(const std::string& text) {
    return compressed(text, 16 + MAX_WBITS);
}

testbackend::ScriptedAnswer encoded(const std::string& body, const std::string& encoding) {
    return htmlPage(body).withHeader("Content-Encoding", encoding);
}

class HostileWebViewTest : public WebViewTest {
protected:
    struct Watched {
        bool settled = false;
        double longestFrameMs = 0.0;  // the main thread's CPU time in one frame
        long peakGrowth = 0;
        bool peakMeasured = false;
    };

    // Loads `url` and runs frames until the view has its picture or its message (or the
    // bound passes), timing every frame and following the memory's peak.
    Watched loadAndWatch(const std::string& url, std::chrono::seconds bound = kSettleBound) {
        Watched w;
        PageWorker::drain();
        w.peakMeasured = kMemoryIsOurs && resetPeak();
        const long before = residentBytes("VmRSS:");
        long peak = before;
        view->loadURL(url);
        const Clock::time_point start = Clock::now();
        testsupport::FrameTimer frames;
        while (Clock::now() - start < bound) {
            frames.time([] { engine::Director::getInstance()->mainLoop(1.f / 60.f); });
            w.longestFrameMs = frames.longestMs();
            peak = std::max(peak, residentBytes("VmRSS:"));
            if (view->getLoadState() != WebView::LoadState::LOADING && !view->isWorking()) {
                w.settled = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        PageWorker::drain();
        if (w.peakMeasured) peak = std::max(peak, residentBytes("VmHWM:"));
        w.peakGrowth = peak - before;
        return w;
    }
};

TEST_F(HostileWebViewTest, EveryHostilePageEndsWithTheMessageWhileTheFramesKeepComing) {
    openView();
    if (IsSkipped() || HasFatalFailure()) return;
    const int pagesBefore = HtmlPage::instances();
    for (const hostile::Page& page : hostile::pages()) {
        SCOPED_TRACE(page.name);
        ASSERT_LE(page.html.size(), WebView::kMaxPageBytes);
        backend.clearScript();
        backend.on("GET", "/page", htmlPage(page.html));
        const Watched w = loadAndWatch(backend.baseUrl() + "/page");
        ASSERT_TRUE(w.settled) << "the view was still at work after the bound";
        EXPECT_EQ(view->getLoadState(), WebView::LoadState::FAILED);
        EXPECT_EQ(view->getMessage(), WebView::kTooComplexMessage);
        EXPECT_LT(w.longestFrameMs, kFrameBudgetMs);
        if (kMemoryIsOurs) {
            EXPECT_LT(w.peakGrowth, kPageMemoryCapBytes);
        }
        // The message is what the view shows, inside its rectangle.
        expectTextOnlyInsideTheView(renderScene(scene));
        EXPECT_EQ(HtmlPage::instances(), pagesBefore) << "the refused page left a document behind";
    }
}

TEST_F(HostileWebViewTest, ALargePageWithinTheBudgetIsDrawnWhileTheFramesKeepComing) {
    openView();
    if (IsSkipped() || HasFatalFailure()) return;
    struct Case {
        const char* name;
        std::string html;
    };
    const Case cases[] = {
        {"many paragraphs",
         "<html><head><title>Long</title></head><body>" +
             hostile::repeat("<p>Words of a <b>long</b> page, <i>one</i> paragraph after another.</p>", 1500) +
             "</body></html>"},
        {"nested just within",
         "<html><head><title>Long</title></head><body>" +
             hostile::nested("<span style=\"color:#111111\">", "</span>", 150, hostile::repeat("deep inside the page ", 100)) + "</body></html>"},
        {"nearly as many elements as a page may have",
         "<html><head><title>Long</title></head><body><p>" + hostile::repeat("words at the top ", 100) + "</p>" +
             hostile::repeat("<br>", 48000) + "</body></html>"},
        {"tables within",
         "<html><head><title>Long</title></head><body>" +
             hostile::nested("<table><tr><td>", "</td><td>cell</td></tr></table>", 5,
                             hostile::repeat("<p>inside the tables</p>", 50)) +
             "</body></html>"},
    };
    // What is checked here is the budget of size, not of time (that has a test of its own).
    view->setTimeBudget(static_cast<int>(std::chrono::milliseconds(kLargePageBound).count()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend.clearScript();
        backend.on("GET", "/long", htmlPage(c.html));
        const Watched w = loadAndWatch(backend.baseUrl() + "/long", kLargePageBound);
        ASSERT_TRUE(w.settled);
        ASSERT_EQ(view->getLoadState(), WebView::LoadState::LOADED) << view->getMessage();
        EXPECT_EQ(view->getPageTitle(), "Long");
        EXPECT_LT(w.longestFrameMs, kFrameBudgetMs);
        if (kMemoryIsOurs) {
            EXPECT_LT(w.peakGrowth, kPageMemoryCapBytes);
        }
        expectTextOnlyInsideTheView(renderScene(scene));
    }
}

TEST_F(HostileWebViewTest, AnAbandonedOrReplacedPageLeavesNothingBehind) {
    openView();
    if (IsSkipped() || HasFatalFailure()) return;
    const int pagesBefore = HtmlPage::instances();
    const std::string big = "<html><body>" + hostile::repeat("<p>word <b>bold</b> word</p>", 6000) + "</body></html>";
    backend.on("GET", "/big", htmlPage(big).always());
    backend.on("GET", "/terms", htmlPage(kFirstPage).always());

    // Over its time: the view gives the page up, and its work is dropped on the worker.
    view->setTimeBudget(1);
    ASSERT_TRUE(loadAndWatch(backend.baseUrl() + "/big").settled);
    EXPECT_EQ(view->getMessage(), WebView::kTooComplexMessage);
    EXPECT_EQ(HtmlPage::instances(), pagesBefore);

    // Replaced while the worker builds it: only the page that replaced it is kept.
    view->setTimeBudget(WebView::kPageTimeBudgetMs);
    view->loadURL(backend.baseUrl() + "/big");
    ASSERT_TRUE(runUntil([this] { return view->isWorking(); }));
    view->loadURL(backend.baseUrl() + "/terms");
    ASSERT_TRUE(runUntil([this] { return view->getLoadState() == WebView::LoadState::LOADED && !view->isWorking(); }));
    EXPECT_EQ(view->getPageTitle(), "Terms");
    settle(10);
    PageWorker::drain();
    EXPECT_EQ(HtmlPage::instances(), pagesBefore + 1);

    // A view that goes takes its page with it.
    view->removeFromParent();
    view = nullptr;
    PageWorker::drain();
    EXPECT_EQ(HtmlPage::instances(), pagesBefore - 1) << "only the view's own notice page was left";
}

TEST_F(HostileWebViewTest, ACompressedAnswerIsDecodedUnderTheSameCap) {
    openView();
    if (IsSkipped() || HasFatalFailure()) return;
    const std::string bomb = "<html><body><p>" + std::string(WebView::kMaxPageBytes + 1, 'a') + "</p></body></html>";
    struct Case {
        const char* name;
        testbackend::ScriptedAnswer answer;
        WebView::LoadState state;
        const char* message;
    };
    std::string corrupt = gzipped(kFirstPage);
    corrupt[corrupt.size() / 2] ^= 0x55;
    const Case cases[] = {
        {"gzip", encoded(gzipped(kFirstPage), "gzip"), WebView::LoadState::LOADED, ""},
        {"deflate", encoded(compressed(kFirstPage, MAX_WBITS), "deflate"), WebView::LoadState::LOADED, ""},
        {"bare deflate", encoded(compressed(kFirstPage, -MAX_WBITS), "deflate"), WebView::LoadState::LOADED, ""},
        {"identity", encoded(kFirstPage, "identity"), WebView::LoadState::LOADED, ""},
        {"decodes past the cap", encoded(gzipped(bomb), "gzip"), WebView::LoadState::FAILED,
         "This page is too large to show."},
        {"corrupt", encoded(corrupt, "gzip"), WebView::LoadState::FAILED, "This page could not be shown."},
        {"an encoding the view does not read", encoded(gzipped(kFirstPage), "br"), WebView::LoadState::FAILED,
         "This page could not be shown."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend.clearScript();
        backend.clearRequests();
        backend.on("GET", "/terms", c.answer);
        const Watched w = loadAndWatch(backend.baseUrl() + "/terms");
        ASSERT_TRUE(w.settled);
        EXPECT_EQ(view->getLoadState(), c.state) << view->getMessage();
        EXPECT_EQ(view->getMessage(), c.message);
        if (c.state == WebView::LoadState::LOADED) {
            EXPECT_EQ(view->getPageTitle(), "Terms");
            const gltest::Frame frame = renderScene(scene);
            expectTextOnlyInsideTheView(frame);
            EXPECT_FALSE(gltest::boundsOf(frame, isLinkBlue).equals(Rect::ZERO)) << "the page itself is drawn";
        }
        const auto requests = backend.requests();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].header("Accept-Encoding"), "identity");
    }
}

TEST_F(HostileWebViewTest, NothingLeavesHttpsForClearText) {
    openView();
    if (IsSkipped() || HasFatalFailure()) return;
    testbackend::TestCertificates certificates({}, {"127.0.0.1"});
    ASSERT_TRUE(certificates.isValid()) << certificates.error();
    testbackend::TestBackend secure;
    ASSERT_TRUE(secure.startTls(certificates));
    engine::network::HttpClient::getInstance()->setCaBundlePath(certificates.caCertificatePath());
    const std::string clear = backend.baseUrl();  // the fixture's plain server
    backend.on("GET", "/.*", htmlPage(kSecondPage).always());
    const std::string linkPage = "<html><head><title>Secure</title></head><body><p><a href=\"" + clear +
                                 "/second\">A page in clear text</a></p></body></html>";
    secure.on("GET", "/down", htmlPage("", 302).withHeader("Location", clear + "/terms"));
    secure.on("GET", "/across", htmlPage("", 302).withHeader("Location", "/links"));
    secure.on("GET", "/links", htmlPage(linkPage).always());

    // A redirect from https to http is not followed.
    view->loadURL(secure.baseUrl() + "/down");
    ASSERT_TRUE(waitForLoad());
    EXPECT_EQ(view->getLoadState(), WebView::LoadState::FAILED);
    EXPECT_EQ(view->getMessage(), WebView::kInsecureMessage);
    EXPECT_EQ(view->getPageTitle(), "");
    expectTextOnlyInsideTheView(renderScene(scene));

    // One from https to https is.
    view->loadURL(secure.baseUrl() + "/across");
    ASSERT_TRUE(runUntil([this] { return view->getLoadState() == WebView::LoadState::LOADED && !view->isWorking(); }))
        << view->getMessage();
    EXPECT_EQ(view->getPageTitle(), "Secure");

    // A tapped link from the https page to http shows the message instead.
    const gltest::Frame frame = renderScene(scene);
    const Rect link = gltest::boundsOf(frame, isLinkBlue);
    ASSERT_FALSE(link.equals(Rect::ZERO)) << "no link drawn";
    engine::InputInjector input;
    input.tap(engine::Vec2(link.getMidX(), frame.height - link.getMidY()));
    EXPECT_EQ(view->getLoadState(), WebView::LoadState::FAILED);
    EXPECT_EQ(view->getMessage(), WebView::kInsecureMessage);
    settle(20);
    EXPECT_TRUE(backend.requests().empty()) << "nothing was asked for in clear text";
    expectTextOnlyInsideTheView(renderScene(scene));
}

}  // namespace
