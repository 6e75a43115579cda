#pragma once

#include <functional>
#include <string>

#include "engine/scene/Node.h"

namespace engine {

/// Called with the activated item as its argument.
using ccMenuCallback = std::function<void(Ref* sender)>;

/// Something a Menu activates: a node with a callback, an enabled flag and a pressed look.
/// Anchor (0.5, 0.5). The item is retained while its callback runs, so the callback may
/// remove it.
class MenuItem : public Node {
public:
    static MenuItem* create();
    static MenuItem* create(const ccMenuCallback& callback);
    bool initWithCallback(const ccMenuCallback& callback);

    /// The item's box in its parent's space.
    virtual Rect rect() const;
    /// Calls the callback with this item when enabled.
    virtual void activate();
    /// The item is pressed (shows the selected look).
    virtual void selected();
    /// The press ended or left the item.
    virtual void unselected();
    virtual void setEnabled(bool enabled);
    virtual bool isEnabled() const { return _enabled; }
    virtual bool isSelected() const { return _selected; }
    void setCallback(const ccMenuCallback& callback) { _callback = callback; }
    const ccMenuCallback& getCallback() const { return _callback; }

    std::string getDescription() const override;

protected:
    MenuItem() = default;

    ccMenuCallback _callback;
    bool _enabled = true;
    bool _selected = false;
};

}  // namespace engine
