/*
 * Animates a number in a label by interpolating between two doubles and printing the truncated
 * result. Starting the action classifies the target once, and each update uses that kind to choose
 * how to set the text. step and update cooperate through _showStart, which makes the first frame
 * show the start value.
 */
#include "Helpers/CountUpAction.h"

#include <cassert>
#include <cmath>
#include <cstdio>
#include <limits>

#include "engine/base/Log.h"
#include "engine/scene/Label.h"
#include "engine/scene/LabelProtocol.h"

namespace {

/// Room for the digits of any int beyond the format's own text.
constexpr size_t kBufferExtra = 32;

/// Truncates toward zero; values outside the int range (or NaN) are clamped first,
/// because converting them is undefined.
int truncateToInt(double value) {
    // NaN fails both comparisons below and would reach the cast, so it is caught first.
    if (std::isnan(value)) return 0;
    if (value >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (value <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

}  // namespace

CountUpAction* CountUpAction::create(float duration, double from, double to, const std::string& format) {
    auto* action = new CountUpAction();
    if (action->initWithDuration(duration, from, to, format)) {
        action->autorelease();
        return action;
    }
    delete action;
    return nullptr;
}

CountUpAction::~CountUpAction() = default;

bool CountUpAction::initWithDuration(float duration, double from, double to, const std::string& format) {
    if (!ActionInterval::initWithDuration(duration)) return false;
    _from = from;
    _to = to;
    _format = format;
    // For "%d" this gives 34 bytes, while the longest int, -2147483648, needs 12 with its
    // terminator. snprintf cuts off anything longer.
    _buffer.assign(_format.size() + kBufferExtra, '\0');
    return true;
}

void CountUpAction::startWithTarget(engine::Node* target) {
    ActionInterval::startWithTarget(target);
    if (dynamic_cast<engine::LabelProtocol*>(target)) {
        _targetKind = kTargetLabelProtocol;
    } else if (dynamic_cast<engine::Label*>(target)) {
        _targetKind = kTargetLabel;
    } else {
        _targetKind = kTargetNone;
        engine::log("CountUpAction: the target shows no text; nothing is counted");
        assert(false && "run CountUpAction on a label");
    }
}

void CountUpAction::step(float dt) {
    // Saved before the base step runs, since update reads it during that step; cleared afterwards
    // so later updates follow the real time.
    _showStart = _firstTick;
    ActionInterval::step(dt);
    _showStart = false;
}

void CountUpAction::update(float t) {
    if (_targetKind == kTargetNone || !_target) return;
    // A first tick that already reaches t = 1 is left alone, so a very short count still shows its
    // end value.
    if (_showStart && t < 1.f) t = 0.f;
    // From 0 to 10 at t = 0.37 gives 3.7 and shows 3; from 0 to -10 it shows -3.
    int value = truncateToInt(_from + (_to - _from) * static_cast<double>(t));
    // The format is the game's own constant with one integer conversion.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    std::snprintf(_buffer.data(), _buffer.size(), _format.c_str(), value);
#pragma GCC diagnostic pop
    std::string text(_buffer.data());
    if (_targetKind == kTargetLabel) {
        static_cast<engine::Label*>(_target)->setString(text);
    } else if (auto* label = dynamic_cast<engine::LabelProtocol*>(_target)) {
        label->setString(text);
    }
}

CountUpAction* CountUpAction::clone() const { return create(_duration, _from, _to, _format); }

CountUpAction* CountUpAction::reverse() const { return create(_duration, _to, _from, _format); }
