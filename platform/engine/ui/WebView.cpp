/*
 * Shows a web page in a scene node: it fetches the page over HTTP, has HtmlPage lay it out and
 * paint it, puts the pixels into a texture on a child sprite, and turns touches into scrolling or
 * link taps. startLoad's reply callback ends in showPage or showMessage, and both go through
 * relayout to repaint; notices are small HTML pages drawn the same way. The scroll offset is in
 * design points and the page in CSS pixels, with _zoom converting between them. Replies that come
 * after a newer load or after the view's end are dropped.
 */
#include "engine/ui/WebView.h"

#include <litehtml/url.h>

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/director/GLView.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/events/Touch.h"
#include "engine/network/HttpClient.h"
#include "engine/network/HttpRequest.h"
#include "engine/network/HttpResponse.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Texture2D.h"
#include "engine/ui/HtmlPage.h"

namespace engine {
namespace ui {

namespace {

// A finger that moves less than this (design points) taps; more, it drags.
constexpr float kTapSlop = 6.f;
// The page picture is never larger than this on either side (frame pixels).
constexpr int kMaxPicturePixels = 4096;

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

bool isWebAddress(const std::string& url) {
    const std::string l = lower(url.substr(0, 8));
    return (l.rfind("http://", 0) == 0 && url.size() > 7) || (l.rfind("https://", 0) == 0 && url.size() > 8);
}

std::string withoutFragment(const std::string& url) {
    // Without a '#', find gives npos and substr returns the whole address.
    return url.substr(0, url.find('#'));
}

// The value of the header `name` (lower case) in a raw header block, "" when missing.
std::string headerValue(const std::vector<char>& block, const std::string& name) {
    const std::string text(block.begin(), block.end());
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // A status line such as "HTTP/1.1 200 OK" has no colon and is passed over. The first
        // header that matches wins: "Content-Type: text/html" asked for as "content-type" gives
        // "text/html".
        const size_t colon = line.find(':');
        if (colon != std::string::npos && lower(line.substr(0, colon)) == name) {
            std::string value = line.substr(colon + 1);
            const size_t first = value.find_first_not_of(" \t");
            const size_t last = value.find_last_not_of(" \t");
            return first == std::string::npos ? "" : value.substr(first, last - first + 1);
        }
        start = end + 1;
    }
    return "";
}

bool isHtml(const std::string& contentType, const std::vector<char>& body) {
    if (!contentType.empty()) {
        // Parameters are cut and case is ignored, so "Text/HTML ; charset=utf-8" is compared as
        // "text/html".
        const std::string type = lower(contentType.substr(0, contentType.find(';')));
        const size_t last = type.find_last_not_of(" \t");
        const std::string bare = last == std::string::npos ? "" : type.substr(0, last + 1);
        return bare == "text/html" || bare == "application/xhtml+xml";
    }
    // No type given: markup is taken for a page.
    for (char c : body) {
        // The first byte that is not white space decides; an empty or blank body is not a page.
        if (!std::isspace(static_cast<unsigned char>(c))) return c == '<';
    }
    return false;
}

// Lets message text go into markup: a '<' or '&' in it is shown as a character and not parsed.
std::string escapeHtml(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '&':
                out += "&amp;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string resolveUrl(const std::string& base, const std::string& reference) {
    // With no base to resolve against, the reference is returned as it stands.
    if (base.empty()) return reference;
    return litehtml::resolve(litehtml::url(base), litehtml::url(reference)).string();
}

// Frame pixels per design point (the GL view's scale; the content scale without a view).
float pixelsPerPoint() {
    Director* director = Director::getInstance();
    if (GLView* view = director->getOpenGLView()) {
        if (view->getScaleX() > 0.f) return view->getScaleX();
    }
    // The floor keeps the factor above zero, since picture sizes are multiplied by it.
    return std::max(0.01f, director->getContentScaleFactor());
}

}  // namespace

// _self is a shared pointer to a cell that holds this view's address. Request callbacks keep only
// a weak pointer to it, so they can tell whether the view still exists without keeping it alive.
WebView::WebView() : _page(std::make_unique<HtmlPage>()), _self(std::make_shared<WebView*>(this)) {}

WebView::~WebView() {
    // From here on a late reply finds its weak pointer expired and does nothing.
    _self.reset();
    if (_touchListener) {
        // The listener's lambdas capture this view, so it must leave the dispatcher before the
        // view is gone.
        if (_eventDispatcher) _eventDispatcher->removeEventListener(_touchListener);
        _touchListener->release();
    }
    safeRelease(_texture);
}

bool WebView::init() {
    if (!Node::init()) return false;
    _sprite = Sprite::create();
    _sprite->setAnchorPoint(Vec2::ZERO);
    _sprite->setPosition(Vec2::ZERO);
    // Stays hidden until repaint has given it a texture.
    _sprite->setVisible(false);
    addChild(_sprite);

    _touchListener = EventListenerTouchOneByOne::create();
    _touchListener->retain();
    // A touch that begins on the page does not reach nodes behind it.
    _touchListener->setSwallowTouches(true);
    _touchListener->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    _touchListener->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
    _touchListener->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    _touchListener->onTouchCancelled = [this](Touch*, Event*) { _dragging = false; };
    if (_eventDispatcher) _eventDispatcher->addEventListenerWithSceneGraphPriority(_touchListener, this);
    return true;
}

void WebView::loadURL(const std::string& url) {
    _url = url;
    // Only addresses asked for through loadURL are recorded; redirects go straight to startLoad.
    _loadedURLs.push_back(url);
    startLoad(url, 0);
}

void WebView::setScalesPageToFit(bool scales) {
    if (_scalesPageToFit == scales) return;
    _scalesPageToFit = scales;
    relayout();
}

const std::string& WebView::getPageTitle() const {
    // Static because a reference is returned. Notices are loaded into the same HtmlPage, so its
    // title counts only while a real page is shown.
    static const std::string kNone;
    return _state == LoadState::LOADED ? _page->title() : kNone;
}

void WebView::setContentSize(const Size& size) {
    Node::setContentSize(size);
    relayout();
}

void WebView::startLoad(const std::string& url, int redirects) {
    // Raised before the address is checked, so even a refused address makes the reply to an
    // earlier load stale.
    const unsigned serial = ++_loadSerial;
    if (!isWebAddress(url)) {
        log("WebView: only http and https pages are shown");
        showMessage("This address cannot be shown here.", LoadState::FAILED);
        return;
    }
    showMessage("Loading\xE2\x80\xA6", LoadState::LOADING);

    auto* request = new network::HttpRequest();
    request->setRequestType(network::HttpRequest::Type::GET);
    request->setUrl(url);
    request->setHeaders({"Accept: text/html, application/xhtml+xml;q=0.9, */*;q=0.1"});
    request->setTag("webview");
    request->setMaxResponseSize(kMaxPageBytes);
    std::weak_ptr<WebView*> self = _self;
    request->setResponseCallback([self, serial, url, redirects](network::HttpClient*,
                                                                network::HttpResponse* response) {
        auto alive = self.lock();
        // The view is gone, or a newer load has taken over; in both cases this reply must not
        // touch what is shown.
        if (!alive || (*alive)->_loadSerial != serial) return;
        WebView* view = *alive;
        if (!response->isSucceed()) {
            view->showMessage(response->isTooLarge() ? "This page is too large to show."
                                                     : "The page could not be reached. Check the connection.",
                              LoadState::FAILED);
            return;
        }
        const long code = response->getResponseCode();
        if (code == 301 || code == 302 || code == 303 || code == 307 || code == 308) {
            const std::string location = headerValue(response->getResponseHeader(), "location");
            // Location may be relative, so it is resolved against the address that sent the
            // redirect.
            const std::string next = location.empty() ? "" : withoutFragment(resolveUrl(url, location));
            // `redirects` counts the hops already followed in this load, so a circle of redirects
            // ends at the limit with a failure notice.
            if (next.empty() || redirects >= kMaxRedirects || !isWebAddress(next)) {
                log("WebView: a redirect was not followed (%s)", next.empty() ? "no address"
                                                                 : redirects >= kMaxRedirects
                                                                     ? "too many"
                                                                     : "not http or https");
                view->showMessage("The page could not be loaded (too many or bad redirects).",
                                  LoadState::FAILED);
                return;
            }
            // This takes a new serial, and the reply to the next hop is checked against that one.
            view->startLoad(next, redirects + 1);
            return;
        }
        if (code < 200 || code > 299) {
            view->showMessage("The page could not be loaded (HTTP " + std::to_string(code) + ").",
                              LoadState::FAILED);
            return;
        }
        if (!isHtml(headerValue(response->getResponseHeader(), "content-type"),
                    response->getResponseData())) {
            view->showMessage("This address is not a web page.", LoadState::FAILED);
            return;
        }
        // Set only once a page has arrived, so it is the address after all redirects, the one
        // relative links must be resolved against.
        view->_pageURL = url;
        view->showPage(response->getResponseDataString());
    });
    network::HttpClient::getInstance()->send(request);
    request->release();
}

void WebView::showPage(const std::string& html) {
    if (!_page->load(html)) {
        showMessage("This page could not be shown.", LoadState::FAILED);
        return;
    }
    _state = LoadState::LOADED;
    _message.clear();
    // A new page opens at its top.
    _scrollOffset = 0.f;
    relayout();
}

void WebView::showMessage(const std::string& message, LoadState state) {
    _state = state;
    // Only a failure is kept as the message; the loading notice leaves it empty.
    _message = state == LoadState::FAILED ? message : "";
    if (state == LoadState::FAILED) log("WebView: %s", message.c_str());
    _scrollOffset = 0.f;
    // A status code stays on the line of the word before it.
    std::string text = escapeHtml(message);
    // Done after escaping, which would otherwise turn the '&' of the entity into text. http + 4 is
    // the space after the four letters, so "HTTP 404" cannot break across lines.
    const size_t http = text.find("HTTP ");
    if (http != std::string::npos) text.replace(http + 4, 1, "&nbsp;");
    const std::string html =
        "<html><body style=\"margin:16px;text-align:center;color:#444444;font-size:16px\"><p>" + text +
        "</p></body></html>";
    _page->load(html);
    relayout();
}

void WebView::relayout() {
    const Size& size = getContentSize();
    // Without a size there is nothing to lay out; setContentSize comes back here once there is
    // one.
    if (size.width <= 0.f || size.height <= 0.f) return;
    // The page is laid out with one CSS pixel per design point; fitting happens afterwards through
    // _zoom.
    _page->layout(static_cast<int>(std::lround(size.width)), static_cast<int>(std::lround(size.height)));
    _zoom = 1.f;
    // A page that comes out 640 wide in a node 320 wide gets a zoom of 0.5. Narrower pages stay at
    // 1 and are not enlarged.
    if (_scalesPageToFit && _page->width() > size.width)
        _zoom = size.width / static_cast<float>(_page->width());
    // The new layout may be shorter than the old one, which would leave the offset beyond its end.
    _scrollOffset = std::min(_scrollOffset, maxScroll());
    repaint();
}

float WebView::maxScroll() const {
    // Measured in points: a page height of 2000 at zoom 0.5 is 1000, and a node 400 high leaves
    // 600 to scroll. A page that fits gives 0.
    return std::max(0.f, _page->height() * _zoom - getContentSize().height);
}

void WebView::repaint() {
    const Size& size = getContentSize();
    if (!_sprite || size.width <= 0.f || size.height <= 0.f) return;
    const float scale = pixelsPerPoint();
    const int wide = std::clamp(static_cast<int>(std::lround(size.width * scale)), 1, kMaxPicturePixels);
    const int high = std::clamp(static_cast<int>(std::lround(size.height * scale)), 1, kMaxPicturePixels);
    std::vector<uint8_t> pixels;
    // The scale is taken from the clamped width, so a picture cut down to the limit still holds
    // the full page width. Dividing the offset by the zoom turns points into CSS pixels.
    _page->paint(pixels, wide, high, wide / size.width * _zoom, _scrollOffset / _zoom);
    // While sizes stay the same, as in scrolling, the texture is kept and only its pixels are
    // replaced. The content size is compared too, because it is fixed when the texture is made.
    if (!_texture || _texture->getPixelsWide() != wide || _texture->getPixelsHigh() != high ||
        _texture->getContentSize().width != size.width || _texture->getContentSize().height != size.height) {
        auto* texture = new Texture2D();
        if (!texture->initWithData(pixels.data(), pixels.size(), Texture2D::PixelFormat::RGBA8888, wide, high,
                                   size)) {
            // On failure the previous texture, if there is one, stays on the sprite.
            texture->release();
            log("WebView: the page picture could not be made");
            return;
        }
        safeRelease(_texture);
        _texture = texture;
        _sprite->setTexture(_texture);
    } else {
        _texture->setRGBA8888Data(pixels.data(), pixels.size());
    }
    _sprite->setVisible(true);
}

bool WebView::onTouchBegan(Touch* touch, Event*) {
    // The whole parent chain is checked, because a hidden ancestor hides the view while the view's
    // own flag stays true.
    for (const Node* n = this; n; n = n->getParent())
        if (!n->isVisible()) return false;
    const Vec2 local = convertToNodeSpace(touch->getLocation());
    const Size& size = getContentSize();
    if (local.x < 0.f || local.y < 0.f || local.x > size.width || local.y > size.height) return false;
    _dragging = false;
    // Accepting the touch claims it, so its later moves and its end come to this view.
    return true;
}

void WebView::onTouchMoved(Touch* touch, Event*) {
    if (!_dragging) {
        const Vec2 moved = touch->getLocation() - touch->getStartLocation();
        // Measured from where the finger went down, on each axis. Once _dragging is set it stays
        // set for this touch, so a finger that returns to its start does not count as a tap.
        if (std::abs(moved.x) < kTapSlop && std::abs(moved.y) < kTapSlop) return;
        _dragging = true;
    }
    // Points are y up: a finger moving up pulls the page up, showing what lies below.
    const float before = _scrollOffset;
    // Both points are converted to node space, so the page follows the finger even when the node
    // itself is scaled.
    const Vec2 local = convertToNodeSpace(touch->getLocation());
    const Vec2 previous = convertToNodeSpace(touch->getPreviousLocation());
    _scrollOffset = std::clamp(_scrollOffset + (local.y - previous.y), 0.f, maxScroll());
    // At either end of the page the clamp leaves the offset unchanged, and the costly repaint is
    // skipped.
    if (_scrollOffset != before) repaint();
}

void WebView::onTouchEnded(Touch* touch, Event*) {
    if (_dragging) {
        // A drag ends here without following the link under the finger.
        _dragging = false;
        return;
    }
    followLinkAt(convertToNodeSpace(touch->getLocation()));
}

void WebView::followLinkAt(const Vec2& local) {
    // The loading and failure notices are pages too, but taps on them do nothing.
    if (_state != LoadState::LOADED) return;
    const float clientX = local.x / _zoom;
    // Turns the y-up node point into the page's y-down CSS pixels. In a node 400 high at zoom 0.5,
    // a tap at y = 300 gives (400 - 300) / 0.5 = 200; a scroll offset of 50 adds 100, so the
    // document row is 300.
    const float clientY = (getContentSize().height - local.y) / _zoom;
    const int x = static_cast<int>(std::floor(clientX));
    const int y = static_cast<int>(std::floor(clientY + _scrollOffset / _zoom));
    const std::string href = _page->linkAt(x, y, static_cast<int>(clientX), static_cast<int>(clientY));
    if (href.empty()) return;
    // The base address may itself be relative, so it is resolved against the page's address before
    // links are resolved against it.
    const std::string base = _page->baseHref().empty() ? _pageURL : resolveUrl(_pageURL, _page->baseHref());
    const std::string target = resolveUrl(base, href);
    if (!isWebAddress(target)) {
        log("WebView: a link that is not http or https was not followed");
        return;
    }
    // A link within the page shown loads nothing.
    if (withoutFragment(target) == withoutFragment(_pageURL) && target.find('#') != std::string::npos) return;
    // The fragment is cut off, so a link to a section of another page opens that page at its top.
    loadURL(withoutFragment(target));
}

}  // namespace ui
}  // namespace engine
