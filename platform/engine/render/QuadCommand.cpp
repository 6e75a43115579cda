/*
 * Fills in a quad draw command and turns the stored texture name back into an object on request.
 */
#include "engine/render/QuadCommand.h"

#include "engine/scene/Texture2D.h"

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
    // A null array gets a count of 0, so code that loops up to the count does not read through the
    // null pointer.
    _quadCount = quads ? quadCount : 0;
    _modelView = modelView;
    _flags = flags;
}

void QuadCommand::init(float globalOrder, Texture2D* texture, GLProgramState* programState, const BlendFunc& blend,
                       const V3F_C4B_T2F_Quad* quads, size_t quadCount, const AffineTransform& modelView,
                       uint32_t flags) {
    init(globalOrder, texture ? texture->getName() : 0u, programState, blend, quads, quadCount, modelView, flags);
}

// Looked up by name on each call, because the command holds no texture pointer that could dangle.
Texture2D* QuadCommand::getTexture() const { return Texture2D::findByName(_textureName); }

}  // namespace engine
