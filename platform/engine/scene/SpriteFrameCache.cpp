/*
 * Loads sprite sheets into a name-to-frame map and hands the frames out by name or alias. The
 * loading overloads resolve the plist's full path, stop early if its frames are all present, then
 * parse it and pass it with a texture to addFrames. That step validates each entry in pixels,
 * converts it to points and records its name under the sheet's full path. The recorded names serve
 * both the loaded check and the removal of a sheet, while a removal counter tells when an earlier
 * loaded check has gone stale.
 */
#include "engine/scene/SpriteFrameCache.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "engine/base/Geometry.h"
#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/SpriteFrame.h"

namespace engine {

namespace {

// Keeps the trailing slash so a file name can be appended directly: "ui/hud.plist" gives "ui/".
std::string folderOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

std::string defaultTextureName(const std::string& plist) {
    size_t dot = plist.find_last_of('.');
    size_t slash = plist.find_last_of('/');
    // A dot before the last slash belongs to a folder, not an extension: "v1.2/hud" becomes
    // "v1.2/hud.png", while "ui/hud.plist" becomes "ui/hud.png".
    std::string stem = (dot == std::string::npos || (slash != std::string::npos && dot < slash)) ? plist
                                                                                                 : plist.substr(0, dot);
    return stem + ".png";
}

bool parseSize(const std::string& text, Size& out) {
    Vec2 v;
    // Sizes share the point syntax; out is written only when the text parses.
    if (!parseVec2(text, v)) return false;
    out = Size(v.x, v.y);
    return true;
}

// One frame of a sheet in texture pixels, before conversion to points.
struct PixelFrame {
    // Width and height are those of the upright picture, even when it is stored rotated.
    Rect rect;
    bool rotated = false;
    Vec2 offset;
    Size sourceSize;
    std::vector<std::string> aliases;
};

// Only the rect is mandatory: a frame without a readable one is refused, while a missing offset,
// flag or source size does not reject it. Nothing is range-checked here; addFrames does that.
bool readFrame(const Value& value, int format, PixelFrame& out) {
    if (value.getType() == Value::Type::STRING) {
        // The plain text form carries no trimming data, so the source size is the rect's own.
        if (!parseRect(value.asString(), out.rect)) return false;
        out.sourceSize = out.rect.size;
        return true;
    }
    if (value.getType() != Value::Type::MAP) return false;
    const ValueMap& m = value.asValueMap();
    if (format == 0) {
        // Checked by presence, because a zero x or y is a valid value and could not be told from a
        // missing key after conversion.
        for (const char* key : {"x", "y", "width", "height"})
            if (valueForKey(m, key).isNull()) return false;
        out.rect = Rect(valueForKey(m, "x").asFloat(), valueForKey(m, "y").asFloat(),
                        valueForKey(m, "width").asFloat(), valueForKey(m, "height").asFloat());
        out.offset = Vec2(valueForKey(m, "offsetX").asFloat(), valueForKey(m, "offsetY").asFloat());
        out.sourceSize = Size(valueForKey(m, "originalWidth").asFloat(), valueForKey(m, "originalHeight").asFloat());
    } else if (format == 3) {
        if (!parseRect(valueForKey(m, "textureRect").asString(), out.rect)) return false;
        parseVec2(valueForKey(m, "spriteOffset").asString(), out.offset);
        out.rotated = valueForKey(m, "textureRotated").asBool();
        parseSize(valueForKey(m, "spriteSourceSize").asString(), out.sourceSize);
        for (const Value& alias : valueForKey(m, "aliases").asValueVector()) out.aliases.push_back(alias.asString());
    } else {
        if (!parseRect(valueForKey(m, "frame").asString(), out.rect)) return false;
        parseVec2(valueForKey(m, "offset").asString(), out.offset);
        out.rotated = valueForKey(m, "rotated").asBool();
        parseSize(valueForKey(m, "sourceSize").asString(), out.sourceSize);
    }
    // A missing source size means an untrimmed picture. A NaN is not <= 0, so it passes through
    // here and is caught by the finite check in addFrames.
    if (out.sourceSize.width <= 0.f || out.sourceSize.height <= 0.f) out.sourceSize = out.rect.size;
    return true;
}

}  // namespace

SpriteFrameCache* SpriteFrameCache::getInstance() {
    static SpriteFrameCache* cache = new SpriteFrameCache();
    return cache;
}

// Sheets are keyed by full path, so different spellings that resolve to one file share an entry.
// If the path cannot be resolved, the name itself is used for the lookup.
std::string SpriteFrameCache::keyFor(const std::string& plist) const {
    std::string full = FileUtils::getInstance()->fullPathForFilename(plist);
    return full.empty() ? plist : full;
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
    std::string fullPlist = FileUtils::getInstance()->fullPathForFilename(plist);
    if (fullPlist.empty()) {
        log("SpriteFrameCache: no sheet \"%s\"", plist.c_str());
        return false;
    }
    // Checked before the plist is read, so a repeated request costs no parsing.
    if (isFullyLoaded(fullPlist)) return true;
    ValueMap dict = FileUtils::getInstance()->getValueMapFromFile(fullPlist);
    if (dict.empty()) {
        log("SpriteFrameCache: sheet \"%s\" is empty or corrupt", plist.c_str());
        return false;
    }
    const ValueMap& metadata = valueForKey(dict, "metadata").asValueMap();
    // The real name takes precedence; the other key is read only when it is empty.
    std::string textureName = valueForKey(metadata, "realTextureFileName").asString();
    if (textureName.empty()) textureName = valueForKey(metadata, "textureFileName").asString();
    std::string texturePath;
    if (textureName.empty()) {
        texturePath = defaultTextureName(fullPlist);
    } else if (textureName[0] == '/') {
        texturePath = textureName;
    } else {
        // For "/res/ui/hud.plist" and the name "hud.png" this gives "/res/ui/hud.png".
        texturePath = folderOf(fullPlist) + textureName;
    }
    Texture2D* texture = TextureCache::getInstance()->addImage(texturePath);
    if (!texture) {
        log("SpriteFrameCache: sheet \"%s\": cannot load its picture \"%s\"", plist.c_str(), texturePath.c_str());
        return false;
    }
    return addFrames(fullPlist, dict, texture);
}

// The given picture replaces the one named in the metadata, which is not consulted on this path.
bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile) {
    Texture2D* texture = TextureCache::getInstance()->addImage(textureFile);
    if (!texture) {
        log("SpriteFrameCache: sheet \"%s\": cannot load its picture \"%s\"", plist.c_str(), textureFile.c_str());
        return false;
    }
    return addSpriteFramesWithFile(plist, texture);
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, Texture2D* texture) {
    if (!texture) return false;
    std::string fullPlist = FileUtils::getInstance()->fullPathForFilename(plist);
    if (fullPlist.empty()) {
        log("SpriteFrameCache: no sheet \"%s\"", plist.c_str());
        return false;
    }
    // When the sheet is already complete, the frames keep the texture they were loaded with and
    // the one passed in is not used.
    if (isFullyLoaded(fullPlist)) return true;
    ValueMap dict = FileUtils::getInstance()->getValueMapFromFile(fullPlist);
    if (dict.empty()) {
        log("SpriteFrameCache: sheet \"%s\" is empty or corrupt", plist.c_str());
        return false;
    }
    return addFrames(fullPlist, dict, texture);
}

// Callers come here only after isFullyLoaded said no, so this is either a first load or a reload
// after some frame was removed. A bad entry is logged and skipped without failing the sheet. The
// early returns come before any member is changed, so a rejected sheet is not registered.
bool SpriteFrameCache::addFrames(const std::string& fullPlist, const ValueMap& dict, Texture2D* texture) {
    const Value& framesValue = valueForKey(dict, "frames");
    if (framesValue.getType() != Value::Type::MAP) {
        log("SpriteFrameCache: sheet \"%s\" has no \"frames\" dict", fullPlist.c_str());
        return false;
    }
    const ValueMap& metadata = valueForKey(dict, "metadata").asValueMap();
    // A sheet that states no format is read as format 2.
    const int format = valueForKey(metadata, "format").isNull() ? 2 : valueForKey(metadata, "format").asInt();
    if (format < 0 || format > 3) {
        log("SpriteFrameCache: sheet \"%s\" has unknown format %d", fullPlist.c_str(), format);
        return false;
    }
    // Pixels to points: the texture's own ratio, so frames follow the content scale factor.
    const float toPointsX = texture->getContentSize().width / texture->getPixelsWide();
    const float toPointsY = texture->getContentSize().height / texture->getPixelsHigh();
    std::vector<std::string>& names = _framesByFile[fullPlist];
    // A reload lists the names afresh, otherwise they would appear twice. The reference stays
    // valid through the loop, which adds nothing else to _framesByFile.
    names.clear();
    _completeAtRemovals.erase(fullPlist);
    for (const auto& entry : framesValue.asValueMap()) {
        PixelFrame pf;
        if (!readFrame(entry.second, format, pf)) {
            log("SpriteFrameCache: sheet \"%s\": frame \"%s\" is malformed, skipped", fullPlist.c_str(),
                entry.first.c_str());
            continue;
        }
        // A NaN passes every "outside" comparison below, so numbers must be finite first.
        const float numbers[] = {pf.rect.origin.x,  pf.rect.origin.y, pf.rect.size.width,     pf.rect.size.height,
                                 pf.offset.x,       pf.offset.y,      pf.sourceSize.width,    pf.sourceSize.height};
        if (!std::all_of(std::begin(numbers), std::end(numbers), [](float v) { return std::isfinite(v); }) ||
            pf.sourceSize.width < 0.f || pf.sourceSize.height < 0.f) {
            log("SpriteFrameCache: sheet \"%s\": frame \"%s\" holds a number that is not finite, skipped",
                fullPlist.c_str(), entry.first.c_str());
            continue;
        }
        // A rotated frame occupies its height across and its width down. A 30 by 50 rect at x = 10
        // therefore reaches x = 60 in the texture, not 40.
        float storedW = pf.rotated ? pf.rect.size.height : pf.rect.size.width;
        float storedH = pf.rotated ? pf.rect.size.width : pf.rect.size.height;
        // Half a pixel of slack admits rects whose fractional edge falls just past the border: on
        // a 256 pixel texture an edge at 256.5 passes and 257 does not.
        if (pf.rect.origin.x < 0.f || pf.rect.origin.y < 0.f || pf.rect.size.width <= 0.f ||
            pf.rect.size.height <= 0.f || pf.rect.origin.x + storedW > texture->getPixelsWide() + 0.5f ||
            pf.rect.origin.y + storedH > texture->getPixelsHigh() + 0.5f) {
            log("SpriteFrameCache: sheet \"%s\": frame \"%s\" lies outside its picture, skipped", fullPlist.c_str(),
                entry.first.c_str());
            continue;
        }
        Rect rect(pf.rect.origin.x * toPointsX, pf.rect.origin.y * toPointsY, pf.rect.size.width * toPointsX,
                  pf.rect.size.height * toPointsY);
        Vec2 offset(pf.offset.x * toPointsX, pf.offset.y * toPointsY);
        Size original(pf.sourceSize.width * toPointsX, pf.sourceSize.height * toPointsY);
        SpriteFrame* frame = SpriteFrame::createWithTexture(texture, rect, pf.rotated, offset, original);
        if (!frame) continue;
        addSpriteFrame(frame, entry.first);
        // Only accepted frames are listed. A skipped entry therefore does not make isFullyLoaded
        // report the sheet as incomplete on each request.
        names.push_back(entry.first);
        for (const std::string& alias : pf.aliases) _aliases[alias] = entry.first;
    }
    return true;
}

// An unregistered sheet is not loaded; a registered one with an empty name list is.
bool SpriteFrameCache::isFullyLoaded(const std::string& fullPlist) const {
    auto file = _framesByFile.find(fullPlist);
    if (file == _framesByFile.end()) return false;
    // Sheets are asked for again and again (every coin asks for its two); their frames are
    // looked up again only when some frame has gone since they were last found complete.
    auto complete = _completeAtRemovals.find(fullPlist);
    // If the sheet was last found complete at 4 removals and the counter is still 4, nothing can
    // have left since. At 5 the names are looked up again, and the stamp is renewed if all are
    // there.
    if (complete != _completeAtRemovals.end() && complete->second == _removals) return true;
    for (const std::string& name : file->second)
        if (!_frames.count(name)) return false;
    _completeAtRemovals[fullPlist] = _removals;
    return true;
}

bool SpriteFrameCache::isSpriteFramesWithFileLoaded(const std::string& plist) const {
    return isFullyLoaded(keyFor(plist));
}

// Replacing a frame leaves _removals alone, since the name stays in the map and no sheet loses an
// entry.
void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (!frame) return;
    // Retaining first keeps the frame alive when the same one is added again under its name: the
    // release below then only undoes this retain.
    frame->retain();
    auto it = _frames.find(name);
    if (it != _frames.end()) {
        it->second->release();
        it->second = frame;
    } else {
        _frames[name] = frame;
    }
}

// A real frame name wins over an alias of the same spelling. The returned pointer carries no extra
// retain, so a caller that keeps it beyond the frame's removal must retain it.
SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    auto it = _frames.find(name);
    if (it == _frames.end()) {
        auto alias = _aliases.find(name);
        if (alias != _aliases.end()) it = _frames.find(alias->second);
    }
    if (it == _frames.end()) {
        log("SpriteFrameCache: no frame \"%s\"", name.c_str());
        return nullptr;
    }
    return it->second;
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist) {
    auto file = _framesByFile.find(keyFor(plist));
    if (file == _framesByFile.end()) return;
    // Names already removed one by one are passed over. The call does not touch _framesByFile, so
    // this iteration stays valid.
    for (const std::string& name : file->second) removeSpriteFrameByName(name);
    // This must precede the next erase, which destroys the key that file->first refers to.
    _completeAtRemovals.erase(file->first);
    _framesByFile.erase(file);
}

// The name is still read after the map entry is erased, so it must not be a reference to that
// entry's own key.
void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
    auto it = _frames.find(name);
    if (it == _frames.end()) return;
    it->second->release();
    _frames.erase(it);
    ++_removals;
    for (auto a = _aliases.begin(); a != _aliases.end();) {
        // Erasing yields the following iterator, so the loop steps forward by itself only when the
        // alias stays.
        a = a->second == name ? _aliases.erase(a) : std::next(a);
    }
}

void SpriteFrameCache::removeUnusedSpriteFrames() {
    std::vector<std::string> unused;
    for (const auto& entry : _frames)
        if (entry.second->getReferenceCount() == 1) unused.push_back(entry.first);
    for (const std::string& name : unused) removeSpriteFrameByName(name);
}

void SpriteFrameCache::removeSpriteFrames() {
    // The map holds released pointers until the clear below, so nothing may look up a frame in
    // between.
    for (auto& entry : _frames) entry.second->release();
    _frames.clear();
    ++_removals;
    _aliases.clear();
    _framesByFile.clear();
    _completeAtRemovals.clear();
}

}  // namespace engine
