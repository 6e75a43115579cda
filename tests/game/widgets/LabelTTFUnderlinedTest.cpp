/*
 * Checks a text label whose underline is a separate DrawNode, placed beside the label in the same
 * parent. The fixture provides that parent, and a test creates a label, adds it, runs a frame and
 * then inspects the line through getUnderline. Text colour, opacity and position reach the line on
 * the next frame, while visibility and removal take effect at once.
 */
#include <gtest/gtest.h>

#include "engine/io/FileUtils.h"
#include "engine/scene/DrawNode.h"

#include "Helpers/LabelTTFUnderlined.h"
#include "WidgetTestSupport.h"

using engine::Vec2;

namespace {

// Relative to the resource root that SetUp installs.
const char* const kFont = "fonts/LondrinaSolid-Regular.ttf";

class LabelTTFUnderlinedTest : public widgettest::WidgetTest {
protected:
    void SetUp() override {
        // The base set-up comes first because scene is used below.
        WidgetTest::SetUp();
        engine::FileUtils::getInstance()->setDefaultResourceRootPath(PENNIVO_RESOURCE_DIR);
        parent = engine::Node::create();
        // An offset parent separates the parent's coordinates from world ones: the line must be
        // placed in the former.
        parent->setPosition(Vec2(10.f, 20.f));
        scene->addChild(parent);
    }

    engine::Node* parent = nullptr;
};

TEST_F(LabelTTFUnderlinedTest, MissingFontGivesNull) {
    // Creation fails with null when the font cannot be loaded, so the other tests assert the
    // pointer before using it.
    EXPECT_EQ(LabelTTFUnderlined::create("I forgot my password.", "fonts/NoSuchFont.ttf", 16.f), nullptr);
    EXPECT_EQ(LabelTTFUnderlined::create("I forgot my password.", "", 16.f), nullptr);
}

TEST_F(LabelTTFUnderlinedTest, LineRunsAlongTheBottomOfTheBoxFromTheFirstFrameInAParent) {
    auto* label = LabelTTFUnderlined::create("I don't have an account yet.", kFont, 16.f);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), "I don't have an account yet.");
    label->setPosition(Vec2(100.f, 50.f));
    // The extra reference is given back only after addChild, when the parent holds the label.
    label->retain();  // kept over a frame outside the tree
    frames.step();
    EXPECT_EQ(label->getUnderline(), nullptr);  // not in a parent: no line

    parent->addChild(label);
    label->release();
    frames.step();
    engine::DrawNode* line = label->getUnderline();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->getParent(), parent);
    const engine::Size& size = label->getContentSize();
    ASSERT_GT(size.width, 0.f);
    // The label is positioned by its centre, so half its size is subtracted to reach the lower
    // left corner of the box. The line starts there and its own points stay relative to it.
    EXPECT_EQ(line->getPosition(), Vec2(100.f - size.width / 2, 50.f - size.height / 2));
    // Two entries are the two end points of a single segment.
    ASSERT_EQ(line->getLines().size(), 2u);
    EXPECT_EQ(line->getLines()[0].position, Vec2(0.f, 0.f));
    EXPECT_EQ(line->getLines()[1].position, Vec2(size.width, 0.f));
    EXPECT_FLOAT_EQ(line->getLines()[0].color.a, 1.f);
}

TEST_F(LabelTTFUnderlinedTest, LineFollowsColourOpacityPositionAndVisibility) {
    auto* label = LabelTTFUnderlined::create("I forgot my password.", kFont, 16.f);
    ASSERT_NE(label, nullptr);
    parent->addChild(label);
    frames.step();

    label->setColor(engine::Color3B(255, 0, 51));
    label->setOpacity(102);
    label->setPosition(Vec2(30.f, 40.f));
    frames.step();
    engine::DrawNode* line = label->getUnderline();
    // The second frame must clear the old segment before drawing, otherwise four points would be
    // found.
    ASSERT_EQ(line->getLines().size(), 2u);  // redrawn, not added to
    EXPECT_FLOAT_EQ(line->getLines()[0].color.r, 1.f);
    EXPECT_FLOAT_EQ(line->getLines()[0].color.g, 0.f);
    // Channels go from 0 to 255 over to 0 to 1: 51 / 255 is 0.2, and the opacity 102 / 255 becomes
    // an alpha of 0.4.
    EXPECT_FLOAT_EQ(line->getLines()[0].color.b, 0.2f);
    EXPECT_FLOAT_EQ(line->getLines()[0].color.a, 0.4f);
    const engine::Size& size = label->getContentSize();
    EXPECT_EQ(line->getPosition(), Vec2(30.f - size.width / 2, 40.f - size.height / 2));

    label->setVisible(false);
    // No frame is run in between, so hiding and showing must pass straight to the line.
    EXPECT_FALSE(line->isVisible());
    label->setVisible(true);
    EXPECT_TRUE(line->isVisible());
}

TEST_F(LabelTTFUnderlinedTest, LineLeavesTheParentWithTheLabel) {
    auto* label = LabelTTFUnderlined::create("I forgot my password.", kFont, 16.f);
    ASSERT_NE(label, nullptr);
    parent->addChild(label);
    frames.step();
    ASSERT_NE(label->getUnderline(), nullptr);
    // The label and its line both count as children of the parent.
    ASSERT_EQ(parent->getChildrenCount(), 2u);

    label->removeFromParent();
    // Checked without another frame: the line has to go during the removal itself, or it would
    // stay behind in the parent.
    EXPECT_EQ(parent->getChildrenCount(), 0u);
}

TEST_F(LabelTTFUnderlinedTest, DimensionsAreTruncatedToWholePoints) {
    auto* label = LabelTTFUnderlined::create("Terms", kFont, 16.f, engine::Size(120.7f, 30.2f),
                                             engine::TextHAlignment::CENTER);
    ASSERT_NE(label, nullptr);
    // The fraction is cut off, not rounded: 120.7 becomes 120.
    EXPECT_EQ(label->getDimensions(), engine::Size(120.f, 30.f));
    EXPECT_EQ(label->getHorizontalAlignment(), engine::TextHAlignment::LEFT);
}

}  // namespace
