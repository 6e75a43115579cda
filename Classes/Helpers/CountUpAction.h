#pragma once

#include <string>
#include <vector>

#include "engine/actions/ActionInterval.h"

/// An interval action that makes a label count from one number to another: each step
/// shows (int)(from + (to − from) × t), truncated toward zero, through a printf format with
/// one integer conversion ("%d"). The last step shows `to`. Run it on a label (any node
/// that takes a text) with `runAction`.
class CountUpAction : public engine::ActionInterval {
public:
    /// Counts over `duration` seconds; autoreleased.
    static CountUpAction* create(float duration, double from, double to, const std::string& format);

    ~CountUpAction() override;

    bool initWithDuration(float duration, double from, double to, const std::string& format);
    /// Starts on a text-showing node; any other target is refused (asserted in debug builds).
    void startWithTarget(engine::Node* target) override;
    /// The first frame shows the start value (a player sees the count begin where it
    /// starts); the time still runs from the start, so the last frame stays the end value.
    void step(float dt) override;
    void update(float t) override;
    CountUpAction* clone() const override;
    /// The same duration and format, from `to` back to `from`; autoreleased.
    CountUpAction* reverse() const override;

    double getFrom() const { return _from; }
    double getTo() const { return _to; }

protected:
    CountUpAction() = default;

    /// What the target is: a label-protocol node (0), the engine's label (1), or neither.
    enum TargetKind { kTargetLabelProtocol = 0, kTargetLabel = 1, kTargetNone = -1 };

    double _from = 0.0;
    double _to = 0.0;
    std::string _format;
    std::vector<char> _buffer;
    int _targetKind = kTargetNone;
    bool _showStart = false;
};
