/*
 * Prepares the engine's singletons for a level without a window and turns planned shots into
 * touches and frames. setUpEngine comes before a scene is built and tearDownEngine after play.
 * Between them a caller waits with playUntilReady, calls shoot, then waits with playUntilDecided.
 * shoot does no waiting of its own: it pans if it must and hands the pull to pullAndRelease, both
 * feeding touches and stepping frames through the same injector and driver. Player holds plain
 * pointers to these and to the scene's access object, so they must outlive it.
 */
#include "LevelPlay.h"

#include <stdlib.h>

#include <cmath>
#include <filesystem>

#include "Constants.h"
#include "GameManager.h"
#include "Items/Coin.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Clock.h"
#include "engine/director/Director.h"
#include "engine/director/MessageBox.h"
#include "engine/io/FileUtils.h"
#include "engine/io/UserDefault.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/FontResolver.h"
#include "engine/scene/SpriteFrameCache.h"

using namespace engine;

namespace levelplay {

namespace {

constexpr const char* kResourceSet = "resources-iphonehd";
constexpr float kContentScale = 1.875f;
constexpr const char* kLargeResourceSet = "resources-ipadhd";
constexpr float kLargeContentScale = 4.f;
/// Room kept between a finger and the screen's edge (points).
constexpr float kEdgeMargin = 8.f;
constexpr int kPullMoves = 6;

// Runs at set-up and at tear-down because these caches are shared by the whole process: images
// loaded from one resource set must not turn up in a run that uses the other.
void resetCaches() {
    SpriteFrameCache::getInstance()->removeSpriteFrames();
    TextureCache::getInstance()->removeAllTextures();
    FontResolver::getInstance()->reset();
}

// A zero vector stays zero instead of being divided by its length, so a shot without a direction
// becomes a pull that ends where it began.
Vec2 unit(const Vec2& v) {
    const float length = v.length();
    return length > 0.f ? v * (1.f / length) : Vec2::ZERO;
}

/// How far `point` must move to lie on the screen with the margin (zero when it does).
Vec2 shiftOntoScreen(const Vec2& point, const Size& screen) {
    Vec2 shift = Vec2::ZERO;
    // On a screen 320 points wide, x = -20 gives a shift of 28 and x = 330 gives 312 - 330 = -18;
    // both land exactly on the margin.
    if (point.x < kEdgeMargin) shift.x = kEdgeMargin - point.x;
    if (point.x > screen.width - kEdgeMargin) shift.x = screen.width - kEdgeMargin - point.x;
    if (point.y < kEdgeMargin) shift.y = kEdgeMargin - point.y;
    if (point.y > screen.height - kEdgeMargin) shift.y = screen.height - kEdgeMargin - point.y;
    return shift;
}

// The bounds are inclusive, to agree with shiftOntoScreen, which asks for no move from a point
// exactly on the margin.
bool onScreen(const Vec2& point, const Size& screen) {
    return point.x >= kEdgeMargin && point.y >= kEdgeMargin && point.x <= screen.width - kEdgeMargin &&
           point.y <= screen.height - kEdgeMargin;
}

}  // namespace

Shot shotAt(int coin, float degrees, float pull) {
    const double r = static_cast<double>(degrees) * 3.14159265358979323846 / 180.0;
    return Shot{coin, Vec2(static_cast<float>(std::cos(r)), static_cast<float>(std::sin(r))), pull};
}

std::string makeTempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "pennivo-level-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's, so it needs a writable copy that ends in a null
    // byte.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    const char* made = mkdtemp(buffer.data());
    return made ? std::string(made) + "/" : std::string();
}

NullAudioBackend* setUpEngine(const std::string& resourceDir, const std::string& writableDir, bool largeSet) {
    const char* resourceSet = largeSet ? kLargeResourceSet : kResourceSet;
    FileUtils* files = FileUtils::getInstance();
    files->setDefaultResourceRootPath(resourceDir);
    files->setSearchPaths({"PVResources"});
    files->setSearchResolutionsOrder({resourceSet});
    files->setWritablePath(writableDir);
    Director::getInstance()->setContentScaleFactor(largeSet ? kLargeContentScale : kContentScale);
    resetCaches();
    // The reset precedes the write below; the other way round, the resource set just stored would
    // be lost with the old settings.
    UserDefault::resetForTests();
    UserDefault::getInstance()->setStringForKey(kUDResourcePath, resourceSet);
    // A frozen clock that only the frames move: the contact rate limits see frame time.
    Clock::setManual(0, 1700000000);
    auto recorder = std::make_unique<NullAudioBackend>();
    // Taken before the move, which leaves the unique_ptr empty. Callers must drop the pointer once
    // tearDownEngine gives the audio engine another backend.
    NullAudioBackend* audio = recorder.get();
    AudioEngine::getInstance()->setBackend(std::move(recorder));
    GameManager::getInstance()->reset();
    clearShownMessageBoxes();
    return audio;
}

void tearDownEngine() {
    Director::getInstance()->resetForTests();
    // Releasing pooled objects can put further objects into the pool, so it is cleared until
    // empty, with a limit of eight rounds so that tear-down ends in any case.
    for (int i = 0; i < 8 && AutoreleasePool::getInstance()->size() > 0; ++i)
        AutoreleasePool::getInstance()->clear();
    resetCaches();
    AudioEngine::getInstance()->setBackend(std::make_unique<NullAudioBackend>());
    GameManager::getInstance()->reset();
    UserDefault::resetForTests();
    Clock::setAutomatic();
    clearShownMessageBoxes();
}

Vec2 screenCentre(const Node* node) {
    const Size& size = node->getContentSize();
    return node->convertToWorldSpace(Vec2(size.width * 0.5f, size.height * 0.5f));
}

bool Player::playUntilReady(int maxFrames) {
    return _frames->runUntil(
        [this] {
            // All of these must hold in the same frame. A shot coin that is still set means that
            // the last shot has no verdict yet.
            return _access->ready() && !_access->zooming() && !_access->undoing() && _access->inputEnabled() &&
                   !_access->shotCoin() && !_access->rebuildingPhysics();
        },
        maxFrames);
}

bool Player::playUntilDecided(int maxFrames) {
    return _frames->runUntil([this] { return !_access->shotCoin() || _access->finished(); }, maxFrames);
}

bool Player::shoot(const Shot& shot) {
    if (shot.coin < 0 || static_cast<size_t>(shot.coin) >= _access->coins().size()) return false;
    Coin* coin = _access->coins()[static_cast<size_t>(shot.coin)];
    // For a coin 40 points high the longest pull is 166 points: a share of 0.5 pulls 83, and a
    // share of 1 or more pulls 170.
    const float maxPull = coin->getContentSize().height * 0.4f + 150.f;
    // A full pull goes a little past the longest pull, which counts as the longest.
    const float distance = shot.pull >= 1.f ? maxPull + 4.f : shot.pull * maxPull;
    const Vec2 direction = unit(shot.direction);
    const Size screen = Director::getInstance()->getVisibleSize();

    // The finger goes opposite to the shot. With the coin at x = 50 and a 100 point pull for a
    // shot to the right, the end is at -50, so the view must move by 58 and the coin comes to 108.
    // The coin's own correction is added last and so takes precedence, since the touch has to
    // begin on the coin.
    const Vec2 end = screenCentre(coin) - direction * distance;
    Vec2 shift = shiftOntoScreen(end, screen);
    const Vec2 coinShift = shiftOntoScreen(screenCentre(coin) + shift, screen);
    shift = shift + coinShift;
    if (shift.length() > 0.f && !pan(shift)) return false;
    pullAndRelease(shot.coin, direction * -1.f, distance);
    return true;
}

// The index is not checked here; shoot does that before calling. The coin's centre is measured
// afresh because a pan may just have moved it on the screen.
void Player::pullAndRelease(int index, const Vec2& pullDirection, float distance) {
    Coin* coin = _access->coins()[static_cast<size_t>(index)];
    const Vec2 start = screenCentre(coin);
    const Vec2 end = start + unit(pullDirection) * distance;
    _input->touchBegin(1, InputInjector::framePixelFor(start));
    _frames->step(1);
    // The finger covers a sixth of the way in each frame, so the scene sees a drag and not a jump.
    // The last move already reaches the end, and the lift happens at that same point.
    for (int i = 1; i <= kPullMoves; ++i) {
        _input->touchMove(
            1, InputInjector::framePixelFor(start + (end - start) * (static_cast<float>(i) / kPullMoves)));
        _frames->step(1);
    }
    _input->touchEnd(1, InputInjector::framePixelFor(end));
}

bool Player::pan(const Vec2& delta) {
    const Size screen = Director::getInstance()->getVisibleSize();
    // A starting point off every coin from which the drag stays on the screen.
    Vec2 from(-1.f, -1.f);
    // Scans a grid of 8 points from the lower margin and takes the first point that fits.
    // Candidates start at the margin, so a negative x can only mean that none was found yet.
    for (float y = kEdgeMargin; y <= screen.height - kEdgeMargin && from.x < 0.f; y += 8.f) {
        for (float x = kEdgeMargin; x <= screen.width - kEdgeMargin; x += 8.f) {
            const Vec2 candidate(x, y);
            if (!onScreen(candidate + delta, screen)) continue;
            bool offCoins = true;
            for (Coin* coin : _access->coins()) {
                // A whole coin width from the centre is twice a round coin's radius, which keeps
                // the finger well off its edge; a touch on a coin could start a pull instead of a
                // pan.
                if (candidate.distance(screenCentre(coin)) < coin->getContentSize().width) offCoins = false;
            }
            if (offCoins) {
                from = candidate;
                break;
            }
        }
    }
    if (from.x < 0.f) return false;
    _input->touchBegin(2, InputInjector::framePixelFor(from));
    _frames->step(1);
    for (int i = 1; i <= kPullMoves; ++i) {
        _input->touchMove(2, InputInjector::framePixelFor(from + delta * (static_cast<float>(i) / kPullMoves)));
        _frames->step(1);
    }
    _input->touchEnd(2, InputInjector::framePixelFor(from + delta));
    // Gives the scene frames to take in the lift before shoot measures the coin again.
    _frames->step(2);
    return true;
}

std::vector<Vec2> Player::coinPositions() const {
    std::vector<Vec2> positions;
    // Same order as coins(), so an index here is also a valid Shot::coin. These are positions
    // within the parent node, not screen points like those of screenCentre.
    for (Coin* coin : _access->coins()) positions.push_back(coin->getPosition());
    return positions;
}

}  // namespace levelplay
