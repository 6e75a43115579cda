#pragma once

#include <string>

#include "engine/render/CustomCommand.h"
#include "engine/render/RenderTypes.h"
#include "engine/scene/Layer.h"

namespace engine {

/// A layer filled with one colour. Its opacity does not cascade to its children unless
/// cascading is turned on, so a dimmed popup keeps its contents opaque. It draws two
/// untextured triangles through a custom command (straight alpha by default).
class LayerColor : public Layer {
public:
    /// A transparent black layer covering the window (autoreleased).
    static LayerColor* create();
    /// A layer of `color` covering the window (autoreleased).
    static LayerColor* create(const Color4B& color);
    /// A layer of `color`, `width` × `height` points (autoreleased).
    static LayerColor* create(const Color4B& color, float width, float height);

    bool init() override;
    /// Covers the window.
    virtual bool initWithColor(const Color4B& color);
    virtual bool initWithColor(const Color4B& color, float width, float height);

    void changeWidth(float width);
    void changeHeight(float height);
    void changeWidthAndHeight(float width, float height);

    /// The colour drawn: displayed colour and displayed opacity.
    Color4B getDisplayedColor4B() const;
    /// The six vertices (two triangles, node points) of the last draw.
    const V2F_C4F* getVertices() const { return _vertices; }
    void setBlendFunc(const BlendFunc& blendFunc) { _blendFunc = blendFunc; }
    const BlendFunc& getBlendFunc() const { return _blendFunc; }

    void draw(Renderer* renderer, const AffineTransform& transform, uint32_t flags) override;
    std::string getDescription() const override;

protected:
    LayerColor() = default;

    void updateVertices();

    CustomCommand _command;
    V2F_C4F _vertices[6];
    BlendFunc _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
};

}  // namespace engine
