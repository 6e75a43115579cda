/*
 * Fetches a web page, has it laid out and painted on the page worker, and shows the resulting
 * picture in a sprite that scrolls and follows links. A load goes from the HTTP response to a
 * build task; the task hands its result to a list guarded by a mutex, and the view's frame update
 * takes it from there and applies it. Scrolling and resizing post further tasks against the same
 * document, which stays on the worker for its whole life. A new load or a failure cancels the
 * current work and drops its results. Loading and error notices take a shorter way: they are laid
 * out and painted at once, on the calling thread, from a separate small page.
 */
#include "engine/ui/WebView.h"

#include <litehtml/url.h>

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <mutex>

#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/director/GLView.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/events/Touch.h"
#include "engine/network/HttpClient.h"
#include "engine/network/HttpRequest.h"
#include "engine/network/HttpResponse.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/HtmlPage.h"
#include "engine/ui/PageWorker.h"

namespace engine {
namespace ui {

namespace {

// A finger that moves less than this (design points) taps; more, it drags.
constexpr float kTapSlop = 6.f;
// The page picture is never larger than this on either side (frame pixels).
constexpr int kMaxPicturePixels = 4096;

// The unsigned char parameter keeps bytes above 127, as in UTF-8 text, from reaching tolower as
// negative values, for which its behaviour is undefined.
std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

bool isHttps(const std::string& url) {
    return lower(url.substr(0, 8)) == "https://";
}

bool isWebAddress(const std::string& url) {
    const std::string l = lower(url.substr(0, 8));
    return (l.rfind("http://", 0) == 0 && url.size() > 7) || (l.rfind("https://", 0) == 0 && url.size() > 8);
}

std::string withoutFragment(const std::string& url) {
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
        // The line is split at its first colon, so a value with colons of its own, such as an
        // address, stays whole. A line without a colon, such as the status line, usually falls
        // through here. The first header that matches wins.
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

// A given type decides alone and the body is not looked at: "Text/HTML ; charset=utf-8" is cut at
// the semicolon, lowered and trimmed to "text/html". Without a type, the first character that is
// not white space must be '<'; an empty or blank body is not a page.
bool isHtml(const std::string& contentType, const std::vector<char>& body) {
    if (!contentType.empty()) {
        const std::string type = lower(contentType.substr(0, contentType.find(';')));
        const size_t last = type.find_last_not_of(" \t");
        const std::string bare = last == std::string::npos ? "" : type.substr(0, last + 1);
        return bare == "text/html" || bare == "application/xhtml+xml";
    }
    // No type given: markup is taken for a page.
    for (char c : body) {
        if (!std::isspace(static_cast<unsigned char>(c))) return c == '<';
    }
    return false;
}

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

// A relative reference is completed from the base, while an absolute one keeps its own scheme and
// host. With no base there is nothing to resolve against, so the reference comes back as it is.
std::string resolveUrl(const std::string& base, const std::string& reference) {
    if (base.empty()) return reference;
    return litehtml::resolve(litehtml::url(base), litehtml::url(reference)).string();
}

// Frame pixels per design point (the GL view's scale; the content scale without a view).
float pixelsPerPoint() {
    Director* director = Director::getInstance();
    if (GLView* view = director->getOpenGLView()) {
        if (view->getScaleX() > 0.f) return view->getScaleX();
    }
    // The floor keeps the scale above zero, so picture sizes derived from it stay meaningful.
    return std::max(0.01f, director->getContentScaleFactor());
}

const char* const kLoadingText = "Loading\xE2\x80\xA6";
const char* const kNotShownText = "This page could not be shown.";
const char* const kTooLargeText = "This page is too large to show.";

enum class Decoding { DONE, TOO_LARGE, UNREADABLE };

// Decodes a gzip or deflate body in place, stopping as soon as it would pass `cap` bytes.
Decoding decodeBody(const std::string& contentEncoding, std::string& body, size_t cap) {
    const std::string encoding = lower(contentEncoding);
    // An unencoded body passes without a check against the cap; the request that fetched it
    // already limits the response to the same number of bytes.
    if (encoding.empty() || encoding == "identity") return Decoding::DONE;
    int windowBits = 0;
    if (encoding == "gzip" || encoding == "x-gzip") {
        // Adding 16 to the window bits tells zlib to expect a gzip header and trailer instead of
        // its own wrapper.
        windowBits = 16 + MAX_WBITS;
    } else if (encoding == "deflate") {
        // The zlib wrapper, as the standard says; some servers send the bare stream.
        windowBits = body.size() >= 2 && (static_cast<unsigned char>(body[0]) & 0x0f) == 8 &&
                             ((static_cast<unsigned char>(body[0]) << 8) | static_cast<unsigned char>(body[1])) % 31 == 0
                         ? MAX_WBITS
                         : -MAX_WBITS;
    } else {
        log("WebView: the page's encoding \"%s\" is not one the view reads", contentEncoding.c_str());
        return Decoding::UNREADABLE;
    }
    z_stream stream{};
    if (inflateInit2(&stream, windowBits) != Z_OK) return Decoding::UNREADABLE;
    std::string out;
    char buffer[64 * 1024];
    stream.next_in = reinterpret_cast<Bytef*>(body.data());
    stream.avail_in = static_cast<uInt>(body.size());
    int status = Z_OK;
    while (status == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof buffer;
        status = inflate(&stream, Z_NO_FLUSH);
        const size_t produced = sizeof buffer - stream.avail_out;
        // Tested before the piece is appended, so the output never grows past the cap and a small
        // body that unpacks to a huge one stops early. Each early return has to end the stream
        // itself, or zlib's state would leak.
        if (out.size() + produced > cap) {
            inflateEnd(&stream);
            return Decoding::TOO_LARGE;
        }
        out.append(buffer, produced);
        if (status == Z_BUF_ERROR && stream.avail_in == 0) break;
    }
    inflateEnd(&stream);
    // Only a stream that reached its end counts. A body cut short runs out of input, leaves the
    // loop with another status and is refused instead of being shown in part.
    if (status != Z_STREAM_END) {
        log("WebView: the page's %s body does not decode", encoding.c_str());
        return Decoding::UNREADABLE;
    }
    // The caller's body changes only here, after success; on the other outcomes it still holds the
    // encoded bytes.
    body.swap(out);
    return Decoding::DONE;
}

using Clock = std::chrono::steady_clock;

}  // namespace

const char* const WebView::kTooComplexMessage = "This page is too complex to show.";
const char* const WebView::kInsecureMessage =
    "This page is not shown: it would come over a connection that is not encrypted.";

// How a picture of the page is painted: the view's size in frame pixels, the zoom and the
// scroll offset it is painted for.
struct WebView::Picture {
    // Width and height of the pixel buffer. They are rounded and clamped, so the scale for
    // painting is derived from them and not from the screen's scale.
    int wide = 0;
    int high = 0;
    Size size;            // the view's size, design points
    float zoom = 1.f;     // CSS pixels to design points
    float scroll = 0.f;   // design points
    bool fit = false;     // scaled down to the view's width when wider
    std::vector<uint8_t> pixels;
};

// What a task on the worker hands back.
struct WebView::Result {
    // The kind names the request being answered, so the view knows which of its flags to clear.
    // The same struct goes out with the task, its picture already sized, and comes back filled in.
    enum class Kind { BUILT, LAID_OUT, PAINTED } kind = Kind::PAINTED;
    enum class Outcome { SHOWN, TOO_COMPLEX, TOO_LARGE, NOT_HTML, FAILED, CANCELLED } outcome = Outcome::SHOWN;
    std::string title;
    std::string base;
    int pageWidth = 0;
    int pageHeight = 0;
    std::vector<HtmlPage::Link> links;
    Picture picture;
};

// One page's life on the worker: the document, touched only there, and the results the
// view picks up on its frames.
struct WebView::Work {
    explicit Work(int budgetMs) : timeBudget(budgetMs) {}

    // Set by the view and read by the worker between steps. A step already running is not
    // interrupted; its result is dropped afterwards.
    std::atomic<bool> cancelled{false};
    // The clock starts when the view makes this object, so time spent waiting behind other tasks
    // in the queue counts against the budget too.
    const Clock::time_point started = Clock::now();
    const std::chrono::milliseconds timeBudget;
    std::unique_ptr<HtmlPage> page;  // worker only
    // Guards the list of results, which the worker fills and the view empties. The document needs
    // no lock because one thread uses it.
    std::mutex mutex;
    std::vector<Result> results;

    bool overTime() const {
        return Clock::now() - started > timeBudget;
    }
    void hand(Result result) {
        std::lock_guard<std::mutex> lock(mutex);
        results.push_back(std::move(result));
    }
    // The zoom for a page of `pageWidth` CSS pixels, then the picture at the wanted scroll.
    void paint(Picture& picture, int pageWidth, int pageHeight) {
        picture.zoom = 1.f;
        // Zooms out only, never in. A 640 pixel wide page in a 320 point view gets zoom 0.5; with
        // a 640 pixel wide picture the device scale is then 640 / 320 × 0.5 = 1.
        if (picture.fit && pageWidth > picture.size.width) picture.zoom = picture.size.width / static_cast<float>(pageWidth);
        // The scroll offset is in design points and the page height in CSS pixels. At zoom 0.5 a
        // page 2000 high covers 1000 points, so a 480 point view can scroll by at most 520, which
        // is painted from CSS pixel 1040. A page shorter than the view stays at 0.
        picture.scroll = std::clamp(picture.scroll, 0.f, std::max(0.f, pageHeight * picture.zoom - picture.size.height));
        page->paint(picture.pixels, picture.wide, picture.high, picture.wide / picture.size.width * picture.zoom,
                    picture.scroll / picture.zoom);
    }
    // Lays the page out for the picture's view; false when the result is larger than a page may be.
    bool layout(Result& result) {
        page->layout(static_cast<int>(std::lround(result.picture.size.width)),
                     static_cast<int>(std::lround(result.picture.size.height)));
        result.pageWidth = page->width();
        result.pageHeight = page->height();
        result.links = page->links();
        return result.pageWidth <= WebView::kMaxPageWidth && result.pageHeight <= WebView::kMaxPageHeight;
    }
};

// Called on the view's side before a task is posted, because it asks the director for the scale;
// the worker then needs nothing but the picture. A 320 × 480 view at scale 2 gives 640 × 960
// pixels. The lower clamp gives even an empty view one pixel, and the upper one bounds the buffer
// for a huge view.
void WebView::sizePicture(Picture& picture, const Size& size, bool fit, float scroll) {
    const float scale = pixelsPerPoint();
    picture.size = size;
    picture.fit = fit;
    picture.scroll = scroll;
    picture.wide = std::clamp(static_cast<int>(std::lround(size.width * scale)), 1, kMaxPicturePixels);
    picture.high = std::clamp(static_cast<int>(std::lround(size.height * scale)), 1, kMaxPicturePixels);
}

WebView::WebView()
    : _notice(std::make_unique<HtmlPage>()), _self(std::make_shared<WebView*>(this)) {}

WebView::~WebView() {
    // Goes first, so that a response arriving later finds its weak pointer expired and leaves the
    // view alone.
    _self.reset();
    dropWork();
    if (_touchListener) {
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
    _sprite->setVisible(false);
    addChild(_sprite);

    _touchListener = EventListenerTouchOneByOne::create();
    // The view keeps its own reference to the listener, which the destructor gives back after
    // taking the listener off the dispatcher.
    _touchListener->retain();
    _touchListener->setSwallowTouches(true);
    _touchListener->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    _touchListener->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
    _touchListener->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    _touchListener->onTouchCancelled = [this](Touch*, Event*) { _dragging = false; };
    if (_eventDispatcher) _eventDispatcher->addEventListenerWithSceneGraphPriority(_touchListener, this);
    // Each frame picks up what the worker finished, and abandons a page past its time.
    scheduleUpdate();
    return true;
}

void WebView::loadURL(const std::string& url) {
    _url = url;
    // Addresses asked for directly and links that were followed are recorded here. Redirects go
    // through startLoad and do not appear in the list.
    _loadedURLs.push_back(url);
    startLoad(url, 0);
}

void WebView::setScalesPageToFit(bool scales) {
    if (_scalesPageToFit == scales) return;
    _scalesPageToFit = scales;
    // When a page is still being built nothing is posted here: apply compares the picture's
    // setting with the current one and asks for a new picture if they differ.
    if (_state == LoadState::LOADED) requestPaint();
}

const std::string& WebView::getPageTitle() const {
    // The function returns a reference, so the empty title must outlive the call.
    static const std::string kNone;
    return _state == LoadState::LOADED ? _pageTitle : kNone;
}

void WebView::setContentSize(const Size& size) {
    Node::setContentSize(size);
    relayout();
}

void WebView::startLoad(const std::string& url, int redirects) {
    // Every load takes a new number, even one refused just below. A response to an earlier request
    // carries the old number and is ignored, so a slow first page cannot replace the second.
    const unsigned serial = ++_loadSerial;
    dropWork();
    if (!isWebAddress(url)) {
        log("WebView: only http and https pages are shown");
        showMessage("This address cannot be shown here.", LoadState::FAILED);
        return;
    }
    showMessage(kLoadingText, LoadState::LOADING);

    auto* request = new network::HttpRequest();
    request->setRequestType(network::HttpRequest::Type::GET);
    request->setUrl(url);
    // The body is asked for unencoded, but a server may send it encoded anyway, so the
    // content-encoding header is still obeyed when the page is built.
    request->setHeaders({"Accept: text/html, application/xhtml+xml;q=0.9, */*;q=0.1", "Accept-Encoding: identity"});
    request->setTag("webview");
    request->setMaxResponseSize(kMaxPageBytes);
    // The callback holds a weak pointer to a small shared cell, not the view itself: a request
    // still under way neither keeps the view alive nor reaches it after its destruction.
    std::weak_ptr<WebView*> self = _self;
    request->setResponseCallback([self, serial, url, redirects](network::HttpClient*,
                                                                network::HttpResponse* response) {
        auto alive = self.lock();
        if (!alive || (*alive)->_loadSerial != serial) return;
        WebView* view = *alive;
        if (!response->isSucceed()) {
            view->showMessage(response->isTooLarge() ? kTooLargeText
                                                     : "The page could not be reached. Check the connection.",
                              LoadState::FAILED);
            return;
        }
        const long code = response->getResponseCode();
        if (code == 301 || code == 302 || code == 303 || code == 307 || code == 308) {
            const std::string location = headerValue(response->getResponseHeader(), "location");
            // The location may be relative, so it is resolved against the address of this hop and
            // not against the one first asked for. The fragment is dropped because it is not part
            // of what is requested.
            const std::string next = location.empty() ? "" : withoutFragment(resolveUrl(url, location));
            // Tested before the general redirect checks, so that a step down from https gets its
            // own message. A redirect from http to https passes.
            if (isHttps(url) && isWebAddress(next) && !isHttps(next)) {
                log("WebView: a redirect from https to http was not followed");
                view->showMessage(kInsecureMessage, LoadState::FAILED);
                return;
            }
            // The count starts at 0 and grows by one per hop, so exactly kMaxRedirects redirects
            // are followed and the next one fails. This also ends a loop of addresses that point
            // at each other.
            if (next.empty() || redirects >= kMaxRedirects || !isWebAddress(next)) {
                log("WebView: a redirect was not followed (%s)", next.empty() ? "no address"
                                                                 : redirects >= kMaxRedirects
                                                                     ? "too many"
                                                                     : "not http or https");
                view->showMessage("The page could not be loaded (too many or bad redirects).",
                                  LoadState::FAILED);
                return;
            }
            view->startLoad(next, redirects + 1);
            return;
        }
        if (code < 200 || code > 299) {
            view->showMessage("The page could not be loaded (HTTP " + std::to_string(code) + ").",
                              LoadState::FAILED);
            return;
        }
        const std::string type = headerValue(response->getResponseHeader(), "content-type");
        // A type that is not HTML is refused before any work is posted. When the type is missing,
        // the body has to be looked at, and that waits for the worker because it may still be
        // compressed.
        if (!type.empty() && !isHtml(type, {})) {
            view->showMessage("This address is not a web page.", LoadState::FAILED);
            return;
        }
        // The address that answered, after any redirects. Links are resolved against it and the
        // https checks on them use it.
        view->_pageURL = url;
        view->buildPage(response->getResponseDataString(),
                        headerValue(response->getResponseHeader(), "content-encoding"), type.empty());
    });
    network::HttpClient::getInstance()->send(request);
    request->release();
}

void WebView::buildPage(std::string body, std::string encoding, bool sniff) {
    // Clears the flags along with the old work, so it must come before the new work is made and
    // marked as building.
    dropWork();
    _work = std::make_shared<Work>(_timeBudgetMs);
    _building = true;
    Result job;
    job.kind = Result::Kind::BUILT;
    sizePicture(job.picture, getContentSize(), _scalesPageToFit, 0.f);
    const HtmlBudget budget = _budget;
    PageWorker::post([work = _work, body = std::move(body), encoding = std::move(encoding), sniff, budget,
                      job = std::move(job)]() mutable {
        Result& result = job;
        // Every way out of the task goes through here, so the view gets one result for each build.
        // After a failure the document is freed at once, on the worker.
        auto finish = [&](Result::Outcome outcome) {
            result.outcome = outcome;
            if (outcome != Result::Outcome::SHOWN) work->page.reset();
            work->hand(std::move(result));
        };
        if (work->cancelled) return finish(Result::Outcome::CANCELLED);
        switch (decodeBody(encoding, body, WebView::kMaxPageBytes)) {
            case Decoding::TOO_LARGE:
                return finish(Result::Outcome::TOO_LARGE);
            case Decoding::UNREADABLE:
                return finish(Result::Outcome::FAILED);
            case Decoding::DONE:
                break;
        }
        if (sniff && !isHtml("", std::vector<char>(body.begin(), body.end()))) return finish(Result::Outcome::NOT_HTML);
        work->page = std::make_unique<HtmlPage>();
        const HtmlPage::LoadResult loaded = work->page->load(body, budget);
        if (loaded == HtmlPage::LoadResult::TOO_COMPLEX) {
            // The reason is read from the page, so it must be logged before finishing, which
            // destroys the page.
            log("WebView: the page was not built: %s", work->page->measure().reason.c_str());
            return finish(Result::Outcome::TOO_COMPLEX);
        }
        if (loaded != HtmlPage::LoadResult::LOADED) return finish(Result::Outcome::FAILED);
        // Parsing, layout and painting cannot be stopped midway, so cancellation and the time
        // limit are tested between them. A page that is late is reported like one over the markup
        // budget.
        if (work->cancelled) return finish(Result::Outcome::CANCELLED);
        if (work->overTime()) return finish(Result::Outcome::TOO_COMPLEX);
        if (!work->layout(result)) {
            log("WebView: the laid-out page is larger than a page may be (%i x %i)", result.pageWidth,
                result.pageHeight);
            return finish(Result::Outcome::TOO_COMPLEX);
        }
        if (work->cancelled) return finish(Result::Outcome::CANCELLED);
        if (work->overTime()) return finish(Result::Outcome::TOO_COMPLEX);
        // Title and base are copied into the result because the view may not touch the document,
        // which belongs to the worker.
        result.title = work->page->title();
        result.base = work->page->baseHref();
        work->paint(result.picture, result.pageWidth, result.pageHeight);
        finish(Result::Outcome::SHOWN);
    });
}

void WebView::relayout() {
    const Size& size = getContentSize();
    if (size.width <= 0.f || size.height <= 0.f) return;
    if (_state != LoadState::LOADED || !_work) {
        // A notice is laid out here; a page still being built is laid out again when it arrives.
        if (_state != LoadState::LOADED) showNotice(_state == LoadState::LOADING ? kLoadingText : _message);
        return;
    }
    // Holds back separate paints until the new layout has arrived; those asked for meanwhile are
    // noted and made up for in apply.
    _building = true;
    Result job;
    job.kind = Result::Kind::LAID_OUT;
    sizePicture(job.picture, size, _scalesPageToFit, _scrollOffset);
    PageWorker::post([work = _work, job = std::move(job)]() mutable {
        // Returning without a result leaves nothing waiting: cancelling has already cleared the
        // view's flags, and a build that failed has handed over its own outcome.
        if (work->cancelled || !work->page) return;
        job.outcome = work->layout(job) ? Result::Outcome::SHOWN : Result::Outcome::TOO_COMPLEX;
        if (job.outcome == Result::Outcome::SHOWN) work->paint(job.picture, job.pageWidth, job.pageHeight);
        work->hand(std::move(job));
    });
}

void WebView::requestPaint() {
    if (_state != LoadState::LOADED || !_work) return;
    // At most one separate paint is under way. If ten drag moves arrive during it, they only set
    // the flag, and one further paint with the latest offset follows instead of ten queued ones.
    if (_paintInFlight || _building) {
        _paintAgain = true;
        return;
    }
    const Size& size = getContentSize();
    if (size.width <= 0.f || size.height <= 0.f) return;
    _paintInFlight = true;
    _paintAgain = false;
    Result job;
    job.kind = Result::Kind::PAINTED;
    sizePicture(job.picture, size, _scalesPageToFit, _scrollOffset);
    const int pageWidth = _pageWidth;
    const int pageHeight = _pageHeight;
    PageWorker::post([work = _work, job = std::move(job), pageWidth, pageHeight]() mutable {
        if (work->cancelled || !work->page) return;
        work->paint(job.picture, pageWidth, pageHeight);
        work->hand(std::move(job));
    });
}

void WebView::update(float dt) {
    Node::update(dt);
    if (!_work) return;
    std::vector<Result> results;
    {
        std::lock_guard<std::mutex> lock(_work->mutex);
        // The list is swapped out so that the lock is held briefly and the worker can hand over
        // more while these results are applied.
        results.swap(_work->results);
    }
    for (Result& result : results) {
        // Applying a failure drops the work, and the remaining results belonged to it.
        if (!_work) break;
        apply(result);
    }
    // The worker tests the time only between steps, so a single long step would leave the loading
    // notice standing. This test ends the wait from the view's side. It covers the first build; a
    // new layout of a page already shown has no time limit.
    if (_building && _state == LoadState::LOADING && _work && _work->overTime()) {
        log("WebView: the page took longer than %i ms to lay out", _timeBudgetMs);
        dropWork();
        showMessage(kTooComplexMessage, LoadState::FAILED);
    }
}

void WebView::apply(Result& result) {
    // The flags are cleared before the outcome is looked at, because the calls to relayout and
    // requestPaint below depend on them.
    switch (result.kind) {
        case Result::Kind::PAINTED:
            _paintInFlight = false;
            break;
        case Result::Kind::BUILT:
        case Result::Kind::LAID_OUT:
            _building = false;
            break;
    }
    switch (result.outcome) {
        case Result::Outcome::SHOWN:
            break;
        case Result::Outcome::CANCELLED:
            return;
        case Result::Outcome::TOO_COMPLEX:
            dropWork();
            return showMessage(kTooComplexMessage, LoadState::FAILED);
        case Result::Outcome::TOO_LARGE:
            dropWork();
            return showMessage(kTooLargeText, LoadState::FAILED);
        case Result::Outcome::NOT_HTML:
            dropWork();
            return showMessage("This address is not a web page.", LoadState::FAILED);
        case Result::Outcome::FAILED:
            dropWork();
            return showMessage(kNotShownText, LoadState::FAILED);
    }
    // A paint result carries no page size or links, only their defaults; taking them over would
    // wipe what the last layout delivered.
    if (result.kind != Result::Kind::PAINTED) {
        _pageWidth = result.pageWidth;
        _pageHeight = result.pageHeight;
        _links = std::move(result.links);
        _zoom = result.picture.zoom;
        _scrollOffset = std::min(_scrollOffset, maxScroll());
    }
    if (result.kind == Result::Kind::BUILT) {
        _pageTitle = result.title;
        _pageBase = result.base;
        // Must be set before the calls below, since relayout and requestPaint treat a page that is
        // not loaded differently.
        _state = LoadState::LOADED;
        _message.clear();
    }
    showPicture(result.picture);
    // The view may have changed while the worker painted: paint what it needs now.
    const Size& size = getContentSize();
    // A different size needs a new layout and not just a new picture, because lines break
    // according to the width. The outdated picture stays up until that result arrives.
    if (result.kind != Result::Kind::PAINTED && !size.equals(result.picture.size)) return relayout();
    if (_paintAgain || result.picture.fit != _scalesPageToFit || result.picture.scroll != _scrollOffset ||
        !size.equals(result.picture.size))
        requestPaint();
}

void WebView::showPicture(Picture& picture) {
    const Size& size = picture.size;
    const int wide = picture.wide;
    const int high = picture.high;
    // The texture is reused while both its pixel size and its size in points match, as during
    // scrolling. Both are compared because rounding and clamping can give two view sizes the same
    // number of pixels.
    if (!_texture || _texture->getPixelsWide() != wide || _texture->getPixelsHigh() != high ||
        _texture->getContentSize().width != size.width || _texture->getContentSize().height != size.height) {
        auto* texture = new Texture2D();
        if (!texture->initWithData(picture.pixels.data(), picture.pixels.size(), Texture2D::PixelFormat::RGBA8888, wide,
                                   high, size)) {
            texture->release();
            log("WebView: the page picture could not be made");
            return;
        }
        safeRelease(_texture);
        // The view owns the reference that came with the new texture and releases it on the next
        // change of size or in its destructor. If the texture cannot be made, the previous picture
        // stays.
        _texture = texture;
        _sprite->setTexture(_texture);
    } else {
        _texture->setRGBA8888Data(picture.pixels.data(), picture.pixels.size());
    }
    _sprite->setVisible(true);
}

void WebView::dropWork() {
    _building = false;
    _paintInFlight = false;
    _paintAgain = false;
    if (!_work) return;
    // Set before the clean-up task is posted, so tasks queued ahead of it see the flag and return
    // early instead of finishing work nobody will show.
    _work->cancelled = true;
    // The document goes on the worker, behind whatever it is doing with it.
    PageWorker::post([work = std::move(_work)]() mutable { work.reset(); });
    _work.reset();
}

// Shows a notice in place of a page and forgets what belonged to that page. With the links and the
// title cleared and the state no longer loaded, touches on the notice neither scroll nor follow
// anything.
void WebView::showMessage(const std::string& message, LoadState state) {
    if (state != LoadState::LOADED) dropWork();
    _state = state;
    // Kept for failures so that a resize can draw the same text again; the loading text is a
    // constant and need not be stored.
    _message = state == LoadState::FAILED ? message : "";
    if (state == LoadState::FAILED) log("WebView: %s", message.c_str());
    _scrollOffset = 0.f;
    _links.clear();
    _pageTitle.clear();
    showNotice(message);
}

void WebView::showNotice(const std::string& message) {
    const Size& size = getContentSize();
    // Without a sprite or an area there is nothing to draw on. The state and message are already
    // stored, so a later size change draws the notice through relayout.
    if (!_sprite || size.width <= 0.f || size.height <= 0.f) return;
    // A status code stays on the line of the word before it.
    std::string text = escapeHtml(message);
    const size_t http = text.find("HTTP ");
    // Replaces the one space after the four letters, turning "HTTP 404" into "HTTP&nbsp;404". It
    // is done after escaping, or the ampersand of the entity would itself be escaped and appear as
    // text.
    if (http != std::string::npos) text.replace(http + 4, 1, "&nbsp;");
    const std::string html =
        "<html><body style=\"margin:16px;text-align:center;color:#444444;font-size:16px\"><p>" + text +
        "</p></body></html>";
    // This page is separate from the one on the worker, so it can be used here without waiting.
    // The text is short and fixed in form, which keeps the work on this thread small.
    _notice->load(html);
    _notice->layout(static_cast<int>(std::lround(size.width)), static_cast<int>(std::lround(size.height)));
    Picture picture;
    sizePicture(picture, size, false, 0.f);
    _notice->paint(picture.pixels, picture.wide, picture.high, picture.wide / size.width, 0.0);
    showPicture(picture);
}

float WebView::maxScroll() const {
    // The page height becomes points through the zoom: 2000 × 0.5 − 480 = 520. A page that fits
    // gives 0. The formula has to agree with the worker's clamp, or apply would see two different
    // offsets and keep asking for paints.
    return std::max(0.f, _pageHeight * _zoom - getContentSize().height);
}

bool WebView::onTouchBegan(Touch* touch, Event*) {
    // A hidden parent hides the view without changing its own flag, so the whole chain is walked
    // before a touch is claimed.
    for (const Node* n = this; n; n = n->getParent())
        if (!n->isVisible()) return false;
    const Vec2 local = convertToNodeSpace(touch->getLocation());
    const Size& size = getContentSize();
    if (local.x < 0.f || local.y < 0.f || local.x > size.width || local.y > size.height) return false;
    _dragging = false;
    // Claiming the touch also keeps it from nodes below, since the listener swallows touches. This
    // holds while a notice is shown too.
    return true;
}

void WebView::onTouchMoved(Touch* touch, Event*) {
    if (!_dragging) {
        const Vec2 moved = touch->getLocation() - touch->getStartLocation();
        // Each axis is measured by itself from where the finger went down: a move of (5, 5) is
        // still a tap, while (6, 0) starts a drag. Once started, a drag stays one even if the
        // finger returns.
        if (std::abs(moved.x) < kTapSlop && std::abs(moved.y) < kTapSlop) return;
        _dragging = true;
    }
    // Comes after the drag is noted, so a finger that moved over the loading notice does not count
    // as a tap if the page appears before it lifts.
    if (_state != LoadState::LOADED) return;
    // Points are y up: a finger moving up pulls the page up, showing what lies below.
    const float before = _scrollOffset;
    const Vec2 local = convertToNodeSpace(touch->getLocation());
    const Vec2 previous = convertToNodeSpace(touch->getPreviousLocation());
    // A finger that goes from y 100 to y 130 adds 30 points to the offset. Both places are
    // converted to the node's space first, so the page keeps up with the finger when the view is
    // scaled.
    _scrollOffset = std::clamp(_scrollOffset + (local.y - previous.y), 0.f, maxScroll());
    if (_scrollOffset != before) requestPaint();
}

void WebView::onTouchEnded(Touch* touch, Event*) {
    // The end of a drag is not a tap, so no link is followed.
    if (_dragging) {
        _dragging = false;
        return;
    }
    followLinkAt(convertToNodeSpace(touch->getLocation()));
}

void WebView::followLinkAt(const Vec2& local) {
    if (_state != LoadState::LOADED) return;
    const float clientX = local.x / _zoom;
    // Node space has y going up and the page has it going down, so the height is turned over. In a
    // view 480 points high, at zoom 0.5 and scroll 100, a tap at (50, 430) gives client y 50 / 0.5
    // = 100; with 100 / 0.5 = 200 of scroll, the document point is (100, 300).
    const float clientY = (getContentSize().height - local.y) / _zoom;
    const int x = static_cast<int>(std::floor(clientX));
    const int y = static_cast<int>(std::floor(clientY + _scrollOffset / _zoom));
    const std::string href = HtmlPage::linkAmong(_links, x, y);
    if (href.empty()) return;
    // The page's base may itself be relative, so it is first resolved against the page's address.
    const std::string base = _pageBase.empty() ? _pageURL : resolveUrl(_pageURL, _pageBase);
    const std::string target = resolveUrl(base, href);
    // Other schemes, such as mailto, are logged and the page stays as it is.
    if (!isWebAddress(target)) {
        log("WebView: a link that is not http or https was not followed");
        return;
    }
    // A link within the page shown loads nothing.
    if (withoutFragment(target) == withoutFragment(_pageURL) && target.find('#') != std::string::npos) return;
    // The same rule as for redirects: an https page does not lead to http. The page is replaced by
    // the message, so the refusal is visible to the user.
    if (isHttps(_pageURL) && !isHttps(target)) {
        log("WebView: a link from an https page to http was not followed");
        return showMessage(kInsecureMessage, LoadState::FAILED);
    }
    // The fragment is cut off before loading, so a link to a place inside another page opens that
    // page at its top.
    loadURL(withoutFragment(target));
}

}  // namespace ui
}  // namespace engine
