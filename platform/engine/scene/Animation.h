#pragma once

#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

namespace engine {

class AnimationFrame;
class SpriteFrame;
class Texture2D;

/// A list of frames with a delay per unit (seconds) and a loop count, played by `Animate`.
/// Each frame lasts its delay units × the delay per unit. Frames are retained.
class Animation : public Ref {
public:
    static Animation* create();
    /// Frames of one unit each; `delay` seconds per frame; null frames are skipped.
    static Animation* createWithSpriteFrames(const std::vector<SpriteFrame*>& frames, float delay = 0.f,
                                             unsigned int loops = 1);
    static Animation* create(const std::vector<AnimationFrame*>& frames, float delayPerUnit, unsigned int loops = 1);
    ~Animation() override;

    void addSpriteFrame(SpriteFrame* frame);
    /// Adds a whole picture file as a frame; a missing file adds nothing (logged).
    void addSpriteFrameWithFile(const std::string& filename);
    void addSpriteFrameWithTexture(Texture2D* texture, const Rect& rect);

    const std::vector<AnimationFrame*>& getFrames() const { return _frames; }
    float getTotalDelayUnits() const;
    void setDelayPerUnit(float seconds) { _delayPerUnit = seconds; }
    float getDelayPerUnit() const { return _delayPerUnit; }
    /// One loop's duration × 1 (seconds): total units × delay per unit.
    float getDuration() const { return getTotalDelayUnits() * _delayPerUnit; }
    void setLoops(unsigned int loops) { _loops = loops; }
    unsigned int getLoops() const { return _loops; }
    /// Whether the sprite gets its first frame back when the animation stops.
    void setRestoreOriginalFrame(bool restore) { _restoreOriginalFrame = restore; }
    bool getRestoreOriginalFrame() const { return _restoreOriginalFrame; }
    Animation* clone() const;

private:
    Animation() = default;

    std::vector<AnimationFrame*> _frames;
    float _delayPerUnit = 0.f;
    unsigned int _loops = 1;
    bool _restoreOriginalFrame = false;
};

}  // namespace engine
