/*
 * Shows the log-in screen and carries a player from a tap to the home screen, the world selection,
 * registration or password recovery. Both log-in ways end in a request through ApiManager, whose
 * answer arrives in didLoginUser; the Facebook way may first pass through the agent's own log-in
 * and one delayed retry. While an attempt runs, the tapped button is disabled and the loading
 * popup covers the screen, so each failing path has to undo both and show a message. The layer is
 * an ApiManager delegate from init until its destruction.
 */
#include "Scenes/LoginScene.h"

#include <climits>
#include <string>

#include "AdsManager.h"
#include "GameManager.h"
#include "Helpers/BackgroundLayer.h"
#include "Helpers/GameUtils.h"
#include "Helpers/LabelTTFUnderlined.h"
#include "Helpers/LoadingPopupLayer.h"
#include "NativeManager.h"
#include "Scenes/ForgotPasswordScene.h"
#include "Scenes/MenuFrame.h"
#include "Scenes/RegisterScene.h"
#include "Scenes/StartScene.h"
#include "SoundManager.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/director/TransitionFade.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItemLabel.h"
#include "engine/scene/MenuItemSprite.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/EditBox.h"
#include "plugins/FacebookAgent.h"

#include "Scenes/Layers/SelectWorldLayer.h"

using namespace engine;

namespace {

const char* const kFont = "fonts/LondrinaSolid-Regular.ttf";
const char* const kPageName = "Login";
const char* const kFacebookPermissions = "public_profile";

const char* const kEmptyUsernameText = "Please enter a valid username.";
const char* const kShortPasswordText = "Please enter a valid password. (Min 6 characters.)";
const char* const kGenericErrorText = "Something went wrong, please try again.";

// The shortest password the screen sends, in bytes of its UTF-8 text.
constexpr size_t kMinPasswordBytes = 6;
constexpr float kTransitionDuration = 0.3f;
// Seconds to wait before asking the agent again for a user id that was still empty after a
// successful log-in.
constexpr float kFacebookRetryDelay = 1.f;
const Color3B kTransitionColor(98, 221, 251);

}  // namespace

// The header only declares these pointers, so each needs its one definition here.
const char* const LoginScene::kUsernameFieldName = "usernameField";
const char* const LoginScene::kPasswordFieldName = "passwordField";
const char* const LoginScene::kErrorLabelName = "errorLabel";
const char* const LoginScene::kLoginButtonName = "loginButton";
const char* const LoginScene::kFacebookButtonName = "facebookButton";
const char* const LoginScene::kPlayAloneButtonName = "playAloneButton";
const char* const LoginScene::kCreateAccountItemName = "createAccountItem";
const char* const LoginScene::kForgotPasswordItemName = "forgotPasswordItem";
const char* const LoginScene::kLoadingPopupName = "loadingPopup";
const char* const LoginScene::kBlurName = "blur";

Scene* LoginScene::createScene() { return MenuFrame::sceneWith<LoginScene>(); }

// Takes back the registration made in init, so that ApiManager does not keep a pointer to a
// destroyed layer.
LoginScene::~LoginScene() { ApiManager::getInstance()->removeDelegate(this); }

bool LoginScene::init() {
    if (!BaseSceneLayer::init()) return false;

    AdsManager::getInstance()->hideBannerAd();
    NativeManager::trackPageView(kPageName);
    ApiManager::getInstance()->addDelegate(this);

    // Must be set before initStep1Layer runs, since every position there is a share of this size.
    visibleSize = Director::getInstance()->getVisibleSize();

    if (BackgroundLayer* background = BackgroundLayer::create("menu")) addChild(background, 0);

    step1Layer = Layer::create();
    addChild(step1Layer);
    initStep1Layer();

    loadingPopup = LoadingPopupLayer::create();
    if (loadingPopup) {
        // Hidden until a log-in request starts. The highest possible z-order keeps it above the
        // form and also above the world selection, which is added at 200.
        loadingPopup->setVisible(false);
        loadingPopup->setName(kLoadingPopupName);
        addChild(loadingPopup, INT_MAX);
    }
    return true;
}

// Needs visibleSize and step1Layer to be set. Widgets that cannot be made are left out and their
// members stay null, which is why the handlers test them before use.
void LoginScene::initStep1Layer() {
    const float w = visibleSize.width;
    const float h = visibleSize.height;

    MenuFrame::addLogo(step1Layer, Vec2(0.5f * w, 0.9f * h));

    if (MenuItemSprite* playAlone = GameUtils::createDefaultButton("Play on your own")) {
        playAlone->setName(kPlayAloneButtonName);
        playAlone->setCallback([this](Ref*) { didClickPlayAlone(); });
        MenuFrame::addAloneInMenu(step1Layer, playAlone, Vec2(0.5f * w, 0.755f * h));
    }

    if (Label* against = MenuFrame::makeLabel("OR PLAY AGAINST OTHER PEOPLE", 18.f, true)) {
        against->setPosition(Vec2(0.5f * w, 0.67f * h));
        step1Layer->addChild(against);
    }

    facebookButton = GameUtils::createFacebookButton("Login with facebook");
    if (facebookButton) {
        facebookButton->setName(kFacebookButtonName);
        facebookButton->setCallback([this](Ref*) { didClickFacebook(); });
        MenuFrame::addAloneInMenu(step1Layer, facebookButton, Vec2(0.5f * w, 0.585f * h));
    }

    if (Label* orLabel = MenuFrame::makeLabel("OR", 18.f, true)) {
        orLabel->setPosition(Vec2(0.5f * w, 0.505f * h));
        step1Layer->addChild(orLabel);
    }

    usernameField = MenuFrame::addInputField(step1Layer, kUsernameFieldName, "Username",
                                             ui::EditBox::InputFlag::SENSITIVE, Vec2(0.5f * w, 0.42f * h));
    // This concerns typing only: didClickLogin accepts any text that is not empty and does not ask
    // for the form of an address.
    if (usernameField) usernameField->setInputMode(ui::EditBox::InputMode::EMAIL_ADDRESS);
    passwordField = MenuFrame::addInputField(step1Layer, kPasswordFieldName, "Password",
                                             ui::EditBox::InputFlag::PASSWORD, Vec2(0.5f * w, 0.32f * h));

    // One line however long, unlike the registration screen's messages.
    errorLabel = MenuFrame::makeErrorLabel("Hold on buddy something is wrong.", 0.f);
    if (errorLabel) {
        errorLabel->setName(kErrorLabelName);
        errorLabel->setPosition(Vec2(0.5f * w, 0.25f * h));
        step1Layer->addChild(errorLabel);
    }

    Menu* menu = Menu::create();
    // The items below are placed relative to this point, not to the screen: offsets of -0.02, -0.1
    // and -0.15 of the height put them at 0.18, 0.1 and 0.05 of it.
    menu->setPosition(Vec2(0.5f * w, 0.2f * h));
    step1Layer->addChild(menu);

    loginButton = GameUtils::createDefaultButton("Login with username");
    if (loginButton) {
        loginButton->setName(kLoginButtonName);
        loginButton->setCallback([this](Ref*) { didClickLogin(); });
        loginButton->setPosition(Vec2(0.f, -0.02f * h));
        menu->addChild(loginButton);
    }

    if (LabelTTFUnderlined* text = LabelTTFUnderlined::create("I don't have an account yet.", kFont, 16.f)) {
        createAccountItem = MenuItemLabel::create(text, [this](Ref*) { didClickCreateAccount(); });
        createAccountItem->setName(kCreateAccountItemName);
        createAccountItem->setPosition(Vec2(0.f, -0.1f * h));
        menu->addChild(createAccountItem);
    }

    if (LabelTTFUnderlined* text = LabelTTFUnderlined::create("I forgot my password.", kFont, 16.f)) {
        forgotPasswordItem = MenuItemLabel::create(text, [this](Ref*) { didClickForgotPassword(); });
        forgotPasswordItem->setName(kForgotPasswordItemName);
        forgotPasswordItem->setPosition(Vec2(0.f, -0.15f * h));
        menu->addChild(forgotPasswordItem);
    }
}

void LoginScene::showError(const char* message) { MenuFrame::showMessage(errorLabel, message); }

// Checks the fields locally and sends a request only when both pass. A refused attempt leaves the
// button enabled and never shows the popup.
void LoginScene::didClickLogin() {
    SoundManager::getInstance()->playButtonEffect();
    // A field that could not be made counts as empty, so the attempt ends with a message instead
    // of a request.
    const std::string username = usernameField ? usernameField->getText() : "";
    const std::string password = passwordField ? passwordField->getText() : "";

    // std::string::size() is the byte length of the UTF-8 text, which is what is checked.
    const char* refusal = nullptr;
    // The first failing check decides the message, so an empty name hides a short password until
    // the next tap.
    if (username.empty()) {
        refusal = kEmptyUsernameText;
    } else if (password.size() < kMinPasswordBytes) {
        // Counting bytes lets some shorter words through: "pässw" has five letters, but its ä
        // takes two bytes, which makes 6.
        refusal = kShortPasswordText;
    }
    if (refusal) {
        showError(refusal);
        return;
    }
    // Removes the message of an earlier attempt, which would otherwise stay on screen during the
    // new request.
    if (errorLabel) errorLabel->setVisible(false);

    // Keeps a second tap from sending the request twice; didLoginUser enables the button again
    // after a failure.
    if (loginButton) loginButton->setEnabled(false);
    ApiManager::getInstance()->loginUser(username.c_str(), password.c_str());
    if (loadingPopup) loadingPopup->show(true);
}

void LoginScene::didClickFacebook() {
    SoundManager::getInstance()->playButtonEffect();
    // Disabled for both branches below. It is enabled again by didFacebookLogin,
    // retryFacebookLogin or didLoginUser, whichever sees the failure.
    if (facebookButton) facebookButton->setEnabled(false);

    plugin::FacebookAgent* agent = plugin::FacebookAgent::getInstance();
    // With an agent session already open, its id and token go straight to the back end and no
    // Facebook log-in is shown.
    if (agent->isLoggedIn()) {
        ApiManager::getInstance()->loginFacebookUser(agent->getUserID().c_str(), agent->getAccessToken().c_str());
        if (loadingPopup) loadingPopup->show(true);
        return;
    }
    // The helper keeps this layer retained until the answer has run, so the captured pointer is
    // still valid even if the screen has been replaced meanwhile.
    MenuFrame::logInWithFacebook(this, kFacebookPermissions, [this](int code) { didFacebookLogin(code); });
}

// Success here only means that the agent has logged in; the game's own log-in still has to follow
// with the agent's id and token.
void LoginScene::didFacebookLogin(int code) {
    if (code != plugin::FacebookAgent::kSuccess) {
        showError(kGenericErrorText);
        if (facebookButton) facebookButton->setEnabled(true);
        return;
    }
    // Shown before the id is checked, so that it also covers the wait for the retry. It stays up
    // until didLoginUser or retryFacebookLogin hides it.
    if (loadingPopup) loadingPopup->show(true);
    plugin::FacebookAgent* agent = plugin::FacebookAgent::getInstance();
    const std::string userId = agent->getUserID();
    if (!userId.empty()) {
        ApiManager::getInstance()->loginFacebookUser(userId.c_str(), agent->getAccessToken().c_str());
        return;
    }
    // The id may not be there yet although the log-in succeeded, so the request is put off rather
    // than sent with an empty id.
    runAction(Sequence::createWithTwoActions(DelayTime::create(kFacebookRetryDelay),
                                             CallFunc::create([this]() { retryFacebookLogin(); })));
}

// Does not schedule itself again: a second empty id ends the attempt and gives the screen back to
// the player.
void LoginScene::retryFacebookLogin() {
    plugin::FacebookAgent* agent = plugin::FacebookAgent::getInstance();
    const std::string userId = agent->getUserID();
    if (!userId.empty()) {
        ApiManager::getInstance()->loginFacebookUser(userId.c_str(), agent->getAccessToken().c_str());
        return;
    }
    log("LoginScene: still no fb id");
    if (loadingPopup) loadingPopup->hide(true);
    showError(kGenericErrorText);
    if (facebookButton) facebookButton->setEnabled(true);
}

// Serves both log-in requests. On success the popup and the disabled buttons are left as they are,
// because the screen is about to be replaced and should take no more taps.
void LoginScene::didLoginUser(network::HttpResponse* /*response*/, bool ok, const char* detail) {
    if (ok) {
        if (Scene* home = StartScene::createScene()) {
            Director::getInstance()->replaceScene(TransitionFade::create(kTransitionDuration, home, Color3B(0, 0, 0)));
        }
        return;
    }
    if (loadingPopup) loadingPopup->hide(true);
    // The server may send no text, and the general message then takes its place.
    showError(detail ? detail : kGenericErrorText);
    // The answer does not say which request it belongs to, so both buttons are enabled; for the
    // one that was not used this changes nothing.
    if (loginButton) loginButton->setEnabled(true);
    if (facebookButton) facebookButton->setEnabled(true);
}

// Opens the world selection as a child of this screen instead of replacing the scene, so the
// log-in form stays underneath. If no blurred copy can be made, the selection still opens without
// one.
void LoginScene::didClickPlayAlone() {
    SoundManager::getInstance()->playButtonEffect();
    GameManager::getInstance()->setGameMode(GameModeSingle);

    // A blurred copy of this screen goes under the world selection.
    const Size size = getContentSize();
    Sprite* blur = nullptr;
    if (RenderTexture* picture = GameUtils::createSnapshot(size, Texture2D::PixelFormat::RGBA4444)) {
        picture->beginWithClear(0.f, 0.f, 0.f, 0.f, 1.f);
        // Draws this layer into the picture by hand, between begin and end. The parent's transform
        // places it as on screen, or the identity if there is no parent. It must happen before the
        // selection is added below, or the selection would be in its own backdrop.
        visit(Director::getInstance()->getRenderer(),
              getParent() ? getParent()->getNodeToWorldTransform() : AffineTransform::IDENTITY, 0);
        picture->end();
        blur = GameUtils::blurSprite(picture->getSprite(), 0.5f);
    }
    if (blur) {
        blur->setScale(2.f);
        blur->setPosition(Vec2(0.5f * visibleSize.width, 0.5f * visibleSize.height));
        blur->setName(kBlurName);
    }
    if (SelectWorldLayer* worlds = SelectWorldLayer::create()) {
        // As a child of the selection at a negative z-order, the copy lies behind its content and
        // is removed along with it.
        if (blur) worlds->addChild(blur, -1);
        addChild(worlds, kWorldSelectionZOrder);
    }
}

// The scene is replaced only if the new one could be made; otherwise the player stays here and can
// tap again.
void LoginScene::didClickCreateAccount() {
    SoundManager::getInstance()->playButtonEffect();
    if (Scene* next = RegisterScene::createScene()) {
        Director::getInstance()->replaceScene(TransitionFade::create(kTransitionDuration, next, kTransitionColor));
    }
}

// Leaves in the same way as didClickCreateAccount, with the coloured fade; only a successful
// log-in fades through black.
void LoginScene::didClickForgotPassword() {
    SoundManager::getInstance()->playButtonEffect();
    if (Scene* next = ForgotPasswordScene::createScene()) {
        Director::getInstance()->replaceScene(TransitionFade::create(kTransitionDuration, next, kTransitionColor));
    }
}
