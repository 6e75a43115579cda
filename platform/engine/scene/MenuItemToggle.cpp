/*
 * Cycles through a list of menu items, with the current one attached as the child that gives the
 * toggle its size. The list holds its own reference to every sub-item, so one that is swapped out
 * of the tree stays alive. Press state goes to the current sub-item, while the enabled state goes
 * to the whole list.
 */
#include "engine/scene/MenuItemToggle.h"

#include <cstdarg>

namespace engine {

namespace {
constexpr int kCurrentItemTag = 0x7065;
}  // namespace

MenuItemToggle* MenuItemToggle::createWithCallback(const ccMenuCallback& callback, MenuItem* item, ...) {
    std::vector<MenuItem*> items;
    va_list args;
    va_start(args, item);
    // The argument list has no count, so callers must end it with a null MenuItem pointer; reading
    // stops there.
    for (MenuItem* i = item; i; i = va_arg(args, MenuItem*)) items.push_back(i);
    va_end(args);
    return createWithCallback(callback, items);
}

MenuItemToggle* MenuItemToggle::createWithCallback(const ccMenuCallback& callback,
                                                   const std::vector<MenuItem*>& items) {
    auto* toggle = new MenuItemToggle();
    if (toggle->initWithCallback(callback, items)) {
        toggle->autorelease();
        return toggle;
    }
    delete toggle;
    return nullptr;
}

MenuItemToggle* MenuItemToggle::create(MenuItem* item) {
    std::vector<MenuItem*> items;
    if (item) items.push_back(item);
    return createWithCallback(ccMenuCallback(), items);
}

MenuItemToggle::~MenuItemToggle() {
    for (MenuItem* item : _subItems) item->release();
}

bool MenuItemToggle::initWithCallback(const ccMenuCallback& callback, const std::vector<MenuItem*>& items) {
    if (!MenuItem::initWithCallback(callback)) return false;
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    for (MenuItem* item : items) {
        if (!item) continue;
        item->retain();
        _subItems.push_back(item);
    }
    // The largest unsigned value stands for no selection. With an empty list setSelectedIndex(0)
    // returns early, the value stays, and getSelectedItem() gives null.
    _selectedIndex = static_cast<unsigned int>(-1);
    setSelectedIndex(0);
    return true;
}

void MenuItemToggle::addSubItem(MenuItem* item) {
    if (!item) return;
    item->retain();
    _subItems.push_back(item);
    if (_subItems.size() == 1) {
        _selectedIndex = static_cast<unsigned int>(-1);
        setSelectedIndex(0);
    }
}

MenuItem* MenuItemToggle::getSelectedItem() const {
    return _selectedIndex < _subItems.size() ? _subItems[_selectedIndex] : nullptr;
}

void MenuItemToggle::setSelectedIndex(unsigned int index) {
    if (index >= _subItems.size() || (index == _selectedIndex && _shown)) return;
    _selectedIndex = index;
    // Detached without cleanup, so the sub-item keeps its actions and scheduled callbacks for the
    // next time it is shown.
    if (_shown) removeChild(_shown, false);
    MenuItem* item = _subItems[index];
    addChild(item, 0, kCurrentItemTag);
    const Size& size = item->getContentSize();
    setContentSize(size);
    // Menu items are anchored at their middle, so half the size fills the toggle's box: a 100 x 40
    // item sits at (50, 20).
    item->setPosition(Vec2(size.width / 2.f, size.height / 2.f));
    _shown = item;
}

void MenuItemToggle::activate() {
    if (!_enabled) return;
    // Wraps at the end: with three sub-items, index 2 goes to (2 + 1) % 3 = 0. The empty check
    // avoids a modulo by zero.
    if (!_subItems.empty()) setSelectedIndex((_selectedIndex + 1) % _subItems.size());
    MenuItem::activate();
}

void MenuItemToggle::selected() {
    MenuItem::selected();
    if (MenuItem* item = getSelectedItem()) item->selected();
}

void MenuItemToggle::unselected() {
    MenuItem::unselected();
    if (MenuItem* item = getSelectedItem()) item->unselected();
}

void MenuItemToggle::setEnabled(bool enabled) {
    if (_enabled == enabled) return;
    MenuItem::setEnabled(enabled);
    for (MenuItem* item : _subItems) item->setEnabled(enabled);
}

}  // namespace engine
