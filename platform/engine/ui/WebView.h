#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Node.h"
#include "engine/ui/HtmlBudget.h"
#include "engine/ui/HtmlPage.h"

namespace engine {

class EventListenerTouchOneByOne;
class Sprite;
class Texture2D;
class Touch;
class Event;

namespace ui {

/// A web page shown inside the game, in the node's rectangle (its content size, from its
/// bottom-left corner).
///
/// `loadURL` fetches the page over the engine's HTTP client (http and https only; at most
/// `kMaxRedirects` redirects, each checked again, never one from https to http; identity
/// encoding asked for, a gzip or deflate answer decoded; at most `kMaxPageBytes` of body,
/// before and after decoding). The page is measured against its `HtmlBudget`, parsed and laid
/// out by litehtml and painted by cairo on the page worker (`PageWorker`), never on the frame
/// loop: the view says "Loading…" meanwhile and shows the picture when it is ready. A page
/// over its budget, or one that takes longer than `kPageTimeBudget` to be made, is
/// abandoned with `kTooComplexMessage`. The picture has the view's size in frame pixels and
/// is shown by a child sprite. One CSS pixel is one design point, so the page reads as on a
/// phone; with `setScalesPageToFit(true)` a page wider than the view is scaled down to its
/// width. The page is drawn from its own markup and inline styles: pictures, external style
/// sheets and scripts are not fetched. A drag scrolls the page (repainted on the worker); a
/// tap on a link loads it in the same view (http and https links only, and from an https
/// page https only). A page that cannot be shown (transport failure, an HTTP error status,
/// not HTML, too large, too many redirects) shows a short message instead. The same pixels
/// are made headless, so tests can read them from `getPageTexture()` or from a GL frame.
/// Main thread only.
class WebView : public Node {
public:
    /// The largest page body fetched (bytes), and the most a compressed one may decode to; a
    /// larger page shows the "too large" message.
    static constexpr size_t kMaxPageBytes = 2u * 1024u * 1024u;
    /// Redirects followed for one load before the view gives up.
    static constexpr int kMaxRedirects = 5;
    /// Time (wall clock, milliseconds) from the answer's arrival to a laid-out page, after
    /// which the page is abandoned (the default of `setTimeBudget`).
    static constexpr int kPageTimeBudgetMs = 5000;
    /// The largest laid-out page, in CSS pixels: wider or taller is too complex to show.
    static constexpr int kMaxPageWidth = 8192;
    static constexpr int kMaxPageHeight = 262144;
    /// What the view says about a page over its budget.
    static const char* const kTooComplexMessage;
    /// What the view says instead of leaving https for a page in clear text.
    static const char* const kInsecureMessage;

    enum class LoadState {
        NONE,     ///< nothing asked for yet
        LOADING,  ///< fetching or laying out (the view says "Loading…")
        LOADED,   ///< the page is shown
        FAILED,   ///< the page could not be shown; `getMessage()` says why, and so does the view
    };

    CREATE_FUNC(WebView)

    /// Records `url` as the page asked for and starts loading it (an earlier load still
    /// running is dropped, and so is its work on the worker).
    void loadURL(const std::string& url);
    /// The last URL loaded ("" before any), by `loadURL` or by a tapped link.
    const std::string& getURL() const { return _url; }
    /// Every URL loaded, in order: those given to `loadURL` and the links tapped.
    const std::vector<std::string>& getLoadedURLs() const { return _loadedURLs; }
    void setScalesPageToFit(bool scales);
    bool getScalesPageToFit() const { return _scalesPageToFit; }

    /// The budget pages are measured against (tests may set a smaller one).
    void setBudget(const HtmlBudget& budget) { _budget = budget; }
    const HtmlBudget& getBudget() const { return _budget; }
    /// The time a page may take, in milliseconds (`kPageTimeBudgetMs` unless set).
    void setTimeBudget(int milliseconds) { _timeBudgetMs = milliseconds; }
    int getTimeBudget() const { return _timeBudgetMs; }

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
    /// True while the worker has work of this view's to do (a page, a layout or a paint).
    bool isWorking() const { return _building || _paintInFlight; }

    /// Resizing lays the page out again for the new width.
    void setContentSize(const Size& size) override;
    void update(float dt) override;

protected:
    WebView();
    ~WebView() override;
    bool init() override;

private:
    struct Picture;
    struct Work;
    struct Result;

    /// A picture of `size` design points in frame pixels, for a page painted at `scroll`.
    static void sizePicture(Picture& picture, const Size& size, bool fit, float scroll);

    void startLoad(const std::string& url, int redirects);
    void buildPage(std::string body, std::string encoding, bool sniff);
    void relayout();
    void requestPaint();
    void apply(Result& result);
    void showPicture(Picture& picture);
    void dropWork();
    void showMessage(const std::string& message, LoadState state);
    void showNotice(const std::string& message);
    float maxScroll() const;
    void followLinkAt(const Vec2& localPoint);

    bool onTouchBegan(Touch* touch, Event* event);
    void onTouchMoved(Touch* touch, Event* event);
    void onTouchEnded(Touch* touch, Event* event);

    std::string _url;
    std::vector<std::string> _loadedURLs;
    bool _scalesPageToFit = false;
    HtmlBudget _budget;
    int _timeBudgetMs = kPageTimeBudgetMs;

    LoadState _state = LoadState::NONE;
    std::string _message;
    std::string _pageURL;
    // The page shown, as its last layout left it (the document itself stays on the worker).
    std::string _pageTitle;
    std::string _pageBase;
    int _pageWidth = 0;
    int _pageHeight = 0;
    std::vector<HtmlPage::Link> _links;
    // The page on the worker, and what this view waits for from it.
    std::shared_ptr<Work> _work;
    bool _building = false;
    bool _paintInFlight = false;
    bool _paintAgain = false;
    // Notices ("Loading…", messages) are this view's own markup, laid out here.
    std::unique_ptr<HtmlPage> _notice;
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
