/*
 * Acts on widgets in place of a player and looks them up in a node tree. Taps are turned into
 * frame pixels and sent through the injector, while typing goes straight to the edit box's own
 * methods. The lookups filter `NodeFinder::findAll` by type and by text or name, without regard to
 * visibility, so hidden nodes are found too.
 */
#include "engine/testing/UiHarness.h"

#include "engine/base/Log.h"
#include "engine/scene/Label.h"
#include "engine/scene/MenuItem.h"
#include "engine/testing/InputInjector.h"
#include "engine/testing/NodeFinder.h"
#include "engine/ui/EditBox.h"

namespace engine {

bool UiHarness::tap(MenuItem* item, int framesHeld) {
    if (!item) {
        log("testing: tap on a null menu item ignored");
        return false;
    }
    const Size& size = item->getContentSize();
    const Vec2 centre = item->convertToWorldSpace(Vec2(size.width / 2.f, size.height / 2.f));
    _injector.tap(InputInjector::framePixelFor(centre), framesHeld);
    // Tells that the item was not null, not that it reacted to the touch.
    return true;
}

bool UiHarness::tapItemNamed(Node* root, const std::string& name, int framesHeld) {
    MenuItem* item = findMenuItem(root, name);
    if (!item) {
        log("testing: no menu item named \"%s\"", name.c_str());
        return false;
    }
    return tap(item, framesHeld);
}

bool UiHarness::typeInto(ui::EditBox* box, const std::string& text, bool pressReturn) {
    if (!box) return false;
    // Held while typing: the screen may remove the box from one of its delegate callbacks.
    box->retain();
    if (!box->openKeyboard()) {
        box->release();
        return false;
    }
    for (size_t i = 0; i < text.size();) {
        size_t j = i + 1;
        while (j < text.size() && (static_cast<unsigned char>(text[j]) & 0xC0) == 0x80) ++j;
        // One call per UTF-8 character: "é" goes in as its two bytes C3 A9 together. The result is
        // not looked at, so characters beyond the box's maximum length are dropped. A line break
        // closes the keyboard, and the next character opens it again.
        box->insertText(text.substr(i, j - i));
        i = j;
    }
    if (pressReturn) {
        box->pressReturn();
    } else {
        box->closeKeyboard();
    }
    box->release();
    return true;
}

Label* UiHarness::findLabelWithText(Node* root, const std::string& text) {
    std::vector<Node*> found = NodeFinder::findAll(root, [&](Node* n) {
        auto* label = dynamic_cast<Label*>(n);
        return label && label->getString() == text;
    });
    return found.empty() ? nullptr : static_cast<Label*>(found.front());
}

std::vector<Label*> UiHarness::findLabelsContaining(Node* root, const std::string& fragment) {
    std::vector<Label*> labels;
    for (Node* n : NodeFinder::findAll(root, [&](Node* node) {
             auto* label = dynamic_cast<Label*>(node);
             return label && label->getString().find(fragment) != std::string::npos;
         }))
        labels.push_back(static_cast<Label*>(n));
    return labels;
}

MenuItem* UiHarness::findMenuItem(Node* root, const std::string& name) {
    // The type is part of the test, so a node of another type with the same name does not hide the
    // item.
    std::vector<Node*> found = NodeFinder::findAll(
        root, [&](Node* n) { return n->getName() == name && dynamic_cast<MenuItem*>(n) != nullptr; });
    return found.empty() ? nullptr : static_cast<MenuItem*>(found.front());
}

}  // namespace engine
