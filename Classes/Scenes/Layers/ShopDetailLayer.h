#pragma once

#include "Helpers/PopupLayer.h"

namespace engine {
class Ref;
}  // namespace engine
namespace store {
class VirtualItem;
}  // namespace store

/// The popup the shop opens for one store item: its picture in a frame, its name, its price
/// in chips with the chips icon, its description and CLOSE. It only displays; it keeps no
/// reference to the item. CLOSE removes it together with the shop's blurred copy under it.
class ShopDetailLayer : public PopupLayer {
public:
    /// Names of the children a test or the shop looks up.
    static const char* const kClipName;
    static const char* const kPictureName;
    static const char* const kNameLabelName;
    static const char* const kPriceLabelName;
    static const char* const kChipsIconName;
    static const char* const kDescriptionLabelName;
    static const char* const kCloseButtonName;

    /// The popup for `item` (autoreleased); null when it cannot be set up or `item` is null.
    static ShopDetailLayer* create(store::VirtualItem* item);

    /// The price in chips of an item sold for chips; -1 for any other item (null included).
    static int chipsPriceOf(const store::VirtualItem* item);

    /// Builds the popup; false only when the popup base cannot be set up.
    bool init(store::VirtualItem* item);
    /// CLOSE: the click, then the popup leaves its parent with everything under it.
    void didClickClose(engine::Ref* sender);

protected:
    ShopDetailLayer() = default;
};
