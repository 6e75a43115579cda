#pragma once

#include "engine/scene/LayerColor.h"

/// The base of every popup: a window-sized colour layer, transparent black until the derived
/// popup dims it, with its own swallowing one-by-one touch listener that claims every touch
/// while the layer is visible. Its children (the popup's buttons) lie above it and get
/// touches first; an invisible popup lets touches through. Keys are not stopped.
class PopupLayer : public engine::LayerColor {
public:
    /// A plain popup (autoreleased); null when the colour layer cannot be set up.
    static PopupLayer* create();
    ~PopupLayer() override;

    /// Sets up the colour layer and registers the touch listener; false when the layer fails.
    bool init() override;

    /// Claims the touch while the popup is visible.
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    /// Does nothing (derived popups may override).
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    /// Does nothing (derived popups may override).
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;

protected:
    PopupLayer() = default;
};
