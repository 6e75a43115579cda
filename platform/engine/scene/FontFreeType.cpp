/*
 * Opens font files through FreeType, shares each open font by path, and answers metric and glyph
 * requests from it. Metrics stay in font units and are scaled on each request, while glyph bitmaps
 * are rendered at the pixel size asked for. One mutex guards the table of open fonts; each font
 * has another for its FreeType face and its advance cache.
 */
#include "engine/scene/FontFreeType.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <algorithm>
#include <cmath>
#include <iterator>

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"

namespace engine {

namespace {

std::mutex g_fontsMutex;
std::unordered_map<std::string, std::shared_ptr<FontFreeType>>& openFonts() {
    static std::unordered_map<std::string, std::shared_ptr<FontFreeType>> fonts;
    return fonts;
}

// FreeType's library handle; one for the process, kept open.
FT_Library library() {
    // Initialised once, on first use; a failure is kept as null, so every later attempt to open a
    // font fails too.
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) {
            log("Label: FreeType cannot start");
            return static_cast<FT_Library>(nullptr);
        }
        return l;
    }();
    return lib;
}

constexpr uint32_t kReplacementChar = 0xFFFD;

}  // namespace

struct FontFreeType::Face {
    FT_Face face = nullptr;
    std::vector<unsigned char> bytes;  // FreeType reads from this memory for the face's lifetime
    // The destructor body runs before the members are destroyed, so the face is closed while its
    // bytes still exist.
    ~Face() {
        if (face) FT_Done_Face(face);
    }
};

std::shared_ptr<FontFreeType> FontFreeType::get(const std::string& fullPath) {
    // Held through the whole opening, so two threads asking for the same path cannot open it
    // twice. Failures are not stored, and a later call tries again.
    std::lock_guard<std::mutex> lock(g_fontsMutex);
    auto& fonts = openFonts();
    auto it = fonts.find(fullPath);
    if (it != fonts.end()) return it->second;
    FT_Library lib = library();
    if (!lib) return nullptr;
    // Owning the face here closes it on the early returns below.
    std::unique_ptr<Face> face(new Face());
    face->bytes = FileUtils::getInstance()->getDataFromFile(fullPath);
    if (face->bytes.empty()) {
        log("Label: cannot read font \"%s\"", fullPath.c_str());
        return nullptr;
    }
    if (FT_New_Memory_Face(lib, face->bytes.data(), static_cast<FT_Long>(face->bytes.size()), 0, &face->face) != 0 ||
        !face->face || !FT_IS_SCALABLE(face->face)) {
        log("Label: \"%s\" is not a font that can be used", fullPath.c_str());
        return nullptr;
    }
    // Glyph lookups pass Unicode code points, so the face needs its Unicode character map.
    FT_Select_Charmap(face->face, FT_ENCODING_UNICODE);
    std::shared_ptr<FontFreeType> font(new FontFreeType());
    font->_path = fullPath;
    // The fallback keeps the metric methods from dividing by zero.
    font->_unitsPerEm = face->face->units_per_EM > 0 ? face->face->units_per_EM : 1000;
    font->_ascenderUnits = face->face->ascender;
    font->_descenderUnits = face->face->descender;
    // The descender is normally negative, so subtracting it adds its depth: 800 - (-200) gives
    // 1000.
    font->_heightUnits = face->face->height > 0 ? face->face->height : face->face->ascender - face->face->descender;
    font->_face = std::move(face);
    fonts[fullPath] = font;
    return font;
}

void FontFreeType::purgeUnused() {
    std::lock_guard<std::mutex> lock(g_fontsMutex);
    auto& fonts = openFonts();
    // A count of 1 means only the table holds the font. The lock keeps get from handing out a new
    // reference between the check and the erase.
    for (auto it = fonts.begin(); it != fonts.end();) it = it->second.use_count() == 1 ? fonts.erase(it) : std::next(it);
}

FontFreeType::~FontFreeType() = default;

float FontFreeType::getAscender(float size) const { return _ascenderUnits * size / _unitsPerEm; }

// Negated to give a positive distance: -200 units at size 20 with 1000 units per em gives 4
// points.
float FontFreeType::getDescender(float size) const { return -_descenderUnits * size / _unitsPerEm; }

float FontFreeType::getLineHeight(float size) const { return _heightUnits * size / _unitsPerEm; }

bool FontFreeType::hasGlyph(uint32_t codePoint) const {
    // A FreeType face must not be used by several threads at once.
    std::lock_guard<std::mutex> lock(_mutex);
    return FT_Get_Char_Index(_face->face, codePoint) != 0;
}

float FontFreeType::getAdvance(uint32_t codePoint, float size) const {
    std::lock_guard<std::mutex> lock(_mutex);
    // Advances are cached in font units, so one entry per code point serves every size.
    auto it = _advanceUnits.find(codePoint);
    if (it == _advanceUnits.end()) {
        FT_UInt index = FT_Get_Char_Index(_face->face, codePoint);
        // Index 0 means the font lacks the character. If the replacement character is missing too,
        // index 0 stays and the font's own missing-glyph shape is used.
        if (index == 0) index = FT_Get_Char_Index(_face->face, kReplacementChar);
        FT_Fixed advance = 0;
        if (FT_Get_Advance(_face->face, index, FT_LOAD_NO_SCALE, &advance) != 0) advance = 0;
        it = _advanceUnits.emplace(codePoint, static_cast<int>(advance)).first;
    }
    return it->second * size / _unitsPerEm;
}

float FontFreeType::getKerning(uint32_t left, uint32_t right, float size) const {
    std::lock_guard<std::mutex> lock(_mutex);
    if (!FT_HAS_KERNING(_face->face)) return 0.f;
    FT_Vector kerning{0, 0};
    FT_UInt a = FT_Get_Char_Index(_face->face, left);
    FT_UInt b = FT_Get_Char_Index(_face->face, right);
    // A missing glyph or a failed lookup means no kerning, so the pair is spaced by its advances
    // alone.
    if (a == 0 || b == 0 || FT_Get_Kerning(_face->face, a, b, FT_KERNING_UNSCALED, &kerning) != 0) return 0.f;
    return kerning.x * size / _unitsPerEm;
}

bool FontFreeType::renderGlyph(uint32_t codePoint, float pixelSize, GlyphBitmap& out) const {
    std::lock_guard<std::mutex> lock(_mutex);
    out = GlyphBitmap();
    if (!(pixelSize > 0.f)) return false;
    FT_Face face = _face->face;
    // FreeType takes sizes in 1/64 points, and at 72 dpi a point is a pixel: 20.5 pixels become
    // 1312. This changes the shared face, so the lock must last until the bitmap is copied.
    if (FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(std::lround(pixelSize * 64.f)), 72, 72) != 0) return false;
    FT_UInt index = FT_Get_Char_Index(face, codePoint);
    if (index == 0) index = FT_Get_Char_Index(face, kReplacementChar);
    if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_NO_HINTING) != 0) return false;
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    // An empty bitmap, as for a space, is a success with zero size; any other format that is not
    // 8-bit gray is refused.
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) return bitmap.width == 0 || bitmap.rows == 0;
    out.width = static_cast<int>(bitmap.width);
    out.height = static_cast<int>(bitmap.rows);
    out.left = face->glyph->bitmap_left;
    out.top = face->glyph->bitmap_top;
    out.coverage.resize(static_cast<size_t>(out.width) * out.height);
    for (int y = 0; y < out.height; ++y) {
        // Source rows are pitch bytes apart but the output is packed. With width 5 and pitch 8,
        // row 2 is read from offset 16 and written at offset 10.
        const unsigned char* row = bitmap.buffer + static_cast<ptrdiff_t>(y) * bitmap.pitch;
        std::copy(row, row + out.width, out.coverage.begin() + static_cast<ptrdiff_t>(y) * out.width);
    }
    return true;
}

}  // namespace engine
