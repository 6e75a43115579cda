/*
 * Fills the layer's content rectangle with one colour, held in the node's own colour and opacity
 * fields so that fades and cascades reach it. The create functions all end in the three-argument
 * initWithColor. A draw rebuilds the vertices from the displayed colour and current size, then
 * queues a command whose callback passes them to the backend.
 */
#include "engine/scene/LayerColor.h"

#include <cstdio>

#include "engine/render/RenderBackend.h"
#include "engine/render/Renderer.h"
#include "engine/scene/SceneContext.h"

namespace engine {

LayerColor* LayerColor::create() {
    LayerColor* layer = new LayerColor();
    if (layer->init()) {
        // Until this point nothing else holds the layer, which is why the failure path can delete
        // it directly.
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

LayerColor* LayerColor::create(const Color4B& color) {
    LayerColor* layer = new LayerColor();
    if (layer->initWithColor(color)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
    LayerColor* layer = new LayerColor();
    if (layer->initWithColor(color, width, height)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

// Alpha 0 keeps the default layer invisible until its opacity is raised.
bool LayerColor::init() { return initWithColor(Color4B(0, 0, 0, 0)); }

bool LayerColor::initWithColor(const Color4B& color) {
    Size win = SceneContext::currentWinSize();
    return initWithColor(color, win.width, win.height);
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height) {
    if (!Layer::init()) return false;
    // Written straight to the fields, so no cascade runs here; addChild later recomputes the
    // displayed values from the real ones and the parent's.
    _displayedColor = _realColor = Color3B(color.r, color.g, color.b);
    _displayedOpacity = _realOpacity = color.a;
    setContentSize(Size(width, height));
    return true;
}

void LayerColor::changeWidth(float width) { setContentSize(Size(width, _contentSize.height)); }

void LayerColor::changeHeight(float height) { setContentSize(Size(_contentSize.width, height)); }

void LayerColor::changeWidthAndHeight(float width, float height) { setContentSize(Size(width, height)); }

Color4B LayerColor::getDisplayedColor4B() const { return Color4B(_displayedColor, _displayedOpacity); }

void LayerColor::updateVertices() {
    Color4F color(Color4B(_displayedColor, _displayedOpacity));
    const float w = _contentSize.width;
    const float h = _contentSize.height;
    const Vec2 corners[6] = {Vec2(0.f, 0.f), Vec2(w, 0.f), Vec2(w, h), Vec2(0.f, 0.f), Vec2(w, h), Vec2(0.f, h)};
    for (int i = 0; i < 6; ++i) {
        _vertices[i].position = corners[i];
        _vertices[i].color = color;
    }
}

void LayerColor::draw(Renderer* renderer, const AffineTransform& transform, uint32_t flags) {
    if (!renderer) return;
    updateVertices();
    _command.init(_globalZOrder, transform, flags);
    // The callback reads the vertices, blend function and matrix from this object when it runs, so
    // the layer and the renderer must outlive the queued command.
    _command.func = [this, renderer]() {
        if (RenderBackend* backend = renderer->getBackend()) {
            backend->drawPrimitives(PrimitiveMode::TRIANGLES, _vertices, 6, 1.f, _command.getModelView(), _blendFunc,
                                    nullptr);
        }
    };
    _command.role = CustomCommand::Role::DRAW;
    renderer->addCommand(&_command);
}

std::string LayerColor::getDescription() const {
    char buffer[160];
    std::snprintf(buffer, sizeof(buffer), "<LayerColor | Tag = %d | Name = %s>", _tag, _name.c_str());
    return buffer;
}

}  // namespace engine
