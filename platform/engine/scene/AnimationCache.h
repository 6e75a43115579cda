#pragma once

#include <string>
#include <unordered_map>

namespace engine {

class Animation;

/// Animations by name, retained by the cache. Main thread only.
class AnimationCache {
public:
    static AnimationCache* getInstance();

    /// Adds (or replaces) `animation` under `name`.
    void addAnimation(Animation* animation, const std::string& name);
    /// The animation named `name`, or null.
    Animation* getAnimation(const std::string& name) const;
    void removeAnimation(const std::string& name);
    void removeAllAnimations();

    AnimationCache(const AnimationCache&) = delete;
    AnimationCache& operator=(const AnimationCache&) = delete;

private:
    AnimationCache() = default;

    std::unordered_map<std::string, Animation*> _animations;
};

}  // namespace engine
