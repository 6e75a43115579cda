/*
 * Starts the store from a JSON product list and reads text files back. The list must be in the
 * writable folder before `PennivoAssets::create()` runs, as the catalogue is built from that
 * cached copy. A failed step returns false and skips the later ones.
 */
#include "ProductCatalogue.h"

#include <fstream>
#include <sstream>

#include "Constants.h"
#include "PennivoAssets.h"
#include "STValueMapFromJSON.h"
#include "engine/io/FileUtils.h"
#include "store/StoreInventory.h"
#include "store/StoreService.h"

namespace testsupport {

bool startStoreWithProducts(const std::string& writableDir, const std::string& productsJson) {
    const engine::ValueMap list = STValueMapFromJSON::getValueMapFromJsonString(productsJson);
    if (list.empty()) return false;
    if (!engine::FileUtils::getInstance()->writeValueMapToFile(list, writableDir + "ProductList.plist")) return false;
    if (!store::StoreService::getInstance()->startStoreService(PennivoAssets::create())) return false;
    return store::StoreInventory::getInstance()->resetBalance(kIAPCoinDefault, 1);
}

std::string readTextFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace testsupport
