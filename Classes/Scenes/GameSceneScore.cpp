// GameScene: the end of a won level and the hand-off of its score.
#include <algorithm>

#include "Constants.h"
#include "GameManager.h"
#include "Scenes/GameScene.h"
#include "Scenes/Layers/ScoreLayer.h"
#include "Scenes/Layers/TutorialFinishLayer.h"
#include "SoundManager.h"
#include "engine/actions/ActionInterval.h"
#include "engine/scene/Sprite.h"

using namespace engine;

namespace {

constexpr const char* kStarPicture = "images/items/star/img_star.png";
constexpr int kStarBonus = 500;
constexpr int kBaseScore = 10000;
constexpr int kPointsPerMoveUnderPar = 1000;
constexpr int kMinimumScore = 1000;

}  // namespace

void GameScene::didScore() {
    // 1. A level is scored once, however often the button is struck.
    if (finished) return;
    inputEnabled = false;
    finished = true;

    // 2., 3. The level freezes under a blurred picture of itself.
    if (Sprite* blur = blurredSnapshot()) {
        blur->setOpacity(0);
        blur->runAction(FadeTo::create(0.5f, 255));
        addChild(blur, kZPause);
    }

    // 4.
    if (GameManager::getInstance()->getGameMode() == GameModeTutorial) {
        if (TutorialFinishLayer* end = TutorialFinishLayer::create()) addChild(end, kZOverlay);
        return;
    }

    // 5. Stars come as a bonus row of their own, not inside the score.
    bonusScores.clear();
    if (starsCollected > 0) bonusScores.push_back(BonusScore{kStarPicture, starsCollected * kStarBonus});
    const int score = std::max(kBaseScore + kPointsPerMoveUnderPar * (par - moves), kMinimumScore);
    if (ScoreLayer* overlay =
            ScoreLayer::create(score, retries, usedPowerUps, bonusScores, achievementsEarned)) {
        addChild(overlay, kZOverlay);
    }
    SoundManager::getInstance()->playEffect(kSoundSchoolBell);
}
