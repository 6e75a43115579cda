#pragma once

#include "Helpers/PopupLayer.h"

namespace engine {
class Sprite;
}

/// A dimmed screen with a looping spinner, shown while the back end is awaited. Screens make
/// it while they build themselves, `hide(false)` it at once, add it at z-order 2147483647,
/// and `show(true)` / `hide(true)` it around each request. While visible it swallows every touch.
class LoadingPopupLayer : public PopupLayer {
public:
    /// Seconds of the fade in and out.
    static constexpr float kFadeDuration = 0.3f;
    /// The spinner's sprite sheet.
    static const char* const kLoaderSheet;
    /// Node name of the spinner.
    static const char* const kSpinnerName;

    /// The popup with its spinner running (autoreleased); null when a part cannot be made.
    static LoadingPopupLayer* create();

    /// Loads the spinner's frames and starts the spinner (frames 12 to 40, 0.05 s each, forever).
    bool init() override;

    /// Makes the popup visible with an opaque spinner and dims it to 170, fading over 0.3 s
    /// when `animated`.
    void show(bool animated);
    /// Makes the spinner transparent and fades to 0 over 0.3 s, then turns invisible (it
    /// swallows touches until then); at once when not `animated`.
    void hide(bool animated);
    /// Makes the popup invisible (the end of an animated `hide`).
    void loadingLayerFinishedFade();

    /// Runs the node's exit step, then drops the spinner's frames from the sprite-frame cache
    /// (the running animation keeps the frames it holds).
    void onExit() override;

    /// The spinner (the child named "animation"), or null.
    engine::Sprite* getSpinner() const;

protected:
    LoadingPopupLayer() = default;
};
