/*
 * Bends the progress of an inner interval action through a curve before handing it on. The easing
 * keeps its own clock with the inner action's duration, so the inner action is driven through
 * update() and its step() is not called from here. Starting and stopping are passed on to the
 * inner action, which lets it read its start values and drop its target. Subclasses supply the
 * curve in ease() and build their copies and reversals by wrapping a cloned or reversed inner
 * action, giving null when the inner action gives null.
 */
#include "engine/actions/ActionEase.h"

#include <cmath>

#include "engine/base/Log.h"

namespace engine {

namespace {

constexpr float kPi = 3.14159265358979323846f;

}  // namespace

// --- ActionEase -------------------------------------------------------------------------

ActionEase::~ActionEase() { safeRelease(_inner); }

bool ActionEase::initWithAction(ActionInterval* action) {
    if (!action) {
        log("actions: an easing needs an action");
        return false;
    }
    // Retaining before releasing keeps the action alive when it is the one already held. The
    // duration is read once here, so later changes to the inner action's duration are not
    // followed.
    action->retain();
    safeRelease(_inner);
    _inner = action;
    return initWithDuration(action->getDuration());
}

void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _inner->startWithTarget(target);
}

void ActionEase::stop() {
    _inner->stop();
    ActionInterval::stop();
}

// Progress of 1 or more skips the curve and is passed as exactly 1, so the inner action lands on
// its end value whatever rounding the curve would bring.
void ActionEase::update(float t) {
    if (!_target) return;
    _inner->update(t >= 1.f ? 1.f : ease(t));
}

bool EaseRateAction::initWithAction(ActionInterval* action, float rate) {
    _rate = rate;
    return ActionEase::initWithAction(action);
}

bool EaseElastic::initWithAction(ActionInterval* action, float period) {
    // The curves divide by the period, so zero, negative and NaN values fall back to 0.3.
    _period = period > 0.f ? period : 0.3f;
    return ActionEase::initWithAction(action);
}

// --- rate easings -----------------------------------------------------------------------

EaseIn* EaseIn::create(ActionInterval* action, float rate) {
    if (!action) return nullptr;
    auto* ease = new EaseIn();
    ease->EaseRateAction::initWithAction(action, rate);
    ease->autorelease();
    return ease;
}

EaseIn* EaseIn::clone() const {
    ActionInterval* inner = _inner->clone();
    return inner ? create(inner, _rate) : nullptr;
}

EaseIn* EaseIn::reverse() const {
    ActionInterval* inner = _inner->reverse();
    // The rate is inverted: 2 becomes 0.5. A rate of 0 has no reciprocal, so there is no reverse.
    return inner && _rate != 0.f ? create(inner, 1.f / _rate) : nullptr;
}

// With rate 2, half the time gives a quarter of the progress: 0.5^2 = 0.25.
float EaseIn::ease(float t) const { return std::pow(t, _rate); }

EaseOut* EaseOut::create(ActionInterval* action, float rate) {
    if (!action) return nullptr;
    auto* ease = new EaseOut();
    ease->EaseRateAction::initWithAction(action, rate);
    ease->autorelease();
    return ease;
}

EaseOut* EaseOut::clone() const {
    ActionInterval* inner = _inner->clone();
    return inner ? create(inner, _rate) : nullptr;
}

EaseOut* EaseOut::reverse() const {
    ActionInterval* inner = _inner->reverse();
    return inner && _rate != 0.f ? create(inner, 1.f / _rate) : nullptr;
}

// With rate 2, t = 0.25 already gives 0.5. Rate 0 is answered first because 1 / rate would divide
// by zero.
float EaseOut::ease(float t) const { return _rate == 0.f ? 1.f : std::pow(t, 1.f / _rate); }

EaseInOut* EaseInOut::create(ActionInterval* action, float rate) {
    if (!action) return nullptr;
    auto* ease = new EaseInOut();
    ease->EaseRateAction::initWithAction(action, rate);
    ease->autorelease();
    return ease;
}

EaseInOut* EaseInOut::clone() const {
    ActionInterval* inner = _inner->clone();
    return inner ? create(inner, _rate) : nullptr;
}

EaseInOut* EaseInOut::reverse() const {
    ActionInterval* inner = _inner->reverse();
    // The curve is symmetric about its midpoint, so the same rate serves in both directions.
    return inner ? create(inner, _rate) : nullptr;
}

float EaseInOut::ease(float t) const {
    // Doubling t gives each half its own 0 to 1 range. With rate 2, t = 0.25 gives 0.125 and t =
    // 0.75 gives 0.875.
    const float u = t * 2.f;
    if (u < 1.f) return 0.5f * std::pow(u, _rate);
    return 1.f - 0.5f * std::pow(2.f - u, _rate);
}

// --- elastic easings --------------------------------------------------------------------

EaseElasticIn* EaseElasticIn::create(ActionInterval* action, float period) {
    if (!action) return nullptr;
    auto* ease = new EaseElasticIn();
    ease->EaseElastic::initWithAction(action, period);
    ease->autorelease();
    return ease;
}

EaseElasticIn* EaseElasticIn::clone() const {
    ActionInterval* inner = _inner->clone();
    return inner ? create(inner, _period) : nullptr;
}

EaseElastic* EaseElasticIn::reverse() const {
    ActionInterval* inner = _inner->reverse();
    // The two elastic curves mirror each other, out(t) = 1 - in(1 - t), so reversing one needs the
    // other with the same period.
    return inner ? EaseElasticOut::create(inner, _period) : nullptr;
}

float EaseElasticIn::ease(float t) const {
    if (t <= 0.f || t >= 1.f) return t <= 0.f ? 0.f : 1.f;
    // The quarter-period shift puts the sine at -1 when u is 0, which makes the curve meet 1 at
    // the end.
    const float s = _period / 4.f;
    const float u = t - 1.f;
    return -std::pow(2.f, 10.f * u) * std::sin((u - s) * kPi * 2.f / _period);
}

EaseElasticOut* EaseElasticOut::create(ActionInterval* action, float period) {
    if (!action) return nullptr;
    auto* ease = new EaseElasticOut();
    ease->EaseElastic::initWithAction(action, period);
    ease->autorelease();
    return ease;
}

EaseElasticOut* EaseElasticOut::clone() const {
    ActionInterval* inner = _inner->clone();
    return inner ? create(inner, _period) : nullptr;
}

EaseElastic* EaseElasticOut::reverse() const {
    ActionInterval* inner = _inner->reverse();
    return inner ? EaseElasticIn::create(inner, _period) : nullptr;
}

float EaseElasticOut::ease(float t) const {
    // The formula leaves a remainder of up to about 0.001 at t = 1, so both ends are returned
    // directly. In between it can pass 1: with period 0.3, t = 0.15 gives about 1.35.
    if (t <= 0.f || t >= 1.f) return t <= 0.f ? 0.f : 1.f;
    const float s = _period / 4.f;
    return std::pow(2.f, -10.f * t) * std::sin((t - s) * kPi * 2.f / _period) + 1.f;
}

// --- cubic ------------------------------------------------------------------------------

EaseCubicActionInOut* EaseCubicActionInOut::create(ActionInterval* action) {
    if (!action) return nullptr;
    auto* ease = new EaseCubicActionInOut();
    ease->ActionEase::initWithAction(action);
    ease->autorelease();
    return ease;
}

EaseCubicActionInOut* EaseCubicActionInOut::clone() const {
    ActionInterval* inner = _inner->clone();
    return inner ? create(inner) : nullptr;
}

EaseCubicActionInOut* EaseCubicActionInOut::reverse() const {
    ActionInterval* inner = _inner->reverse();
    return inner ? create(inner) : nullptr;
}

float EaseCubicActionInOut::ease(float t) const {
    float u = t * 2.f;
    if (u < 1.f) return 0.5f * u * u * u;
    // Shifting u to run from -1 to 0 joins the halves at 0.5. For t = 0.75, u is -0.5 and the
    // result is 0.9375.
    u -= 2.f;
    return 0.5f * (u * u * u + 2.f);
}

}  // namespace engine
