/*
 * Turns one touch at a time into presses and activations of the menu's items. onTouchBegan picks
 * an item and enters TRACKING_TOUCH, onTouchMoved switches the selected look as the finger leaves
 * and returns, and stopTracking leads back to WAITING. While tracking, _trackedItem holds a
 * reference; _selectedItem is null or the same pointer and holds none.
 */
#include "engine/scene/Menu.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/events/Touch.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/SceneContext.h"

namespace engine {

namespace {

constexpr float kDefaultPadding = 5.f;
// Below this the item's transform has collapsed (zero scale): nothing can be inside it.
constexpr float kMinDeterminant = 1e-8f;

bool isHit(const MenuItem* item, const Vec2& worldPoint) {
    const AffineTransform toWorld = item->getNodeToWorldTransform();
    const float det = toWorld.a * toWorld.d - toWorld.b * toWorld.c;
    // The negated comparison also rejects a NaN determinant. With no other scaling, an item at
    // scale 0.01 on both axes has 0.0001 and can be hit; at 0.00005 it has 2.5e-9 and cannot.
    if (!(std::fabs(det) > kMinDeterminant)) return false;
    const Vec2 local = toWorld.inverse().apply(worldPoint);
    const Size& size = item->getContentSize();
    return Rect(0.f, 0.f, size.width, size.height).containsPoint(local);
}

}  // namespace

Menu* Menu::create() { return createWithArray({}); }

Menu* Menu::create(MenuItem* item, ...) {
    std::vector<MenuItem*> items;
    va_list args;
    va_start(args, item);
    // The first null ends the list, so the caller must pass one, and items after a null in the
    // middle are not added.
    for (MenuItem* i = item; i; i = va_arg(args, MenuItem*)) items.push_back(i);
    va_end(args);
    return createWithArray(items);
}

Menu* Menu::createWithArray(const std::vector<MenuItem*>& items) {
    auto* menu = new Menu();
    if (menu->initWithArray(items)) {
        menu->autorelease();
        return menu;
    }
    delete menu;
    return nullptr;
}

Menu* Menu::createWithItem(MenuItem* item) {
    std::vector<MenuItem*> items;
    if (item) items.push_back(item);
    return createWithArray(items);
}

Menu::~Menu() {
    safeRelease(_trackedItem);
    // The listener's callbacks capture this menu, so it leaves the dispatcher before the menu
    // drops its own reference.
    if (_touchListener) {
        if (_eventDispatcher) _eventDispatcher->removeEventListener(_touchListener);
        _touchListener->release();
    }
}

bool Menu::init() { return initWithArray({}); }

bool Menu::initWithArray(const std::vector<MenuItem*>& items) {
    if (!Layer::init()) return false;
    _enabled = true;
    const Size winSize = SceneContext::currentWinSize();
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    setContentSize(winSize);
    // With the anchor ignored, the position is where local (0, 0) lands. In a 960 × 640 window
    // that is (480, 320), so an item at (0, 0) sits in the middle.
    setPosition(Vec2(winSize.width / 2.f, winSize.height / 2.f));
    int z = 0;
    for (MenuItem* item : items) {
        // Later items get a higher z, so they draw over earlier ones and are hit first. A null
        // entry uses up no number.
        if (item) addChild(item, z++);
    }
    _state = State::WAITING;
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);

    _touchListener = EventListenerTouchOneByOne::create();
    _touchListener->retain();
    _touchListener->setSwallowTouches(true);
    _touchListener->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    _touchListener->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
    _touchListener->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    _touchListener->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
    if (_eventDispatcher) _eventDispatcher->addEventListenerWithSceneGraphPriority(_touchListener, this);
    return true;
}

void Menu::alignItemsVertically() { alignItemsVerticallyWithPadding(kDefaultPadding); }

void Menu::alignItemsVerticallyWithPadding(float padding) {
    // Starting at minus the padding cancels the extra gap the loop adds. Heights 40 and 60 with
    // padding 5 total 105, so y starts at 52.5 and the centres land at 32.5 and −22.5. Positions
    // are box centres, which suits the middle anchor of menu items.
    float height = -padding;
    for (Node* child : getChildren()) height += child->getContentSize().height * child->getScaleY() + padding;
    float y = height / 2.f;
    for (Node* child : getChildren()) {
        const float h = child->getContentSize().height * child->getScaleY();
        child->setPosition(Vec2(0.f, y - h / 2.f));
        y -= h + padding;
    }
}

void Menu::alignItemsHorizontally() { alignItemsHorizontallyWithPadding(kDefaultPadding); }

void Menu::alignItemsHorizontallyWithPadding(float padding) {
    float width = -padding;
    for (Node* child : getChildren()) width += child->getContentSize().width * child->getScaleX() + padding;
    float x = -width / 2.f;
    for (Node* child : getChildren()) {
        const float w = child->getContentSize().width * child->getScaleX();
        child->setPosition(Vec2(x + w / 2.f, 0.f));
        x += w + padding;
    }
}

bool Menu::isShownOnScreen() const {
    for (const Node* n = this; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

MenuItem* Menu::getItemAtLocation(const Vec2& worldPoint) const {
    const auto& children = getChildren();
    // Top-most first: the last drawn child wins where items overlap.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        // Children that are not menu items are passed over, so a decoration on top of an item does
        // not block it.
        auto* item = dynamic_cast<MenuItem*>(*it);
        if (item && item->isVisible() && item->isEnabled() && isHit(item, worldPoint)) return item;
    }
    return nullptr;
}

bool Menu::onTouchBegan(Touch* touch, Event*) {
    // A second finger is refused here while the first is being tracked.
    if (_state != State::WAITING || !_enabled || !isShownOnScreen()) return false;
    MenuItem* item = getItemAtLocation(touch->getLocation());
    if (!item) return false;
    _state = State::TRACKING_TOUCH;
    item->retain();  // released by stopTracking, whatever happens to the item meanwhile
    _trackedItem = item;
    _selectedItem = item;
    item->selected();
    return true;
}

void Menu::onTouchMoved(Touch* touch, Event*) {
    if (_state != State::TRACKING_TOUCH || !_trackedItem) return;
    // Sliding onto a neighbouring item counts as outside, and so does the tracked item becoming
    // disabled or hidden.
    const bool inside = getItemAtLocation(touch->getLocation()) == _trackedItem;
    if (inside && !_selectedItem) {
        _selectedItem = _trackedItem;
        _trackedItem->selected();
    } else if (!inside && _selectedItem) {
        _selectedItem->unselected();
        _selectedItem = nullptr;
    }
}

void Menu::onTouchEnded(Touch* touch, Event*) {
    if (_state != State::TRACKING_TOUCH) return;
    MenuItem* item = _trackedItem;
    const bool activate = item && _enabled && isShownOnScreen() && getItemAtLocation(touch->getLocation()) == item;
    // Keep the menu and the item alive through the callback, which may remove either.
    retain();
    if (item) item->retain();
    // The state is back to WAITING before the callback runs, so a callback that removes the item
    // or the menu finds no press to undo.
    stopTracking();
    if (activate) item->activate();
    if (item) item->release();
    release();
}

void Menu::onTouchCancelled(Touch*, Event*) {
    if (_state == State::TRACKING_TOUCH) stopTracking();
}

void Menu::stopTracking() {
    // Sent only while the finger is on the item, which keeps selected and unselected calls paired.
    if (_selectedItem) _selectedItem->unselected();
    _selectedItem = nullptr;
    safeRelease(_trackedItem);
    _state = State::WAITING;
}

void Menu::removeChild(Node* child, bool cleanup) {
    if (child && (child == _trackedItem || child == _selectedItem)) stopTracking();
    Layer::removeChild(child, cleanup);
}

void Menu::onExit() {
    // Leaving the scene pauses the listener, so the end of the touch may not arrive. Without this
    // the menu would stay in TRACKING_TOUCH and refuse touches when shown again.
    if (_state == State::TRACKING_TOUCH) stopTracking();
    Layer::onExit();
}

std::string Menu::getDescription() const {
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "<Menu | Tag = %d>", getTag());
    return buffer;
}

}  // namespace engine
