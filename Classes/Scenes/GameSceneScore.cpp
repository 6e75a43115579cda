// GameScene: the end of a won level, its achievements and the hand-off of its score.
#include <algorithm>
#include <cstdio>
#include <limits>
#include <string>

#include "Achievement.h"
#include "Constants.h"
#include "GameManager.h"
#include "Scenes/GameScene.h"
#include "Scenes/Layers/ScoreLayer.h"
#include "Scenes/Layers/TutorialFinishLayer.h"
#include "SoundManager.h"
#include "engine/actions/ActionInterval.h"
#include "engine/io/UserDefault.h"
#include "engine/scene/Sprite.h"

using namespace engine;

namespace {

constexpr const char* kStarPicture = "images/items/star/img_star.png";
constexpr int kStarBonus = 500;
constexpr int kBaseScore = 10000;
constexpr int kPointsPerMoveUnderPar = 1000;
constexpr int kMinimumScore = 1000;
constexpr int kAllStars = 3;
constexpr int kSuperStarStep = 2;
constexpr int kSuperStarThreshold = 4;

// "%s_%s_%i": the world, the no-coin-touch id and a level index.
std::string levelKey(const std::string& world, int level) {
    char key[256];
    std::snprintf(key, sizeof key, "%s_%s_%i", world.c_str(), kAchievNoCoinTouch, level);
    return key;
}

}  // namespace

void GameScene::didScore() {
    // A level is scored once, however often the button is struck.
    if (finished) return;
    inputEnabled = false;
    finished = true;
    // The level stands still from here: coins still rolling and a camera still following them
    // would show as a second, moving level under the blurred picture while it fades in.
    paused = true;

    // The level freezes under a blurred picture of itself.
    if (Sprite* blur = blurredSnapshot()) {
        blur->setOpacity(0);
        blur->runAction(FadeTo::create(0.5f, 255));
        addChild(blur, kZPause);
    }

    // The tutorial ends with its own layer instead of the score.
    if (GameManager::getInstance()->getGameMode() == GameModeTutorial) {
        if (TutorialFinishLayer* end = TutorialFinishLayer::create()) addChild(end, kZOverlay);
        return;
    }

    // 5.1.
    checkAchievements();
    // 5.2. Stars come as a bonus row of their own, not inside the score.
    bonusScores.clear();
    if (starsCollected > 0) bonusScores.push_back(BonusScore{kStarPicture, starsCollected * kStarBonus});
    // 5.3.
    const int score = std::max(kBaseScore + kPointsPerMoveUnderPar * (par - moves), kMinimumScore);
    // 5.4.
    if (ScoreLayer* overlay = ScoreLayer::create(score, retries, usedPowerUps, bonusScores, achievementsEarned)) {
        addChild(overlay, kZOverlay);
    }
    // 5.5.
    SoundManager::getInstance()->playEffect(kSoundSchoolBell);
}

void GameScene::checkAchievements() {
    // The list owns its objects.
    for (Achievement* achievement : achievementsEarned) delete achievement;
    achievementsEarned.clear();
    // Only versus games earn achievements.
    if (GameManager::getInstance()->getGameMode() == GameModeSingle) return;

    UserDefault* settings = UserDefault::getInstance();
    auto earn = [this](const char* id) {
        auto* achievement = new Achievement(id);
        if (achievement->isAchieved()) {
            delete achievement;
            return false;
        }
        achievementsEarned.push_back(achievement);
        return true;
    };

    // Super star: a streak of three-star levels.
    const std::string streakKey = std::string(kAchievSuperStar) + "_count";
    if (starsCollected == kAllStars) {
        // The stored count may be any number (the settings file is outside the game's hands):
        // below zero it counts as none, and it never runs past the largest int.
        const int stored = std::clamp(settings->getIntegerForKey(streakKey.c_str(), 0), 0,
                                      std::numeric_limits<int>::max() - kSuperStarStep);
        const int streak = stored + kSuperStarStep;
        settings->setIntegerForKey(streakKey.c_str(), streak);
        settings->flush();
        if (streak > kSuperStarThreshold) earn(kAchievSuperStar);
    } else {
        settings->setIntegerForKey(streakKey.c_str(), 0);
        settings->flush();
    }

    // No coin touch, and the whole world without one. Every level won without a touch is
    // kept, also once the level achievement is held: the world's counts every level of it.
    if (!coinsTouched) {
        earn(kAchievNoCoinTouch);
        settings->setBoolForKey(levelKey(world, level).c_str(), true);
        settings->flush();
        bool wholeWorld = levelCount > 0;
        for (int i = 0; i < levelCount; ++i) {
            if (!settings->getBoolForKey(levelKey(world, i).c_str(), false)) wholeWorld = false;
        }
        if (wholeWorld) earn(kAchievWorldNoCoinTouch);
    }

    // A level won without a coin off the track, and one without a paid retry.
    if (!fellOff) earn(kAchievNoFallOff);
    if (retries == 0) earn(kAchievNoRetry);
}
