#pragma once

#include <cstdint>
#include <vector>

#include "engine/actions/Action.h"
#include "engine/base/Geometry.h"

namespace engine {

/// An action that runs over a duration in seconds, driven by the frame's dt.
///
/// Each `step(dt)` adds dt to the elapsed time and calls `update(t)` with
/// t = elapsed / duration clamped to [0, 1]; a zero duration completes on its first step
/// with update(1). The last update is at t = 1 exactly, and the action is done once the
/// elapsed time reaches the duration (within a microsecond, so float rounding of dt never
/// costs an extra frame). Subclass it: call `initWithDuration`, override
/// `startWithTarget` (call the base first) and `update(float t)`, and `clone`/`reverse`.
class ActionInterval : public FiniteTimeAction {
public:
    /// Sets the duration (negative counts as 0); always succeeds.
    bool initWithDuration(float duration);
    /// Seconds advanced since the action started.
    float getElapsed() const { return static_cast<float>(_elapsed); }

    /// Subclasses that can be copied override this; the base logs and returns null.
    ActionInterval* clone() const override;
    ActionInterval* reverse() const override { return nullptr; }
    bool isDone() const override;
    void startWithTarget(Node* target) override;
    void step(float dt) override;

protected:
    ActionInterval() = default;

    double _elapsed = 0.0;
    bool _firstTick = true;
};

/// Runs actions one after another; its duration is the sum of theirs. When one ends the
/// next starts in the same step with the time left over, so instant members all run in
/// the step that reaches them. Each member starts (and captures its start state) when
/// the sequence reaches it.
class Sequence : public ActionInterval {
public:
    /// A sequence of the actions up to the terminating nullptr (autoreleased).
    static Sequence* create(FiniteTimeAction* action1, ...);
    /// A sequence of `actions` (null entries are skipped; autoreleased).
    static Sequence* create(const std::vector<FiniteTimeAction*>& actions);
    static Sequence* createWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second);
    ~Sequence() override;

    bool init(const std::vector<FiniteTimeAction*>& actions);
    Sequence* clone() const override;
    /// The members reversed, in reverse order; null when a member has no reverse.
    Sequence* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

    const std::vector<FiniteTimeAction*>& getActions() const { return _actions; }

protected:
    Sequence() = default;

    std::vector<FiniteTimeAction*> _actions;  // retained
    std::vector<float> _ends;                 // end time of each member in seconds
    size_t _current = 0;                      // first member that has not finished
    bool _currentStarted = false;
};

/// Runs actions at the same time; its duration is the longest of theirs.
class Spawn : public ActionInterval {
public:
    /// A spawn of the actions up to the terminating nullptr (autoreleased).
    static Spawn* create(FiniteTimeAction* action1, ...);
    static Spawn* create(const std::vector<FiniteTimeAction*>& actions);
    ~Spawn() override;

    bool init(const std::vector<FiniteTimeAction*>& actions);
    Spawn* clone() const override;
    Spawn* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

protected:
    Spawn() = default;

    std::vector<FiniteTimeAction*> _actions;  // retained
    std::vector<bool> _finished;
};

/// Runs an action `times` times in a row (restarting it each time); the duration is
/// times × the action's. A zero-duration action runs all its times in one step.
class Repeat : public ActionInterval {
public:
    static Repeat* create(FiniteTimeAction* action, unsigned int times);
    ~Repeat() override;

    bool initWithAction(FiniteTimeAction* action, unsigned int times);
    Repeat* clone() const override;
    Repeat* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

    FiniteTimeAction* getInnerAction() const { return _innerAction; }

protected:
    Repeat() = default;

    FiniteTimeAction* _innerAction = nullptr;  // retained
    unsigned int _times = 0;
    unsigned int _completed = 0;
    bool _innerRunning = false;
};

/// Runs an interval action again and again until stopped; never done. Time left over at
/// the end of one round goes into the next; a zero-duration action runs once per frame.
class RepeatForever : public ActionInterval {
public:
    static RepeatForever* create(ActionInterval* action);
    ~RepeatForever() override;

    bool initWithAction(ActionInterval* action);
    RepeatForever* clone() const override;
    RepeatForever* reverse() const override;
    bool isDone() const override { return false; }
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;

    ActionInterval* getInnerAction() const { return _innerAction; }

protected:
    RepeatForever() = default;

    ActionInterval* _innerAction = nullptr;  // retained
};

/// Waits `duration` seconds and changes nothing.
class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float duration);
    DelayTime* clone() const override;
    DelayTime* reverse() const override;
    void update(float) override {}

protected:
    DelayTime() = default;
};

/// Moves the target by `delta` points. Moves add up: when something else moves the
/// target meanwhile (another move, a bob), that offset is kept.
class MoveBy : public ActionInterval {
public:
    static MoveBy* create(float duration, const Vec2& delta);
    bool initWithDuration(float duration, const Vec2& delta);
    MoveBy* clone() const override;
    MoveBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    MoveBy() = default;

    Vec2 _delta;
    Vec2 _startPosition;
    Vec2 _previousPosition;
};

/// Moves the target from where it is at the start to `position` (points); the last step
/// puts it exactly there. A zero duration jumps on the first step.
class MoveTo : public ActionInterval {
public:
    static MoveTo* create(float duration, const Vec2& position);
    bool initWithDuration(float duration, const Vec2& position);
    MoveTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    MoveTo() = default;

    Vec2 _endPosition;
    Vec2 _startPosition;
};

/// Scales the target to the given factors.
class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(float duration, float scale);
    static ScaleTo* create(float duration, float scaleX, float scaleY);
    bool initWithDuration(float duration, float scaleX, float scaleY);
    ScaleTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    ScaleTo() = default;

    float _startScaleX = 1.f;
    float _startScaleY = 1.f;
    float _endScaleX = 1.f;
    float _endScaleY = 1.f;
};

/// Multiplies the target's scale by the given factors.
class ScaleBy : public ScaleTo {
public:
    static ScaleBy* create(float duration, float scale);
    static ScaleBy* create(float duration, float scaleX, float scaleY);
    ScaleBy* clone() const override;
    ScaleBy* reverse() const override;
    void startWithTarget(Node* target) override;

protected:
    ScaleBy() = default;

    float _byX = 1.f;
    float _byY = 1.f;
};

/// Rotates the target to `degrees` (clockwise) the short way round.
class RotateTo : public ActionInterval {
public:
    static RotateTo* create(float duration, float degrees);
    bool initWithDuration(float duration, float degrees);
    RotateTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    RotateTo() = default;

    float _dstAngle = 0.f;
    float _startAngle = 0.f;
    float _diffAngle = 0.f;
};

/// Rotates the target by `degrees` (clockwise positive).
class RotateBy : public ActionInterval {
public:
    static RotateBy* create(float duration, float degrees);
    bool initWithDuration(float duration, float degrees);
    RotateBy* clone() const override;
    RotateBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    RotateBy() = default;

    float _deltaAngle = 0.f;
    float _startAngle = 0.f;
};

/// Fades the target's opacity (0–255) to `opacity`; the last step sets it exactly.
class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float duration, uint8_t opacity);
    bool initWithDuration(float duration, uint8_t opacity);
    FadeTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    FadeTo() = default;

    uint8_t _toOpacity = 255;
    uint8_t _fromOpacity = 255;
};

/// Fades to opacity 255.
class FadeIn : public FadeTo {
public:
    static FadeIn* create(float duration);
    FadeIn* clone() const override;
    FadeTo* reverse() const override;

protected:
    FadeIn() = default;
};

/// Fades to opacity 0.
class FadeOut : public FadeTo {
public:
    static FadeOut* create(float duration);
    FadeOut* clone() const override;
    FadeTo* reverse() const override;

protected:
    FadeOut() = default;
};

/// Tints the target's colour to `color`.
class TintTo : public ActionInterval {
public:
    static TintTo* create(float duration, const Color3B& color);
    static TintTo* create(float duration, uint8_t red, uint8_t green, uint8_t blue);
    bool initWithDuration(float duration, const Color3B& color);
    TintTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    TintTo() = default;

    Color3B _to;
    Color3B _from;
};

/// Changes the target's colour by signed amounts per channel (clamped to 0–255).
class TintBy : public ActionInterval {
public:
    static TintBy* create(float duration, int16_t deltaRed, int16_t deltaGreen, int16_t deltaBlue);
    bool initWithDuration(float duration, int16_t deltaRed, int16_t deltaGreen, int16_t deltaBlue);
    TintBy* clone() const override;
    TintBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    TintBy() = default;

    int16_t _deltaR = 0;
    int16_t _deltaG = 0;
    int16_t _deltaB = 0;
    Color3B _from;
};

/// Skews the target to the given angles in degrees.
class SkewTo : public ActionInterval {
public:
    static SkewTo* create(float duration, float skewX, float skewY);
    bool initWithDuration(float duration, float skewX, float skewY);
    SkewTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    SkewTo() = default;

    float _startSkewX = 0.f;
    float _startSkewY = 0.f;
    float _endSkewX = 0.f;
    float _endSkewY = 0.f;
};

/// Skews the target by the given angles in degrees.
class SkewBy : public SkewTo {
public:
    static SkewBy* create(float duration, float deltaSkewX, float deltaSkewY);
    SkewBy* clone() const override;
    SkewBy* reverse() const override;
    void startWithTarget(Node* target) override;

protected:
    SkewBy() = default;

    float _deltaX = 0.f;
    float _deltaY = 0.f;
};

}  // namespace engine
