#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/events/EventKeyboard.h"
#include "engine/render/RenderView.h"

namespace engine {

class Touch;

/// How the design resolution is fitted to the frame.
enum class ResolutionPolicy {
    /// Both axes stretched to the frame; the whole design is visible, distorted.
    EXACT_FIT = 0,
    /// One scale that fills the frame; parts of the design may be cut off.
    NO_BORDER = 1,
    /// One scale that shows the whole design; borders may remain.
    SHOW_ALL = 2,
    /// scale = frame height ÷ design height; the design width follows the frame.
    FIXED_HEIGHT = 3,
    /// scale = frame width ÷ design width; the design height follows the frame.
    FIXED_WIDTH = 4,
    UNKNOWN = 5,
};

/// Bits per channel of the GL context the host creates (8, 8, 8, 8, 24, 8 for the game).
struct GLContextAttrs {
    int redBits = 8;
    int greenBits = 8;
    int blueBits = 8;
    int alphaBits = 8;
    int depthBits = 24;
    int stencilBits = 8;
};

/// The window the engine draws into. It knows the frame size in pixels, the design
/// resolution in points and how one maps to the other, holds the scissor state, and turns
/// the host's input (frame pixels, y down) into touch and key events (design points, y up).
/// It is the renderer's view (the director hands it to its renderer).
class GLView : public Ref, public RenderView {
public:
    /// A view with the default frame size (autoreleased).
    static GLView* create(const std::string& viewName);
    /// A view whose frame is `rect`'s size × `frameZoomFactor` pixels (autoreleased).
    static GLView* createWithRect(const std::string& viewName, const Rect& rect, float frameZoomFactor = 1.f);
    ~GLView() override;

    /// Frame size in pixels given to views made by `create` (default 720 × 960).
    static void setDefaultFrameSize(const Size& size);
    static Size getDefaultFrameSize();
    /// Context attributes, set by the application before the host creates the context.
    static void setGLContextAttrs(GLContextAttrs& attrs);
    static GLContextAttrs getGLContextAttrs();

    const std::string& getViewName() const { return _viewName; }
    /// Always true here: the view exists as soon as it is created.
    bool isOpenGLReady() const { return true; }

    /// Frame size in pixels; the design resolution policy is applied again.
    void setFrameSize(float width, float height);
    const Size& getFrameSize() const override { return _frameSize; }

    /// Design resolution in points and the policy that fits it to the frame.
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    /// The design resolution after the policy (with FIXED_HEIGHT, the width follows the frame).
    const Size& getDesignResolutionSize() const override { return _designResolutionSize; }
    ResolutionPolicy getResolutionPolicy() const { return _resolutionPolicy; }
    /// Pixels per design point.
    float getScaleX() const { return _scaleX; }
    float getScaleY() const { return _scaleY; }
    /// The frame area the design resolution occupies, in pixels.
    const Rect& getViewPortRect() const override { return _viewPortRect; }
    /// The visible part of the design, in points.
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    Rect getVisibleRect() const override;

    /// Scissor test state, in world points (the GL backend applies it).
    bool isScissorEnabled() const override { return _scissorEnabled; }
    void setScissorEnabled(bool enabled) override { _scissorEnabled = enabled; }
    void enableScissor() { _scissorEnabled = true; }
    void disableScissor() { _scissorEnabled = false; }
    void setScissorInPoints(float x, float y, float w, float h) override;
    /// The scissor rectangle in points.
    Rect getScissorRect() const override { return _scissorRect; }
    /// The scissor rectangle in frame pixels (origin bottom-left).
    Rect getScissorRectInPixels() const;

    /// Converts a frame pixel (y down) to a design point with y up.
    Vec2 framePixelToPoint(float x, float y) const;
    /// Converts a frame pixel (y down) to a design point with y down (the view location).
    Vec2 framePixelToViewPoint(float x, float y) const;

    /// Longest pause, in seconds of frames, between the touches of one run of quick taps.
    static constexpr double TOUCH_RUN_GAP_SECONDS = 0.3;

    /// Host input: touches in frame pixels, y down. Unknown ids in move/end/cancel and
    /// duplicate ids in begin are ignored; at most 15 touches are down at once. A touch that
    /// begins while input is off (a scene transition) is ignored to its end, and so is every
    /// touch of the same run of quick taps: one that begins less than TOUCH_RUN_GAP_SECONDS
    /// after the last ignored one. Taps meant for the screen that was left never reach the
    /// one that replaced it; the first tap after a pause does.
    void handleTouchesBegin(int num, const intptr_t ids[], const float xs[], const float ys[]);
    void handleTouchesMove(int num, const intptr_t ids[], const float xs[], const float ys[]);
    void handleTouchesEnd(int num, const intptr_t ids[], const float xs[], const float ys[]);
    void handleTouchesCancel(int num, const intptr_t ids[], const float xs[], const float ys[]);
    /// Host input: a key (the back key is EventKeyboard::KeyCode::KEY_BACK, code 6).
    void handleKeyEvent(EventKeyboard::KeyCode keyCode, bool pressed);
    /// Touches down now.
    size_t getActiveTouchCount() const { return _touches.size(); }
    /// Sends a cancel for every touch that is down and ignores the rest of those touches
    /// (the director calls it when the running scene changes, so no listener of the new
    /// scene sees the end of a touch whose start it never saw).
    void cancelActiveTouches();

protected:
    GLView() = default;
    bool initWithFrame(const std::string& viewName, const Size& frameSize);
    void updateDesignResolutionSize();
    void finishTouches(int num, const intptr_t ids[], const float xs[], const float ys[], bool cancelled);

    struct ActiveTouch {
        Touch* touch = nullptr;
        // False when input was off as it began: none of its events are delivered.
        bool delivered = false;
    };

    std::string _viewName;
    Size _frameSize;
    Size _requestedDesignSize;
    Size _designResolutionSize;
    ResolutionPolicy _resolutionPolicy = ResolutionPolicy::UNKNOWN;
    float _scaleX = 1.f;
    float _scaleY = 1.f;
    Rect _viewPortRect;
    bool _scissorEnabled = false;
    Rect _scissorRect;
    std::map<intptr_t, ActiveTouch> _touches;
    // When the last ignored touch began (Director::getTotalTime); negative: none yet.
    double _lastIgnoredTouchTime = -1.0;
};

}  // namespace engine
