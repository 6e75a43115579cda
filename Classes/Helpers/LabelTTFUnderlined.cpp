/*
 * Draws a line under a TTF label by keeping a draw node beside it in the label's parent. The
 * create overloads lead to initWithText, which gives up before any text is set when the font
 * cannot be used. The line node is made at the first draw with a parent, refreshed on later draws,
 * and dropped on exit or destruction.
 */
#include "Helpers/LabelTTFUnderlined.h"

#include "engine/io/FileUtils.h"
#include "engine/scene/DrawNode.h"

using engine::Size;
using engine::Vec2;

LabelTTFUnderlined* LabelTTFUnderlined::create(const char* text, const char* fontFile, float fontSize) {
    return create(text, fontFile, fontSize, Size::ZERO, engine::TextHAlignment::LEFT, engine::TextVAlignment::TOP);
}

LabelTTFUnderlined* LabelTTFUnderlined::create(const char* text, const char* fontFile, float fontSize,
                                               const Size& dimensions, engine::TextHAlignment hAlignment) {
    return create(text, fontFile, fontSize, dimensions, hAlignment, engine::TextVAlignment::TOP);
}

LabelTTFUnderlined* LabelTTFUnderlined::create(const char* text, const char* fontFile, float fontSize,
                                               const Size& dimensions, engine::TextHAlignment /*hAlignment*/,
                                               engine::TextVAlignment /*vAlignment*/) {
    auto* label = new LabelTTFUnderlined();
    if (label->initWithText(text, fontFile, fontSize, dimensions)) {
        label->autorelease();
        return label;
    }
    delete label;
    return nullptr;
}

LabelTTFUnderlined::~LabelTTFUnderlined() { dropUnderline(); }

bool LabelTTFUnderlined::initWithText(const char* text, const char* fontFile, float fontSize, const Size& dimensions) {
    if (!init()) return false;
    std::string font = fontFile ? fontFile : "";
    if (font.empty() || !engine::FileUtils::getInstance()->isFileExist(font)) return false;
    engine::TTFConfig config(font, fontSize, engine::GlyphCollection::DYNAMIC, nullptr, false, 0);
    if (!setTTFConfig(config)) return false;
    // Negative sizes become 0 before the cast, since converting a negative float to unsigned is
    // undefined. A width of 120.7 becomes 120.
    setDimensions(static_cast<float>(static_cast<unsigned>(dimensions.width > 0.f ? dimensions.width : 0.f)),
                  static_cast<float>(static_cast<unsigned>(dimensions.height > 0.f ? dimensions.height : 0.f)));
    setString(text ? text : "");
    return true;
}

void LabelTTFUnderlined::draw(engine::Renderer* renderer, const engine::AffineTransform& transform, uint32_t flags) {
    Label::draw(renderer, transform, flags);
    // Creation waits until draw because a new label has no parent to hold the line.
    if (!_underline && _parent) {
        _underline = engine::DrawNode::create();
        if (!_underline) return;
        // The label's own reference keeps the pointer valid even if the parent removes its
        // children first.
        _underline->retain();
        _parent->addChild(_underline);
    }
    if (!_underline) return;
    const Size& size = getContentSize();
    // Without clearing, the lines of earlier frames would pile up in the node.
    _underline->clear();
    // Finds the box's lower-left corner: position (100, 50), anchor (0.5, 0.5) and size 80 by 20
    // give (60, 40).
    _underline->setPosition(getPosition() - Vec2(getAnchorPoint().x * size.width, getAnchorPoint().y * size.height));
    const engine::Color3B& color = getColor();
    engine::Color4F lineColor;
    lineColor.r = color.r / 255.f;
    lineColor.g = color.g / 255.f;
    lineColor.b = color.b / 255.f;
    lineColor.a = getOpacity() / 255.f;
    _underline->drawLine(Vec2::ZERO, Vec2(size.width, 0.f), lineColor);
}

void LabelTTFUnderlined::setVisible(bool visible) {
    Label::setVisible(visible);
    // The line is a sibling, not a child, so hiding the label does not hide it.
    if (_underline) _underline->setVisible(visible);
}

void LabelTTFUnderlined::onExit() {
    dropUnderline();
    Label::onExit();
}

void LabelTTFUnderlined::dropUnderline() {
    if (!_underline) return;
    if (_underline->getParent()) _underline->removeFromParent();
    _underline->release();
    // Null makes a second call harmless and lets a later draw build a new line.
    _underline = nullptr;
}
