#pragma once

#include <string>

#include "engine/scene/MenuItem.h"

namespace engine {

/// A menu item shown by a label (any node; `setString` works for labels). The label is a
/// child anchored at (0, 0); the content size follows it. Disabled, the label takes the
/// disabled colour (126, 126, 126) and gets its own colour back when enabled again.
class MenuItemLabel : public MenuItem {
public:
    /// Null when `label` is null.
    static MenuItemLabel* create(Node* label);
    static MenuItemLabel* create(Node* label, const ccMenuCallback& callback);
    bool initWithLabel(Node* label, const ccMenuCallback& callback);

    void setLabel(Node* label);
    Node* getLabel() const { return _label; }
    /// Sets the label's text (when it is a label) and refits the content size.
    void setString(const std::string& text);
    std::string getString() const;
    void setDisabledColor(const Color3B& color) { _disabledColor = color; }
    const Color3B& getDisabledColor() const { return _disabledColor; }

    void setEnabled(bool enabled) override;

protected:
    MenuItemLabel() = default;

    Node* _label = nullptr;
    Color3B _colorBackup = Color3B::WHITE;
    Color3B _disabledColor = Color3B(126, 126, 126);
};

}  // namespace engine
