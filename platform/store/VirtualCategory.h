#pragma once

#include <string>
#include <vector>

#include "engine/base/Ref.h"

namespace store {

/// A named, ordered list of item ids (a shop tab).
class VirtualCategory : public engine::Ref {
public:
    /// Autoreleased; the ids keep the given order.
    static VirtualCategory* create(const std::string& name, const std::vector<std::string>& goodItemIds);

    const std::string& getName() const { return _name; }
    const std::vector<std::string>& getGoodItemIds() const { return _goodItemIds; }
    bool contains(const std::string& itemId) const;

private:
    VirtualCategory() = default;

    std::string _name;
    std::vector<std::string> _goodItemIds;
};

}  // namespace store
