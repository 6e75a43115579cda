#pragma once

#include <string>

#include "engine/actions/ActionInterval.h"

namespace engine {

/// Implemented by a node that an ActionTween animates: it receives the current value of
/// the property named `key` on every step.
class ActionTweenDelegate {
public:
    virtual ~ActionTweenDelegate() {}
    virtual void updateTweenAction(float value, const std::string& key) = 0;
};

/// Animates a named float property from `from` to `to` by calling the target's
/// `ActionTweenDelegate::updateTweenAction`; the last step passes exactly `to`. A target
/// that does not implement the delegate is a programming error (asserted; logged and
/// ignored in release builds).
class ActionTween : public ActionInterval {
public:
    static ActionTween* create(float duration, const std::string& key, float from, float to);
    bool initWithDuration(float duration, const std::string& key, float from, float to);
    ActionTween* clone() const override;
    ActionTween* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    ActionTween() = default;

    std::string _key;
    float _from = 0.f;
    float _to = 0.f;
    ActionTweenDelegate* _delegate = nullptr;
};

}  // namespace engine
