// The awards screen: every achievement, achieved or not, as stored; the banner; the way back.

#include <string>
#include <vector>

#include "Achievement.h"
#include "Constants.h"
#include "ScreensTestSupport.h"
#include "Scenes/AwardScene.h"
#include "Scenes/StartScene.h"
#include "engine/director/Director.h"
#include "engine/director/TransitionFade.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/TableViewCell.h"
#include "engine/testing/InputInjector.h"

namespace screenstest {
namespace {

// Signs a player in before each test, so that the awards screen and the home screen behind it have
// a profile to work with.
class AwardTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        // A fatal failure in the base set-up returns from that function alone, so it has to be
        // asked for here before going on.
        if (HasFatalFailure()) return;
        signInWithProfile(engine::ValueMap{{"username", engine::Value("me")}});
    }
    static engine::TableViewCell* row(AwardScene* awards, long idx) { return awards->getTableView()->cellAtIndex(idx); }
    // Gives -1 when the row or its icon is not there, a value no opacity can have, so a comparison
    // fails instead of crashing.
    static int iconOpacity(engine::TableViewCell* cell) {
        auto* icon = cell ? dynamic_cast<engine::Sprite*>(cell->getChildByName("iconSprite")) : nullptr;
        return icon ? icon->getOpacity() : -1;
    }
};

TEST_F(AwardTest, ListsEveryAchievementInOrderAchievedOrNot) {
    // Stored before the screen is created. These two are rows 1 and 4 of the table below, the ones
    // expected at 255.
    Achievement(kAchievNoRetry).achieve();
    Achievement(kAchievWorldNoCoinTouch).achieve();
    AwardScene* awards = AwardScene::create();
    ASSERT_NE(awards, nullptr);
    show(awards);
    struct Row {
        const char* name;
        const char* info;
        const char* chips;
        int opacity;
    };
    const Row rows[] = {
        {"Pennivo star collector", "Collect all stars 5 times in a row", "10", 150},
        {"No retry", "Complete level without a retry", "5", 255},
        {"No fall", "Complete level without falling off", "1", 150},
        {"Sharp shooter", "Complete level without touching coins", "2", 150},
        {"Super sharp shooter", "Complete world without touching coins", "5", 255},
    };
    ASSERT_EQ(awards->numberOfCellsInTableView(awards->getTableView()), 5);
    for (long i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        engine::TableViewCell* cell = row(awards, i);
        ASSERT_NE(cell, nullptr) << "every row fits the list";
        EXPECT_EQ(childText(cell, "nameLbl"), rows[i].name);
        EXPECT_EQ(childText(cell, "infoLbl"), rows[i].info);
        EXPECT_EQ(childText(cell, "priceLbl"), rows[i].chips);
        EXPECT_EQ(iconOpacity(cell), rows[i].opacity);
        // y grows upwards, so a row further up the list has the greater y.
        if (i > 0) {
            EXPECT_GT(row(awards, i - 1)->getPositionY(), cell->getPositionY()) << "row 0 at the top";
        }
    }
}

TEST_F(AwardTest, AnAchievementStoredLaterShowsInTheNextRowBuilt) {
    AwardScene* awards = AwardScene::create();
    ASSERT_NE(awards, nullptr);
    show(awards);
    EXPECT_EQ(iconOpacity(row(awards, 0)), AwardScene::kUnachievedOpacity);
    Achievement(kAchievSuperStar).achieve();
    // The rows are built again here, so `row` is asked anew afterwards and no earlier cell pointer
    // is used.
    awards->getTableView()->reloadData();
    EXPECT_EQ(iconOpacity(row(awards, 0)), 255);
    EXPECT_EQ(childText(row(awards, 0), "nameLbl"), "Pennivo star collector");
}

TEST_F(AwardTest, EachBannerTakesAnotherShareOffTheList) {
    AwardScene* awards = AwardScene::create();
    ASSERT_NE(awards, nullptr);
    show(awards);
    const float H = engine::Director::getInstance()->getVisibleSize().height;
    EXPECT_FLOAT_EQ(awards->getTableView()->getViewSize().height, 0.82f * H);
    // Called twice to show that the shares add up: 0.82 - 2 × 0.076 leaves 0.668 of the screen's
    // height.
    awards->didReceiveBannerAd();
    awards->didReceiveBannerAd();
    EXPECT_FLOAT_EQ(awards->getTableView()->getViewSize().height, 0.82f * H - 2 * 0.076f * H);
    // The list's lower edge stands one share up, although its height has lost two.
    EXPECT_FLOAT_EQ(awards->getTableView()->getPositionY(), 0.076f * H);
}

TEST_F(AwardTest, ATapOnARowStaysAndTheBackKeyReturnsHome) {
    AwardScene* awards = AwardScene::create();
    ASSERT_NE(awards, nullptr);
    show(awards);
    engine::TableViewCell* cell = row(awards, 2);
    ASSERT_NE(cell, nullptr);
    const float W = engine::Director::getInstance()->getVisibleSize().width;
    // The point is the middle of the screen's width and 30 units above the row's lower edge,
    // turned from the row's coordinates into the world's and then into the frame pixels the
    // injector takes.
    input.tap(engine::InputInjector::framePixelFor(cell->convertToWorldSpace(engine::Vec2(0.5f * W, 30.f))));
    // Half a second gives a scene change started by the tap time to show before the root is
    // compared.
    frames.advance(0.5f);
    EXPECT_EQ(runningRoot(), awards);
    input.pressBack();
    expectTheHomeScreenNext();
}

}  // namespace
}  // namespace screenstest
