#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

/// One TrueType/OpenType font file opened with FreeType, shared by every label that uses it.
///
/// Metrics are read unhinted in font units and scaled to the requested size, so a layout in
/// points is the same on every machine and at every content scale for the same file.
/// Glyph bitmaps are rendered at a pixel size for drawing. Thread-safe.
class FontFreeType {
public:
    /// A glyph rendered to 8-bit coverage.
    struct GlyphBitmap {
        int width = 0;
        int height = 0;
        int left = 0;  ///< pixels from the pen position to the bitmap's left edge
        int top = 0;   ///< pixels from the baseline up to the bitmap's top row
        std::vector<uint8_t> coverage;  ///< width × height, top row first
    };

    /// The font of a file (full path), opened once; null and a log line when it cannot be read.
    static std::shared_ptr<FontFreeType> get(const std::string& fullPath);
    /// Closes every font that no label holds (tests).
    static void purgeUnused();

    ~FontFreeType();
    FontFreeType(const FontFreeType&) = delete;
    FontFreeType& operator=(const FontFreeType&) = delete;

    const std::string& getPath() const { return _path; }
    /// Distance from the baseline up to the top of the line, points at `size`.
    float getAscender(float size) const;
    /// Distance from the baseline down to the bottom of the line (positive), points.
    float getDescender(float size) const;
    /// Baseline-to-baseline distance, points.
    float getLineHeight(float size) const;
    /// Horizontal advance of a code point, points (the replacement glyph's when missing).
    float getAdvance(uint32_t codePoint, float size) const;
    /// Kerning between two code points, points (usually ≤ 0).
    float getKerning(uint32_t left, uint32_t right, float size) const;
    /// Whether the font has a glyph for `codePoint`.
    bool hasGlyph(uint32_t codePoint) const;
    /// Renders a glyph at `pixelSize` pixels per em; false when FreeType fails.
    bool renderGlyph(uint32_t codePoint, float pixelSize, GlyphBitmap& out) const;

private:
    FontFreeType() = default;

    struct Face;
    std::unique_ptr<Face> _face;
    std::string _path;
    mutable std::mutex _mutex;
    mutable std::unordered_map<uint32_t, int> _advanceUnits;
    int _unitsPerEm = 1000;
    int _ascenderUnits = 0;
    int _descenderUnits = 0;
    int _heightUnits = 0;
};

}  // namespace engine
