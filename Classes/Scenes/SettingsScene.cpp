/*
 * Builds the settings page from top to bottom and answers its controls: the music and sound
 * switches, a carousel for choosing an owned coin, new e-mail and password, log-out and back. init
 * reads the stored coin and the user's data once and lays everything out, each row placed from the
 * one above. The switches act at once, while the account changes go through ApiManager and come
 * back in didUpdateUser, with the loading popup up in between. The coin choice is kept in memory
 * while the carousel turns and is written to the user settings when the player goes back.
 */
#include "Scenes/SettingsScene.h"

#include <climits>

#include "AdsManager.h"
#include "Constants.h"
#include "Helpers/BackgroundLayer.h"
#include "Helpers/CountryHelper.h"
#include "Helpers/ErrorPopupLayer.h"
#include "Helpers/GameUtils.h"
#include "Helpers/LoadingPopupLayer.h"
#include "Helpers/Swipe.h"
#include "Helpers/SwipeGestureRecognizer.h"
#include "NativeManager.h"
#include "Scenes/Layers/PlayerBadge.h"
#include "Scenes/MenuFrame.h"
#include "Scenes/StartScene.h"
#include "SoundManager.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/director/TransitionFade.h"
#include "engine/events/EventDispatcher.h"
#include "engine/io/UserDefault.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItemSprite.h"
#include "engine/scene/MenuItemToggle.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/EditBox.h"
#include "store/StoreInfo.h"
#include "store/StoreInventory.h"
#include "store/VirtualCategory.h"

using namespace engine;

namespace {

const Color4B kShadowColor(0, 0, 0, 40);
const char* const kDivider = "images/ui/img_divider_wide.png";
const char* const kFieldBackground = "images/ui/bg_input_text.png";
const float kFieldScale = 0.78f;

// Anchored at the left edge, so labels of different lengths start on one line at 0.07 W. Gives
// null when the label cannot be made, which callers have to check.
Label* makeText(const std::string& text, float size) {
    Label* label = Label::createWithTTF(text, kFontText, size, Size::ZERO, TextHAlignment::LEFT, TextVAlignment::CENTER);
    if (!label) return nullptr;
    label->setAnchorPoint(Vec2(0.f, 0.5f));
    label->enableShadow(kShadowColor, Size(0.f, -1.f));
    return label;
}

// A key that is absent or holds something other than a string gives "", so a value of another type
// is not turned into text.
std::string textOf(const ValueMap& map, const char* key) {
    auto found = map.find(key);
    if (found == map.end() || found->second.getType() != Value::Type::STRING) return "";
    return found->second.asString();
}

}  // namespace

const char* const SettingsScene::kInvalidEmailText = "Please enter a valid email.";
const char* const SettingsScene::kInvalidPasswordText = "Please enter a valid password (Min. 6 characters)";
const char* const SettingsScene::kSomethingWrongText = "Oops, something went wrong, please try again.";
const char* const SettingsScene::kCoinRowName = "coinRow";
const char* const SettingsScene::kMusicToggleName = "musicToggle";
const char* const SettingsScene::kSoundToggleName = "soundToggle";
const char* const SettingsScene::kPasswordFieldName = "passwordField";
const char* const SettingsScene::kEmailFieldName = "emailField";
const char* const SettingsScene::kChangePasswordName = "changePassword";
const char* const SettingsScene::kChangeEmailName = "changeEmail";
const char* const SettingsScene::kLogoutName = "logout";
const char* const SettingsScene::kLeftArrowName = "leftArrow";
const char* const SettingsScene::kRightArrowName = "rightArrow";
const char* const SettingsScene::kBadgeName = "badge";

Scene* SettingsScene::createScene() {
    Scene* scene = Scene::create();
    SettingsScene* layer = SettingsScene::create();
    if (!scene || !layer) return nullptr;
    scene->addChild(layer);
    return scene;
}


// Registered for the whole life of the object; the destructor takes it out again, so ApiManager
// does not keep a pointer to a scene that is gone.
SettingsScene::SettingsScene() { ApiManager::getInstance()->addDelegate(this); }

SettingsScene::~SettingsScene() { ApiManager::getInstance()->removeDelegate(this); }

bool SettingsScene::init() {
    // One page view; the coins and the choice are read afresh.
    if (!BaseSceneLayer::init()) return false;
    NativeManager::trackPageView("Settings");
    coinIds.clear();
    visibleSize = Director::getInstance()->getVisibleSize();
    selectedCoin.clear();
    const float W = visibleSize.width;
    const float H = visibleSize.height;
    // The menu backdrop.
    if (BackgroundLayer* backdrop = BackgroundLayer::create("menu")) addChild(backdrop);

    // Top to bottom; each y follows from the row above.
    if (Label* title = Label::createWithTTF("Settings", kFontTitle, 55.f, Size::ZERO, TextHAlignment::CENTER,
                                            TextVAlignment::CENTER)) {
        title->setAnchorPoint(Vec2(0.5f, 0.5f));
        title->enableShadow(kShadowColor, Size(0.f, -1.f));
        title->setPosition(Vec2(0.5f * W, 0.9f * H));
        addChild(title);
    }
    const ValueMap& user = ApiManager::getInstance()->getUser();
    const std::string country = textOf(user, "country");
    const std::string initials = country.empty() ? "" : CountryHelper::getInstance()->getCountryInitials(country.c_str());
    if (Node* badge = PlayerBadge::createUserNode(textOf(user, "username").c_str(), textOf(user, "avatar").c_str(),
                                                  initials.c_str(), true)) {
        // The badge here shows the picture and the flag only.
        if (Node* name = badge->getChildByName(PlayerBadge::kNameLabelName)) name->setVisible(false);
        badge->setScale(0.2f);
        badge->setPosition(Vec2(0.92f * W, 0.93f * H));
        badge->setName(kBadgeName);
        addChild(badge);
    }

    Menu* controls = Menu::create();
    controls->setAnchorPoint(Vec2::ZERO);
    controls->setPosition(Vec2::ZERO);
    // The captures by reference are good only inside init, where the helper is called. The handler
    // is copied into the inner callback, which runs long after init has returned.
    auto addToggle = [&](const char* name, bool on, float y, void (SettingsScene::*handler)(Ref*)) {
        MenuItemSprite* onItem = GameUtils::createSmallDefaultButton("ON");
        MenuItemSprite* offItem = GameUtils::createSmallDefaultButton("OFF");
        if (!onItem || !offItem) return;
        MenuItemToggle* toggle = MenuItemToggle::createWithCallback(
            [this, handler](Ref* sender) { (this->*handler)(sender); }, std::vector<MenuItem*>{onItem, offItem});
        if (!toggle) return;
        // ON is the first item, so index 0 means on. Both toggle handlers read the index that way,
        // and swapping the items would turn the switches round.
        toggle->setSelectedIndex(on ? 0 : 1);
        toggle->setAnchorPoint(Vec2(1.f, 0.5f));
        toggle->setPosition(Vec2(0.95f * W, y));
        toggle->setName(name);
        controls->addChild(toggle);
    };
    SoundManager* sound = SoundManager::getInstance();
    // Music, and its switch.
    const float musicY = 0.75f * H;
    if (Label* music = makeText("Music", 16.f)) {
        music->setPosition(Vec2(0.07f * W, musicY));
        addChild(music);
    }
    addToggle(kMusicToggleName, sound->getMusicOn(), musicY, &SettingsScene::didClickMusicToggle);
    // With H = 1000 the rows come to: music 750, divider 710, sound 670, divider 630, coin title
    // 590, coin row 520, divider 450, password label 410 and field 370, e-mail label 270 and field
    // 230. A change to one offset moves what comes below it.
    const float divider1Y = musicY - 0.04f * H;
    if (Sprite* divider = Sprite::create(kDivider)) {
        divider->setPosition(Vec2(0.5f * W, divider1Y));
        addChild(divider);
    }
    // Sound effects, and their switch.
    const float soundY = divider1Y - 0.04f * H;
    if (Label* effects = makeText("Sound FX", 16.f)) {
        effects->setPosition(Vec2(0.07f * W, soundY));
        addChild(effects);
    }
    addToggle(kSoundToggleName, sound->getSoundOn(), soundY, &SettingsScene::didClickSoundToggle);
    const float divider2Y = soundY - 0.04f * H;
    if (Sprite* divider = Sprite::create(kDivider)) {
        divider->setPosition(Vec2(0.5f * W, divider2Y));
        addChild(divider);
    }
    // The back button and the back key.
    MenuFrame::addBackButton(this, W, H, [this] { didClickBack(); });
    // The back key runs the same didClickBack as the button, so the coin is saved either way.
    MenuFrame::addBackKey(this, [this] { didClickBack(); }, true);
    // The coin carousel, under its title.
    const float selectY = divider2Y - 0.04f * H;
    if (Label* select = makeText("Select coin", 16.f)) {
        select->setPosition(Vec2(0.07f * W, selectY));
        addChild(select);
    }
    // The coin row's origin is where the centre coin stands.
    const float rowY = selectY - 0.07f * H;
    coinRow = Node::create();
    coinRow->setContentSize(Size(W, 0.2f * H));
    coinRow->setAnchorPoint(Vec2::ZERO);
    coinRow->setPosition(Vec2(0.5f * W, rowY));
    coinRow->setName(kCoinRowName);
    addChild(coinRow);
    // Swipes turn the carousel.
    if (SwipeGestureRecognizer* swipes = Carousel::createSwipes([this](Ref* sender) { didSwipe(sender); })) {
        addChild(swipes);
    }
    // The arrows at ±0.4 W from the row's origin.
    if (Menu* arrows = Carousel::createArrowsMenu(
            visibleSize, kLeftArrowName, kRightArrowName, [this] { didClickLeft(); }, [this] { didClickRight(); })) {
        arrows->setPosition(Vec2::ZERO);
        coinRow->addChild(arrows);
    }
    // The stored coin is centred.
    const std::string stored = UserDefault::getInstance()->getStringForKey(kUDSelectedCoin, kIAPCoinDefault);
    // The row has to exist first, because initCoinButtons adds its menu to coinRow or hides it.
    // Its result is not used: the page goes on without coins.
    initCoinButtons(stored.c_str());
    const float divider3Y = rowY - 0.07f * H;
    if (Sprite* divider = Sprite::create(kDivider)) {
        divider->setPosition(Vec2(0.5f * W, divider3Y));
        addChild(divider);
    }
    // Changing the password: a field and its button.
    const float passwordLabelY = divider3Y - 0.04f * H;
    if (Label* label = makeText("Change password", 16.f)) {
        label->setPosition(Vec2(0.07f * W, passwordLabelY));
        addChild(label);
    }
    const float passwordY = passwordLabelY - 0.04f * H;
    // The anchor is the top left corner, so y is the field's upper edge and the field hangs down
    // from it. Callers check for null.
    auto addField = [&](const char* name, float y) -> ui::EditBox* {
        ui::EditBox* field = GameUtils::createInputField(kFieldBackground);
        if (!field) return nullptr;
        field->setAnchorPoint(Vec2(0.f, 1.f));
        field->setPosition(Vec2(0.07f * W, y));
        field->setScale(kFieldScale);
        field->setName(name);
        addChild(field);
        return field;
    };
    auto addChange = [&](const char* name, ui::EditBox* field, float fieldY, void (SettingsScene::*handler)()) {
        MenuItemSprite* change = GameUtils::createSmallDefaultButton("CHANGE");
        if (!change) return;
        const float height = field ? field->getContentSize().height : 0.f;
        change->setAnchorPoint(Vec2(1.f, 0.5f));
        // The field hangs from fieldY and is drawn at 0.78 of its height, so its middle lies 0.39
        // of the height down. With a height of 60 that is 23.4, and this puts the button's centre
        // 24.78 down, close to it. A missing field counts as height 0.
        change->setPosition(Vec2(0.95f * W, fieldY - 0.4f * height - kFieldScale));
        change->setName(name);
        change->setCallback([this, handler](Ref*) { (this->*handler)(); });
        controls->addChild(change);
    };
    passwordField = addField(kPasswordFieldName, passwordY);
    if (passwordField) {
        passwordField->setPlaceHolder("Password");
        passwordField->setInputFlag(ui::EditBox::InputFlag::PASSWORD);
    }
    addChange(kChangePasswordName, passwordField, passwordY, &SettingsScene::didClickChangePassword);
    // Changing the e-mail address: a field and its button.
    const float emailLabelY = passwordY - 0.1f * H;
    if (Label* label = makeText("Change email", 16.f)) {
        label->setPosition(Vec2(0.07f * W, emailLabelY));
        addChild(label);
    }
    const float emailY = emailLabelY - 0.04f * H;
    emailField = addField(kEmailFieldName, emailY);
    if (emailField) {
        if (user.count("email")) emailField->setText(textOf(user, "email"));
        emailField->setPlaceHolder("Email");
        emailField->setInputFlag(ui::EditBox::InputFlag::SENSITIVE);
        emailField->setInputMode(ui::EditBox::InputMode::EMAIL_ADDRESS);
    }
    addChange(kChangeEmailName, emailField, emailY, &SettingsScene::didClickChangeEmail);
    addChild(controls);
    // The log-out button at the bottom.
    if (MenuItemSprite* logout = GameUtils::createDefaultButton("Logout")) {
        logout->setName(kLogoutName);
        logout->setCallback([this](Ref*) { didClickLogout(); });
        if (Menu* menu = Menu::create(logout, nullptr)) {
            menu->setPosition(Vec2(0.5f * W, 0.06f * H));
            addChild(menu);
        }
    }
    // The loading popup, hidden until a change is sent.
    loadingPopup = LoadingPopupLayer::create();
    if (loadingPopup) {
        loadingPopup->hide(false);
        addChild(loadingPopup, INT_MAX);
    }
    AdsManager::getInstance()->hideBannerAd();
    return true;
}

void SettingsScene::onExit() {
    // Listeners tied to this layer are dropped here, so none of them is called for a layer that
    // has left the stage.
    if (_eventDispatcher) _eventDispatcher->removeEventListenersForTarget(this);
    BaseSceneLayer::onExit();
}

// --- The coin row --------------------------------------------------------------------------

bool SettingsScene::initCoinButtons(const char* coinId) {
    // The carousel's menu of coin buttons.
    Menu* coinMenu = Menu::create();
    coinMenu->setPosition(Vec2::ZERO);
    coinRow->addChild(coinMenu);
    // The store's coin skins (the category "coins") and the default coin.
    store::VirtualCategory* coins = nullptr;
    // The search stops at the first category of that name. Without one the whole row is hidden,
    // the arrows with it, as they are children of coinRow.
    for (store::VirtualCategory* category : store::StoreInfo::getInstance()->getCategories()) {
        if (category && category->getName() == "coins") {
            coins = category;
            break;
        }
    }
    if (!coins) {
        coinRow->setVisible(false);
        return false;
    }
    coinIds = coins->getGoodItemIds();
    // The default coin is appended by hand and goes through the same checks as the others, so it
    // too is shown locked when its balance is 0.
    coinIds.push_back(kIAPCoinDefault);
    // A button per coin; one the player does not own is shown locked.
    store::StoreInventory* inventory = store::StoreInventory::getInstance();
    for (const std::string& id : coinIds) {
        // An id the store does not know, or a coin without a picture, is skipped. The carousel can
        // therefore be shorter than coinIds, and its indices must not be used on coinIds.
        if (!store::StoreInfo::getInstance()->getItemByItemId(id)) continue;
        const std::string picture = GameUtils::getImageNameForIAP(id.c_str());
        Sprite* normal = Sprite::create(picture);
        Sprite* pressed = Sprite::create(picture);
        MenuItemSprite* button = normal ? MenuItemSprite::create(normal, pressed, nullptr) : nullptr;
        if (!button) {
            log("[SettingsScene] coin %s has no picture %s", id.c_str(), picture.c_str());
            continue;
        }
        log("coin %s", picture.c_str());
        // The item id is kept as the node's name; the callers of ownedCentreCoin read it back from
        // there to select and store the coin.
        button->setName(id);
        button->setCascadeOpacityEnabled(true);
        if (inventory->getItemBalance(id) < 1) {
            // The tag is what counts as locked in ownedCentreCoin; the label below is only for the
            // eye, so a coin stays locked even if the label cannot be made.
            button->setTag(kLockedTag);
            if (Label* locked = Label::createWithTTF("LOCKED", kFontText, 38.f, Size::ZERO, TextHAlignment::CENTER,
                                                     TextVAlignment::CENTER)) {
                locked->setAnchorPoint(Vec2(0.5f, 0.5f));
                locked->enableShadow(kShadowColor, Size(0.f, -1.f));
                locked->setRotation(-30.f);
                const Size size = button->getContentSize();
                locked->setPosition(Vec2(0.5f * size.width, 0.5f * size.height));
                button->addChild(locked);
            }
        }
        carousel.addItem(button);
    }
    // The centre at the row's origin, the neighbours at ±0.15 W.
    Carousel::Slots slots;
    slots.centreX = 0.f;
    slots.sideOffset = 0.15f;
    slots.centreScale = 0.5f;
    slots.sideScale = 0.3f;
    carousel.setSlots(slots);
    carousel.setWidth(visibleSize.width);
    carousel.placeItems(coinMenu, nullptr);
    // Forward until the wanted coin stands owned at the centre; after a whole round the
    // default coin is wanted instead, and after a second round (the default coin missing or
    // locked) the row stays where it is. The coin at the centre is compared, not the last
    // selected one: after a round the selection may still name a coin that has moved on.
    const int n = static_cast<int>(carousel.getItems().size());
    // A single coin never enters the loop below, so its arrival is reported by hand to select it
    // and switch the input on.
    if (n == 1) didMoveButons();
    // Gives "" for a locked coin at the centre, which cannot equal a wanted id, so the turning
    // goes on past it.
    auto centred = [this]() -> std::string {
        MenuItemSprite* coin = ownedCentreCoin();
        return coin ? coin->getName() : std::string();
    };
    std::string target = coinId && *coinId ? coinId : kIAPCoinDefault;
    int turns = 0;
    while (n > 1 && centred() != target) {
        // With n = 4 the wanted coin is looked for during 5 turns, then the default coin; the loop
        // gives up at turns = 10. Without this bound it would run forever when neither can be
        // centred.
        if (turns > 2 * n + 1) {
            log("[SettingsScene] neither %s nor the default coin can be centred", coinId ? coinId : "");
            break;
        }
        // Not animated, because the loop's next check needs the new centre coin to be in place
        // already.
        moveButtons(true, false);
        ++turns;
        if (turns > n) target = kIAPCoinDefault;
    }
    // Read from the row itself, so the selection names the coin that is really at the centre after
    // the loop; a locked one or an empty row leaves it as it was.
    if (MenuItemSprite* coin = ownedCentreCoin()) selectedCoin = coin->getName();
    return true;
}

int SettingsScene::getNewIndex(int index, bool back) const { return carousel.getNewIndex(index, back); }

// Swipes, arrows and the search in initCoinButtons turn the row through here, so the arrival is
// handled in one place, didMoveButons.
void SettingsScene::moveButtons(bool forward, bool animated) {
    Carousel::Turn turn;
    turn.arrived = [this] { didMoveButons(); };
    carousel.move(forward, animated, turn);
}

// Null for an empty row, an index outside it or a locked coin. Callers use that to keep the
// earlier selection, so a locked coin can be looked at but not chosen.
MenuItemSprite* SettingsScene::ownedCentreCoin() const {
    const int centre = carousel.getCurrentIndex();
    const auto& buttons = carousel.getItems();
    if (centre < 0 || static_cast<size_t>(centre) >= buttons.size()) return nullptr;
    MenuItemSprite* button = buttons[static_cast<size_t>(centre)];
    return button->getTag() == kLockedTag ? nullptr : button;
}

// When a turn is over, an owned coin becomes the selection. The input is switched on in both
// cases; if it were left off after a locked coin, didClickRight would go on dropping taps.
void SettingsScene::didMoveButons() {
    if (MenuItemSprite* coin = ownedCentreCoin()) selectedCoin = coin->getName();
    carousel.setInputEnabled(true);
}

void SettingsScene::didClickLeft() {
    if (carousel.acceptsArrow()) moveButtons(false, true);
}

void SettingsScene::didClickRight() {
    if (!carousel.isInputEnabled()) return;
    moveButtons(true, true);
    SoundManager::getInstance()->playButtonEffect();
}

void SettingsScene::didSwipe(Ref* sender) {
    auto* swipe = dynamic_cast<Swipe*>(sender);
    if (!swipe || !coinRow) return;
    const Vec2& start = swipe->getLocation();
    const float rowY = coinRow->getPositionY();
    // Only swipes that start near the row count. With H = 1000 the row is at 520, so the start
    // must lie between 420 and 620; elsewhere a swipe does not turn the coins.
    const float band = 0.1f * visibleSize.height;
    if (start.x < 0.f || start.x > visibleSize.width || start.y < rowY - band || start.y > rowY + band) return;
    bool forward = false;
    // acceptsSwipe decides whether the gesture counts and fills in forward, which is read only
    // after it said yes.
    if (carousel.acceptsSwipe(sender, forward)) moveButtons(forward, true);
}

// --- Switches ------------------------------------------------------------------------------

void SettingsScene::didClickMusicToggle(Ref* sender) {
    auto* toggle = dynamic_cast<MenuItemToggle*>(sender);
    if (!toggle) return;
    SoundManager::getInstance()->setMusicState(toggle->getSelectedIndex() == 0);
    SoundManager::getInstance()->playButtonEffect();
}

void SettingsScene::didClickSoundToggle(Ref* sender) {
    auto* toggle = dynamic_cast<MenuItemToggle*>(sender);
    if (!toggle) return;
    SoundManager::getInstance()->setSoundState(toggle->getSelectedIndex() == 0);
    SoundManager::getInstance()->playButtonEffect();
}

// --- Account changes -----------------------------------------------------------------------

void SettingsScene::didClickChangeEmail() {
    SoundManager::getInstance()->playButtonEffect();
    const std::string email = emailField ? emailField->getText() : "";
    if (email.empty() || !GameUtils::emailIsValid(email.c_str())) {
        showMessage(kInvalidEmailText);
        return;
    }
    ApiManager::getInstance()->updateUserEmail(email.c_str());
    // The popup stays up until didUpdateUser hides it, whether the change worked or not.
    if (loadingPopup) loadingPopup->show(true);
}

void SettingsScene::didClickChangePassword() {
    SoundManager::getInstance()->playButtonEffect();
    const std::string password = passwordField ? passwordField->getText() : "";
    // Five characters or fewer are refused: "abcde" stops here and "abcdef" goes through. A
    // missing field counts as empty and is refused too.
    if (password.size() <= 5) {
        showMessage(kInvalidPasswordText);
        return;
    }
    ApiManager::getInstance()->updateUserPassword(password.c_str());
    if (loadingPopup) loadingPopup->show(true);
}

// Answers both the e-mail and the password change and does not tell them apart. A failure shows
// one general text and not the one passed in; success only takes the popup away.
void SettingsScene::didUpdateUser(network::HttpResponse* /*response*/, bool success, const char* /*error*/) {
    if (loadingPopup) loadingPopup->hide(true);
    if (!success) showMessage(kSomethingWrongText);
}

void SettingsScene::showMessage(const char* message) { ErrorPopupLayer::showMessage(this, errorPopup, message); }

// --- Leaving -------------------------------------------------------------------------------

void SettingsScene::didClickLogout() {
    SoundManager::getInstance()->playButtonEffect();
    ApiManager::getInstance()->logOut();
    // The application object answers the log-out with the same change; only one happens.
    MenuFrame::replaceWithLogIn();
}

// Saves the coin, then goes to the start screen. A locked coin at the centre leaves the stored
// choice as it was.
void SettingsScene::didClickBack() {
    SoundManager::getInstance()->playButtonEffect();
    if (MenuItemSprite* coin = ownedCentreCoin()) {
        selectedCoin = coin->getName();
        UserDefault* settings = UserDefault::getInstance();
        settings->setStringForKey(kUDSelectedCoin, selectedCoin);
        // Written out before the scene changes, so the choice lasts even if the app is closed soon
        // after.
        settings->flush();
    }
    Scene* home = StartScene::createScene();
    if (!home) return;
    if (Scene* fade = TransitionFade::create(kTransitionDuration, home, kTransitionColor)) {
        Director::getInstance()->replaceScene(fade);
    }
}
