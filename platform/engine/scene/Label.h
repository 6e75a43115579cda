#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/QuadCommand.h"
#include "engine/render/RenderTypes.h"
#include "engine/scene/LabelProtocol.h"
#include "engine/scene/Node.h"

namespace engine {

class FontFreeType;
class Image;
class Texture2D;

enum class TextHAlignment { LEFT, CENTER, RIGHT };
enum class TextVAlignment { TOP, CENTER, BOTTOM };
enum class GlyphCollection { DYNAMIC, NEHE, ASCII, CUSTOM };

/// The font settings of a TTF label.
struct TTFConfig {
    std::string fontFilePath;
    float fontSize = 12.f;
    GlyphCollection glyphs = GlyphCollection::DYNAMIC;
    const char* customGlyphs = nullptr;
    bool distanceFieldEnabled = false;
    int outlineSize = 0;

    TTFConfig(const std::string& path = "", float size = 12.f, GlyphCollection glyphCollection = GlyphCollection::DYNAMIC,
              const char* custom = nullptr, bool distanceField = false, int outline = 0)
        : fontFilePath(path), fontSize(size), glyphs(glyphCollection), customGlyphs(custom),
          distanceFieldEnabled(distanceField), outlineSize(outline) {}
};

/// A text in a TrueType font, measured with FreeType.
///
/// Content size: the dimensions when both are set; the width of the dimensions (or of the
/// longest line) by the height of the dimensions (or lines × line height) otherwise. Text
/// wraps at spaces inside a set width (a word longer than the width breaks between
/// letters); "\n" always breaks. Lines below a set height are cut off when drawn. The text
/// colour, the shadow and the node's colour and opacity are applied when the text is
/// rendered to its texture (at the content scale factor, on the first draw after a change).
/// A missing font falls back to the default font (see FontResolver). Anchor (0.5, 0.5).
class Label : public Node, public LabelProtocol {
public:
    /// An empty label without a font (set one with `setTTFConfig`).
    static Label* create();
    /// A TTF label; null (and a log line) when neither the font nor the default font exists.
    static Label* createWithTTF(const std::string& text, const std::string& fontFilePath, float fontSize,
                                const Size& dimensions = Size::ZERO, TextHAlignment hAlignment = TextHAlignment::LEFT,
                                TextVAlignment vAlignment = TextVAlignment::TOP);
    static Label* createWithTTF(const TTFConfig& config, const std::string& text,
                                TextHAlignment hAlignment = TextHAlignment::LEFT, int maxLineWidth = 0);

    /// The font used when a font file is missing (the host sets it; logged once per missing name).
    static void setDefaultFontPath(const std::string& path);
    static std::string getDefaultFontPath();

    ~Label() override;

    /// Sets the font; false (nothing changes) for an empty path, a size ≤ 0 or no usable font.
    virtual bool setTTFConfig(const TTFConfig& config);
    const TTFConfig& getTTFConfig() const { return _config; }
    /// The font file in use (the default font's when the requested one is missing).
    const std::string& getResolvedFontPath() const { return _resolvedFontPath; }

    void setString(const std::string& text) override;
    const std::string& getString() const override { return _text; }

    /// Box in points (0 = free on that axis).
    void setDimensions(float width, float height);
    const Size& getDimensions() const { return _dimensions; }
    void setWidth(float width) { setDimensions(width, _dimensions.height); }
    void setHeight(float height) { setDimensions(_dimensions.width, height); }
    /// Wrap width without fixing the content width (0 = no wrap).
    void setMaxLineWidth(float width);
    float getMaxLineWidth() const { return _maxLineWidth; }

    void setHorizontalAlignment(TextHAlignment alignment);
    void setVerticalAlignment(TextVAlignment alignment);
    void setAlignment(TextHAlignment h, TextVAlignment v);
    TextHAlignment getHorizontalAlignment() const { return _hAlignment; }
    TextVAlignment getVerticalAlignment() const { return _vAlignment; }

    /// Colour of the glyphs (white by default); the node colour tints on top of it.
    void setTextColor(const Color4B& color);
    const Color4B& getTextColor() const { return _textColor; }
    /// Draws a copy of the text at `offset` points (y up) in `color`, under the text; no blur.
    void enableShadow(const Color4B& color = Color4B::BLACK, const Size& offset = Size(2.f, -2.f), int blurRadius = 0);
    void disableEffect();
    bool isShadowEnabled() const { return _shadowEnabled; }
    const Color4B& getShadowColor() const { return _shadowColor; }
    const Size& getShadowOffset() const { return _shadowOffset; }

    float getLineHeight() const;
    int getStringNumLines() const { return static_cast<int>(_lines.size()); }
    /// Width of line `index` in points (0 when out of range).
    float getLineWidth(int index) const;

    /// Renders the text (shadow, colour) into an RGBA picture of content size × `scale`
    /// pixels; false when there is nothing to draw.
    bool renderToImage(Image& out, float scale) const;
    /// The texture the label draws (rebuilt when the text or its look changed); null when empty.
    Texture2D* getTextTexture();

    void draw(Renderer* renderer, const AffineTransform& transform, uint32_t flags) override;
    std::string getDescription() const override;

protected:
    Label();

    struct Line {
        std::vector<uint32_t> codePoints;
        float width = 0.f;
    };

    void relayout();
    void markTextureDirty() { _textureDirty = true; }
    /// The picture of `renderToImage`; with `withOverhang` it also holds the ink that lies
    /// beyond the content box (swashes, overhanging italics), whose size in pixels left of
    /// and above the box comes back in the margins.
    bool renderPicture(Image& out, float scale, bool withOverhang, int& marginLeft, int& marginTop) const;
    /// The same picture as RGBA bytes of `width` × `height` pixels, top row first.
    bool renderPixels(std::vector<uint8_t>& pixels, int& width, int& height, float scale, bool withOverhang,
                      int& marginLeft, int& marginTop) const;

    TTFConfig _config;
    std::string _resolvedFontPath;
    std::shared_ptr<FontFreeType> _font;
    /// The default font, for the characters `_font` lacks (null when it is the same file or
    /// there is none): a password mask or Greek letters in a display font still show.
    std::shared_ptr<FontFreeType> _fallbackFont;
    std::string _text;
    std::vector<Line> _lines;
    Size _dimensions;
    float _maxLineWidth = 0.f;
    TextHAlignment _hAlignment = TextHAlignment::LEFT;
    TextVAlignment _vAlignment = TextVAlignment::TOP;
    Color4B _textColor = Color4B::WHITE;
    bool _shadowEnabled = false;
    Color4B _shadowColor = Color4B::BLACK;
    Size _shadowOffset;
    Texture2D* _texture = nullptr;
    float _textureScale = 0.f;
    bool _textureDirty = true;
    V3F_C4B_T2F_Quad _quad;
    QuadCommand _quadCommand;
    BlendFunc _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
};

}  // namespace engine
