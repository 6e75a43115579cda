#pragma once

#include <cstdint>

#include "engine/base/Geometry.h"

namespace engine {

/// Blend factors (the GL ES 2 enum values, so a GL backend passes them through).
namespace blend {
constexpr uint32_t ZERO = 0;
constexpr uint32_t ONE = 1;
constexpr uint32_t SRC_COLOR = 0x0300;
constexpr uint32_t ONE_MINUS_SRC_COLOR = 0x0301;
constexpr uint32_t SRC_ALPHA = 0x0302;
constexpr uint32_t ONE_MINUS_SRC_ALPHA = 0x0303;
constexpr uint32_t DST_ALPHA = 0x0304;
constexpr uint32_t ONE_MINUS_DST_ALPHA = 0x0305;
constexpr uint32_t DST_COLOR = 0x0306;
constexpr uint32_t ONE_MINUS_DST_COLOR = 0x0307;
}  // namespace blend

/// Source and destination blend factors of a draw.
struct BlendFunc {
    uint32_t src = blend::ONE;
    uint32_t dst = blend::ONE_MINUS_SRC_ALPHA;

    bool operator==(const BlendFunc& o) const { return src == o.src && dst == o.dst; }
    bool operator!=(const BlendFunc& o) const { return !(*this == o); }

    /// No blending (ONE, ZERO).
    static const BlendFunc DISABLE;
    /// Colours already multiplied by alpha (ONE, ONE_MINUS_SRC_ALPHA): the default for textures.
    static const BlendFunc ALPHA_PREMULTIPLIED;
    /// Straight alpha (SRC_ALPHA, ONE_MINUS_SRC_ALPHA): the default for untextured drawing.
    static const BlendFunc ALPHA_NON_PREMULTIPLIED;
    /// Additive (SRC_ALPHA, ONE).
    static const BlendFunc ADDITIVE;
};

/// A texture coordinate, 0–1 across the texture, v = 0 at the top row of the picture.
struct Tex2F {
    float u = 0.f;
    float v = 0.f;
};

/// One vertex of a textured quad: position in node points (z unused), colour, texture coordinate.
struct V3F_C4B_T2F {
    Vec2 vertices;
    float z = 0.f;
    Color4B colors = Color4B::WHITE;
    Tex2F texCoords;
};

/// The four corners of a quad, in node space.
struct V3F_C4B_T2F_Quad {
    V3F_C4B_T2F tl;
    V3F_C4B_T2F bl;
    V3F_C4B_T2F tr;
    V3F_C4B_T2F br;
};

/// One vertex of untextured geometry (draw nodes): position in node points and colour.
struct V2F_C4F {
    Vec2 position;
    Color4F color;
};

}  // namespace engine
