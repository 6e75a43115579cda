/*
 * Builds autoreleased menu items and runs their callback. Pressing and enabling here just flip
 * flags that subclasses turn into a look. Whoever handles input calls activate(), which does
 * nothing while the item is disabled or has no callback.
 */
#include "engine/scene/MenuItem.h"

#include <cstdio>

namespace engine {

MenuItem* MenuItem::create() { return create(ccMenuCallback()); }

MenuItem* MenuItem::create(const ccMenuCallback& callback) {
    auto* item = new MenuItem();
    if (item->initWithCallback(callback)) {
        item->autorelease();
        return item;
    }
    delete item;
    return nullptr;
}

bool MenuItem::initWithCallback(const ccMenuCallback& callback) {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    _callback = callback;
    _enabled = true;
    _selected = false;
    return true;
}

Rect MenuItem::rect() const {
    const Size& size = getContentSize();
    return getNodeToParentTransform().apply(Rect(0.f, 0.f, size.width, size.height));
}

void MenuItem::activate() {
    if (!_enabled || !_callback) return;
    // Keep the sender (and its callback) alive even if the callback removes the item.
    retain();
    // The local copy lets the callback call setCallback() on this item, which would otherwise
    // replace the function object while it is executing.
    ccMenuCallback callback = _callback;
    callback(this);
    release();
}

void MenuItem::selected() { _selected = true; }

void MenuItem::unselected() { _selected = false; }

void MenuItem::setEnabled(bool enabled) { _enabled = enabled; }

std::string MenuItem::getDescription() const {
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "<MenuItem | tag = %d>", getTag());
    return buffer;
}

}  // namespace engine
