#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/render/GLProgramState.h"
#include "engine/render/RenderBackend.h"

namespace engine {

/// The headless backend: draws nothing and records every call, so tests can see what a
/// frame would show. Records are dropped at the start of each frame (`beginFrame`) unless
/// `setKeepRecords(true)`; render-target passes between frames land in the same list.
/// A render target is left filled with its clear colour (transparent black when not cleared).
class NullRenderBackend : public RenderBackend {
public:
    /// One recorded call.
    struct Record {
        enum class Kind {
            QUADS, PRIMITIVES, SCISSOR, STENCIL_BEGIN, STENCIL_CONTENT, STENCIL_END, TARGET_BEGIN, TARGET_END
        };
        Kind kind = Kind::QUADS;
        float globalOrder = 0.f;
        uint32_t textureName = 0;         ///< quads: texture; targets: the target texture
        size_t count = 0;                 ///< quads: quad count; primitives: vertex count
        PrimitiveMode mode = PrimitiveMode::TRIANGLES;
        AffineTransform modelView;
        BlendFunc blend;
        GLProgramState* programState = nullptr;  ///< not retained: compare, do not call
        std::string programName;          ///< "" for the default program
        std::map<std::string, GLProgramState::UniformValue> uniforms;  ///< copied at the draw
        Color4B firstColor;               ///< colour of the first vertex
        bool scissorEnabled = false;      ///< scissor state at the call (SCISSOR: the new state)
        Rect scissorRect;
        int stencilDepth = 0;             ///< stencil levels open at the call
        int targetDepth = 0;              ///< render targets bound at the call
        float alphaThreshold = 1.f;       ///< STENCIL_BEGIN
        bool inverted = false;            ///< STENCIL_BEGIN
    };

    void beginFrame() override;
    void endFrame() override;
    void drawQuads(const QuadCommand& command) override;
    void drawPrimitives(PrimitiveMode mode, const V2F_C4F* vertices, size_t count, float size,
                        const AffineTransform& modelView, const BlendFunc& blend,
                        GLProgramState* programState) override;
    void setScissor(bool enabled, const Rect& worldRect) override;
    void beginStencil(float alphaThreshold, bool inverted) override;
    void beginStencilContent() override;
    void endStencil() override;
    void beginRenderTarget(Texture2D* target, const RenderTargetClear& clear) override;
    void endRenderTarget(Texture2D* target) override;
    bool compileProgram(GLProgram* program, std::string& error) override;

    const std::vector<Record>& getRecords() const { return _records; }
    /// Records of one kind, in order.
    std::vector<Record> getRecords(Record::Kind kind) const;
    void clearRecords() { _records.clear(); }
    /// Keep records across frames (until `clearRecords`).
    void setKeepRecords(bool keep) { _keepRecords = keep; }
    /// Frames rendered so far.
    uint64_t getFrameCount() const { return _frames; }
    /// Programs compiled so far (each link counts).
    uint64_t getCompileCount() const { return _compiles; }

private:
    Record base(Record::Kind kind) const;

    std::vector<Record> _records;
    bool _keepRecords = false;
    uint64_t _frames = 0;
    uint64_t _compiles = 0;
    bool _scissorEnabled = false;
    Rect _scissorRect;
    int _stencilDepth = 0;
    std::vector<Texture2D*> _targets;
};

}  // namespace engine
