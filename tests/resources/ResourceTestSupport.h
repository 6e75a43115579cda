#pragma once

// Helpers shared by the resource tests: the resolution sets, the list of
// every resource path the game reads, PNG sizes, sprite-sheet lists, SHA-1
// and polygon checks.

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include <rapidjson/document.h>

namespace restest {

struct ResolutionSet {
    const char* folder;
    double contentScale;  // pixels per point
    double trackScale;    // extra scale the game gives track pictures in this set
};

// Test names print the folder only.
inline void PrintTo(const ResolutionSet& set, std::ostream* os) { *os << set.folder; }

// The two sets the game chooses between at start-up.
const std::vector<ResolutionSet>& resolutionSets();

// The resource root passed in by the build.
std::filesystem::path resourceRoot();

// Coin skins offered by the store, by folder name ("pence" for "coin_pence").
const std::vector<std::string>& coinSkins();

// Parses JSON text; false (and a message in `error`) on a parse error.
bool parseJson(const std::string& text, rapidjson::Document& doc, std::string* error = nullptr);

// Every resource path the game reads, for the shipped level file and country list.
std::vector<std::string> gamePaths(const rapidjson::Document& levels, const rapidjson::Document& flags);

// Width and height of a PNG file in pixels; false when the file is not a PNG.
bool pngSize(const std::filesystem::path& file, int& width, int& height);

struct SheetFrame {
    std::string name;
    int x = 0, y = 0, w = 0, h = 0;  // rectangle in the texture, pixels
    int sourceW = 0, sourceH = 0;
    bool rotated = false;
    std::string offset;
    std::string sourceColorRect;
};

struct Sheet {
    bool ok = false;
    std::string error;
    int format = 0;
    std::string textureFileName;
    std::string realTextureFileName;
    std::vector<SheetFrame> frames;
};

// Reads a sprite-sheet property list (frames and metadata).
Sheet parseSheet(const std::string& xml);

// Lower-case hex SHA-1 of the bytes (FIPS 180-1).
std::string sha1Hex(const std::string& bytes);

using Point = std::pair<double, double>;
using Polygon = std::vector<Point>;

// Strictly convex (collinear runs allowed) with at least three points, either winding.
bool isConvex(const Polygon& poly);

// Point strictly inside a polygon (even-odd rule).
bool insidePolygon(const Point& p, const Polygon& poly);

}  // namespace restest
