#pragma once

#include <cstddef>

#include "engine/render/RenderCommand.h"
#include "engine/render/RenderTypes.h"

namespace engine {

class GLProgramState;
class Texture2D;

/// Draws textured quads given in node space through a program state and a blend function.
/// The quads are not copied: they must stay valid until the frame is rendered.
class QuadCommand : public RenderCommand {
public:
    QuadCommand();

    /// Sets up the command; `textureName` is `Texture2D::getName()` (0 = untextured).
    void init(float globalOrder, uint32_t textureName, GLProgramState* programState, const BlendFunc& blend,
              const V3F_C4B_T2F_Quad* quads, size_t quadCount, const AffineTransform& modelView, uint32_t flags);
    /// Same, naming the texture by object (null = untextured).
    void init(float globalOrder, Texture2D* texture, GLProgramState* programState, const BlendFunc& blend,
              const V3F_C4B_T2F_Quad* quads, size_t quadCount, const AffineTransform& modelView, uint32_t flags);

    uint32_t getTextureName() const { return _textureName; }
    /// The texture named by the command, or null when it no longer exists.
    Texture2D* getTexture() const;
    GLProgramState* getGLProgramState() const { return _programState; }
    const BlendFunc& getBlendType() const { return _blend; }
    const V3F_C4B_T2F_Quad* getQuads() const { return _quads; }
    size_t getQuadCount() const { return _quadCount; }

    /// True when every pixel the command draws ends up its own colour at full alpha, whatever
    /// lay under it: an opaque texture (as it was when the command was set up from it), a
    /// program that keeps opaque textures opaque (the default one does), full vertex alpha
    /// and a blend that then takes the source alone. Such a draw needs no blending.
    bool paintsOpaque() const;
    /// True when the command paints opaque and one of its quads covers all of `worldRect`.
    bool coversOpaquely(const Rect& worldRect) const;

private:
    uint32_t _textureName = 0;
    GLProgramState* _programState = nullptr;
    BlendFunc _blend;
    const V3F_C4B_T2F_Quad* _quads = nullptr;
    size_t _quadCount = 0;
    /// The texture's opacity when the command was set up from a texture object; unknown (and
    /// looked up when asked) when it was set up from a name.
    enum class Opacity : uint8_t { UNKNOWN, OPAQUE, TRANSLUCENT } _textureOpacity = Opacity::UNKNOWN;
};

}  // namespace engine
