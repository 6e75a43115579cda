#pragma once

#include "Helpers/PopupLayer.h"
#include "engine/scene/MenuItem.h"

namespace engine {
class Label;
class Menu;
}  // namespace engine

/// A message with one or two small buttons over a dimmed screen. It is made hidden (it takes
/// no touches until `show`). Screens add it at z-order 2147483647, set the callbacks, and
/// show it with `setError(text)` and `show(true)`; a button callback hides it again.
class ErrorPopupLayer : public PopupLayer {
public:
    /// The message for a step that failed and may work when tried again.
    static constexpr const char* kTryAgainText = "Something went wrong, please try again.";
    /// Seconds of the fade in and out.
    static constexpr float kFadeDuration = 0.3f;

    /// A hidden popup with `message` and a button titled `title1`, and a second one titled
    /// `title2` unless it is null (autoreleased); null when a part cannot be made.
    static ErrorPopupLayer* create(const char* message, const char* title1, const char* title2);

    /// Builds the label and the button row; false when the colour layer or a part fails.
    virtual bool init(const char* message, const char* title1, const char* title2);
    using PopupLayer::init;

    /// Shows `message` with one "OK" button over `parent`: the popup in `popup` is made (and
    /// added at the top z-order) on first use and reused after; OK plays the button sound and
    /// hides it again. Nothing is shown when the popup cannot be made.
    static void showMessage(engine::Node* parent, ErrorPopupLayer*& popup, const char* message);

    /// Replaces the message and places the button row under it again.
    void setError(const char* message);
    /// The first button's callback (called with the tapped item).
    void setButton1Callback(const engine::ccMenuCallback& callback);
    /// The second button's callback; does nothing on a one-button popup.
    void setButton2Callback(const engine::ccMenuCallback& callback);

    /// Makes the popup visible and dims it to 100 over a black parent, 170 otherwise (also
    /// without a parent), fading over 0.3 s when `animated`.
    void show(bool animated);
    /// Fades to opacity 0 over 0.3 s and then turns invisible (it swallows touches until
    /// then); at once when not `animated`.
    void hide(bool animated);
    /// Makes the popup invisible (the end of an animated `hide`).
    void loadingLayerFinishedFade();

    engine::Label* getMessageLabel() const { return _messageLabel; }
    engine::Menu* getButtonMenu() const { return _buttonMenu; }
    engine::MenuItem* getButton1() const { return _button1; }
    engine::MenuItem* getButton2() const { return _button2; }
    /// The opacity the last `show` dimmed to.
    float getTargetOpacity() const { return _targetOpacity; }

protected:
    ErrorPopupLayer() = default;

    /// Puts the button row 0.4 × the label's height below the label's centre.
    void placeButtonMenu();

    engine::Menu* _buttonMenu = nullptr;
    engine::MenuItem* _button1 = nullptr;
    engine::MenuItem* _button2 = nullptr;
    engine::Label* _messageLabel = nullptr;
    float _targetOpacity = 0.f;
};
