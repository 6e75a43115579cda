/*
 * Holds what one draw of textured quads needs and answers whether that draw hides what lies
 * beneath it. paintsOpaque() judges blend, program, vertex alpha and texture, and coversOpaquely()
 * adds a test of position. Both read the quads through the stored pointer when called, so vertices
 * edited after init() change the answers.
 */
#include "engine/render/QuadCommand.h"

#include <algorithm>

#include "engine/render/GLProgram.h"
#include "engine/render/GLProgramState.h"
#include "engine/render/Texture2D.h"

namespace engine {

QuadCommand::QuadCommand() { _type = Type::QUAD; }

void QuadCommand::init(float globalOrder, uint32_t textureName, GLProgramState* programState, const BlendFunc& blend,
                       const V3F_C4B_T2F_Quad* quads, size_t quadCount, const AffineTransform& modelView,
                       uint32_t flags) {
    _globalOrder = globalOrder;
    _textureName = textureName;
    _programState = programState;
    _blend = blend;
    _quads = quads;
    // A null array forces the count to 0, so code that loops by count never reads through it.
    _quadCount = quads ? quadCount : 0;
    _modelView = modelView;
    _flags = flags;
    // Forgets the opacity left by an earlier init(); the texture overload must therefore set its
    // own after calling this one.
    _textureOpacity = Opacity::UNKNOWN;
}

void QuadCommand::init(float globalOrder, Texture2D* texture, GLProgramState* programState, const BlendFunc& blend,
                       const V3F_C4B_T2F_Quad* quads, size_t quadCount, const AffineTransform& modelView,
                       uint32_t flags) {
    init(globalOrder, texture ? texture->getName() : 0u, programState, blend, quads, quadCount, modelView, flags);
    if (texture) _textureOpacity = texture->isOpaque() ? Opacity::OPAQUE : Opacity::TRANSLUCENT;
}

Texture2D* QuadCommand::getTexture() const { return Texture2D::findByName(_textureName); }

bool QuadCommand::paintsOpaque() const {
    if (!_quads || _quadCount == 0 || _textureName == 0) return false;
    // With a source alpha of one, each of these takes the source colour and alpha alone.
    const bool sourceTaken = _blend.src == blend::ONE || _blend.src == blend::SRC_ALPHA;
    // At source alpha 1, ONE_MINUS_SRC_ALPHA becomes 0, the same as ZERO; an additive blend
    // (destination ONE) fails here.
    const bool underDropped = _blend.dst == blend::ONE_MINUS_SRC_ALPHA || _blend.dst == blend::ZERO;
    if (!sourceTaken || !underDropped) return false;
    const GLProgram* program = _programState ? _programState->getGLProgram() : nullptr;
    if (program && !program->keepsOpaqueTexturesOpaque()) return false;
    for (size_t i = 0; i < _quadCount; ++i) {
        const V3F_C4B_T2F_Quad& q = _quads[i];
        // One corner below 255 is enough to refuse, since its alpha is interpolated across the
        // quad.
        if (q.tl.colors.a != 255 || q.bl.colors.a != 255 || q.tr.colors.a != 255 || q.br.colors.a != 255) return false;
    }
    if (_textureOpacity != Opacity::UNKNOWN) return _textureOpacity == Opacity::OPAQUE;
    const Texture2D* texture = getTexture();
    return texture && texture->isOpaque();
}

bool QuadCommand::coversOpaquely(const Rect& worldRect) const {
    if (!_quads || worldRect.size.width <= 0.f || worldRect.size.height <= 0.f) return false;
    // The world rect's corners in the command's node space must lie inside a quad that is
    // an upright rectangle there (as every sprite's is); a hair of rounding is let through.
    const AffineTransform toNode = _modelView.inverse();
    // All four corners are needed because the transform may rotate the rect; a quad's rectangle is
    // convex, so holding the corners means holding everything between them.
    const Vec2 corners[4] = {toNode.apply(Vec2(worldRect.getMinX(), worldRect.getMinY())),
                             toNode.apply(Vec2(worldRect.getMaxX(), worldRect.getMinY())),
                             toNode.apply(Vec2(worldRect.getMinX(), worldRect.getMaxY())),
                             toNode.apply(Vec2(worldRect.getMaxX(), worldRect.getMaxY()))};
    constexpr float kSlack = 1e-3f;
    bool covered = false;
    // A single quad has to cover the rect: two halves that only cover it side by side give false.
    for (size_t i = 0; i < _quadCount && !covered; ++i) {
        const V3F_C4B_T2F_Quad& q = _quads[i];
        const bool upright = q.tl.vertices.x == q.bl.vertices.x && q.tr.vertices.x == q.br.vertices.x &&
                             q.tl.vertices.y == q.tr.vertices.y && q.bl.vertices.y == q.br.vertices.y;
        if (!upright) continue;
        // The upright test made the top and bottom edges share their x values, so one edge is
        // enough; min and max allow for flipped quads. With the slack, a quad from 0 to 100
        // accepts a corner at 100.0005 but not at 100.01.
        const float minX = std::min(q.bl.vertices.x, q.br.vertices.x) - kSlack;
        const float maxX = std::max(q.bl.vertices.x, q.br.vertices.x) + kSlack;
        const float minY = std::min(q.bl.vertices.y, q.tl.vertices.y) - kSlack;
        const float maxY = std::max(q.bl.vertices.y, q.tl.vertices.y) + kSlack;
        covered = true;
        for (const Vec2& c : corners) {
            if (!(c.x >= minX && c.x <= maxX && c.y >= minY && c.y <= maxY)) covered = false;
        }
    }
    // Position is tested first, so the scan of every quad's alpha runs only for a rect that is
    // covered.
    return covered && paintsOpaque();
}

}  // namespace engine
