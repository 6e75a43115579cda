// The registration screen: the screen itself, steps 1 and 2, the account creation and the
// back key. The country picker is in RegisterSceneCountry.cpp, step 3 in RegisterSceneAvatar.cpp.
#include "Scenes/RegisterScene.h"

#include <algorithm>
#include <climits>

#include "AdsManager.h"
#include "Constants.h"
#include "FbUserInfo.h"
#include "Helpers/BackgroundLayer.h"
#include "Helpers/GameUtils.h"
#include "Helpers/LoadingPopupLayer.h"
#include "Helpers/PopupLayer.h"
#include "NativeManager.h"
#include "Scenes/LoginScene.h"
#include "Scenes/MenuFrame.h"
#include "Scenes/RegisterSceneShared.h"
#include "Scenes/StartScene.h"
#include "SoundManager.h"
#include "UserInfo.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "engine/director/Director.h"
#include "engine/director/TransitionFade.h"
#include "engine/events/EventDispatcher.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/MenuItemSprite.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/EditBox.h"
#include "plugins/FacebookAgent.h"
#include "rapidjson/document.h"

using namespace engine;
using namespace registerscene;

namespace {

const char* const kPageName = "Register";

const char* const kEmptyUsernameText = "Please enter a valid username.";
const char* const kLongUsernameText = "Please limit your name to 15 characters.";
const char* const kShortPasswordText = "Please enter a valid password. (Min 6 characters.)";
const char* const kInvalidEmailText = "Please enter a valid email.";

// Byte lengths of the UTF-8 texts: the longest user name and the shortest password taken.
constexpr size_t kMaxUsernameBytes = 15;
constexpr size_t kMinPasswordBytes = 6;

// A member of the Facebook profile as a text; "" when it is missing or not a text.
std::string profileText(const rapidjson::Value& profile, const char* name) {
    // FindMember works on JSON objects only, so the caller must have checked IsObject() first, as
    // didFacebookGraph does.
    auto member = profile.FindMember(name);
    if (member == profile.MemberEnd() || !member->value.IsString()) return std::string();
    // The stored length is passed along, so the copy does not stop at a zero byte inside the JSON
    // text.
    return std::string(member->value.GetString(), member->value.GetStringLength());
}

// Overwrites the bytes of a secret before the text lets go of them.
void wipe(std::string& secret) {
    std::fill(secret.begin(), secret.end(), '\0');
    secret.clear();
    secret.shrink_to_fit();
}

}  // namespace

namespace registerscene {

// The larger of the two ratios wins, so the scaled picture fills the box on both axes and runs
// over it on at most one. A box of 100 x 50 and a picture of 50 x 50 give the ratios 2 and 1; the
// result 2 makes the picture 100 x 100, and the caller has to clip the extra height.
float coverScale(const Size& box, const Size& picture) {
    // An empty picture would lead to a division by zero below; it keeps its own scale instead.
    if (picture.width <= 0.f || picture.height <= 0.f) return 1.f;
    return std::max(box.width / picture.width, box.height / picture.height);
}

}  // namespace registerscene

const char* const RegisterScene::kFacebookButtonName = "facebookButton";
const char* const RegisterScene::kUsernameButtonName = "usernameButton";
const char* const RegisterScene::kUsernameFieldName = "usernameField";
const char* const RegisterScene::kPasswordFieldName = "passwordField";
const char* const RegisterScene::kStep1ErrorName = "step1ErrorLabel";
const char* const RegisterScene::kStep2ErrorName = "step2ErrorLabel";
const char* const RegisterScene::kStep3ErrorName = "step3ErrorLabel";
const char* const RegisterScene::kEmailFieldName = "emailField";
const char* const RegisterScene::kFacebookUsernameFieldName = "facebookUsernameField";
const char* const RegisterScene::kCountryFieldName = "countryField";
const char* const RegisterScene::kCountryItemName = "countryItem";
const char* const RegisterScene::kFlagSpriteName = "flagSprite";
const char* const RegisterScene::kNextButtonName = "nextButton";
const char* const RegisterScene::kBackButtonName = "back";
const char* const RegisterScene::kStep2BackButtonName = "step2BackButton";
const char* const RegisterScene::kLoadingPopupName = "loadingPopup";
const char* const RegisterScene::kCountryTableName = "countryTable";
const char* const RegisterScene::kUploadButtonName = "uploadButton";
const char* const RegisterScene::kCompleteButtonName = "completeButton";
const char* const RegisterScene::kTermsToggleName = "termsToggle";
const char* const RegisterScene::kTermsItemName = "termsItem";
const char* const RegisterScene::kPrivacyItemName = "privacyItem";
const char* const RegisterScene::kAvatarMenuName = "avatarMenu";
const char* const RegisterScene::kAvatarClippingName = "avatarClippingNode";
const char* const RegisterScene::kFacebookPictureName = "facebookPicture";
const char* const RegisterScene::kTempAvatarFile = "tempAvatar.jpg";

Scene* RegisterScene::createScene() { return MenuFrame::sceneWith<RegisterScene>(); }


RegisterScene::~RegisterScene() {
    // Undoes the addDelegate call of init, so that the API manager does not keep a pointer to a
    // destroyed screen.
    ApiManager::getInstance()->removeDelegate(this);
    // A pick still pending must not reach this screen once it is gone.
    ImagePicker::getInstance()->cancelPick(this);
    // Gives back the reference taken in init. The pointer is null when no snapshot could be made.
    if (renderTexture) renderTexture->release();
    wipe(password);
    wipe(accessToken);
}

bool RegisterScene::init() {
    if (!BaseSceneLayer::init()) return false;
    NativeManager::trackPageView(kPageName);
    ApiManager::getInstance()->addDelegate(this);
    initCountries();

    // Must be set before initStep1Layer runs, since that method places its widgets by fractions of
    // this size.
    visibleSize = Director::getInstance()->getVisibleSize();
    const float W = visibleSize.width;

    if (BackgroundLayer* background = BackgroundLayer::create("menu")) addChild(background, 0);

    // The three layers belong to the screen as its children; the members are plain pointers for
    // reaching them. Only step 1 gets its widgets here. Step 2 is filled by showStep2, because its
    // layout depends on the way chosen on step 1.
    step1Layer = Layer::create();
    addChild(step1Layer);
    step2Layer = Layer::create();
    step3Layer = Layer::create();
    for (Layer* layer : {step2Layer, step3Layer}) {
        // Steps 2 and 3 wait one screen width to the right and hidden, which is where their slide
        // to x = 0 begins.
        layer->setPositionX(W);
        layer->setVisible(false);
        addChild(layer);
    }
    initStep1Layer();

    loadingPopup = LoadingPopupLayer::create();
    if (loadingPopup) {
        loadingPopup->setName(kLoadingPopupName);
        loadingPopup->hide(false);
        // The highest possible z-order keeps the popup above the step layers, including widgets
        // added to them later.
        addChild(loadingPopup, INT_MAX);
    }

    const Size size = getContentSize();
    renderTexture = GameUtils::createSnapshot(size, Texture2D::PixelFormat::RGBA4444);
    // The texture is not added to the node tree here, so the screen holds a reference of its own
    // to keep it alive until the destructor releases it.
    if (renderTexture) renderTexture->retain();

    AdsManager::getInstance()->hideBannerAd();
    return true;
}

void RegisterScene::onEnter() {
    BaseSceneLayer::onEnter();
    // One key handler for the whole screen: each release of the back key performs the one
    // action of the step shown then, however often step 2 is rebuilt. It goes with onExit and
    // comes back here, so the screen has it again when a page pushed over it is popped.
    MenuFrame::addBackKey(this, [this] { didPressBackKey(); });
}

void RegisterScene::onExit() {
    if (_eventDispatcher) _eventDispatcher->removeEventListenersForTarget(this);
    BaseSceneLayer::onExit();
}

// Any number outside 1 to 3 gives null, so callers have to check the result.
Layer* RegisterScene::getStepLayer(int number) const {
    switch (number) {
        case 1: return step1Layer;
        case 2: return step2Layer;
        case 3: return step3Layer;
        default: return nullptr;
    }
}

void RegisterScene::showError(Label* label, const char* text) { MenuFrame::showMessage(label, text); }

// --- Step 1 ------------------------------------------------------------------------------------

Node* RegisterScene::createTopLineText(const char* text) {
    Node* line = Node::create();
    Label* label = makeLabel(text, 18.f, true);
    // An empty node is returned rather than null, so initStep1Layer can position and add the
    // result without a check.
    if (!label) return line;
    line->addChild(label);
    const float width = label->getContentSize().width;
    if (Sprite* right = Sprite::create("images/ui/ico_bulletpoint.png")) {
        right->setAnchorPoint(Vec2(0.f, 0.5f));
        // The bullets sit 55% of the text width from the node's origin, each anchored on the edge
        // facing the text. With a text 200 wide, the right one starts at x = 110 and the left one
        // ends at x = -110, so the gap grows with the text and the line stays symmetrical.
        right->setPosition(Vec2(0.55f * width, 0.f));
        line->addChild(right);
    }
    if (Sprite* left = Sprite::create("images/ui/ico_bulletpoint.png")) {
        left->setAnchorPoint(Vec2(1.f, 0.5f));
        left->setPosition(Vec2(-0.55f * width, 0.f));
        line->addChild(left);
    }
    return line;
}

void RegisterScene::initStep1Layer() {
    const float W = visibleSize.width;
    const float H = visibleSize.height;

    backButton = MenuFrame::addBackButton(step1Layer, W, H, [this] { didClickBack(); });

    MenuFrame::addLogo(step1Layer, Vec2(0.5f * W, 0.85f * H));
    const std::pair<const char*, float> lines[] = {
        {"SYNC YOUR ACCOUNT", 0.75f}, {"UNLOCK ACHIEVEMENTS", 0.7f}, {"PLAY AGAINST OTHER PEOPLE", 0.65f}};
    for (const auto& line : lines) {
        Node* node = createTopLineText(line.first);
        node->setPosition(Vec2(0.5f * W, line.second * H));
        step1Layer->addChild(node);
    }

    MenuItemSprite* facebook = GameUtils::createFacebookButton("Register with facebook");
    facebookButton = facebook;
    if (facebook) {
        // This title is longer than the log-in screen's: it moves right, off the "f" picture.
        for (Node* image : {facebook->getNormalImage(), facebook->getSelectedImage()}) {
            if (!image) continue;
            for (Node* child : image->getChildren()) {
                if (dynamic_cast<Label*>(child)) child->setPositionX(child->getPositionX() + 0.04f * image->getContentSize().width);
            }
        }
        facebookButton->setName(kFacebookButtonName);
        facebookButton->setCallback([this](Ref*) { didClickFacebook(); });
        addAloneInMenu(step1Layer, facebookButton, Vec2(0.5f * W, 0.55f * H));
    }

    if (Label* orLabel = makeLabel("OR", 32.f, true)) {
        orLabel->setPosition(Vec2(0.5f * W, 0.45f * H));
        step1Layer->addChild(orLabel);
    }

    step1ErrorLabel = makeErrorLabel("Hold on buddy something is wrong.", 0.9f * W);
    if (step1ErrorLabel) {
        step1ErrorLabel->setName(kStep1ErrorName);
        step1ErrorLabel->setPosition(Vec2(0.5f * W, 0.39f * H));
        step1Layer->addChild(step1ErrorLabel);
    }

    usernameField = MenuFrame::addInputField(step1Layer, kUsernameFieldName, "Username",
                                             ui::EditBox::InputFlag::SENSITIVE, Vec2(0.5f * W, 0.32f * H));
    passwordField = MenuFrame::addInputField(step1Layer, kPasswordFieldName, "Password",
                                             ui::EditBox::InputFlag::PASSWORD, Vec2(0.5f * W, 0.22f * H));

    usernameButton = GameUtils::createDefaultButton("Register with username");
    if (usernameButton) {
        usernameButton->setName(kUsernameButtonName);
        usernameButton->setCallback([this](Ref*) { didClickRegisterUsername(); });
        addAloneInMenu(step1Layer, usernameButton, Vec2(0.5f * W, 0.1f * H));
    }

}

void RegisterScene::didClickRegisterUsername() {
    SoundManager::getInstance()->playButtonEffect();
    // This has to be a copy taken now: showStep2 empties the user name field before the name is
    // stored in the member. A missing field counts as an empty text and is refused below.
    const std::string name = usernameField ? usernameField->getText() : "";
    // Not const, because this local copy of the password is wiped on both ways out of the method.
    std::string pw = passwordField ? passwordField->getText() : "";

    // std::string::size() is the byte length of the UTF-8 text, which is what is checked.
    const char* refusal = nullptr;
    // The first failed check decides the message, so a name that is too long hides a short
    // password until the name is corrected. Eight letters "é" take 16 bytes in UTF-8 and are
    // refused, although they are only eight characters.
    if (name.empty()) {
        refusal = kEmptyUsernameText;
    } else if (name.size() > kMaxUsernameBytes) {
        refusal = kLongUsernameText;
    } else if (pw.size() < kMinPasswordBytes) {
        refusal = kShortPasswordText;
    }
    if (refusal) {
        // Only the local copy is wiped. The field keeps what was typed, so the player can correct
        // it.
        wipe(pw);
        showError(step1ErrorLabel, refusal);
        return;
    }
    if (step1ErrorLabel) step1ErrorLabel->setVisible(false);

    // Must come before showStep2, because initStep2Layer reads this flag to decide whether step 2
    // asks for a user name.
    isFacebook = false;
    // Stops a second press from starting step 2 again while the layers slide. showStep1 enables
    // the button once the player comes back.
    if (usernameButton) usernameButton->setEnabled(false);
    showStep2();
    username = name;
    // The old password's bytes are overwritten before the new one is assigned. The member then
    // holds the password until the account exists, the player returns to step 1 or the screen is
    // destroyed.
    wipe(password);
    password = pw;
    wipe(pw);
}

void RegisterScene::didClickFacebook() {
    SoundManager::getInstance()->playButtonEffect();
    // Stays disabled while the log-in runs, so one press starts one log-in. A failed log-in or
    // profile request enables it again, and so does showStep1.
    if (facebookButton) facebookButton->setEnabled(false);

    plugin::FacebookAgent* agent = plugin::FacebookAgent::getInstance();
    // An existing session is ended first, so the log-in that follows does not simply carry on with
    // the account used before.
    if (agent->isLoggedIn()) agent->logout();
    log("Registering with Facebook");

    MenuFrame::logInWithFacebook(this, kFacebookReadPermission, [this](int code) { didFacebookLogin(code); });
}

void RegisterScene::didFacebookLogin(int code) {
    if (code != plugin::FacebookAgent::kSuccess) {
        showError(step1ErrorLabel, kGenericErrorText);
        if (facebookButton) facebookButton->setEnabled(true);
        return;
    }
    log("Registering login facebook succeed");
    // Keeps the screen alive while the profile request is under way, even if the player leaves in
    // the meantime. The matching release is in the main-thread function below, after
    // didFacebookGraph; each retain needs exactly one release.
    retain();
    plugin::FacebookAgent::getInstance()->api(
        "/me", plugin::FacebookAgent::Get, plugin::FacebookAgent::FBInfo(),
        [this](int graphCode, const std::string& result) {
            // The answer is handed to the main thread because didFacebookGraph changes labels and
            // buttons. The code and the text are captured by value, since the reference to the
            // result need not outlive the callback.
            Director::getInstance()->getScheduler()->performFunctionInMainThread([this, graphCode, result]() {
                didFacebookGraph(graphCode, result);
                // Has to be the last statement: this may be the final reference, after which the
                // screen no longer exists.
                release();
            });
        });
}

void RegisterScene::didFacebookGraph(int code, const std::string& result) {
    if (code != plugin::FacebookAgent::kSuccess) {
        showError(step1ErrorLabel, kGenericErrorText);
        if (facebookButton) facebookButton->setEnabled(true);
        return;
    }
    // The profile holds the player's name and ids: only its code and size go to the log.
    log("type is %d, profile of %zu bytes", code, result.size());
    rapidjson::Document profile;
    // The iterative parser does not recurse, so deeply nested JSON cannot use up the call stack.
    // The length is given explicitly, so the parser does not depend on finding a terminating zero.
    profile.Parse<rapidjson::kParseIterativeFlag>(result.c_str(), result.size());
    if (profile.HasParseError() || !profile.IsObject()) {
        log("RegisterScene: the Facebook profile is no JSON object");
        return;
    }
    // Each of these members may be missing from the profile; profileText then leaves an empty text
    // and the registration still goes on.
    firstName = profileText(profile, "first_name");
    lastName = profileText(profile, "last_name");
    facebookId = profileText(profile, "id");
    gender = profileText(profile, "gender");
    accessToken = plugin::FacebookAgent::getInstance()->getAccessToken();
    // Set before showStep2 is queued, because the layout of step 2 and the choice of account
    // creation call both depend on it.
    isFacebook = true;
    // Step 2 is built on a later frame, from the main thread's queue.
    retain();
    // The queued function runs after this method has returned, so it needs its own reference to
    // the screen, separate from the one taken in didFacebookLogin.
    Director::getInstance()->getScheduler()->performFunctionInMainThread([this]() {
        showStep2();
        release();
    });
}

// --- Step 2 ------------------------------------------------------------------------------------

void RegisterScene::initStep2Layer() {
    step2Layer->removeAllChildren();
    facebookUsernameField = nullptr;
    const float W = visibleSize.width;
    const float H = visibleSize.height;
    const bool fb = isFacebook;

    MenuFrame::addLogo(step2Layer, Vec2(0.5f * W, 0.85f * H));
    step2BackButton = MenuFrame::addBackButton(step2Layer, W, H, [this] { didClickBackStep2(); });
    if (step2BackButton) step2BackButton->setName(kStep2BackButtonName);

    if (fb) {
        if (Label* title = makeLabel("PLEASE ENTER A USERNAME", 18.f, true)) {
            title->setPosition(Vec2(0.5f * W, 0.72f * H));
            step2Layer->addChild(title);
        }
        facebookUsernameField =
            MenuFrame::addInputField(step2Layer, kFacebookUsernameFieldName, "Username",
                                     ui::EditBox::InputFlag::SENSITIVE, Vec2(0.5f * W, 0.65f * H));
    }

    if (Label* emailTitle = makeLabel("PLEASE ENTER AN EMAIL (OPTIONAL)", 18.f, true)) {
        emailTitle->setPosition(Vec2(0.5f * W, (fb ? 0.58f : 0.69f) * H));
        step2Layer->addChild(emailTitle);
    }
    emailField = MenuFrame::addInputField(step2Layer, kEmailFieldName, "Email", ui::EditBox::InputFlag::SENSITIVE,
                                          Vec2(0.5f * W, (fb ? 0.51f : 0.62f) * H));
    if (emailField) emailField->setInputMode(ui::EditBox::InputMode::EMAIL_ADDRESS);

    if (Label* countryTitle = makeLabel("PICK YOUR COUNTRY (OPTIONAL)", 18.f, true)) {
        countryTitle->setPosition(Vec2(0.5f * W, (fb ? 0.43f : 0.48f) * H));
        step2Layer->addChild(countryTitle);
    }

    addCountryChooser(Vec2(0.5f * W, (fb ? 0.36f : 0.38f) * H));

    step2ErrorLabel = makeErrorLabel("This username is already taken. Be creative, copycat!", 0.9f * W);
    if (step2ErrorLabel) {
        step2ErrorLabel->setName(kStep2ErrorName);
        step2ErrorLabel->setPosition(Vec2(0.5f * W, 0.18f * H));
        step2Layer->addChild(step2ErrorLabel);
    }

    nextButton = GameUtils::createDefaultButton("Next");
    if (nextButton) {
        nextButton->setName(kNextButtonName);
        nextButton->setCallback([this](Ref*) { didClickNext(); });
        addAloneInMenu(step2Layer, nextButton, Vec2(0.5f * W, 0.1f * H));
    }
}

void RegisterScene::addCountryChooser(const Vec2& flagAt) {
    const float W = visibleSize.width;
    const float H = visibleSize.height;
    // The chosen country's flag in its round frame (a placeholder until one is chosen), and
    // under it the field that opens the country picker.
    flagSprite = nullptr;
    Node* flagNode = Node::create();
    flagNode->setPosition(flagAt);
    step2Layer->addChild(flagNode);
    Sprite* mask = Sprite::create(kFlagMask);
    ClippingNode* flagClip = ClippingNode::create(mask);
    flagClip->setInverted(false);
    flagClip->setAlphaThreshold(kFlagAlphaThreshold);
    flagNode->addChild(flagClip);
    flagSprite = Sprite::create("images/ui/flags/placeholder.png");
    if (flagSprite) {
        flagSprite->setName(kFlagSpriteName);
        if (mask) flagSprite->setScale(coverScale(mask->getContentSize(), flagSprite->getContentSize()));
        flagClip->addChild(flagSprite);
    }
    if (Sprite* frame = Sprite::create(kFlagFrame)) flagNode->addChild(frame);

    countryField = GameUtils::createInputField("images/ui/bg_input_select.png");
    if (countryField) {
        countryField->setName(kCountryFieldName);
        countryField->setPlaceHolder("Country");
        countryField->setEnabled(false);
        countryField->setPosition(Vec2(0.5f * W, 0.26f * H));
        const Size fieldSize = countryField->getContentSize();
        MenuItem* opener = MenuItem::create([this](Ref*) { didClickChooseCountry(); });
        opener->setName(kCountryItemName);
        opener->setContentSize(fieldSize);
        addAloneInMenu(countryField, opener, Vec2(0.5f * fieldSize.width, 0.5f * fieldSize.height));
        step2Layer->addChild(countryField);
    }
}

void RegisterScene::showStep2() {
    // Building comes first, because it creates the error label that is hidden below. isFacebook
    // must already have its final value here.
    initStep2Layer();
    step = 2;
    if (step2ErrorLabel) step2ErrorLabel->setVisible(false);
    if (usernameField) usernameField->setText("");
    step2Layer->setVisible(true);
    // A slide still running from a quick change back and forth would compete with the new one for
    // the same layer's position.
    step1Layer->stopAllActions();
    step2Layer->stopAllActions();
    // Both layers move by one screen width in the same time, so they look like one strip. With a
    // width of 640, step 1 goes from 0 to -640 while step 2 goes from 640 to 0.
    step1Layer->runAction(MoveTo::create(kTransitionDuration, Vec2(-visibleSize.width, step1Layer->getPositionY())));
    step2Layer->runAction(MoveTo::create(kTransitionDuration, Vec2(0.f, step2Layer->getPositionY())));
}

void RegisterScene::showStep1() {
    step = 1;
    hideCountryPicker();
    firstName.clear();
    lastName.clear();
    email.clear();
    facebookId.clear();
    gender.clear();
    wipe(password);
    wipe(accessToken);
    if (emailField) emailField->setText("");
    if (passwordField) passwordField->setText("");
    if (facebookButton) facebookButton->setEnabled(true);
    if (usernameButton) usernameButton->setEnabled(true);
    step1Layer->stopAllActions();
    step2Layer->stopAllActions();
    step1Layer->runAction(MoveTo::create(kTransitionDuration, Vec2(0.f, step1Layer->getPositionY())));
    step2Layer->runAction(MoveTo::create(kTransitionDuration, Vec2(visibleSize.width, step2Layer->getPositionY())));
}

void RegisterScene::didClickBackStep2() {
    SoundManager::getInstance()->playButtonEffect();
    showStep1();
}

void RegisterScene::didClickNext() {
    SoundManager::getInstance()->playButtonEffect();
    if (step2ErrorLabel) step2ErrorLabel->setVisible(false);

    const std::string address = emailField ? emailField->getText() : "";
    // The address is optional: an empty one passes, and only a text that was typed has to be
    // valid.
    if (!address.empty() && !GameUtils::emailIsValid(address.c_str())) {
        showError(step2ErrorLabel, kInvalidEmailText);
        return;
    }
    email = address;

    // With a user name registration the name was already checked and stored on step 1. With
    // Facebook it is asked for here, under the same length limit.
    if (isFacebook) {
        const std::string name = facebookUsernameField ? facebookUsernameField->getText() : "";
        if (name.empty()) {
            showError(step2ErrorLabel, kEmptyUsernameText);
            return;
        }
        if (name.size() > kMaxUsernameBytes) {
            showError(step2ErrorLabel, kLongUsernameText);
            return;
        }
        username = name;
    }
    // Reached only after each check has passed; every refusal above returns with step 2 still open
    // for correction.
    registerUser();
}

std::string RegisterScene::selectedCountryCode() const {
    // The index starts at -1, meaning no choice. That, or an index past the end of the list, gives
    // an empty code instead of an access outside the vector.
    if (selectedCountry < 0 || selectedCountry >= static_cast<int>(countries.size())) return std::string();
    return countries[static_cast<size_t>(selectedCountry)].countryCode;
}

FbUserInfo RegisterScene::facebookRecord() const {
    FbUserInfo info;
    info.firstName = firstName;
    info.lastName = lastName;
    info.birthday = "";
    info.facebookUid = facebookId;
    // Only the first letter is sent: "female" becomes "f". A profile without this member sends an
    // empty text.
    info.gender = gender.empty() ? std::string() : gender.substr(0, 1);
    info.country = selectedCountryCode();
    info.accessToken = accessToken;
    info.email = email;
    info.username = username;
    return info;
}

void RegisterScene::registerUser() {
    // Neither button can be pressed while the request is open, so a second tap on Next cannot
    // create a second request. didCreateUser enables both again if the creation fails.
    if (step2BackButton) step2BackButton->setEnabled(false);
    if (nextButton) nextButton->setEnabled(false);

    if (isFacebook) {
        ApiManager::getInstance()->createFacebookUser(facebookRecord());
    } else {
        UserInfo info;
        info.email = email;
        info.username = username;
        info.password = password;
        info.country = selectedCountryCode();
        ApiManager::getInstance()->createUser(info);
        // The record has its own copy of the password, which is wiped separately. The member stays
        // for now, because a refused creation lets the player press Next again and this method
        // then reads it once more.
        wipe(info.password);
    }
    if (step2ErrorLabel) step2ErrorLabel->setVisible(false);
    if (loadingPopup) loadingPopup->show(true);
}

void RegisterScene::forgetPassword() {
    // The password lives in two places: the member, and the edit box of step 1, which is still
    // there after the slide and keeps its text. Both have to be emptied.
    wipe(password);
    if (passwordField) passwordField->setText("");
}

void RegisterScene::didCreateUser(network::HttpResponse* /*response*/, bool ok, const char* detail) {
    // The popup shown by registerUser goes away on success and failure alike; otherwise it would
    // stay over the error message or over step 3.
    if (loadingPopup) loadingPopup->hide(true);
    if (ok) {
        // The account exists and the client holds its session: the password is not needed again.
        forgetPassword();
        showStep3();
        return;
    }
    // The back end's own text is preferred, such as one about a name already taken; the general
    // message stands in when there is none. The password is kept, so that the next attempt can
    // send it.
    showError(step2ErrorLabel, detail ? detail : kGenericErrorText);
    if (step2BackButton) step2BackButton->setEnabled(true);
    if (nextButton) nextButton->setEnabled(true);
}

// --- Leaving -----------------------------------------------------------------------------------

void RegisterScene::didClickBack() {
    // If the log-in scene cannot be created, nothing is replaced and the player stays on this
    // screen.
    if (Scene* login = LoginScene::createScene()) {
        Director::getInstance()->replaceScene(TransitionFade::create(kTransitionDuration, login, kFrameFadeColor));
    }
}

void RegisterScene::didPressBackKey() {
    switch (step) {
        case 2:
            // Like step 2's back button, which stays disabled while the account is being
            // created: going back would clear what that creation and step 3 still send.
            if (step2BackButton && !step2BackButton->isEnabled()) {
                log("RegisterScene: the back key waits for the account creation");
                break;
            }
            didClickBackStep2();
            break;
        case 3:
            // The account exists and is signed in: the player goes on to the home screen with
            // it instead of landing signed in on the log-in screen.
            if (Scene* home = StartScene::createScene()) {
                Director::getInstance()->replaceScene(
                    TransitionFade::create(kTransitionDuration, home, kFrameFadeColor));
            }
            break;
        default:
            didClickBack();
            break;
    }
}
