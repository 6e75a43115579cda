/*
 * Creates currencies, handing out an object only when its shared item fields were accepted; a
 * refused one is deleted before it reaches the autorelease pool.
 */
#include "store/VirtualCurrency.h"

namespace store {

VirtualCurrency* VirtualCurrency::create(const std::string& name, const std::string& description,
                                         const std::string& itemId) {
    auto* currency = new VirtualCurrency();
    if (!currency->initItem(name, description, itemId)) {
        delete currency;
        return nullptr;
    }
    currency->autorelease();
    return currency;
}

}  // namespace store
