/*
 * Shows the engine's frames in an SDL window with a GL ES 2 context and feeds mouse and keyboard
 * input back to the engine. `open` makes the window, the context and the backend in that order,
 * and the frame loop then repeats polling, drawing, swapping and sleeping. Pointer positions are
 * mapped from window units to frame pixels and sent on as touches; keys go to the focused edit
 * box, or act as the back key when there is none. The renderer owns the backend, while the window
 * keeps a plain pointer to it and a retained reference to the focused box. Built without SDL2,
 * `open` logs a line and returns null.
 */
#include "host/window/SdlWindow.h"

#ifdef PENNIVO_HAVE_SDL2

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "engine/base/Log.h"
#include "engine/director/Application.h"
#include "engine/director/Director.h"
#include "engine/director/GLView.h"
#include "engine/events/EventKeyboard.h"
#include "engine/render/Renderer.h"
#include "engine/render/gl/GLES2RenderBackend.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/ui/EditBox.h"

namespace host {

namespace {

// Asked for anew on each use and possibly null, so callers check it.
engine::GLView* view() { return engine::Director::getInstance()->getOpenGLView(); }

bool hasDisplay() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // A variable that is set but empty counts as not set.
    return (x11 && *x11) || (wayland && *wayland);
}

}  // namespace

std::unique_ptr<SdlWindow> SdlWindow::open(const std::string& title, int frameWidth, int frameHeight, float scale) {
    if (!hasDisplay()) {
        engine::log("host: no display (neither DISPLAY nor WAYLAND_DISPLAY is set)");
        return nullptr;
    }
    // GL ES through EGL on X11 too, so the context is the one libGLESv2 draws with.
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        engine::log("host: no display (%s)", SDL_GetError());
        return nullptr;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    // These drivers start without a screen, so a successful start of SDL alone does not prove that
    // anything can be shown.
    if (!driver || !std::strcmp(driver, "dummy") || !std::strcmp(driver, "offscreen")) {
        engine::log("host: no display (SDL video driver \"%s\")", driver ? driver : "none");
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    // The GL attributes have to be set before the window is created, because SDL uses them to
    // choose its pixel format.
    const engine::GLContextAttrs attrs = engine::GLView::getGLContextAttrs();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, attrs.redBits);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, attrs.greenBits);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, attrs.blueBits);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, attrs.alphaBits);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, attrs.depthBits);
    // Clipping nodes need the stencil buffer whatever the application asked for.
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, attrs.stencilBits > 0 ? attrs.stencilBits : 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);

    std::unique_ptr<SdlWindow> window(new SdlWindow());
    // A scale of zero or less falls back to 1.
    window->_scale = scale > 0.f ? scale : 1.f;
    window->_frameWidth = frameWidth;
    window->_frameHeight = frameHeight;
    // Adding 0.5 rounds to the nearest pixel: a frame 375 wide at scale 0.5 gives 187.5, so the
    // window is 188 wide. A tiny scale still gives at least 1.
    const int w = std::max(1, static_cast<int>(frameWidth * window->_scale + 0.5f));
    const int h = std::max(1, static_cast<int>(frameHeight * window->_scale + 0.5f));
    SDL_Window* sdlWindow =
        SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                         SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
    if (!sdlWindow) {
        engine::log("host: the window cannot be opened (%s)", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    window->_window = sdlWindow;
    SDL_GLContext context = SDL_GL_CreateContext(sdlWindow);
    if (!context) {
        engine::log("host: no GL ES 2 context for the window (%s)", SDL_GetError());
        return nullptr;  // the destructor closes the window
    }
    window->_context = context;
    SDL_GL_MakeCurrent(sdlWindow, context);
    // A refusal is not fatal, since `runFrameLoop` also sleeps until each frame is due.
    if (SDL_GL_SetSwapInterval(1) != 0) engine::log("host: no vertical sync; frames are paced by the clock");
    // The backend needs the size in pixels, which is larger than the window size on a high-density
    // screen.
    int drawableW = w;
    int drawableH = h;
    SDL_GL_GetDrawableSize(sdlWindow, &drawableW, &drawableH);
    auto backend = engine::GLES2RenderBackend::create(drawableW, drawableH, false);
    if (!backend) return nullptr;
    // Taken before the move below, which hands ownership to the renderer.
    window->_backend = backend.get();
    engine::Director::getInstance()->getRenderer()->setBackend(std::move(backend));
    // Needs `_window` and `_backend` already set: it reads the sizes from the one and passes them
    // to the other.
    window->updateSizes();
    // Text input stays on for the window's life: turning it off drops the text events already
    // queued, which lost the first key typed right after a click on another field.
    SDL_StartTextInput();
    // A tap on an edit box reaches it through the event dispatcher (a popup above it keeps
    // it); the box then takes the keyboard.
    SdlWindow* self = window.get();
    // The handler holds a plain pointer to this window, so the destructor has to remove it.
    engine::ui::EditBox::setTapHandler([self](engine::ui::EditBox* box) { self->focusBox(box); });
    engine::log("host: window %d x %d (frame %d x %d, drawable %d x %d) on %s", w, h, frameWidth, frameHeight,
                drawableW, drawableH, driver);
    return window;
}

// The order matters: the tap handler goes first so no tap reaches a dying window, the focused box
// is released, and the backend is dropped while its context still exists. The context goes before
// the window it was made for.
SdlWindow::~SdlWindow() {
    engine::ui::EditBox::setTapHandler(nullptr);
    dropFocus(false);
    if (_backend) engine::Director::getInstance()->getRenderer()->setBackend(nullptr);
    if (_context) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(_context));
    if (_window) SDL_DestroyWindow(static_cast<SDL_Window*>(_window));
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void SdlWindow::runFrameLoop(engine::Application* app, long frames, const std::atomic<bool>& stop) {
    engine::Director* director = engine::Director::getInstance();
    using Clock = std::chrono::steady_clock;
    auto next = Clock::now();
    // A negative `frames` runs until a stop or a quit. Only frames that were drawn count, so time
    // spent minimized does not use up the number.
    for (long done = 0; !stop && (frames < 0 || done < frames);) {
        if (!pollEvents(app)) break;
        // With a null event pointer the wait leaves the event in the queue, where the next
        // `pollEvents` finds it. Resetting `next` keeps the time spent minimized from counting as
        // lateness.
        if (_minimized) {
            // Nothing is shown: wait for the window to come back.
            SDL_WaitEventTimeout(nullptr, 100);
            next = Clock::now();
            continue;
        }
        const float interval = director->getAnimationInterval();
        // The engine is given the nominal interval, not the measured time, so each frame advances
        // it by the same step even when drawing is slow.
        director->mainLoop(interval);
        present();
        ++done;
        // The due time moves on from the last due time, not from now, so a sleep that ends
        // slightly late does not add up. At an interval of 1/60 s the frames are due about 16.7 ms
        // apart.
        next += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<float>(interval));
        const auto now = Clock::now();
        if (next > now) {
            std::this_thread::sleep_until(next);
        } else {
            next = now;  // fell behind: do not try to catch up
        }
    }
}

// Handles all waiting events before the next frame; false means the user asked to quit, and events
// behind that one stay unread.
bool SdlWindow::pollEvents(engine::Application* app) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
            case SDL_QUIT:
                return false;
            case SDL_WINDOWEVENT:
                switch (event.window.event) {
                    case SDL_WINDOWEVENT_MINIMIZED:
                        // The flag keeps the two application calls paired: a repeated minimize
                        // does nothing, and of a restore and a show arriving together only the
                        // first brings the application back. Touches are cancelled first, so none
                        // is held in the background.
                        if (!_minimized) {
                            _minimized = true;
                            cancelTouches();
                            if (app) app->applicationDidEnterBackground();
                        }
                        break;
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_SHOWN:
                        if (_minimized) {
                            _minimized = false;
                            if (app) app->applicationWillEnterForeground();
                        }
                        break;
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        cancelTouches();
                        break;
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                        // A resize or a maximise: the frame is drawn fitted into the new size,
                        // and the pointer is mapped back through the same placement.
                        updateSizes();
                        break;
                    default:
                        break;
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                if (event.button.button == SDL_BUTTON_LEFT)
                    handleMouseButton(event.type == SDL_MOUSEBUTTONDOWN, event.button.x, event.button.y,
                                      (SDL_GetModState() & KMOD_CTRL) != 0);
                break;
            case SDL_MOUSEMOTION:
                handleMouseMotion(event.motion.x, event.motion.y);
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                handleKey(event.key.keysym.sym, event.type == SDL_KEYDOWN, event.key.repeat != 0);
                break;
            case SDL_TEXTINPUT:
                // Typed characters arrive here as UTF-8 text, already composed by the keyboard
                // layout; `handleKey` deals only with the editing keys.
                if (engine::ui::EditBox* box = focusedBox()) box->insertText(event.text.text);
                break;
            default:
                break;
        }
    }
    return true;
}

void SdlWindow::present() { SDL_GL_SwapWindow(static_cast<SDL_Window*>(_window)); }

// Sizes of zero are ignored and the last good ones kept, so the pointer mapping and the backend
// never get an empty area from here.
void SdlWindow::updateSizes() {
    auto* sdlWindow = static_cast<SDL_Window*>(_window);
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(sdlWindow, &w, &h);
    if (w > 0 && h > 0) {
        _windowWidth = w;
        _windowHeight = h;
    }
    SDL_GL_GetDrawableSize(sdlWindow, &w, &h);
    if (w > 0 && h > 0) {
        _drawableWidth = w;
        _drawableHeight = h;
        if (_backend) _backend->setFramebufferSize(w, h);
    }
}

void SdlWindow::toFramePixel(int x, int y, float& fx, float& fy) const {
    // Window units to drawable pixels (they differ on a high-density screen), then back through
    // the place the backend draws the frame at.
    const float px = _windowWidth > 0 ? x * static_cast<float>(_drawableWidth) / _windowWidth : static_cast<float>(x);
    const float py = _windowHeight > 0 ? y * static_cast<float>(_drawableHeight) / _windowHeight : static_cast<float>(y);
    // The same placement function gives the mapping here, so clicks follow the picture when there
    // are bars beside it. Say the window is 500 wide, the drawable 1000, the frame 400, and the
    // picture is placed at x 100 with width 800: x 150 becomes pixel 300, the scale is 2, and the
    // result is (300 - 100) / 2 = 100.
    const engine::Rect placed = engine::GLES2RenderBackend::framePlacement(
        static_cast<float>(_frameWidth), static_cast<float>(_frameHeight), _drawableWidth, _drawableHeight);
    const float scale = placed.size.width > 0.f ? placed.size.width / _frameWidth : 1.f;
    // Not clamped: a pointer over a bar or outside the window gives a value below zero or beyond
    // the frame size.
    fx = (px - placed.origin.x) / scale;
    fy = (py - placed.origin.y) / scale;
}

void SdlWindow::handleMouseButton(bool down, int x, int y, bool ctrl) {
    engine::GLView* glView = view();
    if (!glView) return;
    float fx = 0.f;
    float fy = 0.f;
    toFramePixel(x, y, fx, fy);
    if (down) {
        // One press at a time: `_touchCount` is 0 with no press, 1 for a plain press and 2 with
        // Ctrl held.
        if (_touchCount != 0) return;
        // Capturing the mouse lets the moves and the release arrive even when the pointer has left
        // the window.
        SDL_CaptureMouse(SDL_TRUE);
        _pressX = fx;
        _pressY = fy;
        _touchCount = ctrl ? 2 : 1;
        const intptr_t ids[2] = {0, 1};
        // The second touch mirrors the first through the centre of the frame, which allows a pinch
        // with one mouse. In a 400 x 300 frame a press at (100, 50) puts the other touch at (300,
        // 250).
        const float xs[2] = {fx, _frameWidth - fx};
        const float ys[2] = {fy, _frameHeight - fy};
        glView->handleTouchesBegin(_touchCount, ids, xs, ys);
        return;
    }
    if (_touchCount == 0) return;
    SDL_CaptureMouse(SDL_FALSE);
    // The count is cleared before the engine is told, so code that runs during the touch end finds
    // no press in progress.
    const int count = _touchCount;
    _touchCount = 0;
    const intptr_t ids[2] = {0, 1};
    const float xs[2] = {fx, _frameWidth - fx};
    const float ys[2] = {fy, _frameHeight - fy};
    // A tap on an edit box gives it the keyboard (the tap handler); a click elsewhere (not a
    // drag) takes the keyboard away.
    _clickFocusedBox = false;
    // A tap on an edit box calls `focusBox` during this call, which sets `_clickFocusedBox`; the
    // test below depends on that having happened by then.
    glView->handleTouchesEnd(count, ids, xs, ys);
    const float dx = fx - _pressX;
    const float dy = fy - _pressY;
    // The limit is 10 frame pixels, compared as a square to avoid a root: a move of 6 by 8 gives
    // 36 + 64 = 100 and is still a click, 7 by 8 gives 113 and is a drag. A two-touch press never
    // takes the keyboard away.
    if (count == 1 && dx * dx + dy * dy <= 100.f && !_clickFocusedBox) dropFocus(true);
}

void SdlWindow::handleMouseMotion(int x, int y) {
    engine::GLView* glView = view();
    // Moves with no button held are dropped, as touches have no hovering. The number of touches
    // stays as it was at the press, even if Ctrl changes meanwhile.
    if (!glView || _touchCount == 0) return;
    float fx = 0.f;
    float fy = 0.f;
    toFramePixel(x, y, fx, fy);
    const intptr_t ids[2] = {0, 1};
    const float xs[2] = {fx, _frameWidth - fx};
    const float ys[2] = {fy, _frameHeight - fy};
    glView->handleTouchesMove(_touchCount, ids, xs, ys);
}

void SdlWindow::cancelTouches() {
    engine::GLView* glView = view();
    if (_touchCount == 0 || !glView) {
        _touchCount = 0;
        return;
    }
    SDL_CaptureMouse(SDL_FALSE);
    const intptr_t ids[2] = {0, 1};
    // The press position is used because the latest pointer position is not kept.
    const float xs[2] = {_pressX, _frameWidth - _pressX};
    const float ys[2] = {_pressY, _frameHeight - _pressY};
    glView->handleTouchesCancel(_touchCount, ids, xs, ys);
    // With the count at 0, the button release that may still follow is ignored.
    _touchCount = 0;
}

void SdlWindow::handleKey(int key, bool down, bool repeat) {
    engine::ui::EditBox* box = focusedBox();
    if (box) {
        // While a box has the keyboard it swallows every key, releases included, so typing does
        // not trigger the back key. Key repeat is let through, so holding Backspace goes on
        // deleting.
        if (!down) return;
        if (key == SDLK_BACKSPACE) {
            box->deleteBackward();
        } else if (key == SDLK_RETURN || key == SDLK_KP_ENTER) {
            dropFocus(false);
            box->retain();
            box->pressReturn();
            box->release();
        } else if (key == SDLK_ESCAPE) {
            dropFocus(true);
        }
        return;
    }
    if (key != SDLK_ESCAPE && key != SDLK_BACKSPACE) return;
    if (repeat) return;
    engine::GLView* glView = view();
    // Only changes are passed on. When Escape has closed a box, its release arrives here with
    // `_backDown` still false and is dropped, so leaving a field does not also send a back key.
    if (!glView || down == _backDown) return;
    _backDown = down;
    glView->handleKeyEvent(engine::EventKeyboard::KeyCode::KEY_BACK, down);
}

void SdlWindow::focusBox(engine::ui::EditBox* box) {
    // Set even when the box already has the focus; otherwise clicking the box being edited would
    // count as a click elsewhere and close it.
    _clickFocusedBox = true;
    if (box == focusedBox()) return;
    // The old box is closed before the new one opens. If the new one refuses, no box has the
    // focus.
    dropFocus(true);
    if (!box || !box->openKeyboard()) return;
    // This reference keeps the box alive while `_focused` points to it; `dropFocus` gives it back.
    box->retain();
    _focused = box;
}

void SdlWindow::dropFocus(bool closeKeyboard) {
    if (!_focused) return;
    engine::ui::EditBox* box = _focused;
    // Cleared before the box is told, so a call back into this window from `closeKeyboard` finds
    // no focus and does not release the box a second time.
    _focused = nullptr;
    if (closeKeyboard) box->closeKeyboard();
    box->release();
}

engine::ui::EditBox* SdlWindow::focusedBox() {
    // A box that has left the running scene or stopped editing by itself is let go here, without
    // another `closeKeyboard`. Input code should ask this method and not read `_focused` directly,
    // or keys could go to a box no longer in use.
    if (_focused && (!_focused->isRunning() || !_focused->isEditing())) dropFocus(false);
    return _focused;
}

}  // namespace host

#else  // no SDL2 in this build

#include "engine/base/Log.h"

namespace host {

// Returns null just as it does with no display, so a caller needs only one way of handling a
// missing window.
std::unique_ptr<SdlWindow> SdlWindow::open(const std::string&, int, int, float) {
    engine::log("host: this build has no SDL2 window support");
    return nullptr;
}
SdlWindow::~SdlWindow() = default;
// `open` never yields a window in this build, so the remaining bodies only satisfy the class
// declaration.
void SdlWindow::runFrameLoop(engine::Application*, long, const std::atomic<bool>&) {}
bool SdlWindow::pollEvents(engine::Application*) { return false; }
void SdlWindow::present() {}

}  // namespace host

#endif  // PENNIVO_HAVE_SDL2
