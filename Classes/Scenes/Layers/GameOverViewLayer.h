#pragma once

#include <vector>

#include "Helpers/ErrorPopupLayer.h"
#include "Helpers/PopupLayer.h"
#include "engine/base/Value.h"

namespace engine {
class Label;
class Node;
}  // namespace engine

/// The result popup of a past versus game, opened by the home screen over a blurred picture
/// of itself: both players side by side as the score layer shows them after a versus game
/// (badges, the winner's bell, scores counting up with their chips, title and subtitle), also
/// for rejected and expired games. "Rematch" opens the world selection for a new game against
/// the same opponent; "Dashboard" closes the popup. Everything it shows comes from the two
/// player maps handed over; it asks the back end for nothing. Main thread only.
class GameOverViewLayer : public PopupLayer {
public:
    /// Node names of the parts (the outcome's own parts are named in VersusOutcome).
    static constexpr const char* kTitleName = "title";
    static constexpr const char* kMenuName = "outcomeMenu";
    static constexpr const char* kRematchButtonName = "rematch";
    static constexpr const char* kDashboardButtonName = "dashboard";
    static constexpr const char* kWorldSelectionBlurName = "blur";
    /// Z-order of the world selection a rematch opens in the popup.
    static constexpr int kWorldSelectionZOrder = 200;

    /// The popup (autoreleased) for the signed-in player's side `me` and the opposite side
    /// `other` of a game whose "status" is `status`; null when the colour layer fails. A side
    /// without "score" shows "???" and no result, and a missing score or an `other` without
    /// "id" leaves "Rematch" out.
    static GameOverViewLayer* create(const engine::ValueMap& me, const engine::ValueMap& other, const char* status);

    /// Dims the popup to 170 and builds its content; false when the colour layer fails.
    virtual bool init(const engine::ValueMap& me, const engine::ValueMap& other, const char* status);
    using PopupLayer::init;

    /// Builds and animates the content.
    void animateUsers(const engine::ValueMap& me, const engine::ValueMap& other, const char* status);
    /// The player badge (PlayerBadge::createUserNode), autoreleased.
    static engine::Node* createUserNode(const char* name, const char* avatarUrl, const char* countryInitials,
                                        bool flagRight);
    /// A new versus game against the same opponent, picked in the world selection (no ad).
    void didClickRematch();
    /// Closes the popup; the screen below stays as it was.
    void didClickDashboard();

    /// The other player's id (-1 when the record has none).
    int getOpponentId() const { return opponentId; }

    /// Removes `child`; when it was the last selection popup opened by Rematch, the popup's
    /// own content shows again.
    void removeChild(engine::Node* child, bool cleanup = true) override;

protected:
    GameOverViewLayer() = default;

    /// Hides (or shows again) the popup's own content and veil while a selection popup it
    /// opened stands over it; the picture of the screen below stays.
    void showOwnContent(bool show);

    int opponentId = -1;
    ErrorPopupLayer* errorPopup = nullptr;
    /// The children hidden while a selection popup stands over this one.
    std::vector<engine::Node*> hiddenContent;
};
