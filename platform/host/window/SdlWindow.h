#pragma once

#include <atomic>
#include <memory>
#include <string>

namespace engine {
class Application;
class GLES2RenderBackend;
namespace ui {
class EditBox;
}
}  // namespace engine

namespace host {

/// The desktop window: an SDL2 window with a GL ES 2 context, the GL backend on the
/// director's renderer, and the player's input turned into the engine's.
///
/// Input: the left mouse button is one touch; with Ctrl held when it goes down, a second
/// touch mirrors the first about the window's centre, so dragging pinches. Escape and
/// Backspace are the back key. A click on an edit box that reaches it as a tap (nothing above
/// it, such as a popup, takes the touch) gives it the keyboard: typed text goes into it, also
/// text typed in the same moment as the click, Backspace deletes, Return presses its return
/// key, Escape or a click elsewhere closes it. The window can be resized and maximised: the
/// frame is drawn at the one scale that fits it whole, centred, and the pointer is mapped back
/// through the same placement. Minimising the window sends the application to the background
/// and restoring it brings it back. Main thread only.
class SdlWindow {
public:
    /// A window showing a frame of `frameWidth` × `frameHeight` pixels at `scale` screen
    /// pixels per frame pixel. Null (with a log line "host:") when there is no display or
    /// no GL ES 2 context can be made.
    static std::unique_ptr<SdlWindow> open(const std::string& title, int frameWidth, int frameHeight, float scale);
    /// Puts the null backend back, then closes the context and the window.
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    /// Runs frames at the director's animation interval until the window is closed or
    /// `stop` is set; `frames` ≥ 0 ends after that many frames.
    void runFrameLoop(engine::Application* app, long frames, const std::atomic<bool>& stop);
    /// Handles the pending events; false once the window was closed.
    bool pollEvents(engine::Application* app);
    /// Shows the frame just rendered.
    void present();
    bool isMinimized() const { return _minimized; }

private:
    SdlWindow() = default;
    void handleMouseButton(bool down, int x, int y, bool ctrl);
    void handleMouseMotion(int x, int y);
    void handleKey(int key, bool down, bool repeat);
    /// Gives `box` (tapped) the keyboard; the one focused before loses it.
    void focusBox(engine::ui::EditBox* box);
    void dropFocus(bool closeKeyboard);
    /// Reads the window's and the drawable's sizes (at opening and after a resize).
    void updateSizes();
    /// A pointer position in window units to a frame pixel, through the frame's placement.
    void toFramePixel(int x, int y, float& fx, float& fy) const;
    void cancelTouches();
    /// The focused box, or null when it left the scene or closed its keyboard itself.
    engine::ui::EditBox* focusedBox();

    void* _window = nullptr;   // SDL_Window
    void* _context = nullptr;  // SDL_GLContext
    engine::GLES2RenderBackend* _backend = nullptr;  // owned by the renderer
    float _scale = 1.f;        // window units per frame pixel when opened
    int _frameWidth = 0;
    int _frameHeight = 0;
    int _windowWidth = 0;      // window units
    int _windowHeight = 0;
    int _drawableWidth = 0;    // pixels
    int _drawableHeight = 0;
    bool _minimized = false;
    // Mouse touches: 0 = none, 1 = one touch, 2 = pinch (touches 0 and 1).
    int _touchCount = 0;
    float _pressX = 0.f;
    float _pressY = 0.f;
    bool _backDown = false;
    engine::ui::EditBox* _focused = nullptr;  // retained
    // Set when the click being ended reached an edit box as a tap.
    bool _clickFocusedBox = false;
};

}  // namespace host
