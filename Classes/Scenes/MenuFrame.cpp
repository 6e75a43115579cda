#include "Scenes/MenuFrame.h"

#include <algorithm>

#include "Constants.h"
#include "Helpers/GameUtils.h"
#include "Helpers/TableView/CustomTableView.h"
#include "Scenes/LoginScene.h"
#include "Scenes/StartScene.h"
#include "SoundManager.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "engine/director/Director.h"
#include "engine/director/TransitionFade.h"
#include "engine/events/Event.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerKeyboard.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItemSprite.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "plugins/FacebookAgent.h"

using namespace engine;

namespace {

const Color4B kLabelShadowColor(0, 0, 0, 40);
const Color3B kErrorColor(221, 87, 142);
const char* const kInputBackground = "images/ui/bg_input_text.png";

}  // namespace

namespace MenuFrame {

// The label has no parent yet; the caller positions and adds it. The size of zero sets no limits,
// so the text is not wrapped.
Label* makeLabel(const char* text, float size, bool shadow) {
    Label* label = Label::createWithTTF(text, kFontText, size, Size::ZERO, TextHAlignment::CENTER, TextVAlignment::CENTER);
    if (label && shadow) label->enableShadow(kLabelShadowColor, Size(0.f, -1.f));
    return label;
}

// Height 0 lets the label grow with its lines, and width 0 turns wrapping off, as LoginScene uses
// it. The label starts hidden, so the initial text is not seen until showMessage replaces it.
Label* makeErrorLabel(const char* initialText, float width) {
    // Server texts can be long: the line wraps inside the screen rather than running off it.
    Label* label = Label::createWithTTF(initialText, kFontText, 14.f, Size(width, 0.f), TextHAlignment::CENTER,
                                        TextVAlignment::CENTER);
    if (!label) return nullptr;
    label->setColor(kErrorColor);
    label->setVisible(false);
    return label;
}

// The text is passed on unchecked; LoginScene, for one, swaps a null server text for its own
// message first.
void showMessage(Label* label, const char* text) {
    if (!label) return;
    label->setString(text);
    label->setVisible(true);
}

Menu* addAloneInMenu(Node* parent, MenuItem* item, const Vec2& position) {
    if (!parent || !item) return nullptr;
    Menu* menu = Menu::createWithItem(item);
    // The menu is moved and the item keeps its place at the menu's origin, so the item ends up at
    // the given position in the parent.
    menu->setPosition(position);
    parent->addChild(menu);
    return menu;
}

void addLogo(Node* owner, const Vec2& position) {
    if (!owner) return;
    if (Sprite* logo = Sprite::create("images/ui/img_logo.png")) {
        logo->setPosition(position);
        owner->addChild(logo);
    }
}

ui::EditBox* addInputField(Node* owner, const char* name, const char* placeHolder, ui::EditBox::InputFlag flag,
                           const Vec2& position) {
    if (!owner) return nullptr;
    ui::EditBox* field = GameUtils::createInputField(kInputBackground);
    if (!field) return nullptr;
    field->setName(name);
    field->setPlaceHolder(placeHolder);
    field->setInputFlag(flag);
    field->setPosition(position);
    owner->addChild(field);
    return field;
}

// The screen must not be null. The retain keeps it alive while the log-in is pending, and the
// matching release comes after the answer.
void logInWithFacebook(Node* screen, const char* permissions, const std::function<void(int code)>& answer) {
    screen->retain();
    plugin::FacebookAgent::getInstance()->login(permissions, [screen, answer](int code, const std::string& /*message*/) {
        // The agent's callback is passed on to the main thread, because the answer touches nodes
        // and scenes.
        Director::getInstance()->getScheduler()->performFunctionInMainThread([screen, answer, code]() {
            answer(code);
            // Must come last: this may be the final reference, and the answer usually works on the
            // screen.
            screen->release();
        });
    });
}

void fitAvatar(Node* clip, Node* border, float height) {
    float scale = 1.f;
    const float bordered = border ? border->getContentSize().height * kAvatarBorderScale : 0.f;
    if (bordered > 0.f && height > 0.f) scale = std::min(1.f, kAvatarHeightShare * height / bordered);
    if (clip) clip->setScale(scale);
    if (border) border->setScale(kAvatarBorderScale * scale);
}

// Takes the banner's height off the list and raises it by as much, so its top edge stays put: a
// view 400 high at bottom 20 with a banner of 50 becomes 350 high at 70, and the top remains 420.
// It works from the current height, so a second call without giveBackBannerRoom in between would
// shrink the list again.
void makeRoomForBanner(CustomTableView* list, float bannerHeight, float bottom) {
    if (!list) return;
    const Size view = list->getViewSize();
    list->setViewSize(Size(view.width, view.height - bannerHeight));
    list->setPositionY(bottom + bannerHeight);
    list->reloadData();
}

// Undoes makeRoomForBanner and needs the same banner height and bottom: 350 + 50 gives 400 again,
// back at 20.
void giveBackBannerRoom(CustomTableView* list, float bannerHeight, float bottom) {
    if (!list) return;
    const Size view = list->getViewSize();
    list->setViewSize(Size(view.width, view.height + bannerHeight));
    list->setPositionY(bottom);
    list->reloadData();
}

MenuItem* addBackButton(Node* owner, float W, float H, const std::function<void()>& onBack) {
    if (!owner) return nullptr;
    MenuItemSprite* back = GameUtils::createRoundButton("images/ui/btn_back.png", false, false);
    if (!back) return nullptr;
    back->setName("back");
    // The anchor makes the menu's position the button's top left corner: in a window of 400 by 800
    // that is (16, 776).
    back->setAnchorPoint(Vec2(0.f, 1.f));
    back->setCallback([onBack](Ref*) { onBack(); });
    if (Menu* menu = Menu::create(back, nullptr)) {
        menu->setPosition(Vec2(0.04f * W, 0.97f * H));
        owner->addChild(menu);
    }
    return back;
}

void addBackKey(Node* owner, const std::function<void()>& onBack, bool logKeys) {
    if (!owner || !owner->getEventDispatcher()) return;
    auto* keys = EventListenerKeyboard::create();
    if (!keys) return;
    keys->onKeyReleased = [onBack, logKeys](EventKeyboard::KeyCode code, Event* event) {
        if (logKeys) log("clicked %i key", static_cast<int>(code));
        // Stops every released key, not just the back key, so listeners later in the order get
        // none of them.
        if (event) event->stopPropagation();
        if (code == EventKeyboard::KeyCode::KEY_BACK) onBack();
    };
    owner->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, owner);
}

// Returns true only when this call started the change. Several requests in one frame, such as a
// few calls failing together, lead to a single transition.
bool replaceWithLogIn() {
    // Which frame and which running scene the last request came from.
    static unsigned int requestFrame = 0;
    // Only compared and never dereferenced, so it may outlast the scene it points to.
    static const Scene* requestScene = nullptr;
    // Tells the state before any request apart from a request made in frame 0.
    static bool requested = false;
    Director* director = Director::getInstance();
    if (requested && requestFrame == director->getTotalFrames() && requestScene == director->getRunningScene()) {
        return false;
    }
    Scene* login = LoginScene::createScene();
    Scene* fade = login ? TransitionFade::create(kTransitionDuration, login, kTransitionColor) : nullptr;
    if (!fade) {
        log("the log-in screen could not be made");
        return false;
    }
    // Recorded only once the transition exists, so a failed attempt does not block another one in
    // the same frame.
    requested = true;
    requestFrame = director->getTotalFrames();
    requestScene = director->getRunningScene();
    director->replaceScene(fade);
    return true;
}

Label* addTitle(Node* owner, const std::string& text, float W, float H) {
    if (!owner) return nullptr;
    Label* title = Label::createWithTTF(text, kFontTitle, 55.f, Size::ZERO, TextHAlignment::CENTER, TextVAlignment::CENTER);
    if (!title) return nullptr;
    title->setAnchorPoint(Vec2(0.5f, 0.5f));
    title->enableShadow(Color4B(0, 0, 0, 40), Size(0.f, -1.f));
    title->setPosition(Vec2(0.5f * W, 0.9f * H));
    title->setName("title");
    owner->addChild(title);
    return title;
}

// The button sound plays even when the home scene cannot be made; in that case the current screen
// stays.
void backToHome() {
    SoundManager::getInstance()->playButtonEffect();
    Scene* home = StartScene::createScene();
    if (!home) return;
    Director::getInstance()->replaceScene(TransitionFade::create(kTransitionDuration, home, kTransitionColor));
}

Sprite* blurredCopy(Node* node, RenderTexture* target) {
    if (!node) return nullptr;
    // A caller can pass its own target to draw into; otherwise one of the node's size is made.
    if (!target) target = GameUtils::createSnapshot(node->getContentSize(), Texture2D::PixelFormat::RGBA4444);
    if (!target) return nullptr;
    target->beginWithClear(0.f, 0.f, 0.f, 0.f, 1.f);
    // The node is drawn with its parent's transform, so that it lands in the picture where it
    // stands on screen.
    node->visit(Director::getInstance()->getRenderer(),
                node->getParent() ? node->getParent()->getNodeToWorldTransform() : AffineTransform::IDENTITY, 0);
    target->end();
    Sprite* blur = GameUtils::blurSprite(target->getSprite(), 0.5f);
    if (!blur) return nullptr;
    const Size win = Director::getInstance()->getWinSize();
    blur->setScale(2.f);
    // The centre of the window, which fits an owner whose origin is the window's lower left
    // corner. The sprite has no parent yet, so the caller must add it.
    blur->setPosition(Vec2(0.5f * win.width, 0.5f * win.height));
    return blur;
}

}  // namespace MenuFrame
