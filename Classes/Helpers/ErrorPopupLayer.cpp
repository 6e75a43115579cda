/*
 * Builds and drives a reusable message popup: a label, a row of one or two buttons, and a black
 * layer whose opacity dims what lies behind. `init` assembles the parts and leaves the popup
 * invisible; `show` and `hide` then switch visibility and fade the layer. Each of them first stops
 * the running actions, so the latest call decides the outcome. `showMessage` wraps this sequence
 * for callers that keep one popup pointer.
 */
#include "Helpers/ErrorPopupLayer.h"

#include <climits>

#include "Constants.h"
#include "Helpers/GameUtils.h"
#include "SoundManager.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItemSprite.h"

using namespace engine;

namespace {

const float kMessageFontSize = 18.f;
const float kButtonPadding = 25.f;
const uint8_t kOpacityOverBlack = 100;
const uint8_t kOpacityOverScreen = 170;

}  // namespace

ErrorPopupLayer* ErrorPopupLayer::create(const char* message, const char* title1, const char* title2) {
    auto* popup = new ErrorPopupLayer();
    if (popup->init(message, title1, title2)) {
        popup->autorelease();
        return popup;
    }
    delete popup;
    return nullptr;
}

void ErrorPopupLayer::showMessage(Node* parent, ErrorPopupLayer*& popup, const char* message) {
    if (!popup) {
        popup = create(message, "OK", nullptr);
        // The caller's pointer stays null after a failure, so the next message tries to make the
        // popup again.
        if (!popup) return;
        // `popup` is a reference to the caller's variable. The callback copies the pointer value
        // instead, so it does not depend on that variable still existing when OK is tapped.
        ErrorPopupLayer* made = popup;
        popup->setButton1Callback([made](Ref*) {
            SoundManager::getInstance()->playButtonEffect();
            made->hide(true);
        });
        // The popup comes autoreleased and the caller's pointer holds no reference, so being a
        // child of `parent` is what keeps it alive.
        parent->addChild(popup, INT_MAX);
    }
    popup->setError(message);
    popup->show(true);
}

bool ErrorPopupLayer::init(const char* message, const char* title1, const char* title2) {
    if (!PopupLayer::init()) return false;
    setColor(Color3B(0, 0, 0));
    setOpacity(0);

    const Size win = Director::getInstance()->getWinSize();
    _messageLabel = Label::createWithTTF(message ? message : "", kFontText, kMessageFontSize);
    if (!_messageLabel) {
        log("ErrorPopupLayer: no message label");
        return false;
    }
    // The casts drop the fraction, giving the text box whole sizes: a window 667 high gives 333.5,
    // which becomes 333.
    _messageLabel->setDimensions(static_cast<float>(static_cast<unsigned>(0.8f * win.width)),
                                 static_cast<float>(static_cast<unsigned>(0.5f * win.height)));
    _messageLabel->setHorizontalAlignment(TextHAlignment::CENTER);
    _messageLabel->setVerticalAlignment(TextVAlignment::CENTER);
    _messageLabel->setPosition(Vec2(0.5f * win.width, 0.6f * win.height));
    _messageLabel->setAnchorPoint(Vec2(0.5f, 0.5f));
    addChild(_messageLabel);

    _button1 = GameUtils::createSmallDefaultButton(title1 ? title1 : "");
    if (!_button1) {
        log("ErrorPopupLayer: no button");
        return false;
    }
    _buttonMenu = Menu::create(_button1, nullptr);
    if (!_buttonMenu) return false;
    _buttonMenu->setAnchorPoint(Vec2(0.5f, 0.5f));
    placeButtonMenu();
    _buttonMenu->setCascadeOpacityEnabled(true);
    addChild(_buttonMenu);

    if (title2) {
        _button2 = GameUtils::createSmallDefaultButton(title2);
        if (!_button2) {
            log("ErrorPopupLayer: no second button");
            return false;
        }
        _buttonMenu->addChild(_button2);
    }
    // Has to follow the adding of the second button, so that both are laid out in the row.
    _buttonMenu->alignItemsHorizontallyWithPadding(kButtonPadding);

    // A popup that nobody has shown must not swallow the screen's touches.
    setVisible(false);
    return true;
}

void ErrorPopupLayer::setError(const char* message) {
    // Uses the label unchecked: `create` hands out only popups whose `init` succeeded, and those
    // have a label.
    _messageLabel->setString(message ? message : "");
    placeButtonMenu();
}

void ErrorPopupLayer::setButton1Callback(const ccMenuCallback& callback) {
    if (_button1) _button1->setCallback(callback);
}

void ErrorPopupLayer::setButton2Callback(const ccMenuCallback& callback) {
    if (_button2) _button2->setCallback(callback);
}

void ErrorPopupLayer::show(bool animated) {
    setVisible(true);
    if (isRunning()) guardTouches();
    const Node* parent = getParent();
    // The parent's colour is read at each `show`, so moving the popup or recolouring its parent
    // changes the dimming from the next call on.
    _targetOpacity = (parent && parent->getColor() == Color3B(0, 0, 0)) ? kOpacityOverBlack : kOpacityOverScreen;
    const auto target = static_cast<uint8_t>(_targetOpacity);
    // The latest show or hide wins: a hide still fading must not turn the popup invisible later.
    stopAllActions();
    if (animated) {
        runAction(FadeTo::create(kFadeDuration, target));
    } else {
        setOpacity(target);
    }
}

void ErrorPopupLayer::hide(bool animated) {
    // A fade-in still running would otherwise keep writing the opacity against this fade-out.
    stopAllActions();
    if (animated) {
        // The callback comes second in the sequence, so visibility ends only once the fade is
        // over. The action runs on the popup itself, and a `show` in the meantime cancels both
        // steps.
        runAction(Sequence::create(FadeTo::create(kFadeDuration, 0),
                                   CallFunc::create([this]() { loadingLayerFinishedFade(); }), nullptr));
    } else {
        setOpacity(0);
        setVisible(false);
    }
}

void ErrorPopupLayer::loadingLayerFinishedFade() { setVisible(false); }

void ErrorPopupLayer::placeButtonMenu() {
    if (!_buttonMenu || !_messageLabel) return;
    const Vec2 labelPosition = _messageLabel->getPosition();
    // For a window 640 high the label is 320 high and centred at y = 384, so the row lands at 384
    // − 128 = 256, which is 32 above the lower edge of the text box.
    _buttonMenu->setPosition(
        Vec2(labelPosition.x, labelPosition.y - 0.4f * _messageLabel->getContentSize().height));
}
