#pragma once

#include "engine/director/TransitionScene.h"

namespace engine {

class LayerColor;

/// Fades the outgoing scene into a colour over the first half of the duration, then the
/// colour out onto the incoming scene over the second half.
class TransitionFade : public TransitionScene {
public:
    /// A fade through black (autoreleased); null without a scene.
    static TransitionFade* create(float duration, Scene* scene);
    /// A fade through `color` (autoreleased); null without a scene.
    static TransitionFade* create(float duration, Scene* scene, const Color3B& color);
    ~TransitionFade() override;

    bool initWithDuration(float duration, Scene* scene) override;
    virtual bool initWithDuration(float duration, Scene* scene, const Color3B& color);

    const Color3B& getFadeColor() const { return _fadeColor; }
    /// The colour layer drawn over the scenes; its opacity is the fade's state.
    LayerColor* getFadeLayer() const { return _fadeLayer; }
    std::string getDescription() const override;

protected:
    TransitionFade() = default;

    void updateTransition(float progress) override;
    void visitScenes(Renderer* renderer, uint32_t flags) override;

    Color3B _fadeColor = Color3B::BLACK;
    LayerColor* _fadeLayer = nullptr;
};

}  // namespace engine
