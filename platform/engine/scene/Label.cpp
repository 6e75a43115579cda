/*
 * Lays out text into measured lines, rasterises them on the CPU into an RGBA picture and draws
 * that picture as one textured quad. Changes to the text, font or wrap width go through
 * `relayout`, which rebuilds `_lines` and the content size; changes to the look just mark the
 * texture dirty. `draw` asks `getTextTexture` for the picture, which calls `renderPixels` when the
 * dirty flag or the content scale demands it. Layout and rendering must pick fonts and add up
 * advances in the same way, which is why both go through `GlyphFonts`.
 */
#include "engine/scene/Label.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_map>
#include <utility>

#include "engine/base/Log.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/FontFreeType.h"
#include "engine/scene/FontResolver.h"

namespace engine {

namespace {

constexpr uint32_t kReplacement = 0xFFFD;
// Room for float rounding when a line is exactly as wide as the box.
constexpr float kWrapTolerance = 0.01f;

// UTF-8 to code points; a malformed sequence becomes U+FFFD and decoding goes on.
std::vector<uint32_t> decodeUtf8(const std::string& text) {
    std::vector<uint32_t> out;
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        // The lead byte gives the first bits and the number of continuation bytes, each of which
        // adds six bits. For E2 82 AC, `cp` starts at 0x2, becomes 0x82 and ends as 0x20AC.
        unsigned char c = s[i];
        uint32_t cp;
        int extra;
        if (c < 0x80) {
            cp = c;
            extra = 0;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            extra = 1;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            extra = 2;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            extra = 3;
        } else {
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            if (i + k >= n || (s[i + k] & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        // Just the lead byte is skipped, so a good character right after a broken sequence
        // survives: E2 41 gives U+FFFD and then "A".
        if (!ok) {
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += extra + 1;
    }
    return out;
}

bool isSpace(uint32_t cp) { return cp == ' ' || cp == '\t'; }

// The label's font with the default font behind it, chosen glyph by glyph: a character the
// label's font lacks is measured and drawn from the fallback when the fallback has it.
struct GlyphFonts {
    const FontFreeType* primary;
    const FontFreeType* fallback;

    const FontFreeType& of(uint32_t cp) const {
        // Control characters stay with the primary font, and so does a character that neither font
        // has, which then gets the primary font's replacement advance.
        if (!fallback || cp < 0x20 || primary->hasGlyph(cp) || !fallback->hasGlyph(cp)) return *primary;
        return *fallback;
    }
    float advance(uint32_t cp, float size) const { return of(cp).getAdvance(cp, size); }
    // Kerning only between two glyphs of the same font.
    float kerning(uint32_t left, uint32_t right, float size) const {
        const FontFreeType& a = of(left);
        return &a == &of(right) ? a.getKerning(left, right, size) : 0.f;
    }
};

// Width in points of the code points in [begin, end), with kerning between neighbours but none
// before the first. `renderPixels` moves its pen by the same sums, so alignment based on this
// width matches what is drawn.
float measure(const GlyphFonts& font, float size, const std::vector<uint32_t>& cps, size_t begin, size_t end) {
    float width = 0.f;
    for (size_t i = begin; i < end; ++i) {
        if (i > begin) width += font.kerning(cps[i - 1], cps[i], size);
        width += font.advance(cps[i], size);
    }
    return width;
}

// Straight-alpha "over" of one colour at `coverage` (0–255) onto an RGBA pixel.
void blendOver(uint8_t* dst, const Color4B& color, unsigned coverage) {
    const float srcA = (color.a / 255.f) * (coverage / 255.f);
    if (srcA <= 0.f) return;
    // Onto a transparent pixel, or fully covering: the colour itself (what the sums below
    // give exactly then). Most of a text's pixels are one of the two.
    if (dst[3] == 0 || srcA >= 1.f) {
        dst[0] = color.r;
        dst[1] = color.g;
        dst[2] = color.b;
        dst[3] = static_cast<uint8_t>(std::lround(std::min(255.f, srcA * 255.f)));
        return;
    }
    const float dstA = dst[3] / 255.f;
    // The colours are weighted by alpha and divided by the resulting alpha to stay straight. Red
    // 255 at 0.5 over red 0 at 0.5 gives an alpha of 0.75 and a red of 127.5 / 0.75 = 170.
    const float outA = srcA + dstA * (1.f - srcA);
    const uint8_t src[3] = {color.r, color.g, color.b};
    for (int k = 0; k < 3; ++k) {
        float c = (src[k] * srcA + dst[k] * dstA * (1.f - srcA)) / outA;
        dst[k] = static_cast<uint8_t>(std::lround(std::min(255.f, std::max(0.f, c))));
    }
    dst[3] = static_cast<uint8_t>(std::lround(std::min(255.f, outA * 255.f)));
}

}  // namespace

Label* Label::create() {
    auto* label = new Label();
    if (label->init()) {
        label->autorelease();
        return label;
    }
    delete label;
    return nullptr;
}

Label* Label::createWithTTF(const std::string& text, const std::string& fontFilePath, float fontSize,
                            const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment) {
    auto* label = new Label();
    if (!label->init() || !label->setTTFConfig(TTFConfig(fontFilePath, fontSize))) {
        // The label has not been autoreleased yet, so it is deleted directly.
        delete label;
        return nullptr;
    }
    label->_dimensions = Size(std::max(0.f, dimensions.width), std::max(0.f, dimensions.height));
    label->_hAlignment = hAlignment;
    label->_vAlignment = vAlignment;
    label->setString(text);
    // `setString` returns early when the text equals the current one, as an empty text does on a
    // new label. This call makes the dimensions assigned above count in that case too.
    label->relayout();
    label->autorelease();
    return label;
}

Label* Label::createWithTTF(const TTFConfig& config, const std::string& text, TextHAlignment hAlignment,
                            int maxLineWidth) {
    auto* label = new Label();
    if (!label->init() || !label->setTTFConfig(config)) {
        delete label;
        return nullptr;
    }
    label->_hAlignment = hAlignment;
    label->_maxLineWidth = static_cast<float>(std::max(0, maxLineWidth));
    label->setString(text);
    label->relayout();
    label->autorelease();
    return label;
}

void Label::setDefaultFontPath(const std::string& path) { FontResolver::getInstance()->setDefaultFontPath(path); }

std::string Label::getDefaultFontPath() { return FontResolver::getInstance()->getDefaultFontPath(); }

Label::Label() { setAnchorPoint(Vec2::ANCHOR_MIDDLE); }

Label::~Label() { safeRelease(_texture); }

bool Label::setTTFConfig(const TTFConfig& config) {
    // The negated comparison also refuses a NaN size.
    if (config.fontFilePath.empty() || !(config.fontSize > 0.f)) {
        log("Label: refused font \"%s\" at size %g", config.fontFilePath.c_str(), static_cast<double>(config.fontSize));
        return false;
    }
    std::string path = FontResolver::getInstance()->resolve(config.fontFilePath);
    if (path.empty()) return false;
    std::shared_ptr<FontFreeType> font = FontFreeType::get(path);
    if (!font) return false;
    // Members are assigned from here on, after the last check that can fail, so a refused font
    // leaves the label with its old one.
    _config = config;
    _resolvedFontPath = path;
    _font = font;
    _fallbackFont = nullptr;
    const std::string defaultFont = FontResolver::getInstance()->getDefaultFontPath();
    if (!defaultFont.empty()) {
        const std::string fallbackPath = FontResolver::getInstance()->resolveWithoutDefault(defaultFont);
        // A fallback that is the same file would add nothing, so it is left null. It also stays
        // null when the default font cannot be opened, and `GlyphFonts` then uses the primary font
        // alone.
        if (!fallbackPath.empty() && fallbackPath != path) _fallbackFont = FontFreeType::get(fallbackPath);
    }
    relayout();
    return true;
}

void Label::setString(const std::string& text) {
    if (text == _text) return;
    _text = text;
    relayout();
}

void Label::setDimensions(float width, float height) {
    // Negative sizes become 0, which means free on that axis, and this happens before the
    // comparison so that -5 and 0 count as the same value.
    Size dims(std::max(0.f, width), std::max(0.f, height));
    if (dims == _dimensions) return;
    _dimensions = dims;
    relayout();
}

void Label::setMaxLineWidth(float width) {
    width = std::max(0.f, width);
    if (width == _maxLineWidth) return;
    _maxLineWidth = width;
    relayout();
}

void Label::setHorizontalAlignment(TextHAlignment alignment) {
    if (alignment == _hAlignment) return;
    _hAlignment = alignment;
    // Alignment moves lines inside the box but changes neither their breaks nor their widths, so a
    // new picture is enough and `relayout` is not needed.
    markTextureDirty();
}

void Label::setVerticalAlignment(TextVAlignment alignment) {
    if (alignment == _vAlignment) return;
    _vAlignment = alignment;
    markTextureDirty();
}

void Label::setAlignment(TextHAlignment h, TextVAlignment v) {
    setHorizontalAlignment(h);
    setVerticalAlignment(v);
}

void Label::setTextColor(const Color4B& color) {
    if (color == _textColor) return;
    _textColor = color;
    markTextureDirty();
}

// The blur radius is ignored. The shadow does not enter the content size, so no new layout is
// needed.
void Label::enableShadow(const Color4B& color, const Size& offset, int) {
    _shadowEnabled = true;
    _shadowColor = color;
    _shadowOffset = offset;
    markTextureDirty();
}

void Label::disableEffect() {
    if (!_shadowEnabled) return;
    _shadowEnabled = false;
    markTextureDirty();
}

float Label::getLineHeight() const { return _font ? _font->getLineHeight(_config.fontSize) : 0.f; }

float Label::getLineWidth(int index) const {
    return (index >= 0 && index < static_cast<int>(_lines.size())) ? _lines[index].width : 0.f;
}

// Rebuilds `_lines` and the content size from the text, font and wrap width. Each paragraph
// between newlines is split into alternating runs of spaces and of other characters, and runs are
// added to a line while they fit. With 10 points per character, no kerning and a wrap width of 45,
// "aa bb" measures 50 and becomes "aa" and "bb".
void Label::relayout() {
    _lines.clear();
    markTextureDirty();
    if (!_font || _text.empty()) {
        // Without text or a font there are no lines, yet a box that was asked for keeps its size.
        setContentSize(Size(_dimensions.width, _dimensions.height));
        return;
    }
    const GlyphFonts font{_font.get(), _fallbackFont.get()};
    const float size = _config.fontSize;
    // A fixed box width wins over the maximum line width; 0 for both means that only newlines
    // break.
    const float wrap = _dimensions.width > 0.f ? _dimensions.width : _maxLineWidth;
    const std::vector<uint32_t> all = decodeUtf8(_text);

    // Trailing spaces go before measuring, so they neither widen the content nor push centred or
    // right-aligned text to the left.
    auto pushLine = [&](std::vector<uint32_t> cps) {
        while (!cps.empty() && isSpace(cps.back())) cps.pop_back();
        Line line;
        line.width = measure(font, size, cps, 0, cps.size());
        line.codePoints = std::move(cps);
        _lines.push_back(std::move(line));
    };

    size_t start = 0;
    // The comparison includes `all.size()` so that a final newline opens one more, empty line:
    // "a\n" gives two lines.
    while (start <= all.size()) {
        size_t end = start;
        while (end < all.size() && all[end] != '\n') ++end;
        std::vector<uint32_t> paragraph;
        for (size_t i = start; i < end; ++i)
            if (all[i] != '\r') paragraph.push_back(all[i]);

        std::vector<uint32_t> line;
        size_t i = 0;
        while (i < paragraph.size()) {
            size_t j = i;
            const bool spaces = isSpace(paragraph[i]);
            while (j < paragraph.size() && isSpace(paragraph[j]) == spaces) ++j;
            if (spaces || wrap <= 0.f) {
                // Spaces never start a break; at a break they are dropped with the old line's end.
                if (!(spaces && line.empty() && !_lines.empty() && wrap > 0.f && i > 0))
                    line.insert(line.end(), paragraph.begin() + i, paragraph.begin() + j);
                i = j;
                continue;
            }
            std::vector<uint32_t> candidate = line;
            candidate.insert(candidate.end(), paragraph.begin() + i, paragraph.begin() + j);
            while (!candidate.empty() && isSpace(candidate.back())) candidate.pop_back();
            // A line holding nothing but an indent does not count as text. Pushing it would leave
            // a blank line above a long word, so that case falls through to the letter breaking,
            // which drops the indent.
            const bool lineHasText =
                std::any_of(line.begin(), line.end(), [](uint32_t cp) { return !isSpace(cp); });
            if (measure(font, size, candidate, 0, candidate.size()) <= wrap + kWrapTolerance) {
                line.insert(line.end(), paragraph.begin() + i, paragraph.begin() + j);
                i = j;
                continue;
            }
            if (lineHasText) {
                pushLine(line);
                line.clear();
                // `i` has not moved, but `line` is now empty, so the next pass either places the
                // word or breaks it by letters. The loop therefore cannot get stuck here.
                continue;  // the word is tried again on a line of its own
            }
            // A word wider than the box on its own: break it between letters.
            line.clear();
            for (size_t k = i; k < j; ++k) {
                std::vector<uint32_t> tryLine = line;
                tryLine.push_back(paragraph[k]);
                // An empty line takes its letter without a test, so a box narrower than one letter
                // still gets one letter per line. At 10 points a letter, without kerning, and a
                // width of 25, "abcde" becomes "ab", "cd" and "e", and "e" stays open for the
                // words that follow.
                if (!line.empty() && measure(font, size, tryLine, 0, tryLine.size()) > wrap + kWrapTolerance) {
                    pushLine(line);
                    line.clear();
                }
                line.push_back(paragraph[k]);
            }
            i = j;
        }
        // Pushed even when empty, so blank lines in the text keep their height.
        pushLine(line);
        if (end >= all.size()) break;
        start = end + 1;
    }

    float textWidth = 0.f;
    for (const Line& l : _lines) textWidth = std::max(textWidth, l.width);
    // The primary font alone sets the line spacing, so characters taken from the fallback do not
    // change it.
    const float textHeight = _lines.size() * _font->getLineHeight(size);
    setContentSize(Size(_dimensions.width > 0.f ? _dimensions.width : textWidth,
                        _dimensions.height > 0.f ? _dimensions.height : textHeight));
}

bool Label::renderToImage(Image& out, float scale) const {
    int left = 0, top = 0;
    return renderPicture(out, scale, false, left, top);
}

bool Label::renderPicture(Image& out, float scale, bool withOverhang, int& marginLeft, int& marginTop) const {
    std::vector<uint8_t> pixels;
    int width = 0, height = 0;
    if (!renderPixels(pixels, width, height, scale, withOverhang, marginLeft, marginTop)) return false;
    return out.initWithRawData(pixels.data(), pixels.size(), width, height);
}

// Positions are computed in points and turned into pixels per glyph, first for all glyphs and then
// for the painting, because the margins must be known before the buffer is allocated. On false,
// the outputs other than the margins may not have been filled in.
bool Label::renderPixels(std::vector<uint8_t>& pixels, int& width, int& height, float scale, bool withOverhang,
                         int& marginLeft, int& marginTop) const {
    marginLeft = marginTop = 0;
    const Size& box = getContentSize();
    if (!_font || _lines.empty() || !(scale > 0.f) || box.width <= 0.f || box.height <= 0.f) return false;
    // Rounded up so that a partly covered pixel is kept: 10.2 points at scale 2 is 20.4, which
    // gives 21 pixels.
    const int boxWidth = static_cast<int>(std::ceil(box.width * scale));
    const int boxHeight = static_cast<int>(std::ceil(box.height * scale));
    if (boxWidth <= 0 || boxHeight <= 0) return false;

    const GlyphFonts font{_font.get(), _fallbackFont.get()};
    const float size = _config.fontSize;
    const float lineHeight = _font->getLineHeight(size);
    const float ascender = _font->getAscender(size);
    const float textHeight = _lines.size() * lineHeight;
    // Distance from the box's top edge down to the first line. It goes negative when the text is
    // taller than the box: a centred text of 30 in a box of 20 starts at -5.
    float top = 0.f;
    if (_vAlignment == TextVAlignment::CENTER) top = (box.height - textHeight) / 2.f;
    if (_vAlignment == TextVAlignment::BOTTOM) top = box.height - textHeight;

    // Size and scale are fixed during one call, so the code point alone is enough as the key.
    // Entries are never erased, and an `unordered_map` keeps its elements in place when it grows,
    // so the pointers in `Placed` stay valid.
    std::unordered_map<uint32_t, FontFreeType::GlyphBitmap> glyphs;
    auto glyphOf = [&](uint32_t cp) -> const FontFreeType::GlyphBitmap& {
        auto it = glyphs.find(cp);
        if (it == glyphs.end()) {
            FontFreeType::GlyphBitmap bitmap;
            // The result is not checked: whatever the bitmap holds after a failure is cached as
            // well, so the glyph is not tried again in this call.
            font.of(cp).renderGlyph(cp, size * scale, bitmap);
            it = glyphs.emplace(cp, std::move(bitmap)).first;
        }
        return it->second;
    };

    // Every glyph's place in box pixels (y down), then the ink beyond the box: script fonts
    // draw swashes past their advance (the "d" of "Paused"), which the picture keeps.
    struct Placed {
        const FontFreeType::GlyphBitmap* glyph;
        int x, y;
    };
    auto place = [&](float dx, float dyDown) {
        std::vector<Placed> placed;
        for (size_t li = 0; li < _lines.size(); ++li) {
            const Line& line = _lines[li];
            float x = 0.f;
            if (_hAlignment == TextHAlignment::CENTER) x = (box.width - line.width) / 2.f;
            if (_hAlignment == TextHAlignment::RIGHT) x = box.width - line.width;
            const float baseline = top + li * lineHeight + ascender + dyDown;
            float pen = x + dx;
            for (size_t k = 0; k < line.codePoints.size(); ++k) {
                const uint32_t cp = line.codePoints[k];
                if (k > 0) pen += font.kerning(line.codePoints[k - 1], cp, size);
                const FontFreeType::GlyphBitmap& g = glyphOf(cp);
                // The pen stays in fractional points and is rounded for each glyph, so rounding
                // errors do not add up along the line. A pen at 10.4 with scale 2 and a `left` of
                // 1 gives x = 21 + 1 = 22.
                placed.push_back({&g, static_cast<int>(std::lround(pen * scale)) + g.left,
                                  static_cast<int>(std::lround(baseline * scale)) - g.top});
                pen += font.advance(cp, size);
            }
        }
        return placed;
    };
    const std::vector<Placed> shadow =
        _shadowEnabled ? place(_shadowOffset.width, -_shadowOffset.height) : std::vector<Placed>();
    const std::vector<Placed> text = place(0.f, 0.f);

    int marginRight = 0, marginBottom = 0;
    // Margins grow to the farthest ink of both passes. In a box 100 pixels wide, a glyph at x = -3
    // gives a left margin of 3, and one at x = 95 that is 10 wide gives a right margin of 5, so
    // the picture is 108 wide.
    if (withOverhang) {
        for (const std::vector<Placed>* pass : {&shadow, &text}) {
            for (const Placed& p : *pass) {
                // Glyphs without pixels, such as spaces, must not widen the picture.
                if (p.glyph->width <= 0 || p.glyph->height <= 0) continue;
                marginLeft = std::max(marginLeft, -p.x);
                marginTop = std::max(marginTop, -p.y);
                marginRight = std::max(marginRight, p.x + p.glyph->width - boxWidth);
                marginBottom = std::max(marginBottom, p.y + p.glyph->height - boxHeight);
            }
        }
    }
    width = boxWidth + marginLeft + marginRight;
    height = boxHeight + marginTop + marginBottom;
    // Checked before the buffer is allocated, so an oversized text costs no pixel memory.
    if (width > Image::MAX_DIMENSION || height > Image::MAX_DIMENSION) return false;
    // All zero means fully transparent, which lets `blendOver` store the first colour on a pixel
    // without mixing.
    pixels.assign(static_cast<size_t>(width) * height * 4, 0);

    auto draw = [&](const std::vector<Placed>& pass, const Color4B& color) {
        for (const Placed& p : pass) {
            const FontFreeType::GlyphBitmap& g = *p.glyph;
            const int originX = p.x + marginLeft;
            const int originY = p.y + marginTop;
            for (int gy = 0; gy < g.height; ++gy) {
                const int py = originY + gy;
                // Without overhang the picture is just the box, so ink outside it has to be
                // clipped here and in the column test below.
                if (py < 0 || py >= height) continue;
                for (int gx = 0; gx < g.width; ++gx) {
                    const int px = originX + gx;
                    if (px < 0 || px >= width) continue;
                    const unsigned coverage = g.coverage[static_cast<size_t>(gy) * g.width + gx];
                    if (coverage) blendOver(&pixels[(static_cast<size_t>(py) * width + px) * 4], color, coverage);
                }
            }
        }
    };
    // The shadow goes first because the text has to cover it.
    if (_shadowEnabled) draw(shadow, _shadowColor);
    draw(text, _textColor);
    return true;
}

Texture2D* Label::getTextTexture() {
    float scale = Texture2D::getContentScaleFactor();
    // The scale is compared as well, since a new content scale factor needs a new picture even if
    // the text is unchanged.
    if (!_textureDirty && _textureScale == scale) return _texture;
    // Cleared before rendering, so a picture that cannot be made is not attempted again on each
    // draw, but after the next change.
    _textureDirty = false;
    _textureScale = scale;
    safeRelease(_texture);
    std::vector<uint8_t> pixels;
    int width = 0, height = 0;
    int marginLeft = 0, marginTop = 0;
    if (!renderPixels(pixels, width, height, scale, true, marginLeft, marginTop)) {
        const Size& box = getContentSize();
        // `renderPixels` also fails when there is nothing to draw, so the size is tested again to
        // log just the oversized box.
        if (box.width * scale > Image::MAX_DIMENSION || box.height * scale > Image::MAX_DIMENSION)
            log("Label: \"%.40s\" is too large to draw (%g x %g points)", _text.c_str(),
                static_cast<double>(box.width), static_cast<double>(box.height));
        return nullptr;
    }
    auto* texture = new Texture2D();
    // Taken from the whole pixels rather than the content size, so the picture is not stretched.
    // The 21 pixels of a 10.2 point box at scale 2 are shown as 10.5 points.
    const Size points(width / scale, height / scale);
    // The texture takes the pixels over: no copy.
    if (!texture->initWithData(std::move(pixels), Texture2D::PixelFormat::RGBA8888, width, height, points)) {
        texture->release();
        return nullptr;
    }
    // The label keeps the reference it got from `new`; it is given back on the next rebuild or in
    // the destructor.
    _texture = texture;
    // The picture's box part lines up with the content box (its top edge on the box's top
    // edge); ink beyond the box (margins) hangs outside it, and so does the extra fraction of
    // a pixel at the bottom.
    const float left = -marginLeft / scale;
    const float boxTop = getContentSize().height + marginTop / scale;
    _quad.tl.vertices = Vec2(left, boxTop);
    _quad.tr.vertices = Vec2(left + points.width, boxTop);
    _quad.bl.vertices = Vec2(left, boxTop - points.height);
    _quad.br.vertices = Vec2(left + points.width, boxTop - points.height);
    // The pixels start with the top row, so v = 0 belongs to the top corners although y points up
    // in the node.
    _quad.tl.texCoords = {0.f, 0.f};
    _quad.tr.texCoords = {1.f, 0.f};
    _quad.bl.texCoords = {0.f, 1.f};
    _quad.br.texCoords = {1.f, 1.f};
    return _texture;
}

void Label::draw(Renderer* renderer, const AffineTransform& transform, uint32_t flags) {
    if (!renderer || _lines.empty()) return;
    // Tested before the texture is requested, so a label out of view does not rasterise its text.
    if (!renderer->checkVisibility(transform, getContentSize())) return;
    Texture2D* texture = getTextTexture();
    if (!texture) return;
    const Color3B& c = getDisplayedColor();
    const Color4B color(c.r, c.g, c.b, getDisplayedOpacity());
    // The node's colour and opacity travel in the vertices, so fading or tinting a label needs no
    // new texture, unlike `setTextColor`.
    _quad.bl.colors = _quad.br.colors = _quad.tl.colors = _quad.tr.colors = color;
    // The command receives the address of `_quad`, which is a member and so outlasts this call.
    _quadCommand.init(_globalZOrder, texture, getGLProgramState(), _blendFunc, &_quad, 1, transform, flags);
    renderer->addCommand(&_quadCommand);
}

std::string Label::getDescription() const {
    std::string text = _text.size() > 40 ? _text.substr(0, 40) + "..." : _text;
    char buffer[128];
    // The buffer takes just the fixed prefix and the tag; the text is appended as a string, so its
    // length cannot overflow or truncate anything here.
    std::snprintf(buffer, sizeof buffer, "<Label | Tag = %d, Label = '", getTag());
    return std::string(buffer) + text + "'>";
}

}  // namespace engine
