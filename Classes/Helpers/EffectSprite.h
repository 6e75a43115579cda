#pragma once

#include <memory>
#include <vector>

#include "engine/render/QuadCommand.h"
#include "engine/scene/Sprite.h"

class Effect;

/// A sprite that draws through an effect's program state. It can also carry extra effects
/// drawn before (negative order) or after (order ≥ 0) itself; the game adds none.
class EffectSprite : public engine::Sprite {
public:
    /// A sprite showing `rect` (points) of `texture` (autoreleased); null when it cannot be made.
    static EffectSprite* createWithTexture(engine::Texture2D* texture, const engine::Rect& rect);
    ~EffectSprite() override;

    /// Gives the sprite `effect` (retained): the effect writes its uniforms for this sprite and
    /// the sprite draws with its program state. The same effect again changes nothing; a null
    /// effect is refused with a log line.
    void setEffect(Effect* effect);
    /// The effect given last, or null.
    Effect* getEffect() const { return _defaultEffect; }

    /// Queues the extra effects of negative order, the sprite itself, then the others. The
    /// on-screen test is redone only when the transform changed (bit 0 of `flags`).
    void draw(engine::Renderer* renderer, const engine::AffineTransform& transform, uint32_t flags) override;

protected:
    EffectSprite();

    /// One extra effect: its order, the effect (retained) and its draw command.
    struct EffectEntry {
        int order = 0;
        Effect* effect = nullptr;
        std::unique_ptr<engine::QuadCommand> command;
    };

    void queueEntry(EffectEntry& entry, engine::Renderer* renderer, const engine::AffineTransform& transform,
                    uint32_t flags);

    std::vector<EffectEntry> _effects;
    Effect* _defaultEffect = nullptr;
    bool _insideBounds = false;
    bool _boundsKnown = false;
};
