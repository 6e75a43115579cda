#pragma once

#include <string>

#include "engine/scene/Node.h"

namespace engine {

class Sprite;

namespace ui {

/// A picture stretched to the node's content size (the edit box background). Headless it
/// keeps the picture and the cap insets and scales the picture to the content size; a
/// Scale9Sprite made without a picture is an empty background.
class Scale9Sprite : public Node {
public:
    /// An empty background.
    static Scale9Sprite* create();
    /// A background of a picture file; null when the file is missing.
    static Scale9Sprite* create(const std::string& file);
    static Scale9Sprite* create(const std::string& file, const Rect& capInsets);
    ~Scale9Sprite() override;
    bool init() override;
    bool initWithFile(const std::string& file, const Rect& capInsets);

    void setContentSize(const Size& size) override;
    /// The picture (null for an empty background).
    Sprite* getSprite() const { return _sprite; }
    const Rect& getCapInsets() const { return _capInsets; }
    void setCapInsets(const Rect& insets) { _capInsets = insets; }

protected:
    Scale9Sprite() = default;
    void fitSprite();

    Sprite* _sprite = nullptr;
    Rect _capInsets;
};

}  // namespace ui
}  // namespace engine
