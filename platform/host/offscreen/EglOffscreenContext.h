#pragma once

#include <memory>
#include <string>

namespace host {

/// A GL ES 2 context with no window and no pbuffer, on Mesa's surfaceless EGL platform
/// (`EGL_MESA_platform_surfaceless`): drawing goes into framebuffer objects, so pictures
/// can be made with no display and no GPU (Mesa's software rasteriser). Main thread only.
class EglOffscreenContext {
public:
    /// A context made current on the calling thread; null with the reason in `error` (and a
    /// log line "egl:") when EGL, the surfaceless platform or GL ES 2 is not available.
    static std::unique_ptr<EglOffscreenContext> create(std::string* error = nullptr);
    /// Releases and destroys the context (drop every GL object user first).
    ~EglOffscreenContext();
    EglOffscreenContext(const EglOffscreenContext&) = delete;
    EglOffscreenContext& operator=(const EglOffscreenContext&) = delete;

    /// Makes the context current again on the calling thread; false when EGL refuses.
    bool makeCurrent();
    /// The driver's GL_RENDERER text (for example "llvmpipe (LLVM 15.0.6, 256 bits)").
    const std::string& getRendererName() const { return _rendererName; }

private:
    EglOffscreenContext() = default;

    void* _display = nullptr;
    void* _context = nullptr;
    std::string _rendererName;
};

}  // namespace host
