#pragma once

#include "engine/scene/LayerColor.h"

namespace engine {
class EventListener;
}

/// The base of every popup: a window-sized colour layer, transparent black until the derived
/// popup dims it, with its own swallowing one-by-one touch listener that claims every touch
/// while the layer is visible. Its children (the popup's buttons) lie above it and get
/// touches first; an invisible popup lets touches through. Keys are not stopped.
/// For its first APPEARING_SECONDS on the stage (and again after `guardTouches`) a visible
/// popup takes every new touch before its own buttons do, and each touch it takes so starts
/// that time again, so a run of rapid taps meant for the screen that opened it never lands on
/// a button the player has not seen yet. While it is shown no text field under it keeps the
/// keyboard (a field open when it appears is closed).
class PopupLayer : public engine::LayerColor {
public:
    /// A plain popup (autoreleased); null when the colour layer cannot be set up.
    static PopupLayer* create();
    ~PopupLayer() override;

    /// Seconds after appearing during which the popup's buttons take no touch (its fade-in).
    static constexpr float APPEARING_SECONDS = 0.3f;

    /// Sets up the colour layer and registers the touch listener; false when the layer fails.
    bool init() override;
    /// The layer's entry, then the appearing guard starts.
    void onEnter() override;
    /// Shown over a running screen, the popup takes the keyboard from every text field under it.
    void setVisible(bool visible) override;
    /// Ends the appearing guard, then the layer's exit.
    void onExit() override;
    /// (Re)starts the appearing guard: new touches go to no button for APPEARING_SECONDS.
    void guardTouches();
    /// True while the appearing guard takes new touches.
    bool isGuardingTouches() const { return _guardLeft > 0.f; }

    /// Claims the touch while the popup is visible.
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    /// Does nothing (derived popups may override).
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    /// Does nothing (derived popups may override).
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;

protected:
    PopupLayer() = default;

private:
    void tickGuard(float dt);
    void stopGuard();

    /// Fixed-priority listener ahead of the popup's buttons; present while guarding.
    engine::EventListener* _guardListener = nullptr;
    float _guardLeft = 0.f;
};
