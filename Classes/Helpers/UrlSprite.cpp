/*
 * Shows a picture from a web address inside a clipped box, with a placeholder until it is there.
 * Entering the scene or setting an address looks for a cache file first; if there is none, a
 * detached thread downloads the picture while a scheduled check runs on the main thread. The
 * worker hands its bytes back through the scheduler, didDownload keeps them if they are still
 * wanted, and the next imageUpdate decodes, caches and fades in the picture. Sprite members are
 * touched on the main thread alone.
 */
#include "Helpers/UrlSprite.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <system_error>
#include <thread>
#include <utility>

#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "engine/director/Director.h"
#include "engine/io/FileUtils.h"
#include "engine/network/HttpClient.h"
#include "engine/render/Image.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/ClippingRectangleNode.h"
#include "engine/scene/Sprite.h"

#include "Helpers/MD5.h"

using engine::Rect;
using engine::Size;
using engine::Sprite;
using engine::Vec2;

namespace {

const char* const kCacheFolder = "DownloadedImages/";
constexpr float kFadeSeconds = 0.2f;

bool isHttpUrl(const std::string& url) {
    auto startsWith = [&url](const std::string& prefix) {
        // An address that is just the scheme is refused too, since something must follow the
        // prefix.
        if (url.size() <= prefix.size()) return false;
        for (size_t i = 0; i < prefix.size(); ++i) {
            if (std::tolower(static_cast<unsigned char>(url[i])) != prefix[i]) return false;
        }
        return true;
    };
    return startsWith("http://") || startsWith("https://");
}

struct DownloadBuffer {
    std::vector<unsigned char> bytes;
    bool tooLarge = false;
};

size_t appendBlock(char* data, size_t size, size_t count, void* userdata) {
    auto* buffer = static_cast<DownloadBuffer*>(userdata);
    size_t length = size * count;
    // libcurl delivers the body in pieces, so the limit is tested against the sum. This also
    // covers answers that announce no length, which CURLOPT_MAXFILESIZE_LARGE cannot judge
    // beforehand. With a limit of 100, 90 bytes held plus 10 pass, and 90 plus 11 abort.
    if (buffer->bytes.size() + length > UrlSprite::MAX_DOWNLOAD_BYTES) {
        buffer->tooLarge = true;
        return 0;  // makes libcurl abort the transfer
    }
    buffer->bytes.insert(buffer->bytes.end(), data, data + length);
    return length;
}

/// An error page instead of a picture: "xml" in the text before the first zero byte
/// (picture files have a zero byte near their start).
bool looksLikeXml(const std::vector<unsigned char>& bytes) {
    // Stopping at the first zero byte keeps XML metadata deeper in a picture from counting: a PNG
    // has a zero right after its eight-byte signature. A body without a zero byte is searched
    // whole.
    auto textEnd = std::find(bytes.begin(), bytes.end(), static_cast<unsigned char>(0));
    static const unsigned char kXml[] = {'x', 'm', 'l'};
    return std::search(bytes.begin(), textEnd, kXml, kXml + 3) != textEnd;
}

/// Worker thread: fetches `url` into `out`; false (with `out` empty) when the transfer
/// fails or its answer is not a candidate picture.
bool fetchPicture(const std::string& url, const std::string& caBundle, std::vector<unsigned char>& out) {
    out.clear();
    CURL* curl = curl_easy_init();
    if (!curl) {
        engine::log("UrlSprite: no transfer handle; picture not downloaded");
        return false;
    }
    DownloadBuffer buffer;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, appendBlock);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &buffer);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, UrlSprite::MAX_REDIRECTS);
#if LIBCURL_VERSION_NUM >= 0x075500
    // The string options exist from libcurl 7.85.0 (0x075500); older versions take the bit masks
    // below. The second option holds redirects to the same two schemes.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
#else
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
#endif
    // Keeps libcurl from using signals for its timeouts, which does not work reliably with several
    // threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // Covers the whole transfer. The sprite stays retained until the result is handed back, so
    // this also bounds how long a removed sprite is kept alive.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, UrlSprite::DOWNLOAD_TIMEOUT_SECONDS);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(UrlSprite::MAX_DOWNLOAD_BYTES));
    if (!caBundle.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, caBundle.c_str());

    CURLcode result = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);

    if (result != CURLE_OK) {
        engine::log("UrlSprite: download failed: %s", buffer.tooLarge ? "the picture is too large"
                                                                      : curl_easy_strerror(result));
        return false;
    }
    // libcurl reports an HTTP error such as 404 as a successful transfer, so the status needs its
    // own test.
    if (status != 200) {
        engine::log("UrlSprite: download answered with status %ld; nothing kept", status);
        return false;
    }
    if (buffer.bytes.empty()) {
        engine::log("UrlSprite: download answered with an empty body; nothing kept");
        return false;
    }
    if (looksLikeXml(buffer.bytes)) {
        engine::log("UrlSprite: download answered with an XML document instead of a picture");
        return false;
    }
    out = std::move(buffer.bytes);
    return true;
}

}  // namespace

UrlSprite* UrlSprite::create(const std::string& url, const Size& size, const std::string& placeholder) {
    auto* sprite = new UrlSprite();
    if (sprite->init(url, size, placeholder)) {
        sprite->autorelease();
        return sprite;
    }
    delete sprite;
    return nullptr;
}

UrlSprite::~UrlSprite() { unschedule(schedule_selector(UrlSprite::imageUpdate)); }

bool UrlSprite::init(const std::string& url, const Size& size, const std::string& placeholder) {
    if (!Node::init()) return false;
    _clipNode = engine::ClippingRectangleNode::create(Rect(0.f, 0.f, size.width, size.height));
    if (!_clipNode) return false;
    _clipNode->setAnchorPoint(Vec2::ZERO);
    _clipNode->setPosition(Vec2::ZERO);
    addChild(_clipNode);

    _url = url;
    _size = size;
    _placeholderPath = placeholder;
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    setContentSize(size);

    if (!_placeholderPath.empty()) {
        _placeholderSprite = Sprite::create(_placeholderPath);
        if (_placeholderSprite) {
            updateImagesScale();
            _clipNode->addChild(_placeholderSprite, 1);
        }
    }
    return true;
}

// Runs on each entry into the scene, so a sprite that was removed and added again looks up its
// address anew.
void UrlSprite::onEnter() {
    Node::onEnter();
    updateImageWithUrl(_url);
}

void UrlSprite::setUrl(const std::string& url) {
    stopImageUpdate();
    if (!isRunning()) {
        // `onEnter` loads it; loading here too would download the picture twice.
        _url = url;
        return;
    }
    updateImageWithUrl(url);
}

void UrlSprite::setClippingEnabled(bool enabled) {
    _clippingEnabled = enabled;
    _clipNode->setClippingEnabled(enabled);
}

void UrlSprite::setSpriteSize(const Size& size) {
    _size = size;
    setContentSize(size);
    updateImagesScale();
    _clipNode->setClippingRegion(Rect(0.f, 0.f, size.width, size.height));
}

void UrlSprite::updateImagesScale() {
    const Size& box = getContentSize();
    if (box.width <= 0.f || box.height <= 0.f) return;
    float boxRatio = box.width / box.height;
    for (Sprite* picture : {_placeholderSprite, _imageSprite}) {
        if (!picture) continue;
        const Size& size = picture->getContentSize();
        if (size.width <= 0.f || size.height <= 0.f) continue;
        float ratio = size.width / size.height;
        // Scales the picture to cover the box, leaving the overhang to the clip node. In a 100 x
        // 50 box (ratio 2), a 300 x 100 picture (ratio 3) gets 50 / 100 = 0.5 and becomes 150 x
        // 50, 25 too wide on each side; a 100 x 100 picture gets 1 and overhangs above and below.
        picture->setScale(ratio > boxRatio ? box.height / size.height : box.width / size.width);
        picture->setPosition(Vec2(box.width * 0.5f, box.height * 0.5f));
    }
}

void UrlSprite::updateImageWithUrl(const std::string& url) {
    _url = url;
    // Both are reset first, so that imageUpdate cannot take bytes or a cache hit of the previous
    // address for the new one.
    _fromCache = false;
    _imageData.clear();
    // A cross-fade of the previous picture must not finish over the new state.
    if (_imageSprite) _imageSprite->stopAllActions();
    if (_placeholderSprite) _placeholderSprite->stopAllActions();

    if (_url.empty()) {
        if (_imageSprite) _imageSprite->setOpacity(0);
        if (_placeholderSprite) {
            _placeholderSprite->setVisible(true);
            _placeholderSprite->setOpacity(255);
        }
        return;
    }

    engine::FileUtils* files = engine::FileUtils::getInstance();
    std::string folder = files->getWritablePath() + kCacheFolder;
    if (!files->isDirectoryExist(folder) && !files->createDirectory(folder)) {
        engine::log("UrlSprite: cannot create the picture cache folder");
    }
    // The digest makes a file name of fixed form from any address, and equal addresses share one
    // file. The caller frees the returned array.
    char* digest = MD5::md5(_url.c_str());
    _savedPath = folder + digest;
    delete[] digest;

    if (files->isFileExist(_savedPath)) {
        _fromCache = true;
        imageUpdate(0.f);
        return;
    }

    if (!_placeholderPath.empty()) {
        engine::Texture2D* texture = engine::TextureCache::getInstance()->addImage(_placeholderPath);
        if (texture) {
            if (_placeholderSprite) {
                _placeholderSprite->setTexture(texture);
            } else {
                _placeholderSprite = Sprite::createWithTexture(texture);
                if (_placeholderSprite) _clipNode->addChild(_placeholderSprite, 1);
            }
            updateImagesScale();
            if (_placeholderSprite) {
                // An earlier picture may have faded the placeholder to 0 or hidden it, so both
                // opacity and visibility are restored.
                _placeholderSprite->setOpacity(255);
                _placeholderSprite->setVisible(true);
            }
            if (_imageSprite) _imageSprite->setOpacity(0);
        }
    } else if (_imageSprite) {
        _imageSprite->setOpacity(0);
    }

    // A download of the same address that is still under way is used instead of starting a second
    // one.
    if (_downloadingUrl != _url) startDownload();
    // A removal with cleanup (a list recycling its cell) drops the schedule but not the flag;
    // without a fresh schedule the picture would never be picked up on the next entry.
    if (!_updateScheduled || !isScheduled(schedule_selector(UrlSprite::imageUpdate))) {
        schedule(schedule_selector(UrlSprite::imageUpdate));
        _updateScheduled = true;
    }
}

void UrlSprite::imageUpdate(float /*dt*/) {
    // Called each frame while scheduled; there is nothing to do until didDownload has delivered
    // bytes. The cache path calls it directly with _fromCache set.
    if (_imageData.empty() && !_fromCache) return;
    if (_imageSprite) _imageSprite->stopAllActions();
    bool wasCached = _fromCache;

    engine::Texture2D* texture = nullptr;
    if (wasCached) {
        texture = engine::TextureCache::getInstance()->addImage(_savedPath);
    } else {
        engine::Image image;
        if (image.initWithImageData(_imageData.data(), _imageData.size())) {
            auto* made = new engine::Texture2D();
            // RGBA4444 takes 16 bits per pixel, half the memory of 8 bits per channel, at the
            // price of coarser colours.
            if (made->initWithImage(&image, engine::Texture2D::PixelFormat::RGBA4444)) {
                made->autorelease();
                texture = made;
            } else {
                made->release();
            }
        }
    }
    if (!texture) {
        engine::log("UrlSprite: the picture does not decode; the placeholder stays");
        _imageData.clear();
        // Without this the check would stay scheduled although these bytes cannot become a
        // picture.
        stopImageUpdate();
        return;
    }

    if (!wasCached) {
        // Written atomically (temporary file, then rename): an interrupted write never
        // leaves a broken file that would be taken for the picture on every later visit.
        if (!engine::FileUtils::getInstance()->writeDataToFile(_imageData, _savedPath)) {
            engine::log("UrlSprite: the picture could not be cached; it is shown from memory");
        }
        _fromCache = true;
        // Swapping with an empty vector frees the memory; clear() would keep the capacity.
        std::vector<unsigned char>().swap(_imageData);
    }

    if (_imageSprite) _imageSprite->removeFromParent();
    _imageSprite = Sprite::createWithTexture(texture);
    if (_imageSprite) {
        _clipNode->addChild(_imageSprite, 0);
        updateImagesScale();
        // A cached picture replaces the placeholder at once. A downloaded one fades in beneath the
        // placeholder, which lies one layer higher and fades out in the same time.
        if (wasCached) {
            if (_placeholderSprite) _placeholderSprite->setVisible(false);
        } else {
            _imageSprite->setOpacity(0);
            _imageSprite->runAction(engine::FadeTo::create(kFadeSeconds, 255));
            if (_placeholderSprite) _placeholderSprite->runAction(engine::FadeTo::create(kFadeSeconds, 0));
        }
    }
    // The check ends before the callback: an address the callback sets schedules its own.
    stopImageUpdate();
    if (_imageSprite && _callback) {
        // The callback may remove the sprite from its parent, so a reference is held until it
        // returns.
        retain();
        _callback(this);
        release();
    }
}

void UrlSprite::startDownload() {
    if (!isHttpUrl(_url)) {
        engine::log("UrlSprite: only http:// and https:// pictures are downloaded; the placeholder stays");
        return;
    }
    // Runs curl_global_init once, on the main thread, before any worker uses libcurl; the
    // pictures trust the same certificate authorities as the rest of the game's traffic.
    std::string caBundle = engine::network::HttpClient::getInstance()->getCaBundlePath();
    engine::Scheduler* scheduler = engine::Director::getInstance()->getScheduler();

    // The sprite lives until the result is handed back; the worker never touches it.
    _downloadingUrl = _url;
    retain();
    scheduler->retain();
    UrlSprite* self = this;
    std::string url = _url;
    try {
        // The address is captured as a copy because _url may change during the download. The
        // worker just passes self on and does not use it.
        std::thread([self, url, caBundle, scheduler]() {
            std::vector<unsigned char> bytes;
            bool succeeded = fetchPicture(url, caBundle, bytes);
            scheduler->performFunctionInMainThread([self, url, succeeded, bytes = std::move(bytes)]() mutable {
                self->didDownload(url, succeeded, std::move(bytes));
                // Released in the main thread function, so if this is the last reference the
                // destructor runs there too.
                self->release();
            });
            scheduler->release();
        }).detach();
    } catch (const std::system_error&) {
        engine::log("UrlSprite: cannot start a download thread; the placeholder stays");
        // No worker will hand anything back, so both references are returned here, and the cleared
        // address lets a later call try again.
        _downloadingUrl.clear();
        scheduler->release();
        release();
    }
}

void UrlSprite::didDownload(const std::string& url, bool succeeded, std::vector<unsigned char>&& bytes) {
    if (url == _downloadingUrl) _downloadingUrl.clear();
    // A result is kept just while its address is still the current one and the check is waiting
    // for it. If the address went from A to B, the late answer for A is dropped, and
    // _downloadingUrl stays B because the line above compares first.
    if (succeeded && _url == url && _updateScheduled) _imageData = std::move(bytes);
}

// The flag and the schedule are cleared together, since didDownload judges by the flag whether a
// picture is still awaited.
void UrlSprite::stopImageUpdate() {
    unschedule(schedule_selector(UrlSprite::imageUpdate));
    _updateScheduled = false;
}
