#pragma once

#include <string>

namespace engine {
namespace ui {

class EditBox;

/// Hears an edit box's editing; every hook has an empty default body.
class EditBoxDelegate {
public:
    virtual ~EditBoxDelegate() = default;
    /// The keyboard opened on the box.
    virtual void editBoxEditingDidBegin(EditBox*) {}
    /// The keyboard closed.
    virtual void editBoxEditingDidEnd(EditBox*) {}
    /// The text changed by typing; `text` is the whole new text.
    virtual void editBoxTextChanged(EditBox*, const std::string&) {}
    /// The return key was pressed (after editing ended).
    virtual void editBoxReturn(EditBox*) {}
};

}  // namespace ui
}  // namespace engine
