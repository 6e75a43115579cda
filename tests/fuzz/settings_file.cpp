// The settings file: any bytes load or are refused; a refused file leaves every value at its
// default, and the base address never ends with "/" (request paths are appended to it).
#include "FuzzSupport.h"
#include "GameConfig.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUpEngineOnce();
    GameConfig* config = GameConfig::getInstance();
    config->resetToDefaults();
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (!config->loadFromString(text, "fuzz")) {
        FUZZ_CHECK(!config->isLoaded());
        FUZZ_CHECK(config->getApiBaseUrl().empty());
        FUZZ_CHECK(config->getStoreSecret().empty());
        FUZZ_CHECK(config->getPlaceholderEmailDomain() == GameConfig::kDefaultPlaceholderEmailDomain);
    }
    const std::string& base = config->getApiBaseUrl();
    FUZZ_CHECK(base.empty() || base.back() != '/');
    config->resetToDefaults();
    return 0;
}
