#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Achievement.h"
#include "ApiManager.h"
#include "Scenes/Layers/BonusScore.h"
#include "Scenes/Layers/VersusOutcome.h"
#include "engine/base/Value.h"
#include "engine/scene/LayerColor.h"

namespace engine {
class Event;
class Label;
class Node;
class Sprite;
namespace network {
class HttpResponse;
}  // namespace network
}  // namespace engine

class ErrorPopupLayer;
class LoadingPopupLayer;

/// The overlay over a won level (a game alone or a versus game). It rings a school bell,
/// shows "Well Done" and the score counting up, slides in one row per bonus (each adding its
/// points), and in a versus game shows the achievements earned, marks them achieved and adds
/// up their chips. Then a game alone shows a full-screen ad and returns home (or to the
/// log-in screen when signed out); a versus game posts its result (a new game for the first
/// player, "completed" for the one who answers a challenge), offers to try again when the
/// post fails, and shows both players side by side with the outcome, "Dashboard" and, once
/// the opponent has played, "Rematch".
///
/// A black colour layer that, while visible, swallows every touch and every key, so the level
/// beneath stays still. It registers with the back-end client for its whole life and acts
/// only on the answer to the post it is waiting for. Timed by engine actions only; main
/// thread only. W × H below is the window size.
class ScoreLayer : public engine::LayerColor, public ApiManagerDelegate {
public:
    /// Node names of the parts (for tests).
    static const char* const kTitleName;
    static const char* const kPointsName;
    static const char* const kCaptionName;
    static const char* const kBellName;
    static const char* const kBellBackdropName;
    static constexpr const char* kSubtitleName = VersusOutcome::kSubtitleName;
    static constexpr const char* kMyBadgeName = VersusOutcome::kMyBadgeName;
    static constexpr const char* kOtherBadgeName = VersusOutcome::kOtherBadgeName;
    static constexpr const char* kWinnerBellName = VersusOutcome::kWinnerBellName;
    static constexpr const char* kMyScoreName = VersusOutcome::kMyScoreName;
    static constexpr const char* kOtherScoreName = VersusOutcome::kOtherScoreName;
    static constexpr const char* kMyChipsName = VersusOutcome::kMyChipsName;
    static constexpr const char* kOtherChipsName = VersusOutcome::kOtherChipsName;
    static const char* const kOutcomeMenuName;
    static const char* const kDashboardButtonName;
    static const char* const kRematchButtonName;
    static const char* const kWorldSelectionBlurName;
    /// "bonusPicture%d", "bonusPoints%d" and "achievementIcon%d", "achievementName%d",
    /// "achievementReward%d", "achievementCoins%d" (%d the row or entry index).
    static std::string bonusPictureName(int index);
    static std::string bonusPointsName(int index);
    static std::string achievementPartName(const char* part, int index);

    /// The retry popup's message.
    static const char* const kRetryMessage;

    /// A new overlay (autoreleased) with its timeline running; null when the colour layer
    /// cannot be set up. `score` is the level score, `retries` the paid retries, `usedPowerUps`
    /// the store ids of the power-ups used in order of use, `bonuses` the bonus rows,
    /// `achievements` the achievements first earned in this game (copied; null entries are
    /// skipped; the caller keeps ownership).
    static ScoreLayer* create(int score, int retries, const std::vector<std::string>& usedPowerUps,
                              const std::vector<BonusScore>& bonuses, const std::vector<Achievement*>& achievements);
    /// Unregisters from the back-end client.
    ~ScoreLayer() override;

    /// Builds the overlay and starts its timeline; false only when the colour layer fails.
    /// (The arguments come in this order; `create` takes the score first.)
    virtual bool init(int retries, const std::vector<std::string>& usedPowerUps, std::vector<BonusScore> bonuses,
                      int score, const std::vector<Achievement*>& achievements);
    using engine::LayerColor::init;
    /// The answer to the new game's post; any other call (none awaited, another request) is
    /// ignored. Success: the game's "opponent" and "challenger" become the session's opponent
    /// and player (missing ones empty) and the outcome shows; failure: the retry popup.
    void didCreateGame(engine::network::HttpResponse* response, bool success, const engine::ValueMap& game) override;
    /// The answer to the "completed" update; any other call is ignored. Success: the outcome
    /// shows and "GameList.plist" is deleted; failure: the retry popup.
    void didUpdateGame(engine::network::HttpResponse* response, bool success) override;

    /// The node's exit, then the effect "win_sound" is unloaded.
    void onExit() override;

    /// End of the points phase: the texts shrink away, then the achievements or the result.
    void didFinishPointsAnim();
    /// The achievements phase: each entry is marked achieved, its chips counted and shown.
    void animateAchievements();
    /// The result step: a game alone leaves (ad, home or log-in screen); a versus game posts.
    void didFinishAnim();
    /// The retry popup's YES: posts the same result again.
    void didClickYesRetry();
    /// The retry popup's NO: the result is dropped and the home screen opens.
    void didClickNoRetry();
    /// The versus outcome: both badges, scores, chips, the title and the buttons.
    void animateFinal();
    /// "Rematch": a new versus game against the same opponent, picked in the world selection.
    void didClickRematch();
    /// "Dashboard": the ad, then the home screen.
    void didClickDashboard();

    /// The player badge (PlayerBadge::createUserNode), autoreleased.
    static engine::Node* createUserNode(const char* name, const char* avatarUrl, const char* countryInitials,
                                        bool flagRight);

    /// The inside of the result's "products" array: the store catalogue's product-type id of
    /// each used power-up found there (unquoted digits), then "\"retry\"" once per retry,
    /// joined by ",". A power-up without a store item, or whose back-end id gives no type id
    /// made of digits, adds nothing.
    static std::string buildProductsText(const std::vector<std::string>& usedPowerUps, int retries);

    /// The level score plus the points of every bonus row.
    int getScore() const { return score; }
    /// The chips of the achievements shown so far.
    int getChips() const { return chips; }
    int getRetries() const { return retries; }
    const std::string& getProductsText() const { return productsText; }
    const std::vector<std::string>& getUsedPowerUps() const { return usedPowerUps; }
    const std::vector<BonusScore>& getBonuses() const { return bonuses; }
    /// The ids of the achievements handed over (null entries left out).
    std::vector<std::string> getAchievementIds() const;
    /// The opponent's id read by the outcome (-1 before it, or when the opponent has none).
    int getOpponentId() const { return opponentId; }
    LoadingPopupLayer* getLoadingPopup() const { return loadingPopup; }
    ErrorPopupLayer* getErrorPopup() const { return errorPopup; }

protected:
    ScoreLayer();

    /// Which answer the layer waits for.
    enum class Post { None, Create, Update, Finished };

    /// True when `response` (may be null) answers a request with `tag`.
    static bool answersTag(engine::network::HttpResponse* response, const char* tag);
    /// Hides the loading popup and shows the retry popup (made on the first failure).
    void didFailPost();
    /// Stops every key while the overlay is visible.
    void onKeyEvent(engine::Event* event);
    /// Runs the scene change of the way home.
    static void goTo(engine::Scene* scene);

    engine::Sprite* bell = nullptr;
    engine::Sprite* bellBackdrop = nullptr;
    engine::Label* pointsLabel = nullptr;
    engine::Label* captionLabel = nullptr;
    engine::Label* titleLabel = nullptr;
    int score = 0;
    int opponentId = -1;
    int chips = 0;
    LoadingPopupLayer* loadingPopup = nullptr;
    ErrorPopupLayer* errorPopup = nullptr;
    std::string productsText;
    /// The layer's own copies of the achievements handed over; an empty slot for a null entry.
    std::vector<std::optional<Achievement>> achievements;

    int retries = 0;
    std::vector<std::string> usedPowerUps;
    std::vector<BonusScore> bonuses;
    Post post = Post::None;
};
