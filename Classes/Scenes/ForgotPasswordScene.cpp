/*
 * Builds a one-field form and turns each press of its button into either an error line or a reset
 * request to the back end. The layer registers itself as a delegate of `ApiManager` while it is
 * being built and takes itself off again when destroyed, so the answer comes back through
 * `didResetPassword`. Between request and answer a loading popup is shown, and every outcome ends
 * in the same message label. Widgets that could not be created stay null, and the handlers test
 * for that before using them.
 */
#include "Scenes/ForgotPasswordScene.h"

#include <climits>
#include <string>

#include "Constants.h"
#include "Helpers/BackgroundLayer.h"
#include "Helpers/GameUtils.h"
#include "Helpers/LoadingPopupLayer.h"
#include "Scenes/LoginScene.h"
#include "Scenes/MenuFrame.h"
#include "SoundManager.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/director/TransitionFade.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItemSprite.h"
#include "engine/scene/Scene.h"
#include "engine/ui/EditBox.h"

using namespace engine;

namespace {

const Color3B kFrameFadeColor(98, 221, 251);
const Color4B kShadowColor(0, 0, 0, 40);
const Color3B kMessageColor(221, 87, 142);

// `Size::ZERO` sets no fixed text box, so the label takes the size of its text and the centre
// alignment only matters between the lines of a multi-line text.
Label* centredLabel(const char* text, float size) {
    return Label::createWithTTF(text, kFontText, size, Size::ZERO, TextHAlignment::CENTER, TextVAlignment::CENTER);
}

}  // namespace

const char* const ForgotPasswordScene::kEmailFieldName = "emailField";
const char* const ForgotPasswordScene::kMessageLabelName = "messageLabel";
const char* const ForgotPasswordScene::kSendButtonName = "sendButton";
const char* const ForgotPasswordScene::kLoadingPopupName = "loadingPopup";

const char* const ForgotPasswordScene::kInvalidEmailText = "Please enter a valid email.";
const char* const ForgotPasswordScene::kSentText = "Please check your email for further instructions.";
const char* const ForgotPasswordScene::kNotFoundText = "Email address not found.";
const char* const ForgotPasswordScene::kNetworkErrorText = "Something went wrong, please try again.";

Scene* ForgotPasswordScene::createScene() {
    Scene* scene = Scene::create();
    ForgotPasswordScene* layer = ForgotPasswordScene::create();
    // Both objects are autoreleased, so returning early here leaks neither of them.
    if (!scene || !layer) return nullptr;
    scene->addChild(layer);
    return scene;
}

ForgotPasswordScene::~ForgotPasswordScene() { ApiManager::getInstance()->removeDelegate(this); }

bool ForgotPasswordScene::init() {
    if (!BaseSceneLayer::init()) return false;
    ApiManager::getInstance()->addDelegate(this);

    visibleSize = Director::getInstance()->getVisibleSize();
    const float W = visibleSize.width;
    const float H = visibleSize.height;

    // Added first at z-order 0, the background stays behind the widgets added later at the same
    // order.
    if (BackgroundLayer* background = BackgroundLayer::create("menu")) addChild(background, 0);

    MenuFrame::addBackButton(this, W, H, [this] { didClickBack(); });
    MenuFrame::addBackKey(this, [this] { didClickBack(); }, true);

    loadingPopup = LoadingPopupLayer::create();
    if (loadingPopup) {
        loadingPopup->setName(kLoadingPopupName);
        loadingPopup->hide(false);
        // The highest possible z-order keeps the popup above the widgets, although they are added
        // after it.
        addChild(loadingPopup, INT_MAX);
    }

    if (Label* title = centredLabel("PLEASE ENTER YOUR EMAIL", 18.f)) {
        title->enableShadow(kShadowColor, Size(0.f, -1.f));
        // Positions are fractions of the visible size: at a height of 320 the title sits at 192,
        // the field at 166.4, the button at 134.4 and the message at 108.8.
        title->setPosition(Vec2(0.5f * W, 0.6f * H));
        addChild(title);
    }

    emailField = GameUtils::createInputField("images/ui/bg_input_text.png");
    if (emailField) {
        emailField->setName(kEmailFieldName);
        emailField->setPlaceHolder("Email");
        emailField->setInputFlag(ui::EditBox::InputFlag::SENSITIVE);
        emailField->setPosition(Vec2(0.5f * W, 0.52f * H));
        addChild(emailField);
    }

    if (MenuItemSprite* send = GameUtils::createDefaultButton("Send me my password")) {
        send->setName(kSendButtonName);
        send->setCallback([this](Ref*) { didClickForgotPassword(); });
        Menu* menu = Menu::createWithItem(send);
        menu->setPosition(Vec2(0.5f * W, 0.42f * H));
        addChild(menu);
    }

    if (Label* info = centredLabel("If you have set your email\nduring registration or in the settings,\n"
                                   "you're able to reset your password.",
                                   16.f)) {
        info->setColor(Color3B(255, 255, 255));
        info->setPosition(Vec2(0.5f * W, 0.8f * H));
        addChild(info);
    }

    // This text is a placeholder: the label starts hidden, and `showMessage` replaces the string
    // before making it visible.
    messageLabel = centredLabel("Something went wrong.", 14.f);
    if (messageLabel) {
        messageLabel->setName(kMessageLabelName);
        messageLabel->setColor(kMessageColor);
        messageLabel->setVisible(false);
        messageLabel->setPosition(Vec2(0.5f * W, 0.34f * H));
        addChild(messageLabel);
    }
    return true;
}

void ForgotPasswordScene::showMessage(const char* text) {
    if (!messageLabel) return;
    messageLabel->setString(text);
    messageLabel->setVisible(true);
}

// When no log-in scene can be made, the click still sounds but the player stays on this screen.
void ForgotPasswordScene::didClickBack() {
    SoundManager::getInstance()->playButtonEffect();
    if (Scene* login = LoginScene::createScene()) {
        Director::getInstance()->replaceScene(TransitionFade::create(kTransitionDuration, login, kFrameFadeColor));
    }
}

void ForgotPasswordScene::didClickForgotPassword() {
    // The send button plays no click.
    const std::string email = emailField ? emailField->getText() : "";
    // A missing input field yields an empty string, so it ends here with the invalid-address
    // message and no request is sent.
    if (email.empty() || !GameUtils::emailIsValid(email.c_str())) {
        showMessage(kInvalidEmailText);
        return;
    }
    // Clears the outcome of an earlier try, so that it is not taken for the answer to the new
    // request.
    if (messageLabel) messageLabel->setVisible(false);
    ApiManager::getInstance()->resetUserPassword(email.c_str());
    if (loadingPopup) loadingPopup->show(true);
}

// The popup goes first, whatever the outcome. The address-unknown flag is consulted only when `ok`
// is false, which splits failures into a wrong address and everything else.
void ForgotPasswordScene::didResetPassword(bool ok) {
    if (loadingPopup) loadingPopup->hide(true);
    if (ok) {
        showMessage(kSentText);
    } else if (ApiManager::getInstance()->lastResetPasswordAddressUnknown()) {
        showMessage(kNotFoundText);
    } else {
        // No answer came, or the back end failed: the address may well be right, so the
        // player is not told otherwise.
        log("ForgotPasswordScene: the reset request failed without saying the address is unknown");
        showMessage(kNetworkErrorText);
    }
}
