/*
 * Fills a store catalogue and holds one reference to each currency and good in it. The constructor
 * and `addGood` retain what they store, and the destructor releases it; a null good is dropped.
 */
#include "ChipsCatalogue.h"

#include "store/VirtualCurrency.h"
#include "store/VirtualGood.h"

namespace testsupport {

ChipsCatalogue::ChipsCatalogue() {
    currencies.push_back(store::VirtualCurrency::create("Chips", "", "currency_chips"));
    for (auto* item : currencies) item->retain();
}

ChipsCatalogue::~ChipsCatalogue() {
    for (auto* item : currencies) item->release();
    for (auto* item : goods) item->release();
}

void ChipsCatalogue::addGood(store::VirtualGood* good) {
    if (!good) return;
    good->retain();
    goods.push_back(good);
}

}  // namespace testsupport
