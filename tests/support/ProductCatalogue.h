#pragma once

#include <string>

namespace testsupport {

/// Caches `productsJson` (the back end's product list: {"products": [...]}) in `writableDir`
/// as "ProductList.plist", the way the client caches it, and starts the store with the
/// catalogue the game builds from it; the default coin is owned, as after the game's start.
/// False when the text is no product list or the store cannot start.
bool startStoreWithProducts(const std::string& writableDir, const std::string& productsJson);

/// The text of the file `path` ("" when it cannot be read).
std::string readTextFile(const std::string& path);

}  // namespace testsupport
