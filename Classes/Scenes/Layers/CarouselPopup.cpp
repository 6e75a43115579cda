/*
 * Builds the common frame of the selection popups and routes their input. A derived popup sets up
 * the frame first, since it fixes the window size and the carousel's width that the later steps
 * compute with, then fills the carousel, adds the arrows and places the pictures at the arrows'
 * height. Taps and swipes pass through the carousel's input gate and end in the derived class's
 * own turning method. When another popup follows, it takes this one's place in the same parent and
 * inherits the blurred background picture.
 */
#include "Scenes/Layers/CarouselPopup.h"

#include <climits>

#include "Constants.h"
#include "Helpers/GameUtils.h"
#include "Helpers/SwipeGestureRecognizer.h"
#include "NativeManager.h"
#include "Scenes/Layers/HudLayer.h"
#include "Scenes/MenuFrame.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItemSprite.h"
#include "engine/scene/Sprite.h"

using namespace engine;

namespace {

// Keeps the HUD above the popup's other children while leaving 1000 higher values free.
const int kHudZOrder = INT_MAX - 1000;
const Color4B kShadowColor(0, 0, 0, 40);
const Size kShadowOffset(0.f, -1.f);

}  // namespace

const char* const CarouselPopup::kTitleName = "title";
const char* const CarouselPopup::kPlayButtonName = "play";
const char* const CarouselPopup::kLeftArrowName = "left";
const char* const CarouselPopup::kRightArrowName = "right";
const char* const CarouselPopup::kBackButtonName = "back";
// `handOverTo` finds the picture by this name, and GameOverViewLayer names its blurred copy with
// the same string from a constant of its own. Keep the two equal: a picture under another name is
// not passed on and goes away with its popup.
const char* const CarouselPopup::kBlurName = "blur";

Label* CarouselPopup::shadowedLabel(const std::string& text, const char* font, float size, const Size& box) {
    Label* label = Label::createWithTTF(text, font, size, box, TextHAlignment::CENTER, TextVAlignment::CENTER);
    if (label) {
        // With the anchor in the middle, the positions given to these labels are their centres.
        label->setAnchorPoint(Vec2(0.5f, 0.5f));
        label->enableShadow(kShadowColor, kShadowOffset);
    }
    return label;
}

MenuItemSprite* CarouselPopup::createPictureButton(const char* logName, const std::string& folder,
                                                   const std::string& thumbPicture) {
    // A folder "forest" gives "images/worlds/forest/background/bg_thumb.png".
    Sprite* background = Sprite::create("images/worlds/" + folder + "/background/bg_thumb.png");
    if (!background) {
        // Still listed, so positions in the list keep matching the level file.
        log("%s: no picture for the world \"%s\"", logName, folder.c_str());
        background = Sprite::create();
        if (!background) return nullptr;
    }
    background->setCascadeOpacityEnabled(true);
    // A missing thumbnail is tolerated too: the button then shows the background alone.
    if (Sprite* thumb = Sprite::create(thumbPicture)) {
        const Size size = background->getContentSize();
        thumb->setPosition(Vec2(0.5f * size.width, 0.5f * size.height));
        background->addChild(thumb);
    }
    MenuItemSprite* item = MenuItemSprite::create(background, nullptr, nullptr);
    if (item) item->setCascadeOpacityEnabled(true);
    return item;
}

void CarouselPopup::initFrame(const char* pageName, uint8_t opacity, const char* header) {
    NativeManager::trackPageView(pageName);
    setOpacity(opacity);
    _size = Director::getInstance()->getWinSize();
    // Until this is set the carousel's width is 0 and every slot would fall on x = 0, so it has to
    // precede `placeButtons`.
    _carousel.setWidth(_size.width);
    const float W = _size.width;
    const float H = _size.height;

    if (Node* hud = HudLayer::create()) addChild(hud, kHudZOrder);

    if (Label* headerLabel = shadowedLabel(header, kFontText, 24.f)) {
        headerLabel->setPosition(Vec2(0.5f * W, 0.95f * H));
        addChild(headerLabel);
    }
    // Created empty and filled by `showTitle`; it stays null when the label cannot be made, which
    // `showTitle` allows for.
    _titleLabel = shadowedLabel("", kFontTitle, 55.f);
    if (_titleLabel) {
        _titleLabel->setName(kTitleName);
        _titleLabel->setPosition(Vec2(0.5f * W, 0.82f * H));
        addChild(_titleLabel);
    }
}

void CarouselPopup::addArrows() {
    _arrowsMenu = Carousel::createArrowsMenu(
        _size, kLeftArrowName, kRightArrowName, [this] { didClickLeft(); }, [this] { didClickRight(); });
    if (_arrowsMenu) addChild(_arrowsMenu);
}

void CarouselPopup::createPlayButton() {
    _playButton = GameUtils::createDefaultButton("PLAY");
    if (_playButton) {
        _playButton->setName(kPlayButtonName);
        _playButton->setCascadeOpacityEnabled(true);
        _playButton->setCallback([this](Ref*) { didClickPlay(); });
    }
}

Menu* CarouselPopup::placeButtons(const char* menuName, const std::function<void(Ref*)>& onTap) {
    Menu* menu = Menu::create();
    if (!menu) return nullptr;
    menu->setName(menuName);
    // The menu's x is 0 so that the slots' fractions count from the popup's left edge. Its y comes
    // from the arrows if they have been added before; the fallback is the same share of the
    // height, 352 at a height of 640.
    menu->setPosition(Vec2(0.f, _arrowsMenu ? _arrowsMenu->getPosition().y : 0.55f * _size.height));
    addChild(menu);
    // Only pictures already in the carousel get into the menu; one added later would be in the
    // ring but not on the screen.
    _carousel.placeItems(menu, onTap);
    return menu;
}

void CarouselPopup::addBackControls(bool logKeys) {
    if (SwipeGestureRecognizer* swipes = Carousel::createSwipes([this](Ref* sender) { didSwipe(sender); })) {
        addChild(swipes);
    }
    MenuFrame::addBackButton(this, _size.width, _size.height, [this] { didClickBack(); });
    MenuFrame::addBackKey(this, [this] { didClickBack(); }, logKeys);
}

void CarouselPopup::onExit() {
    // The back key's handler captures `this`, so no listener registered for this node may outlast
    // its time on the screen.
    if (_eventDispatcher) _eventDispatcher->removeEventListenersForTarget(this);
    PopupLayer::onExit();
}

void CarouselPopup::showTitle(const std::string& name) {
    if (!_titleLabel) return;
    _titleLabel->setString(name);
    // A long name shrinks to stay on the screen.
    GameUtils::scaleLabelToWidth(_titleLabel, kTitleWidthShare * _size.width);
}

int CarouselPopup::getNewIndex(int index, bool back) const { return _carousel.getNewIndex(index, back); }

void CarouselPopup::didClickLeft() {
    // The check also plays the click sound, so call it once per tap.
    if (_carousel.acceptsArrow()) moveButtons(false, true);
}

void CarouselPopup::didClickRight() {
    if (_carousel.acceptsArrow()) moveButtons(true, true);
}

void CarouselPopup::didSwipe(Ref* sender) {
    bool forward = false;
    // `forward` has a meaning only when the swipe is accepted. Unlike the arrows, a swipe makes no
    // click sound.
    if (_carousel.acceptsSwipe(sender, forward)) moveButtons(forward, true);
}

void CarouselPopup::handOverTo(PopupLayer* next) {
    Node* parent = getParent();
    // Without a successor or a parent nothing changes and this popup stays where it is.
    if (!next || !parent) return;
    // Keep this popup alive until the callback that removes it has returned.
    retain();
    if (auto* blur = dynamic_cast<Sprite*>(getChildByName(kBlurName))) {
        // Holds the picture between the two parents; removing it could otherwise drop its last
        // reference. At order -1 it lies behind the new popup's content.
        blur->retain();
        blur->removeFromParent();
        next->addChild(blur, -1);
        blur->release();
    }
    // The successor goes in first, at the same z-order, so the parent is never left without a
    // popup between the two steps.
    parent->addChild(next, getLocalZOrder());
    removeFromParent();
    // Balances the `retain` above. A plain `release` could destroy the popup here, while the
    // button callback that led to this call is still running inside it.
    autorelease();
}
