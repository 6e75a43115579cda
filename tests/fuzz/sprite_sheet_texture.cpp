// Sprite sheets that name their own picture ("metadata" / "textureFileName" or
// "realTextureFileName"), as the game's sheets (the arrow, the coins, the clouds, the loader) are
// read: the sheet lies in a folder beside three pictures of different sizes, and any bytes are
// the sheet. The cache loads the picture the sheet names (or the one named like the sheet), then
// its frames; a second load of the same sheet is answered from the cache.
//
// Invariants: nothing crashes; a sheet is accepted only with a picture that loads; every frame
// it gives lies inside its own texture, with finite numbers and a positive size; loading it
// again changes no frame.
#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "engine/io/FileUtils.h"
#include "engine/io/Plist.h"
#include "engine/render/Image.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"

namespace {

struct Picture {
    const char* name;
    int width;
    int height;
};
// "sheet.png" is the picture a sheet without a name gets (named like the sheet).
const Picture kPictures[] = {{"sheet.png", 64, 48}, {"wide.png", 128, 16}, {"tall.png", 8, 96}};

// A plain PNG of the given size, written through the engine's own encoder.
void writePicture(const std::string& path, int width, int height) {
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 4, 0x80);
    engine::Image image;
    FUZZ_CHECK(image.initWithRawData(pixels.data(), pixels.size(), width, height));
    FUZZ_CHECK(image.saveToFile(path, false));
}

struct FrameFacts {
    float x, y, w, h, ox, oy;
    const engine::Texture2D* texture;
    bool operator==(const FrameFacts& o) const {
        return x == o.x && y == o.y && w == o.w && h == o.h && ox == o.ox && oy == o.oy && texture == o.texture;
    }
};

std::map<std::string, FrameFacts> framesOf(const std::vector<std::string>& names) {
    std::map<std::string, FrameFacts> facts;
    engine::SpriteFrameCache* cache = engine::SpriteFrameCache::getInstance();
    for (const std::string& name : names) {
        engine::SpriteFrame* frame = cache->getSpriteFrameByName(name);
        if (!frame) continue;
        const engine::Texture2D* texture = frame->getTexture();
        FUZZ_CHECK(texture != nullptr);
        // In points: the texture's own size (its pixels over the content scale).
        fuzz::checkFrameInside(*frame, texture->getContentSize());
        const engine::Rect& rect = frame->getRect();
        facts[name] = FrameFacts{rect.origin.x, rect.origin.y, rect.size.width, rect.size.height,
                                 frame->getOffset().x, frame->getOffset().y, texture};
    }
    return facts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUpEngineOnce();
    const std::string folder = fuzz::workDir() + "sheets/";
    static bool written = false;
    if (!written) {
        written = true;
        std::filesystem::create_directories(folder);
        for (const Picture& picture : kPictures) writePicture(folder + picture.name, picture.width, picture.height);
    }
    const std::string path = folder + "sheet.plist";
    fuzz::writeFile(path, data, size);
    engine::SpriteFrameCache* cache = engine::SpriteFrameCache::getInstance();
    cache->removeSpriteFrames();

    // The frame names the sheet lists, read on their own.
    std::vector<std::string> names;
    engine::Value root;
    std::string error;
    if (engine::Plist::parse(reinterpret_cast<const char*>(data), size, root, error) &&
        root.getType() == engine::Value::Type::MAP) {
        const engine::Value& frames = engine::valueForKey(root.asValueMap(), "frames");
        if (frames.getType() == engine::Value::Type::MAP) {
            for (const auto& entry : frames.asValueMap()) names.push_back(entry.first);
        }
    }

    if (cache->addSpriteFramesWithFile(path)) {
        const std::map<std::string, FrameFacts> first = framesOf(names);
        FUZZ_CHECK(cache->addSpriteFramesWithFile(path));
        FUZZ_CHECK(framesOf(names) == first);
    } else {
        for (const std::string& name : names) FUZZ_CHECK(cache->getSpriteFrameByName(name) == nullptr);
    }
    cache->removeSpriteFrames();
    engine::TextureCache::getInstance()->removeUnusedTextures();
    fuzz::drainAutorelease();
    return 0;
}
