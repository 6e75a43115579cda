// The remote picture: a player's avatar downloaded from a URL. The input is what a server
// answers (a status and the bytes); a loopback server answers the download, which the remote
// picture sprite makes with libcurl on its worker thread, hands to the main thread, turns into a
// 16-bit texture, caches on disk and shows, aspect-filled into its box. A second sprite of the
// same URL then shows the cached picture.
//
// Invariants: nothing crashes; a picture is shown exactly when the server said 200 (at the end of
// any redirect) with bytes that decode as a picture and are not an error page; then the cache
// file holds exactly those bytes, the texture is RGBA4444 of the picture's size and the picture
// covers its box; otherwise nothing is cached and the placeholder stays; a cached picture shows
// at once, the same size.
//
//   input: a status byte (200, a redirect to 200, 404, 500), a box byte, then the answer's bytes.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <mutex>
#include <string>
#include <thread>

#include "FuzzSupport.h"
#include "Helpers/UrlSprite.h"
#include "TestBackend.h"
#include "engine/director/Director.h"
#include "engine/io/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

namespace {

using testbackend::RecordedRequest;
using testbackend::ScriptedAnswer;

const char* const kPlaceholder = "images/ui/img_avatar_default.png";

// What the server answers now.
std::mutex g_answerMutex;
int g_status = 200;
bool g_redirect = false;
std::string g_body;

testbackend::TestBackend& server() {
    static testbackend::TestBackend* made = [] {
        auto* backend = new testbackend::TestBackend();
        FUZZ_CHECK(backend->start());
        backend->on("GET", "/pic/.*", ScriptedAnswer::computed([](const RecordedRequest& request) {
                                          std::lock_guard<std::mutex> lock(g_answerMutex);
                                          const bool final = request.path.size() > 6 &&
                                                             request.path.compare(request.path.size() - 6, 6, "/final") == 0;
                                          if (g_redirect && !final) {
                                              return ScriptedAnswer::json(302, "").withHeader("Location", request.path + "/final");
                                          }
                                          ScriptedAnswer answer = ScriptedAnswer::json(g_status, g_body);
                                          answer.contentType = "image/png";
                                          return answer;
                                      }).always());
        return backend;
    }();
    return *made;
}

// The sprite with a view of what it shows.
class ProbeSprite : public UrlSprite {
public:
    static ProbeSprite* make(const std::string& url, const engine::Size& box) {
        auto* sprite = new ProbeSprite();
        if (!sprite->init(url, box, kPlaceholder)) {
            delete sprite;
            return nullptr;
        }
        sprite->autorelease();
        return sprite;
    }
    engine::Sprite* picture() const { return _imageSprite; }
    engine::Sprite* placeholder() const { return _placeholderSprite; }
    bool downloading() const { return !_downloadingUrl.empty(); }
};

bool looksLikeXml(const std::string& bytes) {
    const std::string text = bytes.substr(0, bytes.find('\0'));
    return text.find("xml") != std::string::npos;
}

// The picture fills its box: scaled, it covers the box on both axes and fits it on one.
void checkFill(const ProbeSprite* sprite) {
    const engine::Sprite* picture = sprite->picture();
    const engine::Size box = sprite->getContentSize();
    const engine::Size shown(picture->getContentSize().width * picture->getScaleX(),
                             picture->getContentSize().height * picture->getScaleY());
    const float slack = 0.01f * std::max(box.width, box.height) + 0.01f;
    FUZZ_CHECK(std::isfinite(shown.width) && std::isfinite(shown.height));
    FUZZ_CHECK(shown.width >= box.width - slack && shown.height >= box.height - slack);
    FUZZ_CHECK(std::fabs(shown.width - box.width) <= slack || std::fabs(shown.height - box.height) <= slack);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUpEngineOnce();
    testbackend::TestBackend& backend = server();
    static int serial = 0;
    if (size < 2) return 0;
    const uint8_t statusByte = data[0];
    const uint8_t boxByte = data[1];
    const std::string body(reinterpret_cast<const char*>(data) + 2, size - 2);
    const int statuses[] = {200, 200, 404, 500};
    {
        std::lock_guard<std::mutex> lock(g_answerMutex);
        g_status = statuses[statusByte % 4];
        g_redirect = statusByte % 4 == 1;
        g_body = body;
    }
    const std::string url = backend.baseUrl() + "/pic/" + std::to_string(++serial);
    const engine::Size box(20.f + (boxByte & 15) * 8.f, 20.f + (boxByte >> 4) * 8.f);

    engine::Scene* scene = engine::Scene::create();
    engine::Director* director = engine::Director::getInstance();
    director->runWithScene(scene);
    director->mainLoop(1.f / 60.f);
    int shownCalls = 0;
    ProbeSprite* sprite = ProbeSprite::make(url, box);
    FUZZ_CHECK(sprite != nullptr);
    sprite->setCallback([&shownCalls](engine::Ref*) { ++shownCalls; });
    scene->addChild(sprite);
    // The download runs on its own thread; frames go on until its result is picked up.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (sprite->downloading() && std::chrono::steady_clock::now() < deadline) {
        director->mainLoop(1.f / 60.f);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    FUZZ_CHECK(!sprite->downloading());
    director->mainLoop(1.f / 60.f);

    engine::Image decoded;
    const bool decodes = !body.empty() && decoded.initWithImageData(reinterpret_cast<const unsigned char*>(body.data()), body.size());
    const bool served = g_status == 200 && !body.empty() && !looksLikeXml(body) && body.size() <= UrlSprite::MAX_DOWNLOAD_BYTES;
    const bool shown = shownCalls == 1;
    FUZZ_CHECK(shownCalls <= 1);
    FUZZ_CHECK(shown == (served && decodes));
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string cached = sprite->getSavedPath();
    FUZZ_CHECK(!cached.empty());
    if (shown) {
        FUZZ_CHECK(files->isFileExist(cached));
        FUZZ_CHECK(files->getStringFromFile(cached) == body);
        const engine::Texture2D* texture = sprite->picture()->getTexture();
        FUZZ_CHECK(texture->getPixelFormat() == engine::Texture2D::PixelFormat::RGBA4444);
        FUZZ_CHECK(texture->getPixelsWide() == decoded.getWidth() && texture->getPixelsHigh() == decoded.getHeight());
        checkFill(sprite);

        // The same address again: the cached file, shown at once.
        int cachedCalls = 0;
        ProbeSprite* again = ProbeSprite::make(url, box);
        FUZZ_CHECK(again != nullptr);
        again->setCallback([&cachedCalls](engine::Ref*) { ++cachedCalls; });
        scene->addChild(again);
        FUZZ_CHECK(cachedCalls == 1 && !again->downloading());
        const engine::Texture2D* fromCache = again->picture()->getTexture();
        FUZZ_CHECK(fromCache->getPixelsWide() == decoded.getWidth() && fromCache->getPixelsHigh() == decoded.getHeight());
        checkFill(again);
        files->removeFile(cached);
    } else {
        FUZZ_CHECK(!files->isFileExist(cached));
        FUZZ_CHECK(sprite->picture() == nullptr);
        FUZZ_CHECK(sprite->placeholder() && sprite->placeholder()->isVisible());
    }

    fuzz::endScenes();
    fuzz::drainAutorelease();
    engine::TextureCache::getInstance()->removeUnusedTextures();
    return 0;
}
