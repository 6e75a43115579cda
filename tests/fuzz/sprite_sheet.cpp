// Sprite-sheet plists over a 64 × 48 picture: every frame the cache accepts has finite numbers
// and lies inside its texture.
#include <vector>

#include "FuzzSupport.h"
#include "engine/io/Plist.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"

// Writes the input to a plist file, lets the frame cache load it over one shared texture, then
// parses the same bytes a second time to learn which frame names to look up. The cache is emptied
// before and after, so a frame left by an earlier input can't answer a lookup of this one.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUpEngineOnce();
    // Made on the first input and kept for the ones after it; the pixels take 64 * 48 * 4 = 12288
    // bytes, four to a pixel as RGBA8888 needs.
    static engine::Texture2D* texture = [] {
        auto* made = new engine::Texture2D();
        std::vector<unsigned char> pixels(64 * 48 * 4, 0xff);
        made->initWithData(pixels.data(), pixels.size(), engine::Texture2D::PixelFormat::RGBA8888, 64, 48,
                           engine::Size(64.f, 48.f));
        return made;
    }();
    const std::string path = fuzz::workDir() + "sheet.plist";
    fuzz::writeFile(path, data, size);
    engine::SpriteFrameCache* cache = engine::SpriteFrameCache::getInstance();
    cache->removeSpriteFrames();
    if (cache->addSpriteFramesWithFile(path, texture)) {
        engine::Value root;
        std::string error;
        if (engine::Plist::parse(reinterpret_cast<const char*>(data), size, root, error) &&
            root.getType() == engine::Value::Type::MAP) {
            const auto& map = root.asValueMap();
            auto frames = map.find("frames");
            if (frames != map.end() && frames->second.getType() == engine::Value::Type::MAP) {
                for (const auto& entry : frames->second.asValueMap()) {
                    engine::SpriteFrame* frame = cache->getSpriteFrameByName(entry.first);
                    // A name in the plist without a frame in the cache is skipped, not counted as
                    // a failure.
                    if (!frame) continue;
                    fuzz::checkFrameInside(*frame, engine::Size(64.f, 48.f));
                }
            }
        }
    }
    cache->removeSpriteFrames();
    fuzz::drainAutorelease();
    return 0;
}
