/*
 * Points the engine's process-wide singletons at known folders and empties their caches. These
 * settings outlive the test that makes them, so a later test sees them until it calls the
 * functions again.
 */
#include "EngineState.h"

#include "engine/io/FileUtils.h"
#include "engine/io/UserDefault.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/FontResolver.h"
#include "engine/scene/SpriteFrameCache.h"

namespace testsupport {

void useShippedResources() {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    files->setDefaultResourceRootPath(PENNIVO_RESOURCE_DIR);
    files->setSearchPaths({"PVResources"});
    files->setSearchResolutionsOrder({"resources-iphonehd"});
}

void useWritableDirectory(const std::string& path) {
    engine::FileUtils::getInstance()->setWritablePath(path);
    engine::UserDefault::resetForTests();
}

void clearEngineCaches() {
    engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
    engine::TextureCache::getInstance()->removeAllTextures();
    engine::FontResolver::getInstance()->reset();
}

}  // namespace testsupport
