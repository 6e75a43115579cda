#pragma once

#include <memory>
#include <string>

namespace engine {
class GLES2RenderBackend;
}  // namespace engine

namespace host {

class EglOffscreenContext;

/// Off-screen drawing for `--screenshot`: an EGL surfaceless context (Mesa) with the GL
/// backend installed on the director's renderer, drawing frames of the frame size.
class OffscreenDisplay {
public:
    /// Null (with a log line "host:") when no EGL / GL ES context can be made.
    static std::unique_ptr<OffscreenDisplay> create(int pixelsWide, int pixelsHigh);
    /// Puts the null backend back while the context is still current, then drops the context.
    ~OffscreenDisplay();
    OffscreenDisplay(const OffscreenDisplay&) = delete;
    OffscreenDisplay& operator=(const OffscreenDisplay&) = delete;

    /// Writes the last rendered frame as a PNG (no alpha) to `path`, through a temporary
    /// file renamed into place; false (logged) when it cannot be read or written.
    bool writeScreenshot(const std::string& path);

private:
    OffscreenDisplay() = default;

    std::unique_ptr<EglOffscreenContext> _context;
    engine::GLES2RenderBackend* _backend = nullptr;  // owned by the renderer
};

}  // namespace host
