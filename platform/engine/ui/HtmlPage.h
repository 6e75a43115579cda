#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {
namespace ui {

/// One HTML document laid out by litehtml and painted with cairo (text through FreeType,
/// with the engine's default font family, DejaVu). Lengths are CSS pixels; the caller
/// chooses how many device pixels one CSS pixel covers. External style sheets, pictures and
/// scripts are not fetched: the page is drawn from its own markup and inline styles.
/// Main thread only.
class HtmlPage {
public:
    HtmlPage();
    ~HtmlPage();
    HtmlPage(const HtmlPage&) = delete;
    HtmlPage& operator=(const HtmlPage&) = delete;

    /// Parses `html` (UTF-8). False when no document could be made (no font, say).
    bool load(const std::string& html);
    /// Lays the document out for a viewport of `width` × `height` CSS pixels.
    void layout(int width, int height);
    /// Width and height of the laid-out document (CSS pixels).
    int width() const;
    int height() const;

    /// Paints the part of the document from `top` down into `pixels` (RGBA8888, straight
    /// alpha, top row first) of `pixelsWide` × `pixelsHigh`, at `scale` device pixels per
    /// CSS pixel, over a white background.
    void paint(std::vector<uint8_t>& pixels, int pixelsWide, int pixelsHigh, double scale, double top);

    /// The link under the document point (x, y), or "" when there is none. It is what the
    /// page's anchor says (relative or absolute), with the page's <base> applied.
    std::string linkAt(int x, int y, int clientX, int clientY);
    /// The document's <base href>, "" when none.
    const std::string& baseHref() const;
    /// The document's <title>.
    const std::string& title() const;

private:
    struct Container;
    std::unique_ptr<Container> _container;
};

}  // namespace ui
}  // namespace engine
