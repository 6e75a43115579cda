/*
 * Turns elapsed time into progress from 0 to 1 and applies it to a node's properties or to other
 * actions. ActionInterval::step() keeps the clock and calls update(), where simple actions
 * interpolate from values read in startWithTarget(). Sequence, Spawn and Repeat drive their
 * members through update() alone, while RepeatForever steps its inner action with real time.
 * Containers retain their members and compare the run serial after calls that may run callbacks,
 * leaving at once if it changed. An action must be started before it is updated, and each start
 * reads the target afresh, so one object can run repeatedly.
 */
#include "engine/actions/ActionInterval.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>

#include "engine/base/Log.h"
#include "engine/scene/Node.h"

namespace engine {

namespace {

/// Elapsed time this close to the duration counts as the end, so that float rounding of
/// the frame's dt (0.1 s three times is a hair under 0.3 s) never costs an extra frame.
constexpr double kTimeEpsilon = 1e-6;

/// a → b by t; exactly b at t = 1 so that every action ends on its exact target.
float lerp(float a, float b, float t) { return t == 1.f ? b : a + (b - a) * t; }

// Clamping comes before the cast because easings can push a channel out of range: 300 becomes 255
// and -5 becomes 0, where a bare cast could wrap around.
uint8_t clampChannel(float value) {
    return static_cast<uint8_t>(std::lround(std::min(255.f, std::max(0.f, value))));
}

/// Members of a variadic list ending in nullptr.
std::vector<FiniteTimeAction*> collectList(FiniteTimeAction* first, va_list args) {
    std::vector<FiniteTimeAction*> actions;
    // The first null ends the list, so a null member here cuts off everything after it. The vector
    // overloads skip nulls and carry on.
    for (FiniteTimeAction* a = first; a; a = va_arg(args, FiniteTimeAction*)) actions.push_back(a);
    return actions;
}

/// Clones of `actions`; false when one cannot be copied.
bool cloneAll(const std::vector<FiniteTimeAction*>& actions, std::vector<FiniteTimeAction*>& out) {
    for (FiniteTimeAction* a : actions) {
        FiniteTimeAction* copy = a->clone();
        // Copies made before the failure need no cleanup here because clone() returns autoreleased
        // objects.
        if (!copy) return false;
        out.push_back(copy);
    }
    return true;
}

}  // namespace

// --- ActionInterval ---------------------------------------------------------------------

bool ActionInterval::initWithDuration(float duration) {
    // Negative, infinite and NaN durations become 0, which means the action finishes on its first
    // step. This function always returns true, so the create functions for simple actions ignore
    // its result.
    _duration = std::isfinite(duration) && duration > 0.f ? duration : 0.f;
    _elapsed = 0.0;
    _firstTick = true;
    return true;
}

// Interval actions without their own clone() end up here, and the null makes the clone of any
// container holding them null too.
ActionInterval* ActionInterval::clone() const {
    log("actions: clone() is not implemented by this interval action");
    return nullptr;
}

// Without the first-tick test a zero-duration action would count as done before its first step and
// its effect might not be applied.
bool ActionInterval::isDone() const { return !_firstTick && _elapsed + kTimeEpsilon >= _duration; }

void ActionInterval::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    _elapsed = 0.0;
    _firstTick = true;
}

void ActionInterval::step(float dt) {
    _firstTick = false;
    // Negative and NaN steps add nothing, so the clock does not run backwards.
    if (dt > 0.f) _elapsed += dt;
    // A zero duration goes straight to 1 and avoids the division. With a duration of 2 s, 0.5 s
    // elapsed gives 0.25 and 2.5 s gives 1.
    const float t = _duration > 0.f ? static_cast<float>(std::min(1.0, _elapsed / _duration)) : 1.f;
    // The update comes last so that a restart from inside a callback keeps its freshly reset
    // clock.
    update(_elapsed + kTimeEpsilon >= _duration ? 1.f : t);
}

// --- Sequence ---------------------------------------------------------------------------

Sequence* Sequence::create(FiniteTimeAction* action1, ...) {
    va_list args;
    va_start(args, action1);
    std::vector<FiniteTimeAction*> actions = collectList(action1, args);
    va_end(args);
    return create(actions);
}

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
    auto* sequence = new Sequence();
    if (sequence->init(actions)) {
        sequence->autorelease();
        return sequence;
    }
    delete sequence;
    return nullptr;
}

Sequence* Sequence::createWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second) {
    return create(std::vector<FiniteTimeAction*>{first, second});
}

Sequence::~Sequence() {
    for (FiniteTimeAction* a : _actions) a->release();
}

bool Sequence::init(const std::vector<FiniteTimeAction*>& actions) {
    for (FiniteTimeAction* a : _actions) a->release();
    _actions.clear();
    _ends.clear();
    float total = 0.f;
    for (FiniteTimeAction* a : actions) {
        if (!a) {
            log("actions: Sequence skips a null member");
            continue;
        }
        a->retain();
        _actions.push_back(a);
        // Each end is a running total measured from the start of the sequence: durations 1, 0 and
        // 2 give ends 1, 1 and 3. The index in _ends matches the one in _actions.
        total += std::max(0.f, a->getDuration());
        _ends.push_back(total);
    }
    // An empty list is accepted and makes a sequence of zero duration.
    return initWithDuration(total);
}

Sequence* Sequence::clone() const {
    std::vector<FiniteTimeAction*> copies;
    if (!cloneAll(_actions, copies)) return nullptr;
    return create(copies);
}

Sequence* Sequence::reverse() const {
    std::vector<FiniteTimeAction*> reversed;
    // Members are reversed one by one and played in the opposite order. A single member without a
    // reverse makes the whole result null, so no partial undo is built.
    for (auto it = _actions.rbegin(); it != _actions.rend(); ++it) {
        FiniteTimeAction* r = (*it)->reverse();
        if (!r) return nullptr;
        reversed.push_back(r);
    }
    return create(reversed);
}

void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Members are not started here but when their turn comes in update(), so each reads its start
    // values after the previous one has finished.
    _current = 0;
    _currentStarted = false;
}

void Sequence::stop() {
    // Just the current member can be running: earlier ones were stopped as they finished and later
    // ones have not started.
    if (_currentStarted && _current < _actions.size()) _actions[_current]->stop();
    _currentStarted = false;
    ActionInterval::stop();
}

void Sequence::update(float t) {
    if (!_target) return;
    const unsigned int run = getRunSerial();
    const bool all = t >= 1.f;
    const float time = t * _duration;
    // One long frame can finish several members. With durations 1 and 2 at time 1.5, the first
    // gets update(1) and stops, then the second starts and gets (1.5 - 1) / 2 = 0.25. The index
    // moves forward only, so an easing that dips back does not reopen a finished member.
    while (_current < _actions.size()) {
        FiniteTimeAction* action = _actions[_current];
        if (!_currentStarted) {
            // Set before the start call, so that if a callback stops the sequence during it,
            // stop() also stops this member.
            _currentStarted = true;
            action->startWithTarget(_target);
            // A changed serial means the position in the sequence may have been reset, and going
            // on would disturb the new run.
            if (getRunSerial() != run) return;
        }
        const float end = _ends[_current];
        // At full progress every remaining member is finished without comparing times, so rounding
        // in the summed ends cannot leave the last one incomplete.
        if (all || time + kTimeEpsilon >= end) {
            action->update(1.f);
            // A member's callback may have stopped or restarted this sequence.
            if (getRunSerial() != run) return;
            action->stop();
            _currentStarted = false;
            ++_current;
            continue;
        }
        const float start = end - action->getDuration();
        action->update((time - start) / action->getDuration());
        return;
    }
}

// --- Spawn ------------------------------------------------------------------------------

Spawn* Spawn::create(FiniteTimeAction* action1, ...) {
    va_list args;
    va_start(args, action1);
    std::vector<FiniteTimeAction*> actions = collectList(action1, args);
    va_end(args);
    return create(actions);
}

Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions) {
    auto* spawn = new Spawn();
    if (spawn->init(actions)) {
        spawn->autorelease();
        return spawn;
    }
    delete spawn;
    return nullptr;
}

Spawn::~Spawn() {
    for (FiniteTimeAction* a : _actions) a->release();
}

bool Spawn::init(const std::vector<FiniteTimeAction*>& actions) {
    for (FiniteTimeAction* a : _actions) a->release();
    _actions.clear();
    float longest = 0.f;
    for (FiniteTimeAction* a : actions) {
        if (!a) {
            log("actions: Spawn skips a null member");
            continue;
        }
        a->retain();
        _actions.push_back(a);
        // Members run side by side, so the longest sets the duration: 1 s and 3 s give 3 s.
        longest = std::max(longest, a->getDuration());
    }
    // One flag per member, at the same index as in _actions.
    _finished.assign(_actions.size(), false);
    return initWithDuration(longest);
}

Spawn* Spawn::clone() const {
    std::vector<FiniteTimeAction*> copies;
    if (!cloneAll(_actions, copies)) return nullptr;
    return create(copies);
}

Spawn* Spawn::reverse() const {
    std::vector<FiniteTimeAction*> reversed;
    for (FiniteTimeAction* a : _actions) {
        FiniteTimeAction* r = a->reverse();
        if (!r) return nullptr;
        reversed.push_back(r);
    }
    return create(reversed);
}

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Read after the base call, which changes the serial itself; an earlier reading would look
    // like a restart.
    const unsigned int run = getRunSerial();
    _finished.assign(_actions.size(), false);
    for (FiniteTimeAction* a : _actions) {
        a->startWithTarget(target);
        if (getRunSerial() != run) return;
    }
}

void Spawn::stop() {
    for (size_t i = 0; i < _actions.size(); ++i) {
        if (!_finished[i]) {
            // Marked before the call so that a nested stop() does not stop the same member twice.
            // Members that finished earlier are skipped for the same reason.
            _finished[i] = true;
            _actions[i]->stop();
        }
    }
    ActionInterval::stop();
}

void Spawn::update(float t) {
    if (!_target) return;
    const unsigned int run = getRunSerial();
    const bool all = t >= 1.f;
    const float time = t * _duration;
    for (size_t i = 0; i < _actions.size(); ++i) {
        if (_finished[i]) continue;
        FiniteTimeAction* action = _actions[i];
        const float d = action->getDuration();
        // Each member has its own pace within the shared time. With durations 1 and 2 at t = 0.75,
        // the time is 1.5: the first finishes and the second gets 0.75. Zero-duration members
        // finish on the first update, which also avoids dividing by zero.
        if (all || d <= 0.f || time >= d) {
            action->update(1.f);
            if (getRunSerial() != run) return;
            _finished[i] = true;
            action->stop();
        } else {
            action->update(time / d);
            if (getRunSerial() != run) return;
        }
    }
}

// --- Repeat -----------------------------------------------------------------------------

Repeat* Repeat::create(FiniteTimeAction* action, unsigned int times) {
    auto* repeat = new Repeat();
    if (repeat->initWithAction(action, times)) {
        repeat->autorelease();
        return repeat;
    }
    delete repeat;
    return nullptr;
}

Repeat::~Repeat() { safeRelease(_innerAction); }

bool Repeat::initWithAction(FiniteTimeAction* action, unsigned int times) {
    if (!action) {
        log("actions: Repeat needs an action");
        return false;
    }
    // Retained first, so passing the action already held does not destroy it.
    action->retain();
    safeRelease(_innerAction);
    _innerAction = action;
    _times = times;
    // Four rounds of 0.5 s last 2 s. Zero rounds are allowed and give a zero duration.
    return initWithDuration(std::max(0.f, action->getDuration()) * static_cast<float>(times));
}

Repeat* Repeat::clone() const {
    FiniteTimeAction* copy = _innerAction->clone();
    return copy ? create(copy, _times) : nullptr;
}

Repeat* Repeat::reverse() const {
    FiniteTimeAction* r = _innerAction->reverse();
    return r ? create(r, _times) : nullptr;
}

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _completed = 0;
    // With zero rounds the inner action is not started, and the flag keeps stop() from stopping
    // it.
    _innerRunning = _times > 0;
    if (_innerRunning) _innerAction->startWithTarget(target);
}

void Repeat::stop() {
    if (_innerRunning) {
        _innerRunning = false;
        _innerAction->stop();
    }
    ActionInterval::stop();
}

void Repeat::update(float t) {
    if (!_target || _times == 0) return;
    const unsigned int run = getRunSerial();
    // Progress counted in rounds: the whole part is finished rounds and the fraction is progress
    // in the current one. With 4 rounds of 0.5 s at t = 0.6 this is 2.4, so two rounds are
    // completed and the inner action gets 0.4.
    const float rounds = t >= 1.f ? static_cast<float>(_times) : t * static_cast<float>(_times);
    const double innerDuration = _innerAction->getDuration();
    // An instant inner action has no length to divide by, so its count stays at 0 until t reaches
    // 1, when all rounds run at once.
    const double roundsDone = innerDuration > 0.0 ? (t * _duration + kTimeEpsilon) / innerDuration : 0.0;
    // The lower bound matters because an easing can give negative progress, and converting a
    // negative value to unsigned is undefined. The upper bound covers rounding near the end.
    const unsigned int full =
        t >= 1.f ? _times : std::min(_times, static_cast<unsigned int>(std::max(0.0, std::floor(roundsDone))));
    // Catches up on every round that ended since the last update. Each is brought to 1, stopped
    // and started again, so a relative move continues from where the last round left the target.
    while (_completed < full) {
        _innerAction->update(1.f);
        if (getRunSerial() != run) return;
        _innerRunning = false;
        _innerAction->stop();
        ++_completed;
        // After the last round the inner action stays stopped with its flag cleared, so stop()
        // leaves it alone.
        if (_completed < _times) {
            _innerRunning = true;
            _innerAction->startWithTarget(_target);
            if (getRunSerial() != run) return;
        }
    }
    // Instant actions fire on any update, whatever the progress, so a partial update would run
    // their effect an extra time.
    if (_completed < _times && _innerAction->getDuration() > 0.f) {
        _innerAction->update(rounds - static_cast<float>(_completed));
    }
}

// --- RepeatForever ----------------------------------------------------------------------

RepeatForever* RepeatForever::create(ActionInterval* action) {
    auto* repeat = new RepeatForever();
    if (repeat->initWithAction(action)) {
        repeat->autorelease();
        return repeat;
    }
    delete repeat;
    return nullptr;
}

RepeatForever::~RepeatForever() { safeRelease(_innerAction); }

bool RepeatForever::initWithAction(ActionInterval* action) {
    if (!action) {
        log("actions: RepeatForever needs an action");
        return false;
    }
    action->retain();
    safeRelease(_innerAction);
    _innerAction = action;
    // The loop has no length of its own, so Sequence and Spawn count it as zero. The looping is
    // done in step(), which those containers do not call on their members.
    return initWithDuration(0.f);
}

RepeatForever* RepeatForever::clone() const {
    ActionInterval* copy = _innerAction->clone();
    return copy ? create(copy) : nullptr;
}

RepeatForever* RepeatForever::reverse() const {
    ActionInterval* r = _innerAction->reverse();
    return r ? create(r) : nullptr;
}

void RepeatForever::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _innerAction->startWithTarget(target);
}

void RepeatForever::stop() {
    _innerAction->stop();
    ActionInterval::stop();
}

void RepeatForever::step(float dt) {
    if (!_target) return;
    const unsigned int run = getRunSerial();
    _innerAction->step(dt);
    if (getRunSerial() != run) return;
    // Carry the time past the end of a round into the next ones; a zero-duration inner
    // action runs once per frame, and a huge dt is capped so one frame stays bounded.
    constexpr int kMaxRoundsPerStep = 10000;
    // With a 1 s inner action and a 2.5 s frame, the first step leaves 1.5 s over. The next round
    // uses 1 s of that, and the third is left running at 0.5 s.
    for (int rounds = 0; _innerAction->isDone(); ++rounds) {
        // Read before the restart, which sets the elapsed time back to 0.
        const float left = _innerAction->getElapsed() - _innerAction->getDuration();
        _innerAction->stop();
        _innerAction->startWithTarget(_target);
        if (getRunSerial() != run) return;
        // The break follows the restart, so the inner action is ready for the next frame. Time
        // left over when the cap is reached is dropped.
        if (_innerAction->getDuration() <= 0.f || rounds >= kMaxRoundsPerStep) break;
        // The remainder can be slightly negative, because a round counts as done a tiny epsilon
        // before its full duration.
        _innerAction->step(std::max(0.f, left));
        if (getRunSerial() != run) return;
    }
}

// --- DelayTime --------------------------------------------------------------------------

DelayTime* DelayTime::create(float duration) {
    auto* delay = new DelayTime();
    delay->initWithDuration(duration);
    delay->autorelease();
    return delay;
}

DelayTime* DelayTime::clone() const { return create(_duration); }

// Waiting is the same in both directions, which keeps a sequence with delays reversible.
DelayTime* DelayTime::reverse() const { return create(_duration); }

// --- MoveBy / MoveTo --------------------------------------------------------------------

MoveBy* MoveBy::create(float duration, const Vec2& delta) {
    auto* move = new MoveBy();
    move->initWithDuration(duration, delta);
    move->autorelease();
    return move;
}

bool MoveBy::initWithDuration(float duration, const Vec2& delta) {
    _delta = delta;
    return ActionInterval::initWithDuration(duration);
}

MoveBy* MoveBy::clone() const { return create(_duration, _delta); }

MoveBy* MoveBy::reverse() const { return create(_duration, -_delta); }

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Both positions begin equal, so the first update sees no outside movement.
    _startPosition = _previousPosition = target->getPosition();
}

void MoveBy::update(float t) {
    if (!_target) return;
    // Keep whatever moved the target since the last step (stacked moves).
    const Vec2 current = _target->getPosition();
    // Movement by others shifts the start point. From (0, 0) with delta (10, 0), t = 0.5 puts the
    // target at (5, 0); if something then moves it to (5, 3), the start becomes (0, 3) and the
    // move ends at (10, 3).
    _startPosition += current - _previousPosition;
    const Vec2 position = _startPosition + _delta * t;
    _target->setPosition(position);
    // Remembering this write keeps it from being taken for outside movement in the next update.
    _previousPosition = position;
}

MoveTo* MoveTo::create(float duration, const Vec2& position) {
    auto* move = new MoveTo();
    move->initWithDuration(duration, position);
    move->autorelease();
    return move;
}

bool MoveTo::initWithDuration(float duration, const Vec2& position) {
    _endPosition = position;
    return ActionInterval::initWithDuration(duration);
}

MoveTo* MoveTo::clone() const { return create(_duration, _endPosition); }

void MoveTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _startPosition = target->getPosition();
}

void MoveTo::update(float t) {
    if (!_target) return;
    // Both ends are fixed once started, so position changes made by others during the run are
    // overwritten, unlike in MoveBy.
    _target->setPosition(Vec2(lerp(_startPosition.x, _endPosition.x, t), lerp(_startPosition.y, _endPosition.y, t)));
}

// --- ScaleTo / ScaleBy ------------------------------------------------------------------

ScaleTo* ScaleTo::create(float duration, float scale) { return create(duration, scale, scale); }

ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY) {
    auto* scale = new ScaleTo();
    scale->initWithDuration(duration, scaleX, scaleY);
    scale->autorelease();
    return scale;
}

bool ScaleTo::initWithDuration(float duration, float scaleX, float scaleY) {
    _endScaleX = scaleX;
    _endScaleY = scaleY;
    return ActionInterval::initWithDuration(duration);
}

ScaleTo* ScaleTo::clone() const { return create(_duration, _endScaleX, _endScaleY); }

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _startScaleX = target->getScaleX();
    _startScaleY = target->getScaleY();
}

void ScaleTo::update(float t) {
    if (!_target) return;
    _target->setScale(lerp(_startScaleX, _endScaleX, t), lerp(_startScaleY, _endScaleY, t));
}

ScaleBy* ScaleBy::create(float duration, float scale) { return create(duration, scale, scale); }

ScaleBy* ScaleBy::create(float duration, float scaleX, float scaleY) {
    auto* scale = new ScaleBy();
    // The factors passed here as end scales are temporary; startWithTarget() replaces them with
    // real ones.
    scale->initWithDuration(duration, scaleX, scaleY);
    scale->_byX = scaleX;
    scale->_byY = scaleY;
    scale->autorelease();
    return scale;
}

// Copies the factors, because the end scales hold absolute values once the action has started.
ScaleBy* ScaleBy::clone() const { return create(_duration, _byX, _byY); }

ScaleBy* ScaleBy::reverse() const {
    // Scaling by 0 loses the original size, so it has no reverse. A factor of 0.5 reverses to 2.
    if (_byX == 0.f || _byY == 0.f) return nullptr;
    return create(_duration, 1.f / _byX, 1.f / _byY);
}

void ScaleBy::startWithTarget(Node* target) {
    // The base call must come first because it reads the start scales used below. A start scale of
    // 2 with factor 1.5 ends at 3, and a repeat then goes on to 4.5.
    ScaleTo::startWithTarget(target);
    _endScaleX = _startScaleX * _byX;
    _endScaleY = _startScaleY * _byY;
}

// --- RotateTo / RotateBy ----------------------------------------------------------------

RotateTo* RotateTo::create(float duration, float degrees) {
    auto* rotate = new RotateTo();
    rotate->initWithDuration(duration, degrees);
    rotate->autorelease();
    return rotate;
}

bool RotateTo::initWithDuration(float duration, float degrees) {
    _dstAngle = degrees;
    return ActionInterval::initWithDuration(duration);
}

RotateTo* RotateTo::clone() const { return create(_duration, _dstAngle); }

void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _startAngle = target->getRotation();
    // The short way round: the difference is brought into [-180, 180].
    _diffAngle = std::fmod(_dstAngle - _startAngle, 360.f);
    // From 350 to 10 the raw difference is -340, which becomes a turn of +20. Exactly 180 either
    // way is left alone and keeps its sign.
    if (_diffAngle > 180.f) _diffAngle -= 360.f;
    if (_diffAngle < -180.f) _diffAngle += 360.f;
}

void RotateTo::update(float t) {
    if (!_target) return;
    // The end is the start plus the short turn, so a turn from 350 to 10 finishes with the
    // rotation at 370, the same direction as 10.
    _target->setRotation(lerp(_startAngle, _startAngle + _diffAngle, t));
}

RotateBy* RotateBy::create(float duration, float degrees) {
    auto* rotate = new RotateBy();
    rotate->initWithDuration(duration, degrees);
    rotate->autorelease();
    return rotate;
}

bool RotateBy::initWithDuration(float duration, float degrees) {
    _deltaAngle = degrees;
    return ActionInterval::initWithDuration(duration);
}

RotateBy* RotateBy::clone() const { return create(_duration, _deltaAngle); }

RotateBy* RotateBy::reverse() const { return create(_duration, -_deltaAngle); }

void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _startAngle = target->getRotation();
}

void RotateBy::update(float t) {
    if (!_target) return;
    // The angle is used in full without shortening, so 720 makes two complete turns.
    _target->setRotation(lerp(_startAngle, _startAngle + _deltaAngle, t));
}

// --- FadeTo / FadeIn / FadeOut ----------------------------------------------------------

FadeTo* FadeTo::create(float duration, uint8_t opacity) {
    auto* fade = new FadeTo();
    fade->initWithDuration(duration, opacity);
    fade->autorelease();
    return fade;
}

bool FadeTo::initWithDuration(float duration, uint8_t opacity) {
    _toOpacity = opacity;
    return ActionInterval::initWithDuration(duration);
}

FadeTo* FadeTo::clone() const { return create(_duration, _toOpacity); }

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Read at the start, so a target that is already half faded continues from its current
    // opacity.
    _fromOpacity = target->getOpacity();
}

void FadeTo::update(float t) {
    if (!_target) return;
    // An easing that overshoots can ask for more than 255 or less than 0, and clamping holds it at
    // the limit until progress comes back in range.
    _target->setOpacity(t == 1.f ? _toOpacity : clampChannel(lerp(_fromOpacity, _toOpacity, t)));
}

FadeIn* FadeIn::create(float duration) {
    auto* fade = new FadeIn();
    fade->initWithDuration(duration, 255);
    fade->autorelease();
    return fade;
}

FadeIn* FadeIn::clone() const { return create(_duration); }

// Reversing swaps the fixed ends, 255 and 0; the opacity the target had before the fade is not
// remembered.
FadeTo* FadeIn::reverse() const { return FadeOut::create(_duration); }

FadeOut* FadeOut::create(float duration) {
    auto* fade = new FadeOut();
    fade->initWithDuration(duration, 0);
    fade->autorelease();
    return fade;
}

FadeOut* FadeOut::clone() const { return create(_duration); }

FadeTo* FadeOut::reverse() const { return FadeIn::create(_duration); }

// --- TintTo / TintBy --------------------------------------------------------------------

TintTo* TintTo::create(float duration, const Color3B& color) {
    auto* tint = new TintTo();
    tint->initWithDuration(duration, color);
    tint->autorelease();
    return tint;
}

TintTo* TintTo::create(float duration, uint8_t red, uint8_t green, uint8_t blue) {
    return create(duration, Color3B(red, green, blue));
}

bool TintTo::initWithDuration(float duration, const Color3B& color) {
    _to = color;
    return ActionInterval::initWithDuration(duration);
}

TintTo* TintTo::clone() const { return create(_duration, _to); }

void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _from = target->getColor();
}

void TintTo::update(float t) {
    if (!_target) return;
    // The end colour is written as given, with no interpolation or rounding.
    if (t == 1.f) {
        _target->setColor(_to);
        return;
    }
    _target->setColor(Color3B(clampChannel(lerp(_from.r, _to.r, t)), clampChannel(lerp(_from.g, _to.g, t)),
                              clampChannel(lerp(_from.b, _to.b, t))));
}

TintBy* TintBy::create(float duration, int16_t deltaRed, int16_t deltaGreen, int16_t deltaBlue) {
    auto* tint = new TintBy();
    tint->initWithDuration(duration, deltaRed, deltaGreen, deltaBlue);
    tint->autorelease();
    return tint;
}

bool TintBy::initWithDuration(float duration, int16_t deltaRed, int16_t deltaGreen, int16_t deltaBlue) {
    _deltaR = deltaRed;
    _deltaG = deltaGreen;
    _deltaB = deltaBlue;
    return ActionInterval::initWithDuration(duration);
}

TintBy* TintBy::clone() const { return create(_duration, _deltaR, _deltaG, _deltaB); }

TintBy* TintBy::reverse() const {
    // Negating an int16_t promotes it to int, so each result is cast back.
    return create(_duration, static_cast<int16_t>(-_deltaR), static_cast<int16_t>(-_deltaG),
                  static_cast<int16_t>(-_deltaB));
}

void TintBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _from = target->getColor();
}

void TintBy::update(float t) {
    if (!_target) return;
    // Each channel is computed from the start colour and clamped on its own. Red 200 with delta
    // 100 reaches 250 halfway and stops at 255; reversing from there gives 155, since the clamped
    // part is not remembered.
    _target->setColor(Color3B(clampChannel(_from.r + _deltaR * t), clampChannel(_from.g + _deltaG * t),
                              clampChannel(_from.b + _deltaB * t)));
}

// --- SkewTo / SkewBy --------------------------------------------------------------------

SkewTo* SkewTo::create(float duration, float skewX, float skewY) {
    auto* skew = new SkewTo();
    skew->initWithDuration(duration, skewX, skewY);
    skew->autorelease();
    return skew;
}

bool SkewTo::initWithDuration(float duration, float skewX, float skewY) {
    _endSkewX = skewX;
    _endSkewY = skewY;
    return ActionInterval::initWithDuration(duration);
}

SkewTo* SkewTo::clone() const { return create(_duration, _endSkewX, _endSkewY); }

void SkewTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _startSkewX = target->getSkewX();
    _startSkewY = target->getSkewY();
}

void SkewTo::update(float t) {
    if (!_target) return;
    _target->setSkewX(lerp(_startSkewX, _endSkewX, t));
    _target->setSkewY(lerp(_startSkewY, _endSkewY, t));
}

SkewBy* SkewBy::create(float duration, float deltaSkewX, float deltaSkewY) {
    auto* skew = new SkewBy();
    // The base version is named to set the duration alone; the end skews depend on the target and
    // are filled in at the start.
    skew->ActionInterval::initWithDuration(duration);
    skew->_deltaX = deltaSkewX;
    skew->_deltaY = deltaSkewY;
    skew->autorelease();
    return skew;
}

SkewBy* SkewBy::clone() const { return create(_duration, _deltaX, _deltaY); }

SkewBy* SkewBy::reverse() const { return create(_duration, -_deltaX, -_deltaY); }

void SkewBy::startWithTarget(Node* target) {
    SkewTo::startWithTarget(target);
    // Relies on the start skews read by the base call just above. Recomputing the ends on every
    // start lets each repeat add the delta again.
    _endSkewX = _startSkewX + _deltaX;
    _endSkewY = _startSkewY + _deltaY;
}

}  // namespace engine
