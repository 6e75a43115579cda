#pragma once

#include <string>

#include "engine/base/Value.h"

namespace engine {
class Label;
class Node;
}  // namespace engine

/// The side-by-side result of a versus game, shown by the score layer after a versus level
/// and by the home screen's result popup for a past game: both players' badges flying in, a
/// bell behind the winner, both scores counting up with the chips they are worth, and the
/// subtitle under the title. Both screens build it here, so the two can never disagree; they
/// add their own title and buttons. Main thread only; all timing by engine actions.
class VersusOutcome {
public:
    /// Node names of the parts, looked up by the screens' tests.
    static constexpr const char* kMyBadgeName = "myBadge";
    static constexpr const char* kOtherBadgeName = "otherBadge";
    static constexpr const char* kWinnerBellName = "winnerBell";
    static constexpr const char* kMyScoreName = "myScore";
    static constexpr const char* kOtherScoreName = "otherScore";
    static constexpr const char* kMyChipsName = "myChips";
    static constexpr const char* kOtherChipsName = "otherChips";
    static constexpr const char* kSubtitleName = "subtitle";

    /// The numbers the outcome is decided by. A score below 0 means that player has no
    /// result to show (not played yet, or the record lacks it).
    struct Scores {
        int mine = -1;
        int other = -1;
        /// The opponent's back-end id, -1 when the record has none.
        int opponentId = -1;
        /// The game was rejected or expired: no score labels, no chip rows, no bell.
        bool rejected = false;
    };

    /// What became of a game, decided in this order: rejected (by the other player when the
    /// player's own score is the higher, else by the player); either player without a result
    /// (still to play); the other scored more; the player scored more; equal scores.
    enum class Outcome { InviteRejected, YouRejected, Waiting, Lost, Won, Draw };

    /// Which screen the texts are for: the two differ only in the line under a loss.
    enum class Screen { ScoreLayer, ResultPopup };

    struct Texts {
        std::string title;
        std::string subtitle;
    };

    /// A player's "score" as an int; -1 when it is missing, not a number or negative.
    static int scoreOf(const engine::ValueMap& player);
    /// A player's "id" as an int; -1 when it is missing or not a number.
    static int idOf(const engine::ValueMap& player);
    /// Chips a score is worth: (int)(score / 500), a float division truncated toward zero.
    static int chipsFor(int score);
    /// True when both players have a result and one of them scored more.
    static bool hasWinner(const Scores& scores);
    /// The numbers of a game record's two sides and its "status" ("rejected" and "expired"
    /// count as rejected).
    static Scores scoresOf(const engine::ValueMap& me, const engine::ValueMap& other, const std::string& status);
    /// The one rule that the score layer, the result popup and the home screen's rows tell.
    static Outcome outcomeOf(const Scores& scores);

    /// The title and subtitle of the outcome:
    /// InviteRejected: "Shame", "YOUR INVITE HAS BEEN REJECTED";
    /// YouRejected: "Shame", "YOU REJECTED THE GAME";
    /// Waiting: "Patience", "WAITING FOR OPPONENT TO PLAY";
    /// Lost: "You lost!" with "BETTER LUCK NEXT TIME" (score layer) or
    /// "NEXT TIME MORE LUCK" (result popup);
    /// Won: "You won!", "YOU'VE WON %i EXTRA CHIPS" with chipsFor(mine − other);
    /// Draw: "Draw", "LOOKS LIKE YOU HAVE THE SAME SCORE".
    static Texts textsFor(const Scores& scores, Screen screen);

    /// Adds the outcome to `parent` (window size W × H): the badges of `me` and `other`
    /// (player maps; missing keys show empty texts), scale 0.5 at z 2, flying from
    /// (−W/2, 0.55 H) and (1.5 W, 0.55 H) to W/4 and 3W/4 over 0.88 s; the winner's bell
    /// behind its badge; unless rejected, the score labels at 0.4 H ("???" for a player
    /// without a result) and the chip rows at 0.34 H (only for a player with a result); and
    /// the empty subtitle at (W/2, 0.72 H). Returns the subtitle label (null when no label
    /// can be made); its text is the caller's, normally `textsFor(...).subtitle`.
    static engine::Label* build(engine::Node* parent, const Scores& scores, const engine::ValueMap& me,
                                const engine::ValueMap& other);

    VersusOutcome() = delete;
};
