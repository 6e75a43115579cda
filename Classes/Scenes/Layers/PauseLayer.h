#pragma once

#include <string>

#include "Helpers/PopupLayer.h"
#include "engine/base/Value.h"
#include "engine/scene/MenuItem.h"

namespace engine {
class Event;
class Menu;
class Node;
}  // namespace engine

/// The level's pause overlay: "Paused", a resume button and a button that leaves the level
/// ("Give Up" in a signed-in versus game, "Dashboard" signed in otherwise, "Quit" signed out),
/// and in a challenge the player answers, the opponent's badge and score. A popup at opacity
/// 170 that, while visible, swallows every touch and every key, so nothing of the level
/// beneath reacts. The level builds it once, hidden, and shows and hides it. Main thread only.
class PauseLayer : public PopupLayer {
public:
    /// Node names of the parts (for tests and the level scene).
    static const char* const kResumeButtonName;
    static const char* const kLeaveButtonName;
    static const char* const kOpponentBadgeName;
    static const char* const kOpponentScoreName;
    static const char* const kOpponentHeadingName;

    /// A new overlay (autoreleased); null when its initialisation fails.
    static PauseLayer* create();
    ~PauseLayer() override;

    /// The popup at opacity 170 with the title and the two buttons; false when the popup fails.
    bool init() override;

    /// The function the resume button calls with the tapped item.
    void setResumeCallback(const engine::ccMenuCallback& callback);
    /// Adds the opponent's panel from a `GamePlayer` map (a second call replaces the first):
    /// "YOU ARE PLAYING AGAINST", the badge and the score ("???" when the map has none).
    void setOpponent(const engine::ValueMap& opponent);
    /// The opponent map last given to `setOpponent` (empty before).
    const engine::ValueMap& getOpponent() const { return _opponent; }

    /// The leave button: click, then in a challenge the player answers the game is reported
    /// "rejected" with score 0 (nothing waits for the answer); then the home screen (signed
    /// in) or the log-in screen through a 0.3 s fade.
    void didClickDashboard();

    /// The player badge (PlayerBadge::createUserNode), autoreleased.
    static engine::Node* createUserNode(const char* name, const char* avatarUrl, const char* countryInitials,
                                        bool flagRight);

    engine::MenuItem* getResumeButton() const { return _resumeButton; }
    engine::MenuItem* getLeaveButton() const { return _leaveButton; }

protected:
    PauseLayer() = default;

    /// Stops every key while the overlay is visible.
    void onKeyEvent(engine::Event* event);

    engine::MenuItem* _resumeButton = nullptr;
    engine::MenuItem* _leaveButton = nullptr;
    engine::ValueMap _opponent;
};
