/*
 * Draws one scene at a time under a full-colour layer whose opacity follows the progress set by
 * the base class. The outgoing scene is drawn in the first half and the incoming one from the
 * midpoint on. The layer is not added as a child; it is retained here and visited by hand.
 */
#include "engine/director/TransitionFade.h"

#include <cmath>
#include <cstdio>

#include "engine/scene/LayerColor.h"

namespace engine {

TransitionFade* TransitionFade::create(float duration, Scene* scene) {
    return create(duration, scene, Color3B::BLACK);
}

TransitionFade* TransitionFade::create(float duration, Scene* scene, const Color3B& color) {
    auto* transition = new TransitionFade();
    if (transition->initWithDuration(duration, scene, color)) {
        transition->autorelease();
        return transition;
    }
    delete transition;
    return nullptr;
}

TransitionFade::~TransitionFade() { safeRelease(_fadeLayer); }

bool TransitionFade::initWithDuration(float duration, Scene* scene) {
    return initWithDuration(duration, scene, Color3B::BLACK);
}

bool TransitionFade::initWithDuration(float duration, Scene* scene, const Color3B& color) {
    if (!TransitionScene::initWithDuration(duration, scene)) return false;
    _fadeColor = color;
    safeRelease(_fadeLayer);
    // Starts with alpha 0, so the outgoing scene is not tinted before the fade begins.
    _fadeLayer = LayerColor::create(Color4B(color, 0));
    if (!_fadeLayer) return false;
    _fadeLayer->retain();
    return true;
}

void TransitionFade::updateTransition(float progress) {
    // 0 → 255 over the first half, 255 → 0 over the second.
    float level = progress < 0.5f ? progress * 2.f : (1.f - progress) * 2.f;
    // Progress 0.25 gives level 0.5 and opacity 128; progress 0.5 gives 255.
    _fadeLayer->setOpacity(static_cast<uint8_t>(std::lround(level * 255.f)));
}

void TransitionFade::visitScenes(Renderer* renderer, uint32_t flags) {
    // The scenes swap at the midpoint, when the layer is at its most opaque and hides the change.
    Scene* shown = getProgress() < 0.5f ? _outScene : _inScene;
    if (shown) shown->visit(renderer, _modelViewTransform, flags);
    _fadeLayer->visit(renderer, _modelViewTransform, flags);
}

std::string TransitionFade::getDescription() const {
    char buffer[160];
    std::snprintf(buffer, sizeof(buffer), "<TransitionFade | duration = %.3f>", static_cast<double>(_duration));
    return buffer;
}

}  // namespace engine
