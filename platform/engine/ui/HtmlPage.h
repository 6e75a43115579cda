#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/HtmlBudget.h"

namespace engine {
namespace ui {

/// One HTML document laid out by litehtml and painted with cairo (text through FreeType,
/// with the engine's default font family, DejaVu). Lengths are CSS pixels; the caller
/// chooses how many device pixels one CSS pixel covers. External style sheets, pictures and
/// scripts are not fetched: the page is drawn from its own markup and inline styles.
/// Markup is measured against an `HtmlBudget` before litehtml sees it, so no input can
/// overflow a stack or fill the memory. One page is used by one thread at a time; pages on
/// different threads work side by side (they share the font faces, under a lock).
class HtmlPage {
public:
    HtmlPage();
    ~HtmlPage();
    HtmlPage(const HtmlPage&) = delete;
    HtmlPage& operator=(const HtmlPage&) = delete;

    enum class LoadResult {
        LOADED,       ///< the document is made
        TOO_COMPLEX,  ///< the markup is over the budget; `measure()` says which limit
        FAILED,       ///< no document could be made
    };
    /// How many pages exist in the process (every thread): what a cancelled page leaves
    /// behind shows here.
    static int instances();

    /// Parses `html` (UTF-8) once it is within `budget`. Any earlier document is dropped.
    LoadResult load(const std::string& html, const HtmlBudget& budget = HtmlBudget());
    /// What the last `load` measured of its markup.
    const HtmlMeasure& measure() const { return _measure; }
    /// Lays the document out for a viewport of `width` × `height` CSS pixels.
    void layout(int width, int height);
    /// Width and height of the laid-out document (CSS pixels).
    int width() const;
    int height() const;

    /// Paints the part of the document from `top` down into `pixels` (RGBA8888, straight
    /// alpha, top row first) of `pixelsWide` × `pixelsHigh`, at `scale` device pixels per
    /// CSS pixel, over a white background.
    void paint(std::vector<uint8_t>& pixels, int pixelsWide, int pixelsHigh, double scale, double top);

    /// A place on the laid-out page that follows a link: a word of an anchor, or a block
    /// anchor's box (CSS pixels, from the document's top-left corner). `href` is what the
    /// anchor says (relative or absolute).
    struct Link {
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
        std::string href;
    };
    /// The page's links as the last `layout` placed them, in document order.
    const std::vector<Link>& links() const;
    /// The link under the document point (x, y), or "" when there is none (the innermost
    /// anchor when anchors nest).
    std::string linkAt(int x, int y) const;
    /// The same among `links` (a copy of a page's links).
    static std::string linkAmong(const std::vector<Link>& links, int x, int y);
    /// The document's <base href>, "" when none.
    const std::string& baseHref() const;
    /// The document's <title>.
    const std::string& title() const;

private:
    void collectLinks();

    struct Container;
    std::unique_ptr<Container> _container;
    HtmlMeasure _measure;
    std::vector<Link> _links;
};

}  // namespace ui
}  // namespace engine
