// Text on the GL backend: a label's glyphs land inside its content size and take its colour.

#include <gtest/gtest.h>

#include <ostream>

#include "GLTestSupport.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"

namespace {

using namespace engine;
using gltest::Frame;

// Draws TrueType labels off-screen through the GL backend and checks where the glyph pixels fall
// and what colour they have. Each test starts the engine, centres a label in the scene, renders
// one frame and scans all of it, since single glyph pixels are too fine to probe by position. The
// font is read from this absolute path, and the label is checked for null before use.
const char* const kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class LabelPixelsTest : public gltest::GLFixture {};

struct LabelCase {
    const char* name;
    Size frame;
    float contentScale;
};

void PrintTo(const LabelCase& c, std::ostream* os) { *os << c.name; }

class LabelPlacementTest : public gltest::GLFixture, public ::testing::WithParamInterface<LabelCase> {};

TEST_P(LabelPlacementTest, GlyphsAreDrawnInsideTheContentSize) {
    const LabelCase& c = GetParam();
    START_GL_ENGINE(c.frame, Size(384.f, 512.f), c.contentScale);
    Scene* scene = Scene::create();
    Label* label = Label::createWithTTF("Pennivo 42", kFont, 32.f);
    ASSERT_NE(label, nullptr);
    label->setPosition(Vec2(192.f, 256.f));
    scene->addChild(label);
    Frame frame = renderScene(scene);

    // The label is a direct child of the scene, so its box in points times the content scale is
    // its place in frame pixels.
    const Rect box = label->getBoundingBox();
    const float s = c.contentScale;
    const Rect inPixels(box.origin.x * s, box.origin.y * s, box.size.width * s, box.size.height * s);
    size_t lit = 0;
    size_t outside = 0;
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) {
            // Skips the background and the faintest edge pixels. The text is untinted here, so the
            // red channel alone tells lit from dark.
            if (frame.at(x, y).r < 64) continue;
            ++lit;
            const float px = x + 0.5f;
            // Rows run from the top but the box has y up. Taking pixel centres, row 0 of a
            // 960-pixel frame is at 959.5.
            const float py = frame.height - y - 0.5f;
            // One pixel of slack on each side allows for box edges that fall between pixels.
            const bool inside = px >= inPixels.getMinX() - 1.f && px <= inPixels.getMaxX() + 1.f &&
                                py >= inPixels.getMinY() - 1.f && py <= inPixels.getMaxY() + 1.f;
            outside += !inside;
        }
    EXPECT_EQ(outside, 0u);
    // Ten glyphs of 32 points leave a good share of the box lit, but far from all of it.
    const double share = static_cast<double>(lit) / (inPixels.size.width * inPixels.size.height);
    EXPECT_GT(share, 0.08) << lit << " lit pixels";
    EXPECT_LT(share, 0.6) << lit << " lit pixels";
    // The text spans most of the box's width.
    const Rect drawn = gltest::boundsOf(frame, [](const Color4B& p) { return p.r >= 64; });
    EXPECT_GT(drawn.size.width, inPixels.size.width * 0.85f);
}

INSTANTIATE_TEST_SUITE_P(ContentScales, LabelPlacementTest,
                         ::testing::Values(LabelCase{"small_set_1_875", Size(720.f, 960.f), 1.875f},
                                           LabelCase{"large_set_4_0", Size(1536.f, 2048.f), 4.0f}),
                         [](const ::testing::TestParamInfo<LabelCase>& info) { return info.param.name; });

TEST_F(LabelPixelsTest, NodeColourAndOpacityTintTheGlyphs) {
    START_GL_ENGINE(Size(384.f, 512.f), Size(384.f, 512.f), 1.f);
    Scene* scene = Scene::create();
    // Wide letters at a large size have strokes thick enough to hold fully covered pixels, which
    // the peak measured below needs.
    Label* label = Label::createWithTTF("MMMM", kFont, 60.f);
    ASSERT_NE(label, nullptr);
    label->setPosition(Vec2(192.f, 256.f));
    label->setColor(Color3B(255, 0, 0));
    label->setOpacity(128);
    scene->addChild(label);
    Frame frame = renderScene(scene);
    int brightestRed = 0;
    int brightestOther = 0;
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) {
            const Color4B p = frame.at(x, y);
            // Glyph edges are only partly covered and come out darker, so the maximum is what
            // shows the full tint.
            brightestRed = std::max<int>(brightestRed, p.r);
            brightestOther = std::max<int>(brightestOther, std::max(p.g, p.b));
        }
    // Full red at opacity 128 over black is 255 × 128 / 255 = 128. Green and blue are multiplied
    // by 0, so they must be exactly 0.
    EXPECT_NEAR(brightestRed, 128, gltest::kColorTolerance);
    EXPECT_EQ(brightestOther, 0);
}

}  // namespace
