#pragma once

#include "engine/actions/ActionInterval.h"

namespace engine {

/// Runs an inner interval action with its progress bent by an easing curve; the duration
/// is the inner action's. Every curve maps 0 to 0 and 1 to exactly 1.
class ActionEase : public ActionInterval {
public:
    ~ActionEase() override;

    bool initWithAction(ActionInterval* action);
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    /// The eased progress for `t`.
    virtual float ease(float t) const = 0;

    ActionInterval* getInnerAction() const { return _inner; }

protected:
    ActionEase() = default;

    ActionInterval* _inner = nullptr;  // retained
};

/// An easing with a rate (exponent).
class EaseRateAction : public ActionEase {
public:
    bool initWithAction(ActionInterval* action, float rate);
    float getRate() const { return _rate; }
    void setRate(float rate) { _rate = rate; }

protected:
    EaseRateAction() = default;

    float _rate = 1.f;
};

/// Starts slowly: t^rate.
class EaseIn : public EaseRateAction {
public:
    static EaseIn* create(ActionInterval* action, float rate);
    EaseIn* clone() const override;
    EaseIn* reverse() const override;
    float ease(float t) const override;

protected:
    EaseIn() = default;
};

/// Ends slowly: t^(1/rate).
class EaseOut : public EaseRateAction {
public:
    static EaseOut* create(ActionInterval* action, float rate);
    EaseOut* clone() const override;
    EaseOut* reverse() const override;
    float ease(float t) const override;

protected:
    EaseOut() = default;
};

/// Eases in over the first half and out over the second, with `rate`.
class EaseInOut : public EaseRateAction {
public:
    static EaseInOut* create(ActionInterval* action, float rate);
    EaseInOut* clone() const override;
    EaseInOut* reverse() const override;
    float ease(float t) const override;

protected:
    EaseInOut() = default;
};

/// An elastic easing with a period (0.3 by default).
class EaseElastic : public ActionEase {
public:
    bool initWithAction(ActionInterval* action, float period);
    float getPeriod() const { return _period; }
    void setPeriod(float period) { _period = period; }

protected:
    EaseElastic() = default;

    float _period = 0.3f;
};

/// Winds up with growing swings, then goes to the end.
class EaseElasticIn : public EaseElastic {
public:
    static EaseElasticIn* create(ActionInterval* action, float period = 0.3f);
    EaseElasticIn* clone() const override;
    EaseElastic* reverse() const override;
    float ease(float t) const override;

protected:
    EaseElasticIn() = default;
};

/// Overshoots the end and settles on it with shrinking swings.
class EaseElasticOut : public EaseElastic {
public:
    static EaseElasticOut* create(ActionInterval* action, float period = 0.3f);
    EaseElasticOut* clone() const override;
    EaseElastic* reverse() const override;
    float ease(float t) const override;

protected:
    EaseElasticOut() = default;
};

/// Cubic ease in over the first half and out over the second.
class EaseCubicActionInOut : public ActionEase {
public:
    static EaseCubicActionInOut* create(ActionInterval* action);
    EaseCubicActionInOut* clone() const override;
    EaseCubicActionInOut* reverse() const override;
    float ease(float t) const override;

protected:
    EaseCubicActionInOut() = default;
};

}  // namespace engine
