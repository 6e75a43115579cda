#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Node.h"

namespace engine {

class EventListenerTouchOneByOne;
class Sprite;
class Texture2D;
class Touch;
class Event;

namespace ui {

class HtmlPage;

/// A web page shown inside the game, in the node's rectangle (its content size, from its
/// bottom-left corner).
///
/// `loadURL` fetches the page over the engine's HTTP client (http and https only; at most
/// `kMaxRedirects` redirects, each checked again; at most `kMaxPageBytes` of body), lays it
/// out with litehtml and paints it with cairo into a texture of the view's size in frame
/// pixels, shown by a child sprite. One CSS pixel is one design point, so the page reads as
/// on a phone; with `setScalesPageToFit(true)` a page wider than the view is scaled down to
/// its width. The page is drawn from its own markup and inline styles: pictures, external
/// style sheets and scripts are not fetched. A drag scrolls the page; a tap on a link loads
/// it in the same view (http and https links only). While loading the view says
/// "Loading…"; a page that cannot be shown (transport failure, an HTTP error status, not
/// HTML, too large, too many redirects) shows a short message instead. The same pixels are
/// made headless, so tests can read them from `getPageTexture()` or from a GL frame.
/// Main thread only.
class WebView : public Node {
public:
    /// The largest page body fetched (bytes); a larger page shows the "too large" message.
    static constexpr size_t kMaxPageBytes = 2u * 1024u * 1024u;
    /// Redirects followed for one load before the view gives up.
    static constexpr int kMaxRedirects = 5;

    enum class LoadState {
        NONE,     ///< nothing asked for yet
        LOADING,  ///< fetching (the view says "Loading…")
        LOADED,   ///< the page is shown
        FAILED,   ///< the page could not be shown; `getMessage()` says why, and so does the view
    };

    CREATE_FUNC(WebView)

    /// Records `url` as the page asked for and starts loading it (an earlier load still
    /// running is dropped).
    void loadURL(const std::string& url);
    /// The last URL loaded ("" before any), by `loadURL` or by a tapped link.
    const std::string& getURL() const { return _url; }
    /// Every URL loaded, in order: those given to `loadURL` and the links tapped.
    const std::vector<std::string>& getLoadedURLs() const { return _loadedURLs; }
    void setScalesPageToFit(bool scales);
    bool getScalesPageToFit() const { return _scalesPageToFit; }

    LoadState getLoadState() const { return _state; }
    /// The message the view shows when the page could not be shown ("" otherwise).
    const std::string& getMessage() const { return _message; }
    /// The address of the page shown, after redirects ("" before a page loaded).
    const std::string& getPageURL() const { return _pageURL; }
    /// The page's <title> ("" when it has none).
    const std::string& getPageTitle() const;
    /// How far the page is scrolled down, in design points (0 at the top).
    float getScrollOffset() const { return _scrollOffset; }
    /// The picture shown (the view's size; null before the view has a size).
    Texture2D* getPageTexture() const { return _texture; }

    /// Resizing lays the page out again for the new width.
    void setContentSize(const Size& size) override;

protected:
    WebView();
    ~WebView() override;
    bool init() override;

private:
    void startLoad(const std::string& url, int redirects);
    void showPage(const std::string& html);
    void showMessage(const std::string& message, LoadState state);
    void relayout();
    void repaint();
    float maxScroll() const;
    void followLinkAt(const Vec2& localPoint);

    bool onTouchBegan(Touch* touch, Event* event);
    void onTouchMoved(Touch* touch, Event* event);
    void onTouchEnded(Touch* touch, Event* event);

    std::string _url;
    std::vector<std::string> _loadedURLs;
    bool _scalesPageToFit = false;

    LoadState _state = LoadState::NONE;
    std::string _message;
    std::string _pageURL;
    std::unique_ptr<HtmlPage> _page;
    float _zoom = 1.f;          // device-independent: CSS pixels to design points
    float _scrollOffset = 0.f;  // design points
    Texture2D* _texture = nullptr;
    Sprite* _sprite = nullptr;
    EventListenerTouchOneByOne* _touchListener = nullptr;
    bool _dragging = false;
    // Answers of earlier loads, and answers arriving after the view is gone, are dropped.
    unsigned _loadSerial = 0;
    std::shared_ptr<WebView*> _self;
};

}  // namespace ui
}  // namespace engine
