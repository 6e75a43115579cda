#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/RenderBackend.h"

namespace engine {

/// The GL ES 2.0 drawing backend: turns the renderer's commands into pixels in the GL
/// context that is current on the main thread (an SDL window's or an EGL surfaceless one).
///
/// Frame: world points map onto the view's viewport (design resolution and policy);
/// `beginFrame` clears the frame. Quads of the same texture, program state and blend
/// function are drawn in one batch: those that follow each other, and a later one that
/// nothing drawn in between overlaps (drawing it earlier gives the same pixels). Pictures that
/// paint opaque (`QuadCommand::paintsOpaque`) are drawn without blending; one that covers a
/// whole render target leaves the target opaque. Draw-node lines and points are
/// drawn as thin quads, so widths in points hold on every driver. Textures are uploaded
/// from their pixels in memory on first use and again after `Texture2D::getContentVersion`
/// changes. Render targets are framebuffers over the target's own texture, drawn upside
/// down so that GL's first row is the picture's top row; `endRenderTarget` reads the pixels
/// back into the texture, top row first. Stencil levels use one stencil bit each (8 at
/// most); an alpha threshold below 1 discards stencil pixels at or below it.
///
/// Every call needs the context current and happens on the main thread. Drop the backend
/// (or `Renderer::setBackend(nullptr)`) while the context is still current.
class GLES2RenderBackend : public RenderBackend {
public:
    /// A backend that draws into framebuffer 0 (a window) of `pixelsWide` × `pixelsHigh`
    /// pixels, or, with `offscreen`, into a framebuffer of its own of that size (EGL
    /// surfaceless). Null with a log line ("gl:") when the context cannot draw.
    static std::unique_ptr<GLES2RenderBackend> create(int pixelsWide, int pixelsHigh, bool offscreen);
    ~GLES2RenderBackend() override;
    GLES2RenderBackend(const GLES2RenderBackend&) = delete;
    GLES2RenderBackend& operator=(const GLES2RenderBackend&) = delete;

    /// The drawable's new size in pixels (a window resize); an off-screen frame is remade.
    /// The frame keeps its shape in a drawable of another shape: it is drawn at the one scale
    /// that fits it whole, centred, with bars of the clear colour beside or above and below it.
    void setFramebufferSize(int pixelsWide, int pixelsHigh);
    /// Where a frame of `frameWidth` × `frameHeight` pixels is drawn in a drawable of
    /// `drawableWidth` × `drawableHeight` pixels: the rectangle (origin at the top-left, or at the
    /// bottom-left, the same either way as it is centred) of the frame scaled by the larger
    /// factor that still fits it whole. The host maps pointer positions back through it.
    static Rect framePlacement(float frameWidth, float frameHeight, int drawableWidth, int drawableHeight);
    int getFramebufferWidth() const { return _frameWidth; }
    int getFramebufferHeight() const { return _frameHeight; }
    /// The colour `beginFrame` clears the frame to (default opaque black).
    void setClearColor(const Color4F& color) { _clearColor = color; }

    /// The frame's pixels as RGBA8888, top row first (after `Renderer::render`, before a
    /// window swap); false when they cannot be read.
    bool readFramePixels(std::vector<uint8_t>& rgba, int& pixelsWide, int& pixelsHigh);
    /// GL draw calls made in the last frame (render-target passes included).
    uint64_t getDrawCallCount() const { return _drawCallsLastFrame; }
    /// Quads of quad commands drawn in the last frame (render-target passes included).
    uint64_t getQuadCount() const { return _quadsLastFrame; }
    /// Blends opaque pictures too, as every other picture (off by default; on draws as before
    /// pictures were known to be opaque, as a reference for benchmarks).
    void setBlendsOpaquePictures(bool blends);
    /// Counts the pixels each draw covers from now on (debug stats below; off by default, as
    /// counting costs time on every draw).
    void setCountsPixels(bool counts);
    /// Pixels the last frame's draws covered in the frame, each time a draw covered them
    /// (within the viewport and scissor; stencil tests aside): divided by the frame's pixels,
    /// the overdraw. Zero unless counting.
    double getFramePixelsShaded() const { return _framePixelsLastFrame; }
    /// The same for the render targets drawn during the last frame.
    double getTargetPixelsShaded() const { return _targetPixelsLastFrame; }
    /// Quads of the last frame drawn without blending, as their pictures paint opaque.
    uint64_t getOpaqueQuadCount() const { return _opaqueQuadsLastFrame; }
    /// The driver's GL_RENDERER text ("llvmpipe …" on Mesa's software rasteriser).
    const std::string& getRendererName() const { return _rendererName; }
    /// Drops every uploaded texture so the next draw uploads it again (a context rebuild).
    void dropTextures();

    void setView(const RenderView* view) override { _view = view; }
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
    void releaseProgram(GLProgram* program) override;

    /// GL objects and caches (defined in the source file).
    struct State;

private:
    GLES2RenderBackend();
    bool init(int pixelsWide, int pixelsHigh, bool offscreen);

    std::unique_ptr<State> _state;
    const RenderView* _view = nullptr;
    int _frameWidth = 0;
    int _frameHeight = 0;
    bool _offscreen = false;
    Color4F _clearColor{0.f, 0.f, 0.f, 1.f};
    uint64_t _drawCalls = 0;
    uint64_t _drawCallsLastFrame = 0;
    uint64_t _quadsDrawn = 0;
    uint64_t _quadsLastFrame = 0;
    double _framePixelsLastFrame = 0.0;
    double _targetPixelsLastFrame = 0.0;
    uint64_t _opaqueQuadsLastFrame = 0;
    std::string _rendererName;
};

}  // namespace engine
