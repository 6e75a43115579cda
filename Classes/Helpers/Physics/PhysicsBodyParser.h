#pragma once

#include <string>

#include <rapidjson/document.h>

#include "engine/physics/PhysicsMaterial.h"

namespace engine {
class Node;
class PhysicsBody;
}  // namespace engine

/// The process-wide reader of the shape file "physics/Physics.json": itself the parsed JSON
/// document, it adds the polygons of a named body to a physics body, scaled to a node's size.
///
/// File form: {"rigidBodies": [{"name": text, "polygons": [[{"x", "y"}, ...], ...]}, ...]};
/// x and y are fractions of the node's width (both of them), from its lower-left corner.
/// Main thread only; created on first use and never destroyed.
class PhysicsBodyParser : public rapidjson::Document {
public:
    static PhysicsBodyParser* getInstance();

    /// Parses exactly `length` bytes of `data`, replacing the document; true when there was no
    /// parse error. After a failure the document holds no bodies.
    bool parse(unsigned char* data, long length);
    /// Reads the whole file through the engine's file utilities and parses it; false when the
    /// file is missing, unreadable or not valid JSON. Every level asks for the same file: when
    /// the document already holds that file, unchanged since (same size and modification
    /// time), it is kept as it is and the file is not read again.
    bool parseJsonFile(const std::string& path);
    /// Empties the document; later look-ups add nothing.
    void clearCache();

    /// Adds one polygon shape of `material` to `body` per polygon of the first body called `name`
    /// (exact comparison), in the node's own points relative to its anchor, scaled by `scaleX`
    /// and `scaleY` (the zoom times any picture scale). The file's vertex order is reversed.
    /// A missing name, and a polygon that is not a convex outline of 3 or more points, add no
    /// shape and write a log line.
    void addShapesFromJsonToBody(engine::PhysicsBody& body, engine::Node* node, const std::string& name,
                                 float scaleX, float scaleY, const engine::PhysicsMaterial& material);
    /// A new plain engine body (autoreleased) filled as `addShapesFromJsonToBody` fills one;
    /// null when no body has the name.
    engine::PhysicsBody* bodyFormJson(engine::Node* node, const std::string& name, float scaleX, float scaleY,
                                      const engine::PhysicsMaterial& material);

    PhysicsBodyParser(const PhysicsBodyParser&) = delete;
    PhysicsBodyParser& operator=(const PhysicsBodyParser&) = delete;

private:
    PhysicsBodyParser();

    /// The body object called `name`, or null.
    const rapidjson::Value* findBody(const std::string& name) const;

    /// The file the document was last read from, as the file system described it then; an
    /// empty path when the document came from elsewhere (or from no file).
    struct FileStamp {
        std::string path;
        long long size = -1;
        long long modified = 0;
        bool operator==(const FileStamp& other) const {
            return path == other.path && size == other.size && modified == other.modified;
        }
    };
    static FileStamp stampOf(const std::string& fullPath);
    FileStamp parsedFile;
};
