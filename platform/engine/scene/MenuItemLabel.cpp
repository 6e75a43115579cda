/*
 * Wraps a node as the visible part of a menu item, keeping the item's size equal to the label's
 * and swapping the label's colour as the item is enabled or disabled. Text calls work through
 * LabelProtocol and do nothing, or give an empty string, for other nodes.
 */
#include "engine/scene/MenuItemLabel.h"

#include "engine/base/Log.h"
#include "engine/scene/LabelProtocol.h"

namespace engine {

MenuItemLabel* MenuItemLabel::create(Node* label) { return create(label, ccMenuCallback()); }

MenuItemLabel* MenuItemLabel::create(Node* label, const ccMenuCallback& callback) {
    auto* item = new MenuItemLabel();
    if (item->initWithLabel(label, callback)) {
        item->autorelease();
        return item;
    }
    delete item;
    return nullptr;
}

bool MenuItemLabel::initWithLabel(Node* label, const ccMenuCallback& callback) {
    if (!label) {
        log("MenuItemLabel: no label");
        return false;
    }
    if (!MenuItem::initWithCallback(callback)) return false;
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    setLabel(label);
    return true;
}

void MenuItemLabel::setLabel(Node* label) {
    // Setting the same label again must stop here, or the code below would remove the label it had
    // just kept.
    if (label == _label) return;
    if (label) {
        addChild(label);
        label->setAnchorPoint(Vec2::ZERO);
        label->setPosition(Vec2::ZERO);
        setContentSize(label->getContentSize());
        _colorBackup = label->getColor();
    }
    if (_label) removeChild(_label, true);
    _label = label;
}

void MenuItemLabel::setString(const std::string& text) {
    if (auto* protocol = dynamic_cast<LabelProtocol*>(_label)) {
        protocol->setString(text);
        setContentSize(_label->getContentSize());
    }
}

std::string MenuItemLabel::getString() const {
    if (auto* protocol = dynamic_cast<LabelProtocol*>(_label)) return protocol->getString();
    return "";
}

void MenuItemLabel::setEnabled(bool enabled) {
    // Without this check a second disable would save the disabled colour as the backup, and
    // enabling could no longer bring back the label's own colour.
    if (_enabled == enabled) return;
    if (_label) {
        if (!enabled) {
            _colorBackup = _label->getColor();
            _label->setColor(_disabledColor);
        } else {
            _label->setColor(_colorBackup);
        }
    }
    MenuItem::setEnabled(enabled);
}

}  // namespace engine
