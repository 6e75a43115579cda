#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/scene/Node.h"

namespace engine {
class ClippingRectangleNode;
class Sprite;
}  // namespace engine

/// A picture loaded from a URL (players' avatars) in a box of fixed size, with a
/// placeholder until it is ready. Pictures are cached on disk as
/// "<writable>/DownloadedImages/<md5 hex of the URL>"; a missing one is downloaded with
/// libcurl on a worker thread of its own and picked up on a later frame, aspect-filled into
/// the box, cropped by a clipping node and cross-faded in over 0.2 s. Only http:// and
/// https:// URLs are fetched; an answer other than 200, an empty body, a body over
/// MAX_DOWNLOAD_BYTES or one that does not decode as a picture is neither shown nor cached.
/// Anchored at its middle; the content size is the box. Main thread only.
class UrlSprite : public engine::Node {
public:
    /// Called with the sprite when its picture is shown.
    using Callback = std::function<void(engine::Ref*)>;

    /// Largest download accepted, in bytes.
    static constexpr size_t MAX_DOWNLOAD_BYTES = 5u * 1024u * 1024u;
    /// Whole-transfer time-out of a download, in seconds.
    static constexpr long DOWNLOAD_TIMEOUT_SECONDS = 10;
    /// Redirects followed per download (to http or https only).
    static constexpr long MAX_REDIRECTS = 5;

    /// A sprite for `url` in a box of `size` points with the placeholder picture at
    /// `placeholder` (a resource path, may be ""); autoreleased, null when it cannot be made.
    /// Loading starts when the sprite enters the scene.
    static UrlSprite* create(const std::string& url, const engine::Size& size, const std::string& placeholder);

    ~UrlSprite() override;

    bool init(const std::string& url, const engine::Size& size, const std::string& placeholder);
    /// Loads the current URL (from the cache, or starts its download).
    void onEnter() override;

    /// Shows another picture (list cells reused for another player); a download for the old
    /// URL that finishes later is dropped. Out of the scene the address is only kept: the
    /// picture loads when the sprite enters, so a recycled cell downloads it once.
    void setUrl(const std::string& url);
    const std::string& getUrl() const { return _url; }
    /// The cache file of the current URL ("" before the first load of a non-empty URL).
    const std::string& getSavedPath() const { return _savedPath; }
    void setCallback(const Callback& callback) { _callback = callback; }
    /// Crops the pictures to the box (on at construction); off shows the whole fill.
    void setClippingEnabled(bool enabled);
    bool isClippingEnabled() const { return _clippingEnabled; }
    /// Changes the box (points), refits both pictures and the clipping region.
    void setSpriteSize(const engine::Size& size);
    /// Aspect-fills both pictures into the box, centred.
    void updateImagesScale();

    /// Starts showing `url`: at once from the cache, else the placeholder and a download.
    void updateImageWithUrl(const std::string& url);
    /// Per-frame check that shows downloaded bytes (also run once directly for a cached picture).
    void imageUpdate(float dt);

protected:
    UrlSprite() = default;

    /// Retains the sprite and downloads `_url` on a detached worker thread.
    void startDownload();
    /// Main thread: takes a finished download when the sprite still waits for that URL.
    void didDownload(const std::string& url, bool succeeded, std::vector<unsigned char>&& bytes);
    void stopImageUpdate();

    std::string _url;
    std::string _placeholderPath;
    std::string _savedPath;
    /// The address whose download runs now ("" when none): entering again or setting the
    /// same address waits for it instead of fetching the picture a second time.
    std::string _downloadingUrl;
    engine::ClippingRectangleNode* _clipNode = nullptr;
    engine::Sprite* _imageSprite = nullptr;
    engine::Sprite* _placeholderSprite = nullptr;
    std::vector<unsigned char> _imageData;
    engine::Size _size;
    bool _fromCache = false;
    bool _clippingEnabled = true;
    bool _updateScheduled = false;
    Callback _callback;
};
