#pragma once

#include <string>

#include "engine/scene/Sprite.h"

/// A sprite that builds the blur program of "shaders/blur.fsh" for itself (6 samples) and
/// rebuilds it when the renderer is recreated. Unlike `EffectSprite` with `EffectBlur`, its
/// setters reach the shader at once.
class SpriteBlur : public engine::Sprite {
public:
    /// A blurred sprite of a picture file (autoreleased); null when the picture or the shader is missing.
    static SpriteBlur* create(const char* file);
    /// A blurred sprite of `rect` (points) of `texture` (autoreleased); null as above.
    static SpriteBlur* createWithTexture(engine::Texture2D* texture, const engine::Rect& rect);

    /// Initialises the sprite, then builds the blur program; false when either fails.
    bool initWithTexture(engine::Texture2D* texture, const engine::Rect& rect) override;
    using engine::Sprite::initWithTexture;

    /// Stores the radius (pixels) and writes it to the shader now.
    void setBlurRadius(float radius);
    /// Stores the sample count and writes it to the shader now.
    void setBlurSampleNum(float sampleNum);
    float getBlurRadius() const { return _blurRadius; }
    float getBlurSampleNum() const { return _blurSampleNum; }

protected:
    SpriteBlur() = default;

    /// Builds the program and writes the three uniforms; false when the shader does not build.
    bool initProgram();

    float _blurRadius = 0.f;
    float _blurSampleNum = 0.f;
};
