/*
 * A node that shows one picture stretched to its own content size. Creating it from a file adds
 * the picture as a child sprite and takes over its size; each later setContentSize scales the
 * sprite again through fitSprite. The cap insets are stored and returned, but the scaling does not
 * read them.
 */
#include "engine/ui/Scale9Sprite.h"

#include "engine/scene/Sprite.h"

namespace engine {
namespace ui {

Scale9Sprite* Scale9Sprite::create() {
    auto* node = new Scale9Sprite();
    if (node->init()) {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

Scale9Sprite* Scale9Sprite::create(const std::string& file) { return create(file, Rect::ZERO); }

Scale9Sprite* Scale9Sprite::create(const std::string& file, const Rect& capInsets) {
    auto* node = new Scale9Sprite();
    if (node->initWithFile(file, capInsets)) {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

Scale9Sprite::~Scale9Sprite() { safeRelease(_sprite); }

bool Scale9Sprite::init() {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    return true;
}

bool Scale9Sprite::initWithFile(const std::string& file, const Rect& capInsets) {
    if (!init()) return false;
    Sprite* sprite = Sprite::create(file);
    if (!sprite) return false;
    _sprite = sprite;
    // A reference beside the child list's own; the destructor releases it.
    _sprite->retain();
    // Anchored at its corner, the sprite grows from the node's origin and covers exactly the
    // content box.
    _sprite->setAnchorPoint(Vec2::ZERO);
    addChild(_sprite);
    _capInsets = capInsets;
    // The base version is enough here: the node takes the picture's own size, so there is nothing
    // to fit.
    Node::setContentSize(_sprite->getContentSize());
    return true;
}

void Scale9Sprite::setContentSize(const Size& size) {
    Node::setContentSize(size);
    fitSprite();
}

void Scale9Sprite::fitSprite() {
    if (!_sprite) return;
    const Size& picture = _sprite->getContentSize();
    const Size& size = getContentSize();
    // A 50 wide picture in a 200 wide node is scaled by 4. A side of 0 keeps scale 1, which avoids
    // a division by zero.
    _sprite->setScale(picture.width > 0.f ? size.width / picture.width : 1.f,
                      picture.height > 0.f ? size.height / picture.height : 1.f);
}

}  // namespace ui
}  // namespace engine
