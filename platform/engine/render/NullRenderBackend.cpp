/*
 * Turns each draw, scissor, stencil and render-target call into a Record appended to one list.
 * base() stamps a record with the scissor, stencil and target state held at that moment, then the
 * calling method adds its own details, so changing the state before or after base() decides what
 * the record shows. Scissor and target state carry over from one frame to the next.
 */
#include "engine/render/NullRenderBackend.h"

#include "engine/base/Log.h"
#include "engine/render/GLProgram.h"
#include "engine/render/GLProgramCache.h"
#include "engine/render/QuadCommand.h"
#include "engine/render/Texture2D.h"

namespace engine {

namespace {

std::string programNameOf(GLProgramState* state) {
    if (!state || !state->getGLProgram()) return "";
    GLProgram* program = state->getGLProgram();
    GLProgramCache* cache = GLProgramCache::getInstance();
    // The match is by object, not by source: a program that is not the very one cached under these
    // names is reported as "custom".
    for (const char* name : {GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR,
                             GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP,
                             GLProgram::SHADER_NAME_POSITION_COLOR}) {
        if (cache->getGLProgram(name) == program) return name;
    }
    return "custom";
}

}  // namespace

NullRenderBackend::Record NullRenderBackend::base(Record::Kind kind) const {
    Record r;
    r.kind = kind;
    r.scissorEnabled = _scissorEnabled;
    r.scissorRect = _scissorRect;
    r.stencilDepth = _stencilDepth;
    r.targetDepth = static_cast<int>(_targets.size());
    return r;
}

void NullRenderBackend::beginFrame() {
    if (!_keepRecords) _records.clear();
}

void NullRenderBackend::endFrame() {
    ++_frames;
    // An unclosed level would otherwise add one to the stencil depth of every record in later
    // frames.
    if (_stencilDepth != 0) {
        log("NullRenderBackend: %d stencil level(s) left open at the end of a frame", _stencilDepth);
        _stencilDepth = 0;
    }
}

void NullRenderBackend::drawQuads(const QuadCommand& command) {
    Record r = base(Record::Kind::QUADS);
    r.globalOrder = command.getGlobalOrder();
    r.textureName = command.getTextureName();
    r.count = command.getQuadCount();
    r.modelView = command.getModelView();
    r.blend = command.getBlendType();
    r.programState = command.getGLProgramState();
    r.programName = programNameOf(r.programState);
    if (r.programState) r.uniforms = r.programState->getUniformValues();
    // Takes the bottom-left corner, although tl comes first in the quad; with no quads the record
    // keeps its default colour.
    if (command.getQuads() && r.count > 0) r.firstColor = command.getQuads()[0].bl.colors;
    _records.push_back(std::move(r));
}

void NullRenderBackend::drawPrimitives(PrimitiveMode mode, const V2F_C4F* vertices, size_t count, float,
                                       const AffineTransform& modelView, const BlendFunc& blend,
                                       GLProgramState* programState) {
    Record r = base(Record::Kind::PRIMITIVES);
    r.mode = mode;
    r.count = count;
    r.modelView = modelView;
    r.blend = blend;
    r.programState = programState;
    r.programName = programNameOf(programState);
    if (programState) r.uniforms = programState->getUniformValues();
    if (vertices && count > 0) r.firstColor = Color4B(vertices[0].color);
    _records.push_back(std::move(r));
}

void NullRenderBackend::setScissor(bool enabled, const Rect& worldRect) {
    _scissorEnabled = enabled;
    _scissorRect = worldRect;
    _records.push_back(base(Record::Kind::SCISSOR));
}

void NullRenderBackend::beginStencil(float alphaThreshold, bool inverted) {
    // Raised before base(), so an outermost begin and its content record show depth 1;
    // endStencil() lowers it first, so the matching end shows 0.
    ++_stencilDepth;
    Record r = base(Record::Kind::STENCIL_BEGIN);
    r.alphaThreshold = alphaThreshold;
    r.inverted = inverted;
    _records.push_back(std::move(r));
}

void NullRenderBackend::beginStencilContent() { _records.push_back(base(Record::Kind::STENCIL_CONTENT)); }

void NullRenderBackend::endStencil() {
    // An unmatched end is still recorded, but the depth stays at 0.
    if (_stencilDepth > 0) --_stencilDepth;
    _records.push_back(base(Record::Kind::STENCIL_END));
}

void NullRenderBackend::beginRenderTarget(Texture2D* target, const RenderTargetClear& clear) {
    // Taken before the push, so an outermost target's begin shows targetDepth 0, draws inside it
    // show 1, and its end, taken after the pop, shows 0 again.
    Record r = base(Record::Kind::TARGET_BEGIN);
    r.textureName = target ? target->getName() : 0u;
    _records.push_back(std::move(r));
    // A null target is pushed too, so that the pop in endRenderTarget() stays paired with it.
    _targets.push_back(target);
    if (target && clear.clearColor) target->fillPixels(Color4B(clear.color));
}

void NullRenderBackend::endRenderTarget(Texture2D* target) {
    if (!_targets.empty()) _targets.pop_back();
    Record r = base(Record::Kind::TARGET_END);
    r.textureName = target ? target->getName() : 0u;
    _records.push_back(std::move(r));
}

bool NullRenderBackend::compileProgram(GLProgram*, std::string&) {
    // Each call counts and succeeds; the program is not examined and the error text is left as it
    // was.
    ++_compiles;
    return true;
}

std::vector<NullRenderBackend::Record> NullRenderBackend::getRecords(Record::Kind kind) const {
    // Returns copies, which stay usable after the list is cleared, unlike the reference the other
    // overload gives.
    std::vector<Record> out;
    for (const auto& r : _records)
        if (r.kind == kind) out.push_back(r);
    return out;
}

}  // namespace engine
