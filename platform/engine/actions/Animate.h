#pragma once

#include <vector>

#include "engine/actions/ActionInterval.h"

namespace engine {

class Animation;
class SpriteFrame;

/// Plays an animation on a sprite: its duration is the animation's duration × loops; each
/// frame is shown from its start time on, and the last frame stays when the action ends
/// (unless the animation restores the original frame). A target that is not a sprite is
/// left alone (logged). The animation is retained.
class Animate : public ActionInterval {
public:
    /// Autoreleased; null for a null or empty animation.
    static Animate* create(Animation* animation);
    ~Animate() override;

    bool initWithAnimation(Animation* animation);
    Animation* getAnimation() const { return _animation; }
    /// Index of the frame shown last (-1 before the first).
    int getCurrentFrameIndex() const { return _currentFrameIndex; }

    Animate* clone() const override;
    Animate* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

protected:
    Animate() = default;

    Animation* _animation = nullptr;
    std::vector<float> _splitTimes;
    int _nextFrame = 0;
    int _currentFrameIndex = -1;
    unsigned int _executedLoops = 0;
    SpriteFrame* _originalFrame = nullptr;
    bool _targetIsSprite = false;
};

}  // namespace engine
