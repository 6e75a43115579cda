#pragma once

#include "Helpers/Effect.h"
#include "engine/base/Geometry.h"

/// The blur of "shaders/blur.fsh": a radius in pixels and a sample count. The values reach
/// the shader only when the effect is given to a sprite (`setTarget`), so set them first.
class EffectBlur : public Effect {
public:
    /// The shader file the blur is drawn with.
    static const char* const kShaderFile;
    /// The shader file of one pass (across or down) of the two-pass blur.
    static const char* const kPassShaderFile;

    /// A blur of radius 10 and 5 samples (autoreleased); null when the shader cannot be built.
    static EffectBlur* create();
    /// The same blur as one pass along one axis (`setBlurDirection`), for drawing in two passes.
    static EffectBlur* createPass();
    /// False when the shader cannot be built, so no sprite is ever given an effect without a program.
    bool init(float blurRadius, float sampleNum, const char* shaderFile = kShaderFile);

    /// Stores the radius (pixels) for the next `setTarget`.
    void setBlurRadius(float radius) { _blurRadius = radius; }
    /// Stores the sample count for the next `setTarget`.
    void setBlurSampleNum(float sampleNum) { _blurSampleNum = sampleNum; }
    /// Stores the axis of a pass blur ((1, 0) across, (0, 1) down) for the next `setTarget`.
    void setBlurDirection(const engine::Vec2& direction) { _direction = direction; }
    float getBlurRadius() const { return _blurRadius; }
    float getBlurSampleNum() const { return _blurSampleNum; }

    /// Writes "resolution" (the sprite's texture in pixels), "blurRadius", "sampleNum" and, for
    /// a pass blur, "direction".
    void setTarget(EffectSprite* sprite) override;

protected:
    EffectBlur() = default;

    float _blurRadius = 0.f;
    float _blurSampleNum = 0.f;
    engine::Vec2 _direction;
    bool _pass = false;
};
