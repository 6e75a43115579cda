// Every sprite sheet parses, names exactly the frames the game asks for, and
// its frames lie inside a texture that sits beside the list.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>

#include "ResourceLocator.h"
#include "ResourceTestSupport.h"

using namespace restest;

namespace {

// Names, count and shape that one sheet must have. Since `first` and `last` are both inclusive, 5
// to 27 means 23 frames.
struct SheetCase {
    std::string plist;
    std::string format;  // printf format of the frame names
    int first, last;     // frame numbers, inclusive
    bool square;         // frames must be square (the coin's frame is its body's reference)
};

// The three fixed sheets come first, then one coin sheet for each skin that `coinSkins()` names,
// so a new skin is checked without a change here. A coin sheet must hold 72 frames, 0 to 71, and
// is the only kind checked for being square.
std::vector<SheetCase> sheetCases() {
    std::vector<SheetCase> cases = {
        {"images/ui/arrow/arrow.plist", "img_arrow_000%02d", 0, 39, false},
        {"images/cloud/cloud.plist", "cloud_000%02d", 5, 27, false},
        {"images/ui/loader/loader.plist", "loader_000%02d", 12, 40, false},
    };
    for (const std::string& skin : coinSkins())
        cases.push_back({"images/coins/" + skin + "/coin.plist", "coin_3d_000%02d", 0, 71, true});
    return cases;
}

// `format` must take exactly one int: "cloud_000%02d" with 5 gives "cloud_00005". The buffer holds
// 63 characters and the terminator; snprintf cuts a longer name short.
std::string frameName(const std::string& format, int n) {
    char buf[64];
    std::snprintf(buf, sizeof buf, format.c_str(), n);
    return buf;
}

}  // namespace

TEST(SpriteSheets, EverySheetNamesTheFramesTheGameUses) {
    for (const ResolutionSet& set : resolutionSets()) {
        ResourceLocator locator(resourceRoot(), set.folder);
        for (const SheetCase& c : sheetCases()) {
            // The assertions below name neither set nor sheet, so this trace adds both to a
            // failure. A failed ASSERT leaves the whole test, and the sheets after it are then not
            // checked.
            SCOPED_TRACE(std::string(set.folder) + "/" + c.plist);
            const auto plistPath = locator.resolve(c.plist);
            ASSERT_FALSE(plistPath.empty());
            const Sheet sheet = parseSheet(locator.read(c.plist));
            ASSERT_TRUE(sheet.ok) << sheet.error;
            EXPECT_EQ(sheet.format, 2);
            ASSERT_FALSE(sheet.textureFileName.empty());
            EXPECT_EQ(sheet.realTextureFileName, sheet.textureFileName);

            // The texture is named relative to the list and must be a PNG there.
            int texW = 0, texH = 0;
            ASSERT_TRUE(pngSize(plistPath.parent_path() / sheet.textureFileName, texW, texH));

            // The values point into `sheet.frames`, so that vector must not change while the map
            // is in use.
            std::map<std::string, const SheetFrame*> byName;
            for (const SheetFrame& f : sheet.frames) {
                EXPECT_TRUE(byName.emplace(f.name, &f).second) << "duplicate frame " << f.name;
            }
            // The count and the name loop work together: with 23 frames expected and 23 different
            // names found, there is no room for an extra or repeated frame.
            EXPECT_EQ(sheet.frames.size(), static_cast<std::size_t>(c.last - c.first + 1));
            for (int n = c.first; n <= c.last; ++n) {
                EXPECT_TRUE(byName.count(frameName(c.format, n))) << "missing " << frameName(c.format, n);
            }

            const SheetFrame& first = sheet.frames.front();
            for (const SheetFrame& f : sheet.frames) {
                EXPECT_FALSE(f.rotated) << f.name;
                EXPECT_EQ(f.offset, "{0,0}") << f.name;
                EXPECT_GE(f.x, 0);
                EXPECT_GE(f.y, 0);
                // A frame may end exactly at the texture's edge: x 60 and width 4 fit a texture 64
                // wide, x 61 does not.
                EXPECT_LE(f.x + f.w, texW) << f.name;
                EXPECT_LE(f.y + f.h, texH) << f.name;
                // Untrimmed frames of one size: the animation never jumps.
                EXPECT_EQ(f.w, first.w) << f.name;
                EXPECT_EQ(f.h, first.h) << f.name;
                EXPECT_EQ(f.sourceW, f.w) << f.name;
                EXPECT_EQ(f.sourceH, f.h) << f.name;
                // The visible part must be the whole source picture: a frame of 4 by 6 needs
                // "{{0,0},{4,6}}".
                EXPECT_EQ(f.sourceColorRect, "{{0,0},{" + std::to_string(f.w) + "," + std::to_string(f.h) + "}}");
            }
            if (c.square) {
                EXPECT_EQ(first.w, first.h) << "coin frames must be square";
            }
        }
    }
}

TEST(SpriteSheets, FramesMeasureTheSameInPointsInBothSets) {
    const auto& sets = resolutionSets();
    ResourceLocator small(resourceRoot(), sets[0].folder), large(resourceRoot(), sets[1].folder);
    for (const SheetCase& c : sheetCases()) {
        const Sheet a = parseSheet(small.read(c.plist));
        const Sheet b = parseSheet(large.read(c.plist));
        ASSERT_TRUE(a.ok && b.ok) << c.plist;
        // A picture's side is a whole number of pixels, so rounding can move it by half a pixel,
        // which is 0.5 / scale points. Both sets may be off, so the two errors add up: scales of 1
        // and 2 would allow 0.5 + 0.25 = 0.75 points.
        const double tolerance = 0.5 / sets[0].contentScale + 0.5 / sets[1].contentScale;
        EXPECT_NEAR(a.frames.front().w / sets[0].contentScale, b.frames.front().w / sets[1].contentScale, tolerance)
            << c.plist;
        EXPECT_NEAR(a.frames.front().h / sets[0].contentScale, b.frames.front().h / sets[1].contentScale, tolerance)
            << c.plist;
    }
}

TEST(SpriteSheets, ParserRejectsBrokenLists) {
    // The checks above rely on the reader failing loudly on a damaged file.
    EXPECT_FALSE(parseSheet("<plist><dict><key>frames</key>").ok);
    // The markup is complete here, but the frame has only its rectangle and the list has no
    // metadata, so well-formed text alone must not be enough.
    EXPECT_FALSE(parseSheet("<plist><dict><key>frames</key><dict><key>a</key><dict>"
                            "<key>frame</key><string>{{0,0},{4,4}}</string></dict></dict></dict></plist>")
                     .ok);
    // A short list that must be accepted. It leaves out the offset, the colour rectangle and the
    // real texture name, so `ok` says nothing about those; the first test compares them itself.
    const Sheet good = parseSheet(
        "<plist><dict><key>frames</key><dict><key>a</key><dict><key>frame</key>"
        "<string>{{1,2},{3,4}}</string><key>sourceSize</key><string>{3,4}</string>"
        "<key>rotated</key><false/></dict></dict><key>metadata</key><dict><key>format</key>"
        "<integer>2</integer><key>textureFileName</key><string>t.png</string></dict></dict></plist>");
    ASSERT_TRUE(good.ok) << good.error;
    ASSERT_EQ(good.frames.size(), 1u);
    EXPECT_EQ(good.frames[0].x, 1);
    EXPECT_EQ(good.frames[0].h, 4);
    EXPECT_EQ(good.textureFileName, "t.png");
}
