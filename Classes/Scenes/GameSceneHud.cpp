// GameScene: what the level shows over its play: the pause layer and the pause itself.
#include "GameManager.h"
#include "Helpers/GameUtils.h"
#include "Scenes/GameScene.h"
#include "Scenes/Layers/PauseLayer.h"
#include "SoundManager.h"
#include "engine/director/Director.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Sprite.h"

using namespace engine;

namespace {

constexpr const char* kBlurName = "blur";
constexpr float kBlurScale = 0.5f;

}  // namespace

void GameScene::createHud(const std::vector<std::string>&) {
    GameManager* game = GameManager::getInstance();
    game->setWorld(world.c_str());
    game->setLevel(level);

    pauseLayer = PauseLayer::create();
    if (pauseLayer) {
        pauseLayer->setResumeCallback([this](Ref*) { didClickResume(); });
        addChild(pauseLayer, kZPause);
        pauseLayer->setVisible(false);
        if (game->isFinalPlayer()) pauseLayer->setOpponent(game->getOpponent());
    }
}

void GameScene::didClickPause(Ref*) {
    // 1.
    SoundManager::getInstance()->playButtonEffect();
    paused = true;
    // 2.-4. The pause layer never holds two blurred pictures.
    if (pauseLayer) {
        if (Sprite* blur = blurredSnapshot()) {
            if (Node* old = pauseLayer->getChildByName(kBlurName)) old->removeFromParent();
            blur->setName(kBlurName);
            pauseLayer->addChild(blur, -1);
        }
        // 5.
        pauseLayer->setVisible(true);
    }
}

void GameScene::didClickResume() {
    SoundManager::getInstance()->playButtonEffect();
    paused = false;
    if (pauseLayer) pauseLayer->setVisible(false);
}

Sprite* GameScene::blurredSnapshot() {
    if (!snapshot) return nullptr;
    snapshot->beginWithClear(0.f, 0.f, 0.f, 0.f, 1.f);
    visit(Director::getInstance()->getRenderer(), AffineTransform::IDENTITY, 0);
    snapshot->end();
    Sprite* blur = GameUtils::blurSprite(snapshot->getSprite(), kBlurScale);
    if (!blur) return nullptr;
    blur->setScale(1.f / kBlurScale);
    blur->setPosition(Vec2(visibleSize.width * 0.5f, visibleSize.height * 0.5f));
    return blur;
}
