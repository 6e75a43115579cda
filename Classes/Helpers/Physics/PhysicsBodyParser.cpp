/*
 * Keeps a parsed JSON document of named polygon lists and turns its entries into physics shapes.
 * parseJsonFile reads a file and hands the bytes to parse, which replaces the document; findBody
 * then serves both shape-building methods. The document and the stamp of its source file are
 * shared state, so a load has to succeed before a look-up can find anything. Both parse and
 * clearCache reset the stamp, and parseJsonFile sets it again after a successful parse.
 */
#include "Helpers/Physics/PhysicsBodyParser.h"

#include <sys/stat.h>

#include <vector>

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsShapePolygon.h"
#include "engine/scene/Node.h"

namespace {

/// Initial capacity of the parser's stack, in bytes.
constexpr size_t kParseStackCapacity = 1024;

/// Reads one point object {"x": number, "y": number}; false when it is anything else.
bool readPoint(const rapidjson::Value& point, double& x, double& y) {
    // RapidJSON asserts when FindMember is called on a non-object or GetDouble on a non-number, so
    // the types are tested first. x and y are written only when both are numbers.
    if (!point.IsObject()) return false;
    auto xIt = point.FindMember("x");
    auto yIt = point.FindMember("y");
    if (xIt == point.MemberEnd() || yIt == point.MemberEnd()) return false;
    if (!xIt->value.IsNumber() || !yIt->value.IsNumber()) return false;
    x = xIt->value.GetDouble();
    y = yIt->value.GetDouble();
    return true;
}

}  // namespace

PhysicsBodyParser* PhysicsBodyParser::getInstance() {
    static PhysicsBodyParser* instance = new PhysicsBodyParser();
    return instance;
}

PhysicsBodyParser::PhysicsBodyParser() : rapidjson::Document(nullptr, kParseStackCapacity) {}

bool PhysicsBodyParser::parse(unsigned char* data, long length) {
    // Dropped before anything can fail, so a document parsed from raw bytes is not mistaken for
    // the file read earlier.
    parsedFile = FileStamp();
    // Null data with length 0 passes this test, as an empty vector may give it, and then fails in
    // the parser as an empty document.
    if (length < 0 || (length > 0 && !data)) {
        SetNull();
        return false;
    }
    // A fresh document each time: parsing into this one again would keep every earlier
    // document's memory in its allocator. The swap hands the old one (and its memory) over to
    // `fresh`, which frees it.
    rapidjson::Document fresh(nullptr, kParseStackCapacity);
    // The iterative parser keeps nesting on its own heap stack, so deeply nested input cannot
    // exhaust the call stack. With the length given, the data needs no closing NUL.
    fresh.Parse<rapidjson::kParseIterativeFlag>(reinterpret_cast<const char*>(data), static_cast<size_t>(length));
    if (fresh.HasParseError()) {
        // The shape file is now unknown.
        SetNull();
        return false;
    }
    Swap(fresh);
    return true;
}

PhysicsBodyParser::FileStamp PhysicsBodyParser::stampOf(const std::string& fullPath) {
    FileStamp stamp;
    struct stat info;
    // The returned stamp has an empty path, which parseJsonFile never accepts as a match; a file
    // that stat cannot see is therefore read again on each call.
    if (fullPath.empty() || ::stat(fullPath.c_str(), &info) != 0) return stamp;
    stamp.path = fullPath;
    stamp.size = static_cast<long long>(info.st_size);
    // Seconds and nanoseconds become one count: 2 s and 5 ns give 2000000005.
    stamp.modified = static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec;
    return stamp;
}

bool PhysicsBodyParser::parseJsonFile(const std::string& path) {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const FileStamp stamp = stampOf(files->fullPathForFilename(path));
    // A valid file whose root is not an object is stamped too, but fails IsObject here and is read
    // again next time.
    if (!stamp.path.empty() && stamp == parsedFile && IsObject()) return true;
    std::vector<unsigned char> data = files->getDataFromFile(path);
    const bool parsed = parse(data.data(), static_cast<long>(data.size()));
    // Stamped before the read: a change made meanwhile makes the next call read again.
    if (parsed) parsedFile = stamp;
    return parsed;
}

void PhysicsBodyParser::clearCache() {
    SetNull();
    parsedFile = FileStamp();
}

// The result points into the document, so it must not be kept past the next parse or clearCache.
const rapidjson::Value* PhysicsBodyParser::findBody(const std::string& name) const {
    if (!IsObject()) return nullptr;
    auto bodies = FindMember("rigidBodies");
    if (bodies == MemberEnd() || !bodies->value.IsArray()) return nullptr;
    for (const rapidjson::Value& body : bodies->value.GetArray()) {
        // A malformed entry is passed over and the search goes on behind it.
        if (!body.IsObject()) continue;
        auto bodyName = body.FindMember("name");
        if (bodyName == body.MemberEnd() || !bodyName->value.IsString()) continue;
        if (name.compare(0, std::string::npos, bodyName->value.GetString(), bodyName->value.GetStringLength()) == 0) {
            return &body;
        }
    }
    return nullptr;
}

void PhysicsBodyParser::addShapesFromJsonToBody(engine::PhysicsBody& body, engine::Node* node,
                                                const std::string& name, float scaleX, float scaleY,
                                                const engine::PhysicsMaterial& material) {
    if (!node) {
        engine::log("PhysicsBodyParser: no node for the shapes of \"%s\"", name.c_str());
        return;
    }
    const rapidjson::Value* entry = findBody(name);
    if (!entry) {
        engine::log("PhysicsBodyParser: no body \"%s\" in the shape file; it gets no shapes", name.c_str());
        return;
    }
    // findBody returns only objects, so FindMember is allowed on the entry.
    auto polygons = entry->FindMember("polygons");
    if (polygons == entry->MemberEnd() || !polygons->value.IsArray()) {
        engine::log("PhysicsBodyParser: body \"%s\" has no polygon list; it gets no shapes", name.c_str());
        return;
    }

    // Vertices end up in the node's own points relative to its anchor; both coordinates are
    // fractions of the width.
    const engine::Size& size = node->getContentSize();
    const engine::Vec2& anchor = node->getAnchorPoint();
    // For a 200 by 100 node with anchor (0.5, 0.5) and both scales 0.5, unit is 100, offX is -50
    // and offY is -25. The file point (0.5, 0.25) then lands on (0, 0), the anchor.
    const double unit = static_cast<double>(size.width) * scaleX;
    const double offX = -static_cast<double>(anchor.x) * size.width * scaleX;
    const double offY = -static_cast<double>(anchor.y) * size.height * scaleY;

    int index = 0;
    for (const rapidjson::Value& polygon : polygons->value.GetArray()) {
        // Counted before any skip, so the logged number is the polygon's position in the file.
        const int polygonIndex = index++;
        if (!polygon.IsArray()) {
            engine::log("PhysicsBodyParser: polygon %d of \"%s\" is not a list of points; skipped", polygonIndex,
                        name.c_str());
            continue;
        }
        const rapidjson::SizeType count = polygon.Size();
        std::vector<engine::Vec2> vertices;
        vertices.reserve(count);
        bool valid = true;
        for (rapidjson::SizeType k = 0; k < count; ++k) {
            double x = 0.0, y = 0.0;
            // Reading from the back flips the outline's winding: three points are taken as 2, 1,
            // 0. An empty list never enters the loop, so the unsigned subtraction cannot wrap.
            if (!readPoint(polygon[count - 1 - k], x, y)) {
                valid = false;
                break;
            }
            vertices.emplace_back(static_cast<float>(offX + unit * x), static_cast<float>(offY + unit * y));
        }
        // One bad point drops the whole polygon, because leaving out a corner would change the
        // outline. The remaining polygons are still added.
        if (!valid) {
            engine::log("PhysicsBodyParser: polygon %d of \"%s\" has a point without numbers x and y; skipped",
                        polygonIndex, name.c_str());
            continue;
        }
        engine::PhysicsShapePolygon* shape = engine::PhysicsShapePolygon::create(
            vertices.data(), static_cast<int>(vertices.size()), material, engine::Vec2::ZERO);
        if (!shape) {
            engine::log("PhysicsBodyParser: polygon %d of \"%s\" is not a convex outline of 3 or more points; skipped",
                        polygonIndex, name.c_str());
            continue;
        }
        body.addShape(shape, true);
    }
}

engine::PhysicsBody* PhysicsBodyParser::bodyFormJson(engine::Node* node, const std::string& name, float scaleX,
                                                     float scaleY, const engine::PhysicsMaterial& material) {
    // Looked up before a body is created, so an unknown name gives null. A known name with a null
    // node or without a polygon list still returns a body, only one without shapes.
    if (!findBody(name)) {
        engine::log("PhysicsBodyParser: no body \"%s\" in the shape file", name.c_str());
        return nullptr;
    }
    engine::PhysicsBody* body = engine::PhysicsBody::create();
    if (!body) return nullptr;
    addShapesFromJsonToBody(*body, node, name, scaleX, scaleY, material);
    return body;
}
