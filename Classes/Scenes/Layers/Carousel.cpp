/*
 * Keeps a ring of retained menu items and works out, from one current index, which item stands in
 * the centre slot, which two stand at the sides and which are hidden. Items are added first, then
 * placed once, which makes the first one current; after that each turn derives the new slots from
 * the index with wrap-around arithmetic and moves the items there. Taps and swipes do not turn the
 * ring here: the accept methods only tell the owner whether to turn, and the owner then calls the
 * move itself. An animated turn closes this input gate, and the owner has to open it again.
 */
#include "Scenes/Layers/Carousel.h"

#include "Helpers/Swipe.h"
#include "Helpers/SwipeGestureRecognizer.h"
#include "SoundManager.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItemSprite.h"
#include "engine/scene/Sprite.h"

using namespace engine;

namespace {

const float kTurnDuration = 0.2f;
const uint8_t kSideOpacity = 100;
const int kCentreZOrder = 15;
const int kSideZOrder = 5;

// The arrow picture inside a touch area five times its size.
MenuItemSprite* createArrow(float xScale) {
    // For a 20 x 30 picture the area is 100 x 150 with the picture at its middle, (50, 75), so a
    // finger may miss the arrow by two picture widths on either side and still hit it. The scale
    // goes on the picture alone, so -1 mirrors the arrow without flipping the touch area.
    Sprite* picture = Sprite::create("images/ui/ico_arrow.png");
    if (!picture) return nullptr;
    Node* area = Node::create();
    const Size size = picture->getContentSize();
    area->setContentSize(Size(size.width * 5.f, size.height * 5.f));
    picture->setPosition(Vec2(2.5f * size.width, 2.5f * size.height));
    picture->setScaleX(xScale);
    // Hands the area's opacity on to the picture; without it, dimming the area would not show.
    area->setCascadeOpacityEnabled(true);
    area->addChild(picture);
    return MenuItemSprite::create(area, nullptr, nullptr);
}

}  // namespace

Carousel::~Carousel() {
    // Balances the retain in `addItem`, so items stay valid for the carousel even after their menu
    // has gone.
    for (MenuItemSprite* item : _items) item->release();
}

void Carousel::addItem(MenuItemSprite* item) {
    if (!item) return;
    item->retain();
    _items.push_back(item);
}

// Needs the width, the slots and the items set beforehand. With width 400 and the default slots
// the centre is at 200 and the sides at 120 and 280. An empty ring leaves the current index at -1.
void Carousel::placeItems(Menu* menu, const std::function<void(Ref*)>& callback) {
    const int count = static_cast<int>(_items.size());
    const float centreX = _slots.centreX * _width;
    const float offset = _slots.sideOffset * _width;
    for (int j = 0; j < count; ++j) {
        MenuItemSprite* item = _items[j];
        item->setCallback(callback);
        if (menu) menu->addChild(item);
        // These defaults describe a waiting item: behind the centre, small and fully transparent.
        // The branches below override them for the visible slots.
        float x = centreX;
        float scale = _slots.sideScale;
        uint8_t opacity = 0;
        int z = kSideZOrder;
        if (j == 0) {
            // The first item is centred, also when it is the only one.
            scale = _slots.centreScale;
            opacity = 255;
            z = kCentreZOrder;
            // The last item is tested before the second, so in a ring of two the second item
            // starts on the left.
            _currentIndex = 0;
        } else if (j == count - 1) {
            x = centreX - offset;
            opacity = kSideOpacity;
        } else if (j == 1) {
            x = centreX + offset;
            opacity = kSideOpacity;
        }
        // The height is 0 because the menu itself carries it; `move` later keeps each item's own
        // y.
        item->setPosition(Vec2(x, 0.f));
        item->setScale(scale);
        item->setOpacity(opacity);
        item->setLocalZOrder(z);
        // Only the centred item takes taps at the start.
        item->setEnabled(j == 0);
    }
}

int Carousel::getNewIndex(int index, bool back) const {
    const int count = static_cast<int>(_items.size());
    // Wraps at both ends: with five items, back from 0 gives 4 and forward from 4 gives 0. A
    // single item is its own neighbour.
    if (back) return index - 1 < 0 ? count - 1 : index - 1;
    return index + 1 > count - 1 ? 0 : index + 1;
}

void Carousel::move(bool forward, bool animated, const Turn& owner) {
    if (_items.size() < 2) return;
    if (animated) _inputEnabled = false;
    // `leaving` is the side item on the far side of the turn. With five items and 0 current, a
    // forward turn gives leaving 4, centre 1, left 0 and right 2, so item 4 fades out behind the
    // centre while item 2 appears from there.
    const int leaving = getNewIndex(_currentIndex, forward);
    const int centre = getNewIndex(_currentIndex, !forward);
    const int left = getNewIndex(centre, true);
    const int right = getNewIndex(centre, false);
    _currentIndex = centre;
    // In a ring of three the leaving item is also the one coming in on the other side (from 0
    // forward: leaving 2, right 2). Hiding it would undo its new slot, so only four or more items
    // have one to hide.
    const bool hasLeaving = leaving != centre && leaving != left && leaving != right;
    const float d = animated ? kTurnDuration : 0.f;
    MenuItemSprite* centreItem = _items[centre];

    // The current index is already the new one here, so an owner that reads it sees the same value
    // as the argument. The new centre item is not enabled by this method; that is left to the
    // owner's callbacks.
    if (owner.updateControls) owner.updateControls(centre);
    _items[left]->setEnabled(false);
    _items[right]->setEnabled(false);
    if (owner.fadeOutTexts) owner.fadeOutTexts(d);

    const float centreX = _slots.centreX * _width;
    const float offset = _slots.sideOffset * _width;
    // Each item goes to its slot: in d seconds when animated, else at once.
    auto toSlot = [&](MenuItemSprite* item, float x, uint8_t opacity, float scale, int z) {
        // Drops what is left of an earlier turn, so that two moves never pull the same item to
        // different slots.
        item->stopAllActions();
        item->setLocalZOrder(z);
        const Vec2 target(x, item->getPosition().y);
        if (animated) {
            item->runAction(MoveTo::create(d, target));
            item->runAction(FadeTo::create(d, opacity));
            item->runAction(ScaleTo::create(d, scale));
        } else {
            item->setPosition(target);
            item->setOpacity(opacity);
            item->setScale(scale);
        }
    };
    toSlot(centreItem, centreX, 255, _slots.centreScale, kCentreZOrder);
    if (animated) {
        // The arrival follows the move; a later turn stops it together with the move.
        std::function<void()> arrived = owner.arrived;
        // Started after `toSlot`, whose `stopAllActions` would cancel it. The callback is held by
        // value because `owner` is only a reference and may be gone when the delay ends.
        centreItem->runAction(Sequence::create(DelayTime::create(d), CallFunc::create([arrived] {
                                                   if (arrived) arrived();
                                               }),
                                               nullptr));
    }
    toSlot(_items[left], centreX - offset, kSideOpacity, _slots.sideScale, kSideZOrder);
    // In a ring of two, left and right are the same item; this second call replaces the first, so
    // it ends on the right.
    toSlot(_items[right], centreX + offset, kSideOpacity, _slots.sideScale, kSideZOrder);
    if (hasLeaving) {
        toSlot(_items[leaving], centreX, 0, _slots.sideScale, kSideZOrder);
        _items[leaving]->setEnabled(false);
    }
    // Unanimated, the items stand in their slots now: the owner hears of the arrival at once.
    if (!animated && owner.arrived) owner.arrived();
}

bool Carousel::acceptsArrow() const {
    if (!_inputEnabled) return false;
    // The sound plays only for an accepted tap; a tap during a turn stays silent.
    SoundManager::getInstance()->playButtonEffect();
    return true;
}

bool Carousel::acceptsSwipe(Ref* sender, bool& forward) const {
    // A null sender or one of another type fails the cast and is refused; `forward` is then left
    // as the caller set it.
    auto* swipe = dynamic_cast<Swipe*>(sender);
    if (!swipe || !_inputEnabled) return false;
    if (swipe->getDirection() == SwipeGestureRecognizerDirectionLeft) {
        forward = true;
        return true;
    }
    if (swipe->getDirection() == SwipeGestureRecognizerDirectionRight) {
        forward = false;
        return true;
    }
    return false;
}

Menu* Carousel::createArrowsMenu(const Size& size, const char* leftName, const char* rightName,
                                 const std::function<void()>& onLeft, const std::function<void()>& onRight) {
    Menu* menu = Menu::create();
    if (!menu) return nullptr;
    // An arrow whose picture is missing is left out and the menu still works with the other.
    // Positions count from the menu's centre: at width 400 the arrows stand at 200 - 160 = 40 and
    // 200 + 160 = 360.
    if (MenuItemSprite* left = createArrow(-1.f)) {
        left->setName(leftName ? leftName : "");
        left->setPosition(Vec2(-0.4f * size.width, 0.f));
        left->setCallback([onLeft](Ref*) {
            if (onLeft) onLeft();
        });
        menu->addChild(left);
    }
    if (MenuItemSprite* right = createArrow(1.f)) {
        right->setName(rightName ? rightName : "");
        right->setPosition(Vec2(0.4f * size.width, 0.f));
        right->setCallback([onRight](Ref*) {
            if (onRight) onRight();
        });
        menu->addChild(right);
    }
    menu->setPosition(Vec2(0.5f * size.width, 0.55f * size.height));
    menu->setCascadeOpacityEnabled(true);
    menu->setOpacity(kSideOpacity);
    return menu;
}

SwipeGestureRecognizer* Carousel::createSwipes(const std::function<void(Ref*)>& onSwipe) {
    SwipeGestureRecognizer* swipes = SwipeGestureRecognizer::create();
    if (!swipes) return nullptr;
    swipes->setDirection(SwipeGestureRecognizerDirectionRight | SwipeGestureRecognizerDirectionLeft);
    swipes->setCallback(onSwipe);
    return swipes;
}
