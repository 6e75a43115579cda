/*
 * Checks that a UrlSprite fetches a picture over HTTP or HTTPS, caches it on disk and swaps it for
 * its placeholder. A local TestBackend serves scripted answers, while a temporary folder serves as
 * the writable path that holds the cache. Downloads run off the main thread and hold a reference
 * to their sprite, so the tests step frames until a callback count or a reference count shows that
 * the work is over. Answers must be registered before the sprite enters the scene, because that is
 * when loading begins. Sprites are retained by the fixture and released in TearDown after their
 * downloads have let go.
 */
#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TestBackend.h"
#include "TestCertificates.h"
#include "engine/io/FileUtils.h"
#include "engine/network/HttpClient.h"
#include "engine/render/Image.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/ClippingRectangleNode.h"
#include "engine/scene/Sprite.h"

#include "Helpers/MD5.h"
#include "Helpers/UrlSprite.h"
#include "WidgetTestSupport.h"

using engine::Size;
using engine::Sprite;
using testbackend::ScriptedAnswer;

namespace {

/// PNG bytes of a `width` × `height` picture of one colour.
std::string makePng(int width, int height, engine::Color4B color) {
    std::vector<unsigned char> pixels;
    // Four bytes per pixel in r, g, b, a order: a 40 × 40 picture gives 1600 pixels and 6400
    // bytes. The raw data carries no dimensions, so the width and height handed to the image must
    // match this loop.
    for (int i = 0; i < width * height; ++i) {
        pixels.insert(pixels.end(), {color.r, color.g, color.b, color.a});
    }
    engine::Image image;
    image.initWithRawData(pixels.data(), pixels.size(), width, height);
    std::vector<unsigned char> png;
    image.encodePNG(png, true);
    return std::string(png.begin(), png.end());
}

// The content type is image/png even when the body is text or empty, so the failure cases differ
// in status and body and never in the declared type.
ScriptedAnswer pictureAnswer(const std::string& bytes, int status = 200) {
    ScriptedAnswer answer;
    answer.status = status;
    answer.body = bytes;
    answer.contentType = "image/png";
    return answer;
}

std::string md5Hex(const std::string& text) {
    char* digest = MD5::md5(text.c_str());
    // The digest is a heap array owned by the caller, so it is copied into the string before it is
    // freed.
    std::string hex(digest);
    delete[] digest;
    return hex;
}

const engine::Color4B kRed(255, 0, 0, 255);
const engine::Color4B kBlue(0, 0, 255, 255);

// Shared setup for the sprite tests: a temporary cache folder, a placeholder picture, a plain HTTP
// backend and the list of sprites the test keeps alive. Members are destroyed in reverse order, so
// the backend goes away before the folder does.
class UrlSpriteTest : public widgettest::WidgetTest {
protected:
    // The base runs first because it creates the scene and sets the manual clock. The writable
    // path is set before a sprite exists, since the expected cache paths lie under it. A backend
    // that does not start is a fatal failure here, and googletest then skips the test body.
    void SetUp() override {
        WidgetTest::SetUp();
        engine::FileUtils::getInstance()->setWritablePath(writable.path());
        placeholderPath = writable.write("placeholder.png", makePng(8, 8, engine::Color4B(128, 128, 128, 255)));
        ASSERT_TRUE(backend.start());
    }

    // Runs while the backend and the folder still exist. At most two references, the parent's and
    // the test's, may remain before the test gives up its own; a sprite whose parent is already
    // gone has fewer, hence "at most" instead of the exact count used by waitForHandBack. The base
    // comes last because the wait still needs its frames.
    void TearDown() override {
        for (UrlSprite* sprite : held) {
            // A download still running holds the sprite; wait for it before the test ends.
            waitFor([sprite] { return sprite->getReferenceCount() <= 2; });
            // Pairs with the retain made when the sprite was put into the held list, in show or in
            // a test that builds its own cell.
            sprite->release();
        }
        WidgetTest::TearDown();
    }

    std::string url(const std::string& path) const { return backend.baseUrl() + path; }
    // The cache file is named by the MD5 of the whole address, host and port included, with no
    // extension. Tests use this path both to look for a file and to plant one before the sprite is
    // shown.
    std::string cachePathOf(const std::string& pictureUrl) const {
        return writable / ("DownloadedImages/" + md5Hex(pictureUrl));
    }

    /// A sprite in a 50 × 50 box, in the scene, held by the test; it counts its callbacks.
    UrlSprite* show(const std::string& pictureUrl) {
        UrlSprite* sprite = UrlSprite::create(pictureUrl, Size(50.f, 50.f), placeholderPath);
        EXPECT_NE(sprite, nullptr);
        sprite->retain();
        held.push_back(sprite);
        // Must be set before addChild: a cached picture is shown inside that call, and its
        // callback would otherwise be missed.
        sprite->setCallback([this](engine::Ref*) { ++callbacks; });
        scene->addChild(sprite);
        return sprite;
    }

    /// The sprite's picture (z-order 0 in its clipping node) or its placeholder (z-order 1).
    static Sprite* layer(UrlSprite* sprite, int z) {
        // Searches only the direct children of clipping nodes. A null result is meaningful to the
        // tests: it is how they see that no picture has been added yet.
        for (engine::Node* child : sprite->getChildren()) {
            auto* clip = dynamic_cast<engine::ClippingRectangleNode*>(child);
            if (!clip) continue;
            for (engine::Node* inner : clip->getChildren()) {
                if (inner->getLocalZOrder() == z) return dynamic_cast<Sprite*>(inner);
            }
        }
        return nullptr;
    }
    static Sprite* picture(UrlSprite* sprite) { return layer(sprite, 0); }
    static Sprite* placeholder(UrlSprite* sprite) { return layer(sprite, 1); }

    /// Waits until the download's hold on the sprite is handed back (the parent and the test
    /// remain), then runs a few frames so that a picked-up result would be shown.
    bool waitForHandBack(UrlSprite* sprite) {
        // The first frame lets go of the autorelease reference from create. Until then the count
        // is 3 even with no download running.
        frames.step();
        // The count must be exactly 2, so the sprite has to be in a parent and retained once by
        // the test. The result is stored before the extra frames run; it is false if the hold is
        // not given back within waitFor's five seconds.
        bool back = waitFor([sprite] { return sprite->getReferenceCount() == 2; });
        frames.step(3);
        return back;
    }

    testsupport::TempDir writable{"widgets"};
    std::string placeholderPath;
    testbackend::TestBackend backend;
    // Each entry stands for one retain that TearDown gives back, so a sprite must be added here
    // once per retain.
    std::vector<UrlSprite*> held;
    // One counter for all sprites of a test: after a first sprite has shown its picture, a second
    // one brings it to 2.
    int callbacks = 0;
};

TEST_F(UrlSpriteTest, FirstLoadDownloadsCachesAndCrossFades) {
    std::string png = makePng(40, 40, kRed);
    // The path is a pattern, so its dot is escaped to match only a literal dot.
    backend.on("GET", "/avatar\\.png", pictureAnswer(png));
    UrlSprite* sprite = show(url("/avatar.png"));
    EXPECT_EQ(sprite->getSavedPath(), cachePathOf(url("/avatar.png")));
    // Checked before a frame has run, so the download cannot have been shown yet.
    EXPECT_EQ(placeholder(sprite)->getOpacity(), 255);

    ASSERT_TRUE(waitFor([&] { return callbacks == 1; }));
    // Fatal on purpose: the next line indexes the first request.
    ASSERT_EQ(backend.requestCount(), 1u);
    EXPECT_EQ(backend.requests()[0].path, "/avatar.png");
    // The cache holds the served bytes unchanged, not a picture encoded again from the texture.
    EXPECT_EQ(testsupport::readFile(sprite->getSavedPath()), png);

    Sprite* shown = picture(sprite);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->getTexture()->getPixelFormat(), engine::Texture2D::PixelFormat::RGBA4444);
    // The texture keeps four bits per channel, so a red of 255 is stored as 15 and may read back a
    // little below 255. A threshold of 200 accepts that and still tells red from blue.
    EXPECT_GT(shown->getTexture()->getPixel(0, 0).r, 200);
    // Enough frame time for the cross-fade to end: the picture is then fully opaque and the
    // placeholder fully transparent.
    frames.advance(0.25f);
    EXPECT_EQ(shown->getOpacity(), 255);
    EXPECT_EQ(placeholder(sprite)->getOpacity(), 0);
    // The per-frame check must stop once the picture is shown, or finished sprites would keep
    // polling.
    EXPECT_FALSE(sprite->isScheduled(schedule_selector(UrlSprite::imageUpdate)));
}

TEST_F(UrlSpriteTest, SecondLoadReadsTheCacheAtOnceWithoutARequest) {
    backend.on("GET", "/avatar\\.png", pictureAnswer(makePng(40, 40, kRed)));
    show(url("/avatar.png"));
    // Waiting for the first callback ensures the file is in the cache before the second sprite
    // asks for the same address.
    ASSERT_TRUE(waitFor([&] { return callbacks == 1; }));

    UrlSprite* again = show(url("/avatar.png"));
    // Shown inside addChild: no thread, no fade, the placeholder hidden.
    EXPECT_EQ(callbacks, 2);
    EXPECT_EQ(again->getReferenceCount(), 3u);  // create's autorelease, the test, the parent
    ASSERT_NE(picture(again), nullptr);
    EXPECT_EQ(picture(again)->getOpacity(), 255);
    EXPECT_FALSE(placeholder(again)->isVisible());
    // Gives a request started by mistake ten frames to reach the backend before the count is read.
    frames.step(10);
    EXPECT_EQ(backend.requestCount(), 1u);
}

// One bad answer and the state it leaves behind. The name becomes part of the test's name, so it
// must be unique in the list and use only letters, digits and underscores.
struct FailureCase {
    const char* name;
    ScriptedAnswer answer;
    /// A body that reaches the decoder ends the per-frame check; the others leave it polling.
    bool decodeAttempted;
};

class UrlSpriteFailureTest : public UrlSpriteTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(UrlSpriteFailureTest, FailedDownloadCachesNothingAndKeepsThePlaceholder) {
    backend.on("GET", "/avatar\\.png", GetParam().answer);
    UrlSprite* sprite = show(url("/avatar.png"));
    ASSERT_TRUE(waitForHandBack(sprite));
    // Shows that the sprite failed on an answer, not because nothing was ever asked.
    EXPECT_GE(backend.requestCount(), 1u);

    EXPECT_FALSE(widgettest::fileExists(cachePathOf(url("/avatar.png"))));
    EXPECT_EQ(picture(sprite), nullptr);
    ASSERT_NE(placeholder(sprite), nullptr);
    EXPECT_TRUE(placeholder(sprite)->isVisible());
    EXPECT_EQ(placeholder(sprite)->getOpacity(), 255);
    EXPECT_EQ(callbacks, 0);
    // The two sides are opposites: for NotAPicture the decode was attempted, so the check must be
    // unscheduled; for EmptyBody it was not, so the check must still be scheduled.
    EXPECT_EQ(sprite->isScheduled(schedule_selector(UrlSprite::imageUpdate)), !GetParam().decodeAttempted);
}

ScriptedAnswer redirectTo(const std::string& location) {
    ScriptedAnswer answer;
    answer.status = 302;
    return answer.withHeader("Location", location);
}

std::string pngOf(engine::Color4B color) { return makePng(16, 16, color); }

// The 404 and 500 answers carry a valid PNG, so only the status can be what rejects them. The XML
// page is turned away before decoding while plain text gets as far as the decoder, which is why
// their flags differ. TooLarge is one byte over the limit, the smallest body that must be refused.
// The redirect leads to a file address, which must not be opened. The closing lambda uses the case
// name as the test's suffix.
INSTANTIATE_TEST_SUITE_P(
    Answers, UrlSpriteFailureTest,
    ::testing::Values(FailureCase{"NotFoundWithAPicture", pictureAnswer(pngOf(kRed), 404), false},
                      FailureCase{"ServerError", pictureAnswer(pngOf(kRed), 500), false},
                      FailureCase{"EmptyBody", pictureAnswer("", 200), false},
                      FailureCase{"NotAPicture", pictureAnswer("this is plain text and no picture at all", 200), true},
                      FailureCase{"XmlErrorPage", pictureAnswer("<?xml version=\"1.0\"?><Error>NoSuchKey</Error>", 200),
                                  false},
                      FailureCase{"TooLarge", pictureAnswer(std::string(UrlSprite::MAX_DOWNLOAD_BYTES + 1, 'x'), 200),
                                  false},
                      FailureCase{"RedirectToAFile", redirectTo("file:///etc/hostname"), false}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

TEST_F(UrlSpriteTest, RedirectToAnotherHttpAddressIsFollowed) {
    backend.on("GET", "/old\\.png", redirectTo(url("/new.png")));
    backend.on("GET", "/new\\.png", pictureAnswer(makePng(20, 20, kBlue)));
    UrlSprite* sprite = show(url("/old.png"));
    ASSERT_TRUE(waitFor([&] { return callbacks == 1; }));
    // One request for the old path and one for the new: the redirect really went through the
    // backend.
    EXPECT_EQ(backend.requestCount(), 2u);
    // The file is stored under the address the sprite was given, not the redirect target, so the
    // next load of the old address can find it.
    EXPECT_TRUE(widgettest::fileExists(cachePathOf(url("/old.png"))));
    EXPECT_GT(picture(sprite)->getTexture()->getPixel(0, 0).b, 200);
}

TEST_F(UrlSpriteTest, OnlyHttpAddressesAreFetched) {
    UrlSprite* sprite = show("file:///etc/hostname");
    // Read straight after show: autorelease, test and parent make 3, and a running download would
    // make it 4.
    EXPECT_EQ(sprite->getReferenceCount(), 3u);  // no download holds it
    frames.step(5);
    EXPECT_EQ(backend.requestCount(), 0u);
    EXPECT_EQ(picture(sprite), nullptr);
    EXPECT_EQ(placeholder(sprite)->getOpacity(), 255);
    EXPECT_FALSE(widgettest::fileExists(cachePathOf("file:///etc/hostname")));
}

TEST_F(UrlSpriteTest, EmptyUrlShowsThePlaceholderAndStartsNothing) {
    backend.on("GET", "/avatar\\.png", pictureAnswer(makePng(40, 40, kRed)));
    UrlSprite* sprite = show(url("/avatar.png"));
    ASSERT_TRUE(waitFor([&] { return callbacks == 1; }));
    // Lets the fade finish first, so the picture stands at 255 and the placeholder at 0. The
    // values checked after setUrl are then real changes and not leftovers.
    frames.advance(0.25f);

    sprite->setUrl("");
    // The picture node stays in the clipping node and is only made transparent, so the lookup
    // still finds it.
    EXPECT_EQ(picture(sprite)->getOpacity(), 0);
    EXPECT_TRUE(placeholder(sprite)->isVisible());
    EXPECT_EQ(placeholder(sprite)->getOpacity(), 255);
    frames.step(5);
    EXPECT_EQ(backend.requestCount(), 1u);
    // Only the parent and the test hold the sprite, so no download was started for the empty
    // address.
    EXPECT_EQ(sprite->getReferenceCount(), 2u);
}

TEST_F(UrlSpriteTest, ResultForAnAddressNoLongerShownIsDropped) {
    // The old player's picture arrives first, while the sprite waits for the new one.
    backend.on("GET", "/old\\.png", pictureAnswer(makePng(20, 20, kRed)).withDelay(std::chrono::milliseconds(20)));
    backend.on("GET", "/new\\.png", pictureAnswer(makePng(20, 20, kBlue)).withDelay(std::chrono::milliseconds(400)));
    UrlSprite* sprite = show(url("/old.png"));
    // Changes the address before a frame has run, while the first download is still on its way.
    // Its answer is ready after 20 ms and the new one after 400 ms, so the outdated result turns
    // up first.
    sprite->setUrl(url("/new.png"));
    ASSERT_TRUE(waitFor([&] { return callbacks == 1; }));
    // Waits for both downloads to let go, so a late callback from the dropped one would be counted
    // below.
    ASSERT_TRUE(waitForHandBack(sprite));

    EXPECT_EQ(callbacks, 1);
    EXPECT_GT(picture(sprite)->getTexture()->getPixel(0, 0).b, 200);
    // Blue has no red at all, so even a trace of the old picture would show here.
    EXPECT_EQ(picture(sprite)->getTexture()->getPixel(0, 0).r, 0);
    // A dropped result is not written to the cache either.
    EXPECT_FALSE(widgettest::fileExists(cachePathOf(url("/old.png"))));
    EXPECT_TRUE(widgettest::fileExists(cachePathOf(url("/new.png"))));
}

TEST_F(UrlSpriteTest, SpriteOfARecycledCellShowsItsPictureWhenTheCellComesBack) {
    // A list recycles a cell by removing it with cleanup, which drops the sprite's per-frame
    // check while its download runs; the cell then comes back without a new address.
    backend.on("GET", "/avatar\\.png", pictureAnswer(makePng(20, 20, kBlue)).withDelay(std::chrono::milliseconds(100)).always());
    engine::Node* cell = engine::Node::create();
    // The test keeps its own reference because removing the cell from the scene would otherwise
    // leave nothing to hold it between the two addChild calls.
    cell->retain();
    // Built by hand instead of through show, which would add the sprite directly to the scene and
    // not to the cell.
    UrlSprite* sprite = UrlSprite::create(url("/avatar.png"), Size(50.f, 50.f), placeholderPath);
    ASSERT_NE(sprite, nullptr);
    sprite->retain();
    held.push_back(sprite);
    sprite->setCallback([this](engine::Ref*) { ++callbacks; });
    cell->addChild(sprite);
    scene->addChild(cell);
    cell->removeFromParentAndCleanup(true);
    EXPECT_FALSE(sprite->isScheduled(schedule_selector(UrlSprite::imageUpdate)));

    scene->addChild(cell);
    // Entering the scene again must restart the check; without it the finished download would
    // never be picked up, as no new address is set.
    EXPECT_TRUE(sprite->isScheduled(schedule_selector(UrlSprite::imageUpdate)));
    ASSERT_TRUE(waitFor([&] { return callbacks == 1; }));
    ASSERT_NE(picture(sprite), nullptr);
    EXPECT_GT(picture(sprite)->getTexture()->getPixel(0, 0).b, 200);
    EXPECT_TRUE(widgettest::fileExists(cachePathOf(url("/avatar.png"))));
    // The cell is taken out and released here, so it no longer keeps the sprite alive when
    // TearDown waits and releases.
    cell->removeFromParent();
    cell->release();
}

TEST_F(UrlSpriteTest, RecycledCellGivenANewAddressBeforeItComesBackDownloadsItOnce) {
    backend.on("GET", "/old\\.png", pictureAnswer(makePng(20, 20, kRed)));
    // Answers any number of requests, so a second download would succeed and be counted below.
    backend.on("GET", "/new\\.png", pictureAnswer(makePng(20, 20, kBlue)).always());
    engine::Node* cell = engine::Node::create();
    cell->retain();
    UrlSprite* sprite = UrlSprite::create(url("/old.png"), Size(50.f, 50.f), placeholderPath);
    ASSERT_NE(sprite, nullptr);
    sprite->retain();
    held.push_back(sprite);
    sprite->setCallback([this](engine::Ref*) { ++callbacks; });
    cell->addChild(sprite);
    scene->addChild(cell);
    ASSERT_TRUE(waitFor([&] { return callbacks == 1; }));

    // The list takes the cell out, the data source gives it the next player, then it shows.
    cell->removeFromParentAndCleanup(true);
    // Set while the cell is outside the scene. Both this call and the return to the scene could
    // start a download, and only one of them may.
    sprite->setUrl(url("/new.png"));
    scene->addChild(cell);
    ASSERT_TRUE(waitFor([&] { return callbacks == 2; }));
    ASSERT_TRUE(waitForHandBack(sprite));
    size_t newRequests = 0;
    // Each comparison adds 0 or 1. Counting by path leaves out the earlier request for the old
    // picture.
    for (const auto& request : backend.requests()) newRequests += request.path == "/new.png";
    EXPECT_EQ(newRequests, 1u);
    EXPECT_GT(picture(sprite)->getTexture()->getPixel(0, 0).b, 200);
    cell->removeFromParent();
    cell->release();
}

TEST_F(UrlSpriteTest, AddressSetFromTheSpritesOwnCallbackIsShown) {
    backend.on("GET", "/first\\.png", pictureAnswer(makePng(20, 20, kRed)));
    backend.on("GET", "/second\\.png", pictureAnswer(makePng(20, 20, kBlue)));
    UrlSprite* sprite = show(url("/first.png"));
    const std::string second = url("/second.png");
    // Replaces the counting callback from show. No frame has run since, so the first result cannot
    // have been delivered to the old one.
    sprite->setCallback([this, second](engine::Ref* ref) {
        ++callbacks;
        // Only the first call changes the address; otherwise the second picture's callback would
        // set it once more. The sprite must cope with setUrl while it is still reporting the
        // previous result.
        if (callbacks == 1) static_cast<UrlSprite*>(ref)->setUrl(second);
    });
    ASSERT_TRUE(waitFor([&] { return callbacks == 2; }));
    ASSERT_TRUE(waitForHandBack(sprite));
    EXPECT_EQ(sprite->getUrl(), second);
    EXPECT_GT(picture(sprite)->getTexture()->getPixel(0, 0).b, 200);
    EXPECT_EQ(backend.requestCount(), 2u);
}

TEST_F(UrlSpriteTest, PicturesFillTheBoxAndAreCroppedOnTheLongerSide) {
    std::string portraitUrl = url("/portrait.png");
    std::string landscapeUrl = url("/landscape.png");
    // Planting the files in the cache makes both pictures appear inside show, with no download to
    // wait for.
    writable.write("DownloadedImages/" + md5Hex(portraitUrl), makePng(20, 40, kRed));
    writable.write("DownloadedImages/" + md5Hex(landscapeUrl), makePng(40, 20, kRed));

    UrlSprite* portrait = show(portraitUrl);
    ASSERT_NE(picture(portrait), nullptr);
    // The larger of the two ratios wins. A 20 × 40 picture in a 50 × 50 box gives 50/20 = 2.5 and
    // 50/40 = 1.25; at 2.5 it measures 50 × 100 and loses 25 points at top and bottom.
    EXPECT_FLOAT_EQ(picture(portrait)->getScaleX(), 50.f / 20.f);  // fits the width
    EXPECT_EQ(picture(portrait)->getPosition(), engine::Vec2(25.f, 25.f));

    UrlSprite* landscape = show(landscapeUrl);
    ASSERT_NE(picture(landscape), nullptr);
    EXPECT_FLOAT_EQ(picture(landscape)->getScaleX(), 50.f / 20.f);  // fits the height

    // A new box refits the picture already shown. For 40 × 20 in 80 × 20 the ratios are 2 and 1,
    // so the scale is 2, the picture measures 80 × 40, and its centre moves to (40, 10).
    landscape->setSpriteSize(Size(80.f, 20.f));
    EXPECT_FLOAT_EQ(picture(landscape)->getScaleX(), 80.f / 40.f);
    EXPECT_EQ(picture(landscape)->getPosition(), engine::Vec2(40.f, 10.f));
    EXPECT_EQ(backend.requestCount(), 0u);
}

TEST_F(UrlSpriteTest, CachedFileThatDoesNotDecodeLeavesThePlaceholder) {
    writable.write("DownloadedImages/" + md5Hex(url("/broken.png")), "garbage");
    UrlSprite* sprite = show(url("/broken.png"));
    frames.step(5);
    EXPECT_EQ(picture(sprite), nullptr);
    EXPECT_EQ(placeholder(sprite)->getOpacity(), 255);
    // An existing cache file counts as a hit even when it cannot be decoded, so no request goes
    // out.
    EXPECT_EQ(backend.requestCount(), 0u);
    EXPECT_EQ(callbacks, 0);
}

TEST_F(UrlSpriteTest, PictureIsShownFromMemoryWhenTheCacheCannotBeWritten) {
    // A plain file under the folder's name prevents the folder, and so any cache file in it, from
    // being created.
    writable.write("DownloadedImages", "a file where the cache folder should be");
    ScriptedAnswer answer = pictureAnswer(makePng(20, 20, kBlue));
    answer.times = 0;  // every request
    backend.on("GET", "/avatar\\.png", answer);

    UrlSprite* first = show(url("/avatar.png"));
    ASSERT_TRUE(waitFor([&] { return callbacks == 1; }));
    EXPECT_NE(picture(first), nullptr);

    show(url("/avatar.png"));
    ASSERT_TRUE(waitFor([&] { return callbacks == 2; }));
    EXPECT_EQ(backend.requestCount(), 2u);  // nothing cached: downloaded again
}

/// Pictures over https trust the certificate authorities the game's HTTP client is given,
/// and verify the peer and the host name.
class UrlSpriteTlsTest : public UrlSpriteTest {
protected:
    void TearDown() override {
        // The HTTP client is a singleton that outlives the test, so the certificate path set by
        // serveOverTls must not carry over to later tests.
        engine::network::HttpClient::getInstance()->setCaBundlePath("");
        UrlSpriteTest::TearDown();
    }

    // Starts the HTTPS backend and makes the HTTP client trust its test authority. Call it before
    // show, because the sprite's address comes from the running backend and the download needs the
    // authority in place.
    void serveOverTls(const testbackend::TestCertificates& certificates) {
        ASSERT_TRUE(certificates.isValid()) << certificates.error();
        ASSERT_TRUE(tlsBackend.startTls(certificates));
        tlsBackend.on("GET", "/avatar\\.png", pictureAnswer(makePng(20, 20, kBlue)));
        engine::network::HttpClient::getInstance()->setCaBundlePath(certificates.caCertificatePath());
    }

    // A second server beside the plain HTTP one that the base fixture starts.
    testbackend::TestBackend tlsBackend;
};

TEST_F(UrlSpriteTlsTest, HttpsPictureFromAVerifiedServerIsShown) {
    testbackend::TestCertificates certificates({}, {"127.0.0.1"});
    serveOverTls(certificates);
    // Makes sure the address really uses https; over plain HTTP the test would pass without
    // checking a certificate.
    ASSERT_EQ(tlsBackend.baseUrl().rfind("https://", 0), 0u);
    UrlSprite* sprite = show(tlsBackend.baseUrl() + "/avatar.png");
    ASSERT_TRUE(waitFor([&] { return callbacks == 1; }));
    EXPECT_NE(picture(sprite), nullptr);
}

TEST_F(UrlSpriteTlsTest, CertificateForAnotherHostIsRefused) {
    // The authority is trusted just as in the test above and only the host name differs, so the
    // refusal can only come from the host check.
    testbackend::TestCertificates certificates({"wrong.example"}, {});
    serveOverTls(certificates);
    UrlSprite* sprite = show(tlsBackend.baseUrl() + "/avatar.png");
    ASSERT_TRUE(waitForHandBack(sprite));
    EXPECT_EQ(picture(sprite), nullptr);
    EXPECT_EQ(placeholder(sprite)->getOpacity(), 255);
    EXPECT_FALSE(widgettest::fileExists(sprite->getSavedPath()));
}

}  // namespace
